// Fixtures shared by the core's tests.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "planner/zugtabelle.h"

// Every test starts from the program's start state: table, counts and best count all zero.
class TKernTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZugTabelle = {};
        GruppenAnzahl = {};
        MinKopplungen = 0;
    }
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

// Loads the four stations into ZugTabelle and GruppenAnzahl, in station order.
inline void SetzeZuege(const std::array<std::string, 4>& Zuege) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        SetzeStation(ZugTabelle, GruppenAnzahl, s, Zuege[s]);
    }
}

inline std::array<std::string, 4> Zusammenfassungen() {
    return {ZugText(0), ZugText(1), ZugText(2), ZugText(3)};
}
