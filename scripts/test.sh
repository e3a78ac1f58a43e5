#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under the offscreen platform.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
# What the program reads from outside, under libFuzzer with the sanitizers, briefly.
"$root/scripts/fuzz.sh"
# The Debian package: built, checked, installed, run and purged.
"$root/scripts/check-package.sh" "$root/build"
cd "$root/build"
# The transfer tests pace a serial line in real time: one test at a time keeps them honest
# on a small machine. CTest's summary closes the output.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300
