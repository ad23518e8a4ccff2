#include "ui/aufruf.h"

#include "planner/programm.h"

const std::string_view AufrufHilfe =
    "Aufruf: gleisort [DATEI]\n"
    "Öffnet das Fenster „Gleisort Mittelstadt“ und lädt gleich danach DATEI, wenn\n"
    "angegeben, wie „Daten laden“.\n"
    "\n"
    "  --help        diese Hilfe anzeigen\n"
    "  --version     die Version anzeigen\n"
    "\n"
    "Dazu versteht gleisort die üblichen Optionen von Qt, etwa -platform.\n"
    "Rückgabewerte: 0 Fenster geschlossen, 64 falscher Aufruf, 74 Ausgabe fehlgeschlagen.\n";

std::string VersionsZeile() {
    return "gleisort " GLEISORT_VERSION "\n";
}

TBefehlszeile LiesBefehlszeile(const std::vector<std::string>& Argumente) {
    TBefehlszeile Aufruf;
    bool NurDateien = false;
    bool MitDatei = false;
    for (const std::string& Argument : Argumente) {
        if (!NurDateien && Argument == "--") {
            NurDateien = true;
        } else if (!NurDateien && Argument == "--help") {
            return {TBefehlszeile::TArt::Hilfe, {}, {}};
        } else if (!NurDateien && Argument == "--version") {
            Aufruf.Art = TBefehlszeile::TArt::Version;
        } else if (!NurDateien && Argument.size() > 1 && Argument[0] == '-') {
            if (Aufruf.Grund.empty()) {
                Aufruf.Grund = "unbekannte Option " + Argument;
            }
        } else if (MitDatei) {
            if (Aufruf.Grund.empty()) {
                Aufruf.Grund = "nur eine DATEI ist erlaubt";
            }
        } else {
            Aufruf.Datei = Argument;
            MitDatei = true;
        }
    }
    if (Aufruf.Art == TBefehlszeile::TArt::Version) {
        return {TBefehlszeile::TArt::Version, {}, {}};
    }
    if (!Aufruf.Grund.empty()) {
        Aufruf.Art = TBefehlszeile::TArt::Falsch;
        Aufruf.Datei.clear();
    }
    return Aufruf;
}
