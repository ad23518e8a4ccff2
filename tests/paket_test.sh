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

wurzel=$arbeit/wurzel
metainfo=usr/share/metainfo/org.example.gleisort.metainfo.xml
for datei in usr/bin/gleisort usr/bin/gleisort-plan \
    usr/share/applications/gleisort.desktop "$metainfo" \
    usr/share/icons/hicolor/scalable/apps/gleisort.svg \
    usr/share/man/man1/gleisort.1.gz usr/share/man/man1/gleisort-plan.1.gz \
    usr/share/bash-completion/completions/gleisort-plan \
    usr/share/doc/gleisort/copyright usr/share/doc/gleisort/changelog.gz \
    usr/share/gleisort/gleisort-plan.schema.json; do
    [ -e "$wurzel/$datei" ] || { echo "fehlt im Paket: $datei"; exit 1; }
done

# Debian's own checks: any error or warning fails.
# lintian leaves files of its own in the temporary folder; they go with the work folder.
mkdir "$arbeit/tmp"
if ! TMPDIR="$arbeit/tmp" lintian --fail-on error,warning --display-level '>=info' \
        --tag-display-limit 0 "$deb" >"$arbeit/lintian" 2>&1; then
    echo "lintian:"; cat "$arbeit/lintian"; exit 1
fi

# What software centres read: the entry together with the desktop file it names.
if ! appstreamcli validate-tree --no-net --strict --pedantic "$wurzel" >"$arbeit/appstream" 2>&1; then
    echo "appstreamcli:"; cat "$arbeit/appstream"; exit 1
fi
# The entry's file is named after its id; its pictures are the ones in docs/.
[ "$(xmllint --xpath 'string(/component/id)' "$wurzel/$metainfo")" = "$(basename "$metainfo" .metainfo.xml)" ] ||
    { echo "$metainfo: falsche id"; exit 1; }
bilder=$(xmllint --xpath '//screenshot/image/text()' "$wurzel/$metainfo")
[ -n "$bilder" ] || { echo "$metainfo ohne Bildschirmfotos"; exit 1; }
for bild in $bilder; do
    [ -f "$quelle/docs/$(basename "$bild")" ] && [[ $bild == https://*/docs/* ]] ||
        { echo "$metainfo: Bildschirmfoto $bild liegt nicht in docs/"; exit 1; }
done
for sprache in en de; do
    if [ $sprache = en ]; then sel='not(@xml:lang)'; else sel="@xml:lang='$sprache'"; fi
    for feld in summary 'description/p'; do
        [ -n "$(xmllint --xpath "string(/component/$feld[$sel])" "$wurzel/$metainfo")" ] ||
            { echo "$metainfo: $feld fehlt in der Sprache $sprache"; exit 1; }
    done
done

/usr/bin/python3 "$quelle/tests/copyright_pruefen.py" "$wurzel/usr/share/doc/gleisort/copyright" \
    "$quelle/LICENSE"

# One version everywhere: package, changelog, the software centre's newest release, --version.
version=$(dpkg-deb -f "$deb" Version)
zcat "$wurzel/usr/share/doc/gleisort/changelog.gz" >"$arbeit/changelog"
[ "$(dpkg-parsechangelog -l "$arbeit/changelog" -S Version)" = "$version" ] ||
    { echo "changelog nicht bei Version $version"; exit 1; }
[ "$(xmllint --xpath 'string(//releases/release[1]/@version)' "$wurzel/$metainfo")" = "$version" ] ||
    { echo "$metainfo: neueste Veröffentlichung nicht $version"; exit 1; }

# bash-completion finds it on the first Tab after the command's name.
XDG_DATA_DIRS=$wurzel/usr/share bash -c 'source /usr/share/bash-completion/bash_completion
    __load_completion gleisort-plan && complete -p gleisort-plan' | grep -q _gleisort_plan ||
    { echo "bash-completion lädt keine Vervollständigung für gleisort-plan"; exit 1; }
bash "$quelle/tests/vervollstaendigung_test.sh" \
    "$wurzel/usr/share/bash-completion/completions/gleisort-plan" "$wurzel/usr/bin" \
    "$wurzel/usr/share/man/man1/gleisort-plan.1.gz"

desktop-file-validate "$wurzel/usr/share/applications/gleisort.desktop"
symbol=$(sed -n 's/^Icon=//p' "$wurzel/usr/share/applications/gleisort.desktop")
[ -f "$wurzel/usr/share/icons/hicolor/scalable/apps/$symbol.svg" ] ||
    { echo "kein Symbol $symbol im Paket"; exit 1; }
# A file manager's "Öffnen mit" hands the file over.
grep -qx 'Exec=gleisort %f' "$wurzel/usr/share/applications/gleisort.desktop"
for seite in gleisort gleisort-plan; do
    zcat "$wurzel/usr/share/man/man1/$seite.1.gz" | grep -q '^\.TH '
done

abhaengig=$(dpkg-deb -f "$deb" Depends)
for paket in qt6-translations-l10n libqt6widgets6 libc6; do
    grep -q "$paket" <<<"$abhaengig" || { echo "Depends ohne $paket: $abhaengig"; exit 1; }
done

gemeldet=$("$wurzel/usr/bin/gleisort" --version)
[ "$gemeldet" = "gleisort $version" ] || { echo "gleisort --version: $gemeldet"; exit 1; }

ausgabe=$("$wurzel/usr/bin/gleisort-plan" "$quelle/examples/beispiel.txt")
grep -qx 'Anzahl der Koppelvorgänge: 4' <<<"$ausgabe" || { echo "$ausgabe"; exit 1; }
echo "Paket in Ordnung: $(basename "$deb")"
