#include "planner/warnungen.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

// Loaded and edited tables hold nothing else; anything else is no type and counts nowhere.
bool IstTyp(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string Zahl(std::uint64_t n) {
    return std::to_string(n);
}

std::string TypVor(int t) {
    return "Typ " + std::string(1, static_cast<char>('A' + t)) + ": ";
}

// Per type: the wagons that arrive, the wagons that the departing trains need, and how often each
// demand lists the type.
struct TSummen {
    // Sums of 32-bit counts in 64 bits, which the groups of two stations cannot overflow.
    std::array<std::uint64_t, 26> Angebot{};
    std::array<std::uint64_t, 26> Bedarf{};
    std::array<std::array<int, 26>, 2> Nennungen{};
};

TSummen Summiere(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        if (Anzahl[s] > MaxGruppen) {
            throw TUngueltigeAufgabe(std::to_string(Anzahl[s]) + " Wagengruppen an " +
                                     StationsName(s) + ", höchstens " + std::to_string(MaxGruppen) +
                                     " haben Platz");
        }
    }
    TSummen S;
    for (TStation Quelle : {Produdorf, Herstaellen}) {
        for (std::uint32_t g = 0; g < Anzahl[Quelle]; ++g) {
            if (IstTyp(Tabelle[Quelle][g].Typ)) {
                S.Angebot[Tabelle[Quelle][g].Typ - 'A'] += Tabelle[Quelle][g].Anzahl;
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
            ++S.Nennungen[Ziel - Konsuweiler][t];
        }
        for (int t = 0; t < 26; ++t) {
            S.Bedarf[t] += Letzte[t];
        }
    }
    return S;
}

// Every take moves at most what is still needed, so wagons beyond the demand never leave their
// train, and a plan ends only when both arriving trains are empty. Empty when none are beyond it.
std::string Ueberschuss(int t, std::uint64_t Da, std::uint64_t Gebraucht) {
    if (Da > 0 && Gebraucht == 0) {
        return TypVor(t) + Zahl(Da) + (Da == 1 ? " Wagen kommt an" : " Wagen kommen an") +
               ", aber kein abfahrender Zug braucht " + (Da == 1 ? "ihn" : "sie") +
               "; so gibt es keinen vollständigen Plan.";
    }
    if (Da > Gebraucht) {
        return TypVor(t) + Zahl(Da) + " Wagen kommen an, gebraucht " +
               (Gebraucht == 1 ? "wird" : "werden") + " nur " + Zahl(Gebraucht) +
               "; so gibt es keinen vollständigen Plan.";
    }
    return {};
}

} // namespace

std::vector<std::string> Warnungen(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    const TSummen S = Summiere(Tabelle, Anzahl);
    std::vector<std::string> Texte;
    for (int t = 0; t < 26; ++t) {
        const std::uint64_t Da = S.Angebot[t];
        const std::uint64_t Gebraucht = S.Bedarf[t];
        if (std::string Zuviel = Ueberschuss(t, Da, Gebraucht); !Zuviel.empty()) {
            Texte.push_back(std::move(Zuviel));
        } else if (Da == 0 && Gebraucht > 0) {
            Texte.push_back(TypVor(t) + Zahl(Gebraucht) +
                            (Gebraucht == 1 ? " Wagen wird" : " Wagen werden") +
                            " gebraucht, aber keiner kommt an; die Züge fahren ohne " +
                            (Gebraucht == 1 ? "ihn" : "sie") + " ab.");
        } else if (Da < Gebraucht) {
            Texte.push_back(TypVor(t) + Zahl(Gebraucht) + " Wagen werden gebraucht, aber nur " +
                            Zahl(Da) + (Da == 1 ? " kommt" : " kommen") +
                            " an; die Züge fahren ohne die fehlenden ab.");
        }
        for (TStation Ziel : {Konsuweiler, Verberau}) {
            if (S.Nennungen[Ziel - Konsuweiler][t] > 1) {
                Texte.push_back(TypVor(t) + "steht bei " + StationsName(Ziel) +
                                " mehrfach im Bedarf; es zählt nur die letzte Gruppe.");
            }
        }
    }
    return Texte;
}

std::vector<std::string> GruendeOhnePlan(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    const TSummen S = Summiere(Tabelle, Anzahl);
    std::vector<std::string> Gruende;
    for (int t = 0; t < 26; ++t) {
        if (std::string Zuviel = Ueberschuss(t, S.Angebot[t], S.Bedarf[t]); !Zuviel.empty()) {
            Gruende.push_back(std::move(Zuviel));
        }
    }

    // Both locomotive assignments begin with Konsuweiler taking the front group of one source.
    // Without a surplus, every front group after that first take has a destination that still
    // needs its type, so only the start can rule a plan out.
    struct TVorn {
        bool HatWagen = false;
        char Typ = 0;
    };
    std::array<TVorn, 2> Vorn;
    bool AnfangMoeglich = false;
    for (TStation Quelle : {Produdorf, Herstaellen}) {
        const std::uint32_t g = ErsteGruppe(Tabelle, Quelle, Anzahl);
        if (g < Anzahl[Quelle]) {
            Vorn[Quelle] = {true, Tabelle[Quelle][g].Typ};
            AnfangMoeglich =
                AnfangMoeglich || AnzahlVon(Tabelle, Vorn[Quelle].Typ, Konsuweiler, Anzahl) > 0;
        }
    }
    if (AnfangMoeglich) {
        return Gruende;
    }
    const auto VornAm = [&](TStation Quelle) {
        return "Typ " + std::string(1, Vorn[Quelle].Typ) + " (vorn am Zug aus " +
               StationsName(Quelle) + ")";
    };
    const auto Leer = [](TStation Quelle) {
        return "der Zug aus " + StationsName(Quelle) + " bringt keine Wagen";
    };
    const std::string Anfang = "Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber ";
    const std::string Schluss = "; so lässt die Reihenfolge der Gruppen keinen Plan zu.";
    if (!Vorn[Produdorf].HatWagen && !Vorn[Herstaellen].HatWagen) {
        Gruende.push_back("Es kommen keine Wagen an; ein Plan braucht mindestens eine Übergabe.");
    } else if (Vorn[Produdorf].HatWagen && Vorn[Herstaellen].HatWagen) {
        Gruende.push_back(Anfang + "Konsuweiler braucht weder " + VornAm(Produdorf) + " noch " +
                          VornAm(Herstaellen) + Schluss);
    } else {
        const TStation Mit = Vorn[Produdorf].HatWagen ? Produdorf : Herstaellen;
        const TStation Ohne = Mit == Produdorf ? Herstaellen : Produdorf;
        Gruende.push_back(Anfang + "Konsuweiler braucht " + VornAm(Mit) + " nicht, und " +
                          Leer(Ohne) + Schluss);
    }
    return Gruende;
}
