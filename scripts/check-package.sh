#!/usr/bin/env bash
# Builds the Debian package in the build folder (build/, or the folder given as $1) and checks
# it as a shop's IT meets it: lintian finds no error; it installs; the installed program tells
# its version and help and speaks Italian and English from its installed language files; the
# unit passes systemd-analyze verify; the desktop entry and AppStream metadata validate; and a
# purge leaves nothing of it behind. A step that cannot run here says why and is skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

say() { echo "package check: $*"; }
skip() { echo "package check: SKIPPED: $*"; }
fail() {
    echo "package check: FAILED: $*" >&2
    exit 1
}

if ! command -v dpkg-deb >/dev/null || ! command -v cpack >/dev/null; then
    skip "no dpkg-deb or cpack: this is no Debian system with CMake, so no package is built"
    exit 0
fi

work="$(mktemp -d)"
vcnc_pid=""
installed=""
cleanup() {
    [ -n "$vcnc_pid" ] && kill "$vcnc_pid" 2>/dev/null || true
    # A check that failed on the installed package does not leave it installed.
    [ -n "$installed" ] && apt-get purge -y -qq vespira >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The package: only what an installation takes is built (the tests are not).
cmake --build "$build" -j"$(nproc)" --target install_files >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the files of the installation do not build"; }
rm -rf "$build/package"
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(echo "$build"/package/vespira_*.deb)"
[ -f "$deb" ] || fail "cpack made no package"
say "built $(basename "$deb")"

if command -v lintian >/dev/null; then
    status=0
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
    grep -v "running with root privileges" "$work/lintian.log" || true
    [ "$status" -eq 0 ] || fail "lintian finds errors in the package"
    say "lintian: no error"
else
    skip "lintian is not installed (Debian package lintian)"
fi

# The files as the package holds them, for the checks that need no installation.
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"
grep -qx /usr/share/vespira/Italiano.lng "$work/files" || fail "no Italiano.lng in the package"
grep -qx /usr/share/icons/hicolor/48x48/apps/vespira.png "$work/files" ||
    fail "no PNG icons in the package (librsvg2-bin missing at build time?)"
grep -qx /usr/share/man/man1/vespira.1.gz "$work/files" ||
    fail "no manual page in the package (help2man missing at build time?)"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work"/root/usr/share/applications/*.desktop ||
        fail "desktop-file-validate"
    say "desktop entry: valid"
else
    skip "desktop-file-validate is not installed (Debian package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
    # Offline: the metadata's addresses are not fetched.
    appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml >"$work/as.log" ||
        { cat "$work/as.log"; fail "appstreamcli validate"; }
    say "AppStream metadata: valid"
else
    skip "appstreamcli is not installed (Debian package appstream)"
fi

if [ "$(id -u)" -ne 0 ]; then
    skip "not root: the package is not installed, run and purged"
    exit 0
fi
if dpkg-query -W -f='${Status}' vespira 2>/dev/null | grep -q "installed"; then
    skip "a vespira package is installed on this machine already: it is left alone"
    exit 0
fi

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the package does not install"; }
installed=1
say "installed"

/usr/bin/vespira --version | grep -qx "vespira [0-9][0-9.]*" || fail "vespira --version"
/usr/bin/vespira --help | grep -q "^Usage: vespira" || fail "vespira --help"
say "vespira --version and --help answer from /usr/bin"

# The installed program, as a user with no files yet, sends to the installed virtual CNC; its
# follow-up lines come from the language files of /usr/share/vespira, in the language of the
# settings whatever LANG says.
home="$work/home"
mkdir -p "$home"
printf '%%\r\nO1000\r\nM30\r\n%%\r\n' >"$work/o1000.nc"
send_line() { # LANGUAGE LANG: the first line the send writes
    local settings="$home/.local/share/Kelmar/vespira/vespira.ini"
    if [ -f "$settings" ]; then
        sed -i "s/^Language=.*/Language=$1/" "$settings"
    fi
    rm -f "$work/cnc"
    /usr/bin/vespira-vcnc --link "$work/cnc" >/dev/null &
    vcnc_pid=$!
    for _ in $(seq 100); do
        [ -e "$work/cnc" ] && break
        sleep 0.1
    done
    [ -e "$work/cnc" ] || fail "the installed virtual CNC made no device"
    (cd "$work" && env -u XDG_DATA_HOME HOME="$home" LANG="$2" \
        /usr/bin/vespira send --port "$work/cnc" --yes o1000.nc) | head -n 1
    kill "$vcnc_pid" 2>/dev/null || true
    wait "$vcnc_pid" 2>/dev/null || true
    vcnc_pid=""
}
# The first run writes the settings; Italian is the language they start with.
[ "$(send_line Italiano en_US.UTF-8)" = 'Trasmissione di: "o1000.nc"' ] ||
    fail "the installed program does not speak Italian"
[ "$(send_line english it_IT.UTF-8)" = 'Sending: "o1000.nc"' ] ||
    fail "the installed program does not speak English"
[ "$(send_line Italiano C.UTF-8)" = 'Trasmissione di: "o1000.nc"' ] ||
    fail "the installed program does not return to Italian"
[ ! -e "$home/.local/share/Kelmar/vespira/Italiano.lng" ] ||
    fail "the installed program wrote its own Italiano.lng instead of reading the installed one"
say "the installed program speaks Italian and English from /usr/share/vespira"

unit=/usr/lib/systemd/system/vespira-serve.service
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" || fail "systemd-analyze verify $unit"
    say "unit: systemd-analyze verify finds nothing"
    systemd-analyze security --offline=true "$unit" 2>/dev/null | tail -n 1 || true
else
    skip "systemd-analyze is not installed (Debian package systemd)"
fi

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vespira >"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; fail "the package does not purge"; }
installed=""
! dpkg-query -W vespira >/dev/null 2>&1 || fail "dpkg still knows vespira after the purge"
left=""
while read -r file; do
    [ -e "$file" ] || [ -L "$file" ] && left="$left $file"
done <"$work/files"
for place in /usr/share/vespira /usr/share/doc/vespira /var/lib/vespira \
    /etc/systemd/system/multi-user.target.wants/vespira-serve.service; do
    [ -e "$place" ] && left="$left $place"
done
[ -z "$left" ] || fail "left behind after the purge:$left"
say "purged: nothing left behind (the system user vespira stays, as Debian keeps system users)"
