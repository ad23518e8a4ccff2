#!/usr/bin/env bash
# Takes the README's screenshot: the window under Xvfb after the example was loaded through the
# dialog and planned. Needs xvfb, xdotool and imagemagick (installed here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh
for p in xdotool imagemagick; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed ||
        ${SUDO:-$( [ "$(id -u)" -ne 0 ] && echo sudo )} apt-get install -y -q "$p"
done
cmake --preset default >/dev/null
cmake --build --preset default --target gleisort >/dev/null

export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 800x660x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $gleisort $xvfb 2>/dev/null || true' EXIT
sleep 1
(cd examples && exec ../build/default/ui/gleisort) &
gleisort=$!
fenster=$(xdotool search --sync --name '^Gleisort Mittelstadt$' | head -n 1)
sleep 1
# "Daten laden", then the file name into the dialog, then "Kopplungen berechnen".
xdotool mousemove --window "$fenster" 76 28 click 1
dialog=""
while [ -z "$dialog" ]; do
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --pid "$gleisort" --name . | grep -vx "$fenster" | head -n 1 || true)
done
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 beispiel.txt
xdotool key Return
sleep 1
# Planning twice shows the same plan; the first click may only bring the window back to front.
xdotool mousemove --window "$fenster" 76 60 click 1
sleep 1
xdotool mousemove --window "$fenster" 76 60 click 1
sleep 1
import -window "$fenster" -frame docs/fenster.png 2>/dev/null || import -window "$fenster" docs/fenster.png
echo "docs/fenster.png geschrieben"
