#!/bin/bash
# Draws the benchmark's figures per size (groups per station) as a PNG: the slowest and the
# median run, and the most and the median search steps, each on a log scale; beside them the
# hardest table that the benchmark's fresh hardness search found at 10, 16, 24 and 40 groups. A developer tool;
# needs gnuplot (Debian: gnuplot-nox).
#
#   bench/zeichne.sh [PLOTDATEN [PNG]]
#
# Without PLOTDATEN it first runs build/default/bench/gleisort_bench --saetze (some minutes)
# and keeps its figures in build/default/bench/groessen.txt. PNG defaults to
# docs/suche-groessen.png.
set -euo pipefail
cd "$(dirname "$0")/.."

Daten=${1:-}
Bild=${2:-docs/suche-groessen.png}
if [[ -z $Daten ]]; then
    Daten=build/default/bench/groessen.txt
    build/default/bench/gleisort_bench --saetze "$Daten"
fi

gnuplot <<EOF
# The targets per size: slowest and median run.
\$Ziele << ZIELE
16 10 NaN
24 50 5
32 250 20
40 1000 50
ZIELE
set terminal pngcairo size 1200,540 font "DejaVu Sans,11"
set output "$Bild"
set multiplot layout 1,2 title "Schnelle Suche: erzeugte Tabellen (Typen 2 bis 8, Anzahlen 1 bis 6, Bedarf passend zum Vorrat), je Größe 200,\nund die härteste Tabelle einer frischen Härtesuche je Größe (10, 16, 24, 40 Gruppen)"
set logscale y
set grid ytics mytics xtics
set key bottom right
set xlabel "Wagengruppen je Bahnhof"
set xtics ("10" 10, "16" 16, "24" 24, "32" 32, "40" 40)
set xrange [8:42]
set ylabel "Zeit eines Planungslaufs (ms)"
set format y "%g"
plot "$Daten" using 1:3 with linespoints lw 2 pt 7 lc 1 title "langsamster (ein gestoppter Lauf: 120 s)", \
     "$Daten" using 1:2 with linespoints lw 2 pt 5 lc 2 title "Median", \
     \$Ziele using 1:2 with points pt 6 ps 2 lc 1 title "Ziel langsamster", \
     \$Ziele using 1:3 with points pt 4 ps 2 lc 2 title "Ziel Median", \
     "$Daten" using 1:6 with points pt 9 ps 1.5 lc 7 title "härteste einer frischen Härtesuche (Median)"
set ylabel "Suchschritte eines Planungslaufs"
set format y "10^{%L}"
plot "$Daten" using 1:5 with linespoints lw 2 pt 7 title "meiste (gestoppt: bis dahin)", \
     "$Daten" using 1:4 with linespoints lw 2 pt 5 title "Median", \
     "$Daten" using 1:7 with points pt 9 ps 1.5 lc 7 title "härteste einer frischen Härtesuche"
unset multiplot
EOF
echo "$Bild"
