// Fixtures shared by the core's tests.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"

// Fills one row from groups written as in a summary, e.g. "A3 B2" (letter, count, blank).
inline void SetzeStation(TZugTabelle& Tabelle, TGruppenAnzahl& Anzahl, TStation Station,
                         const std::string& Gruppen) {
    std::istringstream Eingabe(Gruppen);
    std::string Token;
    std::uint32_t n = 0;
    while (Eingabe >> Token) {
        Tabelle[Station][n].Typ = Token[0];
        Tabelle[Station][n].Anzahl = static_cast<std::uint32_t>(std::stoul(Token.substr(1)));
        ++n;
    }
    Anzahl[Station] = n;
}

// Loads the four stations into Aufgabe, in station order. Each station's slots behind its groups
// keep what they held.
inline void SetzeZuege(TAufgabe& Aufgabe, const std::array<std::string, 4>& Zuege) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        SetzeStation(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, s, Zuege[s]);
    }
}

// A task of its own with these four stations.
inline TAufgabe AufgabeAus(const std::array<std::string, 4>& Zuege) {
    TAufgabe Aufgabe;
    SetzeZuege(Aufgabe, Zuege);
    return Aufgabe;
}

inline std::array<std::string, 4> Zusammenfassungen(const TAufgabe& Aufgabe) {
    return {Aufgabe.ZugText(0), Aufgabe.ZugText(1), Aufgabe.ZugText(2), Aufgabe.ZugText(3)};
}

// A test with a task of its own that it loads, plans and looks at, as the window and
// gleisort-plan keep theirs. It starts from the program's start state: the empty task.
class TKernTest : public ::testing::Test {
protected:
    void SetzeZuege(const std::array<std::string, 4>& Zuege) { ::SetzeZuege(Aufgabe, Zuege); }
    std::array<std::string, 4> Zusammenfassungen() const { return ::Zusammenfassungen(Aufgabe); }

    TAufgabe Aufgabe;
};
