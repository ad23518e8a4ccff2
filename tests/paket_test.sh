#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch folder and checks what a user gets.
#   paket_test.sh BUILD-ORDNER QUELL-ORDNER
set -euo pipefail
build=$1
quelle=$2
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT

(cd "$build" && cpack -G DEB -B "$arbeit/cpack" >/dev/null)
deb=$(ls "$arbeit"/cpack/gleisort_*.deb)
dpkg-deb -x "$deb" "$arbeit/wurzel"

for datei in usr/bin/gleisort usr/bin/gleisort-plan \
    usr/share/applications/gleisort.desktop \
    usr/share/icons/hicolor/scalable/apps/gleisort.svg \
    usr/share/man/man1/gleisort.1.gz usr/share/man/man1/gleisort-plan.1.gz \
    usr/share/gleisort/gleisort-plan.schema.json; do
    [ -e "$arbeit/wurzel/$datei" ] || { echo "fehlt im Paket: $datei"; exit 1; }
done
desktop-file-validate "$arbeit/wurzel/usr/share/applications/gleisort.desktop"
# A file manager's "Öffnen mit" hands the file over.
grep -qx 'Exec=gleisort %f' "$arbeit/wurzel/usr/share/applications/gleisort.desktop"
for seite in gleisort gleisort-plan; do
    zcat "$arbeit/wurzel/usr/share/man/man1/$seite.1.gz" | grep -q '^\.TH '
done

abhaengig=$(dpkg-deb -f "$deb" Depends)
for paket in qt6-translations-l10n libqt6widgets6 libc6; do
    grep -q "$paket" <<<"$abhaengig" || { echo "Depends ohne $paket: $abhaengig"; exit 1; }
done

version=$("$arbeit/wurzel/usr/bin/gleisort" --version)
[ "$version" = "gleisort $(dpkg-deb -f "$deb" Version)" ] || { echo "gleisort --version: $version"; exit 1; }

ausgabe=$("$arbeit/wurzel/usr/bin/gleisort-plan" "$quelle/examples/beispiel.txt")
grep -qx 'Anzahl der Koppelvorgänge: 4' <<<"$ausgabe" || { echo "$ausgabe"; exit 1; }
echo "Paket in Ordnung: $(basename "$deb")"
