// Fixtures shared by the core's tests.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"

// The task that the core's tests load, plan and look at, as the window and gleisort-plan keep
// their own.
inline TAufgabe TestAufgabe;

// Every test starts from the program's start state: the empty task.
class TKernTest : public ::testing::Test {
protected:
    void SetUp() override { TestAufgabe = {}; }
};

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

// Loads the four stations into TestAufgabe, in station order.
inline void SetzeZuege(const std::array<std::string, 4>& Zuege) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        SetzeStation(TestAufgabe.ZugTabelle, TestAufgabe.GruppenAnzahl, s, Zuege[s]);
    }
}

inline std::array<std::string, 4> Zusammenfassungen() {
    return {TestAufgabe.ZugText(0), TestAufgabe.ZugText(1), TestAufgabe.ZugText(2),
            TestAufgabe.ZugText(3)};
}
