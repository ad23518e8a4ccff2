#!/usr/bin/env bash
# Builds the Debian packages twice with dpkg-buildpackage (the first time with the source
# package), from two folders of other names and under umasks 002 and 022, and checks what
# Debian and a user get: the same bytes from both builds, lintian without error or warning on
# source and packages, hardened programs without RUNPATH, directories 0755,
# a terminal planner without Qt, the file type that leaves plain text to the text editor, and
# the autopkgtests run on the unpacked packages.
#   paket_test.sh QUELL-ORDNER
# Needs no root and changes nothing outside its scratch folder: nothing is installed, the
# desktop's databases are built in the scratch folder. The first build runs the upstream tests
# in dh_auto_test, the second is built without them (nocheck): the same packages either way.
set -euo pipefail
quelle=$(realpath "$1")
arbeit=$(mktemp -d)
# Open to others like any build folder: tests run the programs as another user too.
chmod 0755 "$arbeit"
trap 'rm -rf "$arbeit"' EXIT
jobs=${PAKET_JOBS:-6}

fehler() { echo "paket_test: $*" >&2; exit 1; }

# The source as git knows it (with changes not yet committed), without build folders.
kopiere_quelle() {
    mkdir -p "$1"
    if git -C "$quelle" rev-parse --git-dir >/dev/null 2>&1; then
        # A file deleted but not yet committed is left out.
        git -C "$quelle" ls-files -z -co --exclude-standard |
            (cd "$quelle" && tar --null --ignore-failed-read -cf - -T - 2>/dev/null) |
            tar -xf - -C "$1"
    else
        tar -C "$quelle" --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - . |
            tar -xf - -C "$1"
    fi
}

baue() { # ORDNER UMASK LOG ART [nocheck]: ART -b (binary packages) or -F (source as well)
    # A checkout made under that umask, too.
    (umask "$2" && kopiere_quelle "$1")
    (cd "$1" && umask "$2" &&
        DEB_BUILD_OPTIONS="${5:-} parallel=$jobs" DEB_BUILD_PROFILES=${5:-} \
            dpkg-buildpackage -us -uc "$4" >"$3" 2>&1) ||
        { tail -n 80 "$3"; fehler "dpkg-buildpackage $4 in $1 (umask $2) schlug fehl"; }
}

beginn=$(date +%s)
# The first build makes the source package too, for lintian to read as a sponsor would.
baue "$arbeit/erster/gleisort" 002 "$arbeit/erster.log" -F
grep -q '^100% tests passed' "$arbeit/erster.log" || fehler "dh_auto_test lief nicht"
baue "$arbeit/zweiter-bau/quelle-nochmal" 022 "$arbeit/zweiter.log" -b nocheck
grep -q 'tests passed' "$arbeit/zweiter.log" && fehler "nocheck lief doch die Tests"
echo "Zwei Bauten in $(($(date +%s) - beginn)) s"

