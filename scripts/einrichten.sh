#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Gleisort need.
# Quiet and quick when everything is present already.
set -euo pipefail

pakete=(
    cmake ninja-build g++ libtsan2 clang-14 libclang-rt-14-dev
    libgtest-dev nlohmann-json3-dev
    qt6-base-dev qt6-translations-l10n
    xvfb openbox x11-utils desktop-file-utils dpkg-dev file
    python3-jsonschema poppler-utils fonts-dejavu-core
    lintian appstream libxml2-utils python3-debian bash-completion
    debhelper devscripts fakeroot librsvg2-bin shared-mime-info xauth xdg-utils libglib2.0-bin
    man-db
    libacl1-dev acl attr dosfstools fusefat
)

fehlend=()
for p in "${pakete[@]}"; do
    if ! dpkg-query -W -f='${db:Status-Status}\n' "$p" 2>/dev/null | grep -qx installed; then
        fehlend+=("$p")
    fi
done
[ ${#fehlend[@]} -eq 0 ] && exit 0

als_root=()
if [ "$(id -u)" -ne 0 ]; then
    als_root=(sudo)
fi
echo "Installiere fehlende Pakete: ${fehlend[*]}"
"${als_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${als_root[@]}" apt-get install -y -q --no-install-recommends "${fehlend[@]}"
