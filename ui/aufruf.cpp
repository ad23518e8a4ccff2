/*
 * Turns the program's arguments into one decision for start-up: open the window, show the help or
 * the version, or report a wrong call. LiesArgumente splits the arguments by the known options,
 * and LiesBefehlszeile then searches its result for the options before it looks at faults and the
 * file. Nothing is printed here; the texts are only supplied.
 */
#include "ui/aufruf.h"

#include <algorithm>

#include "planner/argumente.h"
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
    // The literals are joined at compile time, so GLEISORT_VERSION must be a string literal.
    return "gleisort " GLEISORT_VERSION "\n";
}

TBefehlszeile LiesBefehlszeile(const std::vector<std::string>& Argumente) {
    static constexpr TOptionsBeschreibung Optionen[] = {{"--help"}, {"--version"}};
    const std::vector<TArgument> Gelesen = LiesArgumente(Argumente, Optionen);
    const auto Verlangt = [&Gelesen](std::string_view Name) {
        return std::any_of(Gelesen.begin(), Gelesen.end(), [Name](const TArgument& Argument) {
            return Argument.Art == TArgument::TArt::Option && Argument.Name == Name;
        });
    };
    if (Verlangt("--help")) {
        return {TBefehlszeile::TArt::Hilfe, {}, {}};
    }
    if (Verlangt("--version")) {
        return {TBefehlszeile::TArt::Version, {}, {}};
    }
    // Starts as TArt::Fenster with an empty Datei, which is also the result when Gelesen is empty.
    TBefehlszeile Aufruf;
    for (const TArgument& Argument : Gelesen) {
        if (Argument.Art == TArgument::TArt::Falsch) {
            // The first wrong argument names the fault.
            return {TBefehlszeile::TArt::Falsch, {}, Argument.Wert};
        }
        if (Argument.Art == TArgument::TArt::Datei) {
            Aufruf.Datei = Argument.Wert;
        }
    }
    return Aufruf;
}