version=$(dpkg-parsechangelog -l "$quelle/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
pakete=(gleisort gleisort-plan gleisort-dbgsym gleisort-plan-dbgsym)
for p in "${pakete[@]}"; do
    deb=${p}_${version}_${arch}.deb
    [ -f "$arbeit/erster/$deb" ] || fehler "$deb nicht gebaut"
    # Reproducible: the same bytes from another folder and another umask.
    cmp -s "$arbeit/erster/$deb" "$arbeit/zweiter-bau/$deb" || {
        command -v diffoscope >/dev/null &&
            diffoscope "$arbeit/erster/$deb" "$arbeit/zweiter-bau/$deb" | head -n 40
        fehler "$deb: zwei Bauten ergeben verschiedene Bytes"
    }
    # Modes as Debian wants them, whatever the umask (the first build ran under 002).
    falsch=$(dpkg-deb -c "$arbeit/erster/$deb" |
        awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" || $1 ~ /^-/ && $1 !~ /^-rw[-x]r-[-x]r-[-x]$/')
    [ -z "$falsch" ] || fehler "$deb: Rechte nicht 0755/0644:"$'\n'"$falsch"
done
(cd "$arbeit/erster" && sha256sum ./*.deb) | sed 's/^/beide Bauten: /'
[ -f "$arbeit/erster/gleisort_$version.dsc" ] || fehler "kein Quellpaket gebaut"
ls "$arbeit"/erster/*.deb | sed "s|$arbeit/erster/||" | grep -vxF -f <(printf '%s\n' \
    "${pakete[@]/%/_${version}_${arch}.deb}") && fehler "unerwartete Pakete gebaut"

# Debian's build flags (and the package's -O3) in every compile and link line.
pruefe_flaggen() { # MUSTER DATEI FLAGGE...
    local muster=$1 datei=$arbeit/$2 flagge
    shift 2
    grep -E "$muster" "$arbeit/erster.log" >"$datei"
    [ -s "$datei" ] || fehler "keine Zeilen für $muster im Protokoll"
    for flagge in "$@"; do
        if grep -vqF -e " $flagge" "$datei"; then
            fehler "ohne $flagge: $(grep -vF -e " $flagge" "$datei" | head -n 1)"
        fi
    done
}
pruefe_flaggen '^\[[0-9]+/[0-9]+\] /usr/bin/c\+\+ .* -c ' uebersetzt -g -O3 -fstack-protector-strong \
    -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security -ffile-prefix-map=
pruefe_flaggen '^\[[0-9]+/[0-9]+\] : && /usr/bin/c\+\+ .* -o (gleisort-plan|ui/gleisort) ' gebunden \
    -Wl,-z,relro -Wl,-z,now
[ "$(wc -l <"$arbeit/gebunden")" -eq 2 ] || fehler "nicht beide Programme gebunden gefunden"

wurzel=$arbeit/wurzel
for p in "${pakete[@]}"; do
    dpkg-deb -x "$arbeit/erster/${p}_${version}_${arch}.deb" "$wurzel"
done
nur_plan=$arbeit/nur_plan
dpkg-deb -x "$arbeit/erster/gleisort-plan_${version}_${arch}.deb" "$nur_plan"
nur_fenster=$arbeit/nur_fenster
dpkg-deb -x "$arbeit/erster/gleisort_${version}_${arch}.deb" "$nur_fenster"

# Debian's own checks on the source, every package and the upload: any error or warning fails.
# lintian leaves files of its own in the temporary folder; they go with the work folder.
mkdir -p "$arbeit/tmp"
if ! (cd "$arbeit/erster" && TMPDIR="$arbeit/tmp" lintian --fail-on error,warning \
        --display-level '>=info' --tag-display-limit 0 ./*.changes ./*.deb) >"$arbeit/lintian" 2>&1; then
    echo "lintian:"; cat "$arbeit/lintian"; exit 1
fi
echo "lintian:"; grep -v 'running with root privileges' "$arbeit/lintian" || echo "(nichts)"

# Which file belongs to which package.
metainfo=usr/share/metainfo/org.example.gleisort.metainfo.xml
plan_dateien=(usr/bin/gleisort-plan usr/share/bash-completion/completions/gleisort-plan
    usr/share/gleisort/gleisort-plan.schema.json
    usr/share/man/man1/gleisort-plan.1.gz usr/share/man/de/man1/gleisort-plan.1.gz
    usr/share/doc/gleisort-plan/copyright usr/share/doc/gleisort-plan/changelog.gz)
fenster_dateien=(usr/bin/gleisort usr/share/applications/gleisort.desktop "$metainfo"
    usr/share/mime/packages/gleisort.xml
    usr/share/icons/hicolor/scalable/apps/gleisort.svg
    usr/share/man/man1/gleisort.1.gz usr/share/man/de/man1/gleisort.1.gz
    usr/share/doc/gleisort/copyright usr/share/doc/gleisort/changelog.gz
    usr/share/doc/gleisort/README.md.gz
    usr/share/doc/gleisort/examples/beispiel.txt usr/share/doc/gleisort/examples/zehn_gruppen.txt)
for datei in "${plan_dateien[@]}"; do
    [ -e "$nur_plan/$datei" ] || fehler "fehlt in gleisort-plan: $datei"
done
for datei in "${fenster_dateien[@]}"; do
    [ -e "$nur_fenster/$datei" ] || fehler "fehlt in gleisort: $datei"
done
# The examples and README as in the source.
for beispiel in "$quelle"/examples/*.txt; do
    cmp -s "$beispiel" "$nur_fenster/usr/share/doc/gleisort/examples/$(basename "$beispiel")" ||
        fehler "Beispiel $(basename "$beispiel") fehlt oder weicht ab"
done
zcat "$nur_fenster/usr/share/doc/gleisort/README.md.gz" | cmp -s - "$quelle/README.md" ||
    fehler "README im Paket weicht ab"
# Icons: the SVG and every PNG size from 16 to 256, each as large as its folder says.
for groesse in 16 22 24 32 48 64 128 256; do
    png=$nur_fenster/usr/share/icons/hicolor/${groesse}x${groesse}/apps/gleisort.png
    file -b "$png" | grep -q "^PNG image data, $groesse x $groesse," ||
        fehler "Symbol ${groesse}x$groesse: $(file -b "$png" 2>&1)"
done

# Hardened as dpkg-buildflags asks, and no RUNPATH. Two findings of hardening-check are left out:
# control-flow protection, which no program of Debian 12 has (its glibc start files carry no
# IBT/SHSTK property, so the linker drops it; /usr/bin/ls fails the same way), and for the window
# the fortify heuristic: its libc calls that fortify could check (read, readlink, poll, memcpy)
# all take sizes known only at run time, so none becomes a checked call; the compile lines above
# show -D_FORTIFY_SOURCE=2 for all of its code.
hardening-check --nocfprotection "$wurzel/usr/bin/gleisort-plan" >"$arbeit/haertung" ||
    { cat "$arbeit/haertung"; fehler "hardening-check: gleisort-plan"; }
hardening-check --nocfprotection --nofortify "$wurzel/usr/bin/gleisort" >>"$arbeit/haertung" ||
    { cat "$arbeit/haertung"; fehler "hardening-check: gleisort"; }
fortify=$(hardening-check "$wurzel/usr/bin/gleisort" | grep '^ Fortify Source functions:' || true)
[[ $fortify == " Fortify Source functions: no, only unprotected functions found!" ||
    $fortify == " Fortify Source functions: yes"* ]] ||
    fehler "hardening-check: gleisort mit unerwartetem Befund zu Fortify: $fortify"
cat "$arbeit/haertung"
for programm in gleisort gleisort-plan; do
    if readelf -d "$wurzel/usr/bin/$programm" | grep -E '\((RUNPATH|RPATH)\)'; then
        fehler "$programm hat einen RUNPATH"
    fi
    # Debug symbols in the dbgsym package, found by build id.
    id=$(readelf -n "$wurzel/usr/bin/$programm" | sed -n 's/^ *Build ID: //p')
    [ -f "$wurzel/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
        fehler "keine Debug-Symbole für $programm"
done

# The terminal planner links and depends on no Qt; the window's Qt texts are a recommendation.
plan_abhaengig=$(dpkg-deb -f "$arbeit/erster/gleisort-plan_${version}_${arch}.deb" Depends)
! grep -qi 'qt' <<<"$plan_abhaengig" || fehler "gleisort-plan hängt an Qt: $plan_abhaengig"
grep -q 'libc6' <<<"$plan_abhaengig" || fehler "gleisort-plan ohne libc6: $plan_abhaengig"
! readelf -d "$wurzel/usr/bin/gleisort-plan" | grep NEEDED | grep -qi qt ||
    fehler "gleisort-plan lädt Qt"
fenster_abhaengig=$(dpkg-deb -f "$arbeit/erster/gleisort_${version}_${arch}.deb" Depends)
grep -q 'libqt6widgets6' <<<"$fenster_abhaengig" || fehler "gleisort ohne Qt: $fenster_abhaengig"
! grep -q 'qt6-translations-l10n\|gleisort-plan' <<<"$fenster_abhaengig" ||
    fehler "gleisort hängt an mehr, als es braucht: $fenster_abhaengig"
dpkg-deb -f "$arbeit/erster/gleisort_${version}_${arch}.deb" Recommends |
    grep -q 'qt6-translations-l10n' || fehler "gleisort empfiehlt qt6-translations-l10n nicht"
# English descriptions.
for p in gleisort gleisort-plan; do
    dpkg-deb -f "$arbeit/erster/${p}_${version}_${arch}.deb" Description |
        grep -q '^coupling planner for Mittelstadt station' || fehler "$p: Beschreibung nicht englisch"
done

# Man pages: English in man1, German in de/man1, each rendered without a warning.
for seite in gleisort gleisort-plan; do
    for sprache in "" de/; do
        datei=$wurzel/usr/share/man/${sprache}man1/$seite.1.gz
        warnungen=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$datei" 2>&1 >/dev/null)
        [ -z "$warnungen" ] || fehler "man ${sprache}$seite: $warnungen"
    done
    zcat "$wurzel/usr/share/man/man1/$seite.1.gz" | grep -q '^\.SH DESCRIPTION' ||
        fehler "man1/$seite.1 nicht englisch"
    zcat "$wurzel/usr/share/man/de/man1/$seite.1.gz" | grep -q '^\.SH BESCHREIBUNG' ||
        fehler "de/man1/$seite.1 nicht deutsch"
    # Both languages describe the same options, for the same version.
    optionen() { # SEITE ABSCHNITT
        zcat "$1" | awk -v abschnitt="$2" '
            /^\.SH / { drin = ($2 == abschnitt); next }
            drin && /^\.TP/ { kopf = 1; next }
            drin && kopf { kopf = 0; gsub(/\\-/, "-", $2); print $2 }' | sort
    }
    englisch=$(optionen "$wurzel/usr/share/man/man1/$seite.1.gz" OPTIONS)
    deutsch=$(optionen "$wurzel/usr/share/man/de/man1/$seite.1.gz" OPTIONEN)
    [ -n "$englisch" ] && [ "$englisch" = "$deutsch" ] ||
        fehler "$seite.1: Optionen englisch ($(echo $englisch)) und deutsch ($(echo $deutsch)) verschieden"
    for sprache in "" de/; do
        zcat "$wurzel/usr/share/man/${sprache}man1/$seite.1.gz" | grep -q "^\.TH .* \"Gleisort $version\"" ||
            fehler "${sprache}man1/$seite.1 nicht bei Version $version"
    done
done

# Desktop entry: English with German beside it, the file type of its own, the icon.
desktop=$wurzel/usr/share/applications/gleisort.desktop
desktop-file-validate "$desktop"
for schluessel in Name GenericName Comment; do
    grep -q "^$schluessel=" "$desktop" && grep -q "^$schluessel\[de\]=" "$desktop" ||
        fehler "gleisort.desktop: $schluessel nicht englisch und deutsch"
done
grep -qx 'MimeType=application/x-gleisort-zugdaten;' "$desktop" || fehler "gleisort.desktop: MimeType"
grep -qx 'Exec=gleisort %f' "$desktop" || fehler "gleisort.desktop: Exec"
symbol=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$wurzel/usr/share/icons/hicolor/scalable/apps/$symbol.svg" ] || fehler "kein Symbol $symbol"

# What software centres read: the entry together with the desktop file it names.
if ! appstreamcli validate-tree --no-net --strict --pedantic "$nur_fenster" >"$arbeit/appstream" 2>&1; then
    echo "appstreamcli:"; cat "$arbeit/appstream"; exit 1
fi
# The entry's file is named after its id; its pictures are the ones in docs/.
[ "$(xmllint --xpath 'string(/component/id)' "$wurzel/$metainfo")" = "$(basename "$metainfo" .metainfo.xml)" ] ||
    fehler "$metainfo: falsche id"
bilder=$(xmllint --xpath '//screenshot/image/text()' "$wurzel/$metainfo")
[ -n "$bilder" ] || fehler "$metainfo ohne Bildschirmfotos"
for bild in $bilder; do
    [ -f "$quelle/docs/$(basename "$bild")" ] && [[ $bild == https://*/docs/* ]] ||
        fehler "$metainfo: Bildschirmfoto $bild liegt nicht in docs/"
done
for sprache in en de; do
    if [ $sprache = en ]; then sel='not(@xml:lang)'; else sel="@xml:lang='$sprache'"; fi
    for feld in summary 'description/p'; do
        [ -n "$(xmllint --xpath "string(/component/$feld[$sel])" "$wurzel/$metainfo")" ] ||
            fehler "$metainfo: $feld fehlt in der Sprache $sprache"
    done
done
[ "$(xmllint --xpath 'string(//provides/mediatype)' "$wurzel/$metainfo")" = application/x-gleisort-zugdaten ] ||
    fehler "$metainfo: Dateityp fehlt unter provides"

for p in gleisort gleisort-plan; do
    /usr/bin/python3 "$quelle/tests/copyright_pruefen.py" "$wurzel/usr/share/doc/$p/copyright" \
        "$quelle/LICENSE"
done

# One version everywhere: package, changelog, the software centre's newest release, --version.
for p in gleisort gleisort-plan; do
    zcat "$wurzel/usr/share/doc/$p/changelog.gz" >"$arbeit/changelog"
    [ "$(dpkg-parsechangelog -l "$arbeit/changelog" -S Version)" = "$version" ] ||
        fehler "$p: changelog nicht bei Version $version"
done
[ "$(xmllint --xpath 'string(//releases/release[1]/@version)' "$wurzel/$metainfo")" = "$version" ] ||
    fehler "$metainfo: neueste Veröffentlichung nicht $version"
gemeldet=$("$wurzel/usr/bin/gleisort" --version)
[ "$gemeldet" = "gleisort $version" ] || fehler "gleisort --version: $gemeldet"
gemeldet=$("$wurzel/usr/bin/gleisort-plan" --version)
[ "$gemeldet" = "gleisort-plan $version" ] || fehler "gleisort-plan --version: $gemeldet"

# bash-completion finds it on the first Tab after the command's name.
XDG_DATA_DIRS=$nur_plan/usr/share bash -c 'source /usr/share/bash-completion/bash_completion
    __load_completion gleisort-plan && complete -p gleisort-plan' | grep -q _gleisort_plan ||
    fehler "bash-completion lädt keine Vervollständigung für gleisort-plan"
bash "$quelle/tests/vervollstaendigung_test.sh" \
    "$nur_plan/usr/share/bash-completion/completions/gleisort-plan" "$nur_plan/usr/bin" \
    "$nur_plan/usr/share/man/de/man1/gleisort-plan.1.gz"

# The file type, and the program for plain text before and after the packages' files join a
# desktop that has a text editor: the editor stays, Gleisort takes train data files only.
# Everything in scratch folders named by XDG_*; the machine's own settings are not read.
desktop_stand() { # ORDNER [PAKETWURZEL]
    mkdir -p "$1/mime/packages" "$1/applications"
    cp /usr/share/mime/packages/freedesktop.org.xml "$1/mime/packages/"
    # Sorts after gleisort.desktop, so that a second program for text/plain would come first.
    printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Texteditor' 'Exec=texteditor %f' \
        'MimeType=text/plain;' >"$1/applications/zz-texteditor.desktop"
    if [ $# -gt 1 ]; then
        cp "$2"/usr/share/mime/packages/*.xml "$1/mime/packages/"
        cp "$2"/usr/share/applications/*.desktop "$1/applications/"
    fi
    mit_desktop "$1" update-mime-database "$1/mime"
    mit_desktop "$1" update-desktop-database "$1/applications"
}
mit_desktop() { # ORDNER BEFEHL...
    local ordner=$1
    shift
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION LC_ALL=C.UTF-8 XDG_DATA_DIRS="$ordner" \
        XDG_DATA_HOME="$arbeit/heim/daten" XDG_CONFIG_HOME="$arbeit/heim/einstellungen" \
        XDG_CONFIG_DIRS="$arbeit/heim/etc" HOME="$arbeit/heim" \
        PATH="$arbeit/heim/bin:$nur_fenster/usr/bin:$PATH" "$@"
}
standard_fuer() { # ORDNER TYP: the default application by gio and by xdg-mime
    local gio xdg
    gio=$(mit_desktop "$1" gio mime "$2" | sed -n '1s/^Default application for .*: //p')
    xdg=$(mit_desktop "$1" xdg-mime query default "$2")
    [ "$gio" = "$xdg" ] || fehler "gio ($gio) und xdg-mime ($xdg) nennen verschiedene Programme für $2"
    echo "$gio"
}
dateityp() { # ORDNER DATEI
    mit_desktop "$1" gio info -a standard::content-type "$2" | sed -n 's/^ *standard::content-type: //p'
}
# GIO offers only programs it finds in PATH.
mkdir -p "$arbeit/heim/bin"
printf '#!/bin/sh\n' >"$arbeit/heim/bin/texteditor"
chmod +x "$arbeit/heim/bin/texteditor"
desktop_stand "$arbeit/vorher"
desktop_stand "$arbeit/nachher" "$nur_fenster"
vorher=$(standard_fuer "$arbeit/vorher" text/plain)
nachher=$(standard_fuer "$arbeit/nachher" text/plain)
[ "$vorher" = zz-texteditor.desktop ] || fehler "Texteditor nicht Standard für text/plain: $vorher"
[ "$nachher" = "$vorher" ] || fehler "Standard für text/plain wird $nachher statt $vorher"
zugdaten=$(standard_fuer "$arbeit/nachher" application/x-gleisort-zugdaten)
[ "$zugdaten" = gleisort.desktop ] || fehler "Zugdaten öffnet $zugdaten statt gleisort.desktop"
mit_desktop "$arbeit/nachher" gio mime application/x-gleisort-zugdaten | grep -q zz-texteditor ||
    fehler "der Texteditor ist für Zugdaten nicht mehr angeboten"
printf 'Produdorf\nA\n3\n' >"$arbeit/lf.txt"
printf 'Einkaufsliste\r\nProdudorf\r\n' >"$arbeit/liste.txt"
printf 'Produdorfer Str. 1\n' >"$arbeit/adresse.txt"
while read -r datei typ; do
    [ "$(dateityp "$arbeit/nachher" "$datei")" = "$typ" ] ||
        fehler "$datei: Dateityp $(dateityp "$arbeit/nachher" "$datei") statt $typ"
done <<EOF
$quelle/examples/beispiel.txt application/x-gleisort-zugdaten
$quelle/examples/zehn_gruppen.txt application/x-gleisort-zugdaten
$arbeit/lf.txt application/x-gleisort-zugdaten
$arbeit/liste.txt text/plain
$arbeit/adresse.txt text/plain
EOF
echo "Standard für text/plain vorher: $vorher, nachher: $nachher; Zugdaten: $zugdaten"

# The autopkgtests, on the unpacked packages instead of installed ones: every test that
# debian/tests/control names, whose packages all exist in Debian 12 or here.
tests=$(/usr/bin/python3 - "$quelle/debian/tests/control" <<'PYTHON'
import sys
from debian import deb822
for absatz in deb822.Deb822.iter_paragraphs(open(sys.argv[1], encoding="utf-8")):
    for test in absatz["Tests"].split():
        print(test, absatz.get("Depends", ""), sep="\t")
PYTHON
)
[ "$(wc -l <<<"$tests")" -ge 2 ] || fehler "debian/tests/control nennt zu wenige Tests"
while IFS=$'\t' read -r test abhaengig; do
    [ -x "$quelle/debian/tests/$test" ] || fehler "autopkgtest $test fehlt oder ist nicht ausführbar"
    for paket in $(tr ',' ' ' <<<"$abhaengig"); do
        [[ $paket == gleisort || $paket == gleisort-plan ]] || apt-cache show "$paket" >/dev/null 2>&1 ||
            fehler "autopkgtest $test braucht das unbekannte Paket $paket"
    done
    # Qt would make its runtime folder in /tmp and leave it there.
    mkdir -p -m 0700 "$arbeit/laufzeit"
    GLEISORT_WURZEL=$wurzel XDG_RUNTIME_DIR=$arbeit/laufzeit "$quelle/debian/tests/$test" ||
        fehler "autopkgtest $test"
done <<<"$tests"
echo "Pakete in Ordnung: $(cd "$arbeit/erster" && ls ./*.deb | tr '\n' ' ') in $(($(date +%s) - beginn)) s"
