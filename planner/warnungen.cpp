#include "planner/warnungen.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

// Loaded and edited tables hold nothing else; anything else is no type and counts nowhere.
bool IstTyp(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::vector<std::string> Warnungen(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        if (Anzahl[s] > MaxGruppen) {
            throw TUngueltigeAufgabe(std::to_string(Anzahl[s]) + " Wagengruppen an " +
                                     StationsName(s) + ", höchstens " + std::to_string(MaxGruppen) +
                                     " haben Platz");
        }
    }
    // Sums of 32-bit counts in 64 bits, which the groups of two stations cannot overflow.
    std::array<std::uint64_t, 26> Angebot{};
    std::array<std::uint64_t, 26> Bedarf{};
    std::array<std::array<int, 26>, 2> Nennungen{};
    for (TStation Quelle : {Produdorf, Herstaellen}) {
        for (std::uint32_t g = 0; g < Anzahl[Quelle]; ++g) {
            if (IstTyp(Tabelle[Quelle][g].Typ)) {
                Angebot[Tabelle[Quelle][g].Typ - 'A'] += Tabelle[Quelle][g].Anzahl;
            }
        }
    }
    for (TStation Ziel : {Konsuweiler, Verberau}) {
        // A demand is read from the last group of its type; earlier ones are never looked at.
        std::array<std::uint32_t, 26> Letzte{};
        for (std::uint32_t g = 0; g < Anzahl[Ziel]; ++g) {
            if (!IstTyp(Tabelle[Ziel][g].Typ)) {
                continue;
            }
            const int t = Tabelle[Ziel][g].Typ - 'A';
            Letzte[t] = Tabelle[Ziel][g].Anzahl;
            ++Nennungen[Ziel - Konsuweiler][t];
        }
        for (int t = 0; t < 26; ++t) {
            Bedarf[t] += Letzte[t];
        }
    }

    std::vector<std::string> Texte;
    for (int t = 0; t < 26; ++t) {
        const std::string Typ = "Typ " + std::string(1, static_cast<char>('A' + t)) + ": ";
        const std::uint64_t Da = Angebot[t];
        const std::uint64_t Gebraucht = Bedarf[t];
        const auto Zahl = [](std::uint64_t n) { return std::to_string(n); };
        // Every take moves at most what is still needed, so wagons beyond the demand never
        // leave their train, and a plan ends only when both arriving trains are empty.
        if (Da > 0 && Gebraucht == 0) {
            Texte.push_back(Typ + Zahl(Da) + (Da == 1 ? " Wagen kommt an" : " Wagen kommen an") +
                            ", aber kein abfahrender Zug braucht " + (Da == 1 ? "ihn" : "sie") +
                            "; so gibt es keinen vollständigen Plan.");
        } else if (Da > Gebraucht) {
            Texte.push_back(Typ + Zahl(Da) + " Wagen kommen an, gebraucht " +
                            (Gebraucht == 1 ? "wird" : "werden") + " nur " + Zahl(Gebraucht) +
                            "; so gibt es keinen vollständigen Plan.");
        } else if (Da == 0 && Gebraucht > 0) {
            Texte.push_back(Typ + Zahl(Gebraucht) +
                            (Gebraucht == 1 ? " Wagen wird" : " Wagen werden") +
                            " gebraucht, aber keiner kommt an; die Züge fahren ohne " +
                            (Gebraucht == 1 ? "ihn" : "sie") + " ab.");
        } else if (Da < Gebraucht) {
            Texte.push_back(Typ + Zahl(Gebraucht) + " Wagen werden gebraucht, aber nur " +
                            Zahl(Da) + (Da == 1 ? " kommt" : " kommen") +
                            " an; die Züge fahren ohne die fehlenden ab.");
        }
        for (TStation Ziel : {Konsuweiler, Verberau}) {
            if (Nennungen[Ziel - Konsuweiler][t] > 1) {
                Texte.push_back(Typ + "steht bei " + StationsName(Ziel) +
                                " mehrfach im Bedarf; es zählt nur die letzte Gruppe.");
            }
        }
    }
    return Texte;
}
