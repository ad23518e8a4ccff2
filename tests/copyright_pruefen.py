#!/usr/bin/python3
# Reads a package's copyright file as the machine-readable Debian format (with Debian's
# python3-debian, strictly) and checks that it covers every file and carries the licence text of
# the project's LICENSE word for word.
#   copyright_pruefen.py COPYRIGHT LICENSE
# Exit 0 when it does, 1 with the reason on stderr when not.
import re
import sys

from debian import copyright as dep5


def woerter(text):
    return re.sub(r"\s+", " ", text).strip()


def fehler(grund):
    print(f"copyright: {grund}", file=sys.stderr)
    sys.exit(1)


with open(sys.argv[1], encoding="utf-8") as f:
    try:
        datei = dep5.Copyright(f, strict=True)
    except (dep5.Error, ValueError) as grund:
        fehler(f"nicht im maschinenlesbaren Format: {grund}")
with open(sys.argv[2], encoding="utf-8") as f:
    lizenz = f.read()

if not datei.header.upstream_name:
    fehler("Upstream-Name fehlt")
alles = datei.find_files_paragraph("usr/bin/gleisort")
if alles is None or "*" not in alles.files:
    fehler("kein Files-Absatz für alle Dateien")
if not alles.copyright or "Gleisort" not in alles.copyright:
    fehler(f"Copyright ohne die Gleisort-Entwickler: {alles.copyright!r}")
name = alles.license.synopsis
texte = [p.license.text for p in datei.all_license_paragraphs() if p.license.synopsis == name]
texte += [alles.license.text] if alles.license.text else []
if len(texte) != 1:
    fehler(f"für die Lizenz {name} {len(texte)} Texte statt einem")
# LICENSE is the text below its title and copyright line, in other line breaks.
if woerter(texte[0]) not in woerter(lizenz) or len(woerter(texte[0])) < 0.9 * len(woerter(lizenz)):
    fehler(f"der Text der Lizenz {name} ist nicht der aus LICENSE")
