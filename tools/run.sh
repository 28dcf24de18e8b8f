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

# The demo's own modem and weather services: a private bus with the stand-in
# ModemManager/NetworkManager, and made-up forecasts on the loopback. Either
# one missing is reported and the shell runs without it.
helpers=()
stop_helpers() {
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
}
if command -v dbus-daemon >/dev/null; then
    busfile="$(mktemp)"
    dbus-daemon --session --nofork --print-address=1 >"$busfile" &
    helpers+=($!)
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$busfile" ] && break; sleep 0.2; done
    if [ -s "$busfile" ]; then
        export VELMO_MODEM_BUS="$(head -n1 "$busfile")"
        "$build/tools/demomodem/velmo_demomodem" "$VELMO_MODEM_BUS" &
        helpers+=($!)
    else
        echo "The demo modem's bus did not start; running without it." >&2
    fi
    rm -f "$busfile"
else
    echo "No dbus-daemon here; running without the demo modem." >&2
fi
"$build/tools/demoweather/velmo_demoweather" 47811 &
weather=$!
sleep 0.3
if kill -0 "$weather" 2>/dev/null; then
    helpers+=($weather)
    export VELMO_WEATHER_SERVICE="http://127.0.0.1:47811"
else
    echo "The demo weather service could not start (port 47811 busy?); running without it." >&2
fi
trap stop_helpers EXIT
# VELMO_DEMO_DRIVE=1: the demo drive through Velmstadt plays on a
# pseudo-terminal in a loop, and the GPS receiver reads it for this run only
# (--gps-port; the program folder's VelmoA.ini keeps its own port).
if [ "${VELMO_DEMO_DRIVE:-0}" = 1 ]; then
    drivefile="$(mktemp)"
    "$build/tools/nmeareplay/velmo_nmeareplay" "$root/data/map/demo-drive.nmea" >"$drivefile" &
    helpers+=($!)
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$drivefile" ] && break; sleep 0.2; done
    gps="$(head -n1 "$drivefile")"
    rm -f "$drivefile"
    if [ -n "$gps" ]; then
        echo "The demo drive plays on $gps."
        velmo+=(--gps-port "$gps")
    else
        echo "The demo drive could not start; running without it." >&2
    fi
fi
# The demo news on the loopback; the shell fills the program folder on its
# first start, so the server is given the bundled news until then.
news_root="$home"
[ -d "$home/news" ] || news_root="$build/defaultdata"
# The same server is the demo radio station (url/stations.ini names it).
"$build/tools/demostation/velmo_demostation" "$news_root" 47810 &
station=$!
sleep 0.5
if kill -0 "$station" 2>/dev/null; then
    helpers+=($station)
else
    echo "The demo news and radio station could not start (port 47810 busy?); running without it." >&2
fi

if [ -n "${DISPLAY:-}" ]; then
    "${velmo[@]}"
    exit $?
fi

display=":${VELMO_DISPLAY_NUMBER:-97}"
Xvfb "$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; stop_helpers' EXIT
sleep 1
export DISPLAY="$display"
"${velmo[@]}" &
shell=$!
trap 'kill $shell 2>/dev/null || true; wait $shell 2>/dev/null || true; kill $xvfb 2>/dev/null || true; stop_helpers' EXIT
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
