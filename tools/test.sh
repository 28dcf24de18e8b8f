#!/usr/bin/env bash
# Builds Velmo and runs the whole test suite, with a virtual display and a
# D-Bus session bus for the tests that need them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh"
cd "$build"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
    ctest --output-on-failure -j"$(nproc)" "$@"
