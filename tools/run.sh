#!/usr/bin/env bash
# Builds Velmo and starts the shell on the bundled default program folder
# (a copy in build/home, so the bundled data stays as it is).
# Without a display it runs under a virtual display and saves a screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh"
home="${VELMO_HOME:-$build/home}"
velmo=("$build/src/velmo" --home "$home" "$@")

# The demo news on the loopback; the shell fills the program folder on its
# first start, so the server is given the bundled news until then.
news_root="$home"
[ -d "$home/news" ] || news_root="$build/defaultdata"
"$build/tools/demostation/velmo_demostation" "$news_root" 47810 &
demostation=$!
trap 'kill $demostation 2>/dev/null || true' EXIT

if [ -n "${DISPLAY:-}" ]; then
    "${velmo[@]}"
    exit $?
fi

display=":${VELMO_DISPLAY_NUMBER:-97}"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; kill $demostation 2>/dev/null || true' EXIT
sleep 1
export DISPLAY="$display"
"${velmo[@]}" &
shell=$!
trap 'kill $shell 2>/dev/null || true; wait $shell 2>/dev/null || true; kill $xvfb 2>/dev/null || true; kill $demostation 2>/dev/null || true' EXIT
sleep "${VELMO_SCREENSHOT_DELAY:-4}"
shot="$build/velmo-screenshot.png"
if kill -0 "$shell" 2>/dev/null; then
    import -display "$display" -window root "$shot"
    echo "No display here: Velmo runs on the virtual display $display."
    echo "Screenshot saved to $shot"
    if [ -n "${VELMO_RUN_SECONDS:-}" ]; then
        sleep "$VELMO_RUN_SECONDS"
        kill -TERM "$shell"
    else
        echo "Press Ctrl-C to end it."
    fi
fi
wait "$shell"
