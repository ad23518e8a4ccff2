#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb with the openbox window manager, so that the frame,
# the menu bar and the status bar show: the example loaded through the dialog and planned, its
# Gleisbild, the first page of its PDF and its train data in the edit dialog, and a table of ten
# groups at every station, opened from the command line and planned; last the progress dialog of
# a load that never ends by itself (/dev/zero). Needs xvfb, openbox, xdotool, imagemagick and
# x11-utils (installed here when missing). The display is :77 unless ANZEIGE names another; the
# settings live in a scratch folder, so that the window starts where a first start puts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh
for p in openbox xdotool imagemagick x11-utils; do
    dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed ||
        ${SUDO:-$( [ "$(id -u)" -ne 0 ] && echo sudo )} apt-get install -y -q "$p"
done
cmake --preset default >/dev/null
cmake --build --preset default --target gleisort >/dev/null

export DISPLAY=${ANZEIGE:-:77}
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
gleisort=""
openbox=""
trap 'kill $gleisort $openbox $xvfb 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
sleep 1
openbox >/dev/null 2>&1 &
openbox=$!
sleep 1

# Starts gleisort in examples/ with the given arguments and waits for its window.
starte() {
    (cd examples && exec ../build/default/ui/gleisort "$@") &
    gleisort=$!
    fenster=$(xdotool search --sync --pid "$gleisort" --name 'Gleisort Mittelstadt' | head -n 1)
    xdotool windowactivate --sync "$fenster"
    sleep 1
}

# Waits until the window's title names the file, i.e. the load has happened.
warte_auf_titel() {
    for _ in $(seq 50); do
        xdotool getwindowname "$fenster" | grep -q "^$1 " && return 0
        sleep 0.2
    done
    echo "Die Datei $1 wurde nicht geladen." >&2
    exit 1
}

foto() {
    sleep 1
    import -window "$fenster" -frame "$1" 2>/dev/null || import -window "$fenster" "$1"
    echo "$1 geschrieben"
}

beende() {
    xdotool windowactivate --sync "$fenster" key ctrl+q
    wait "$gleisort" || true
    gleisort=""
}

# The example: "Daten laden" (Alt+D), its name typed into the dialog, Return, then
# "Kopplungen berechnen" (F5).
starte
xdotool key alt+d
dialog=""
while [ -z "$dialog" ]; do
    sleep 0.5
    dialog=$(xdotool search --onlyvisible --pid "$gleisort" --name 'Zugdaten laden' | head -n 1 || true)
done
xdotool windowfocus --sync "$dialog"
xdotool type --delay 20 beispiel.txt
xdotool key Return
warte_auf_titel beispiel.txt
xdotool windowactivate --sync "$fenster"
xdotool key F5
foto docs/fenster.png

# The Gleisbild of the example's final state (Strg+G, Ende), beside the main window.
xdotool key ctrl+g
haupt=$fenster
fenster=$(xdotool search --sync --all --onlyvisible --pid "$gleisort" --name '^Gleisbild$' | head -n 1)
xdotool windowactivate --sync "$fenster"
xdotool key End
foto docs/gleisbild.png
fenster=$haupt

# "Datei → Plan als PDF speichern...", its name typed into the dialog; the first page as PNG.
pdf=$(mktemp -d)
xdotool windowactivate --sync "$fenster"
xdotool key alt+a p
dialog=""
while [ -z "$dialog" ]; do
    sleep 0.5
    dialog=$(xdotool search --all --onlyvisible --pid "$gleisort" --name 'Plan als PDF speichern' | head -n 1 || true)
done
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$pdf/plan.pdf"
xdotool key Return
for _ in $(seq 50); do
    [ -s "$pdf/plan.pdf" ] && break
    sleep 0.2
done
sleep 1
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$pdf/plan.pdf" docs/plan-seite
rm -rf "$pdf"
echo "docs/plan-seite.png geschrieben"

# "Datei → Zugdaten bearbeiten..." (Strg+E) on the example, left with Escape.
xdotool windowactivate --sync "$fenster"
xdotool key ctrl+e
haupt=$fenster
fenster=$(xdotool search --sync --all --onlyvisible --pid "$gleisort" --name '^Zugdaten bearbeiten$' | head -n 1)
xdotool windowactivate --sync "$fenster"
foto docs/zugdatendialog.png
xdotool key Escape
fenster=$haupt
beende

# Ten groups at every station: the window widens and wraps the long texts.
starte zehn_gruppen.txt
warte_auf_titel zehn_gruppen.txt
xdotool key F5
foto docs/fenster-zehn-gruppen.png
beende

# A source that never ends (/dev/zero), read in the worker: after 0.2 s the progress dialog over
# the window, with the bytes read so far. The shot takes the window's frame with the dialog in
# it; Escape ("Abbrechen") ends the load and leaves the window as it was.
starte /dev/zero
sleep 1
innen=$(xwininfo -id "$fenster")
rand=$(xprop -id "$fenster" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g') # links rechts oben unten
read -r links rechts oben unten <<<"$rand"
x=$(($(awk '/Absolute upper-left X/ {print $4}' <<<"$innen") - links))
y=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$innen") - oben))
b=$(($(awk '/Width:/ {print $2}' <<<"$innen") + links + rechts))
h=$(($(awk '/Height:/ {print $2}' <<<"$innen") + oben + unten))
import -window root -crop "${b}x${h}+${x}+${y}" +repage docs/fenster-fortschritt.png
echo "docs/fenster-fortschritt.png geschrieben"
dialog=$(xdotool search --all --onlyvisible --pid "$gleisort" --name '^Gleisort Mittelstadt$' | grep -vx "$fenster" | head -n 1)
xdotool windowactivate --sync "$dialog" key Escape
beende
