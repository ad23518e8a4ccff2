#!/usr/bin/env bash
# Installs what is missing, builds the programs and plans the example file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh
cmake --preset default >/dev/null
cmake --build --preset default --target gleisort-plan >/dev/null
exec build/default/gleisort-plan examples/beispiel.txt
