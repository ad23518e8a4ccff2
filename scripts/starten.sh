#!/usr/bin/env bash
# Installs what is missing, builds both programs and starts the window in examples/, so that
# "Daten laden" opens on the example file. Without a display it plans the example in the terminal.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh
cmake --preset default >/dev/null
cmake --build --preset default --target gleisort gleisort-plan >/dev/null

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cd examples
    exec ../build/default/ui/gleisort
fi
echo "Keine grafische Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY gesetzt), daher plant gleisort-plan das Beispiel im Terminal:"
exec build/default/gleisort-plan examples/beispiel.txt
