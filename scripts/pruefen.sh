#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the release build and in
# the build with AddressSanitizer and UndefinedBehaviorSanitizer (which also runs the fuzzers).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh

for preset in default sanitizer; do
    echo "== Build und Tests: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
