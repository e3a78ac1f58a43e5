#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/CMakeLists.txt lists them: the store, settings, language and
# export files, the settings beside the store, a served machine's requests and program numbers,
# and the Telnet decoder of network serial servers) with clang's libFuzzer, AddressSanitizer
# and UBSan into build-fuzz/, and runs each for FUZZ_SECONDS (default 20).
# A crash, a sanitizer report, a broken check of a target, a leak or an input slower than 5 s
# fails the run; libFuzzer leaves the input beside it (crash-*, timeout-*) to be added to
# fuzz/corpus/ once mended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
# The targets write their input to a file at every run: a memory file system keeps that cheap.
tmp="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
targets=$(sed -n 's/^set(VESPIRA_FUZZ_TARGETS \(.*\))$/\1/p' "$root/fuzz/CMakeLists.txt")
[ -n "$targets" ] || { echo "No fuzz targets listed in fuzz/CMakeLists.txt." >&2; exit 1; }
for target in $targets; do
    corpus="$build/corpus/$target"
    log="$build/fuzz_$target.log"
    mkdir -p "$corpus"
    echo "Fuzzing $target for $seconds s"
    if ! (cd "$build" && TMPDIR="$tmp" "./fuzz_$target" -max_total_time="$seconds" -timeout=5 \
            -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
            "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1); then
        tail -n 80 "$log"
        echo "The $target target failed under the fuzzer (input saved in $build)." >&2
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$log" || true
done
