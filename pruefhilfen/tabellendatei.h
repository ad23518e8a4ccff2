// Tables kept as text, one a line: the four stations' summaries joined by " | ", for example
// "A3 B2 | C4 | A3 C1 | B2 C3". Lines starting with # and empty lines are comments. The hard
// tables that the hardness generator found are kept this way, for the tests and the benchmark.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pruefhilfen/erzeuger.h"

inline std::string TabellenZeile(const TAufgabe& Aufgabe) {
    std::string Zeile;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        if (s > 0) {
            Zeile += "| ";
        }
        for (std::uint32_t g = 0; g < Aufgabe.GruppenAnzahl[s]; ++g) {
            const TWaggonGruppe& Gruppe = Aufgabe.ZugTabelle[s][g];
            Zeile += Gruppe.Typ;
            Zeile += std::to_string(Gruppe.Anzahl);
            Zeile += ' ';
        }
    }
    return Zeile;
}

// Throws std::runtime_error on a line that is not four stations of letter-and-count groups
// within the table's room.
inline TAufgabe LiesTabellenZeile(const std::string& Zeile) {
    TAufgabe Aufgabe;
    std::istringstream Eingabe(Zeile);
    std::string Token;
    TStation s = 0;
    const auto Fehler = [&Zeile](const char* Was) {
        return std::runtime_error(std::string(Was) + ": " + Zeile);
    };
    while (Eingabe >> Token) {
        if (Token == "|") {
            if (++s >= StationenAnzahl) {
                throw Fehler("more than four stations");
            }
            continue;
        }
        std::uint32_t& n = Aufgabe.GruppenAnzahl[s];
        if (Token.size() < 2 || Token[0] < 'A' || Token[0] > 'Z' ||
            Token.find_first_not_of("0123456789", 1) != std::string::npos) {
            throw Fehler("not a group");
        }
        if (n == MaxGruppen) {
            throw Fehler("more groups than the table holds");
        }
        Aufgabe.ZugTabelle[s][n++] = {Token[0],
                                      static_cast<std::uint32_t>(std::stoul(Token.substr(1)))};
    }
    if (s != StationenAnzahl - 1) {
        throw Fehler("fewer than four stations");
    }
    return Aufgabe;
}

inline std::vector<TAufgabe> LiesTabellendatei(const std::string& Pfad) {
    std::ifstream Datei(Pfad);
    if (!Datei) {
        throw std::runtime_error("cannot read " + Pfad);
    }
    std::vector<TAufgabe> Aufgaben;
    for (std::string Zeile; std::getline(Datei, Zeile);) {
        if (!Zeile.empty() && Zeile[0] != '#') {
            Aufgaben.push_back(LiesTabellenZeile(Zeile));
        }
    }
    return Aufgaben;
}
