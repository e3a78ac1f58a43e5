#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vespira need,
# when any of them is missing. Safe to run again.
set -euo pipefail
packages=(cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev libqscintilla2-qt6-dev
          qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
          libjpeg-dev xvfb xauth socat ser2net ccache
          clang libclang-rt-dev)
# The viewer's print test reads the text of the PDF it prints.
packages+=(poppler-utils)
# The program history of the machines' folders is kept in git repositories through libgit2;
# the tests inspect them with the git command.
packages+=(libgit2-dev git)
# The shop view: its HTTP library and MQTT client, and for its tests a broker, a headless
# browser and Prometheus' checker of the metrics' format.
packages+=(libcpp-httplib-dev libmosquitto-dev mosquitto chromium prometheus)
# The installation and its Debian package: icons rendered from the SVG, manual pages from the
# help, the package's library dependencies (dpkg-shlibdeps), and the checks of
# scripts/check-package.sh.
packages+=(librsvg2-bin help2man dpkg-dev lintian desktop-file-utils appstream systemd)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    echo "Installing: ${missing[*]}"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
