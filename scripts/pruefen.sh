#!/usr/bin/env bash
# Installs what is missing, then builds and runs the tests three times: every test in the
# release build and in the build with AddressSanitizer and UndefinedBehaviorSanitizer (which also
# runs the fuzzers), and the tests of the core and of the window in the ThreadSanitizer build,
# which builds only what those need. Then the Debian packages: built twice with
# dpkg-buildpackage (the first build runs the tests once more, as Debian does) and checked.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/einrichten.sh

for preset in default sanitizer tsan; do
    echo "== Build und Tests: $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "== Debian-Pakete"
bash tests/paket_test.sh .
