#!/usr/bin/env bash
# Runs a test program on an Xvfb server of its own; the server picks a free display, so that
# test runs side by side never share one.
#   mit_xvfb.sh PROGRAMM [ARGUMENTE...]
# The screen is 1024x768 unless XVFB_BILDSCHIRM names another size (BREITExHOEHE). With
# FENSTERMANAGER=openbox that window manager frames the windows.
set -euo pipefail
arbeit=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${XVFB_BILDSCHIRM:-1024x768}x24" -nolisten tcp 3>"$arbeit/anzeige" >"$arbeit/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$arbeit"' EXIT
for _ in $(seq 200); do
    [ -s "$arbeit/anzeige" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$arbeit/xvfb.log"; exit 1; }
    sleep 0.05
done
[ -s "$arbeit/anzeige" ] || { echo "Xvfb meldet keine Anzeige"; exit 1; }
export DISPLAY=":$(head -n 1 "$arbeit/anzeige")"
if [ -n "${FENSTERMANAGER:-}" ]; then
    "$FENSTERMANAGER" >"$arbeit/fenstermanager.log" 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$arbeit"' EXIT
    # Ready once it has set the root window's supporting check.
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi
"$@"
