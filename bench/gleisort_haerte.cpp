// Hardness generator: finds tables on which the planning run works hard, by a hill climb on its
// search steps. Each climb starts from a generated table whose demand fits its supply, then
// mutates it (a count, a type, the order of groups, the demand) and keeps a mutation when the
// steps do not fall. Every mutation keeps each type's demand at or above its supply, so the
// table never turns into one that the run rejects at once. Deterministic: the same seed gives
// the same climb, as long as the search does the same work.
//
//   gleisort_haerte [--gruppen N] [--typen T] [--anzahl A] [--mutationen M] [--saat S]
//                   [--laeufe L] [--grenze G]
//
// With --grenze a run stops after G steps and counts as G: on long trains a climb can reach
// tables that take minutes, and it need not go further than that.
// Prints one table line per climb (the format of tests/tabellendatei.h), each after a comment
// with its seed and steps; climbs use the seeds S to S + L - 1. Without --typen a climb's
// table has 2 to 8 types, by its seed; counts are 1 to A (6 without --anzahl).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "tests/erzeuger.h"
#include "tests/tabellendatei.h"

namespace {

// A table while it is mutated: the sources' groups and each destination's demand by type.
struct TEntwurf {
    std::array<std::vector<TWaggonGruppe>, StationenAnzahl> Stationen;

    static TEntwurf Aus(const TAufgabe& Aufgabe) {
        TEntwurf e;
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            e.Stationen[s].assign(Aufgabe.Tabelle[s].begin(),
                                  Aufgabe.Tabelle[s].begin() + Aufgabe.Anzahl[s]);
        }
        return e;
    }

    TAufgabe Aufgabe() const {
        TAufgabe a;
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            std::vector<TWaggonGruppe> Gruppen = Stationen[s];
            if (s >= Konsuweiler) {
                // Types whose need fell to 0 drop out; a destination keeps at least one entry.
                std::erase_if(Gruppen, [](const TWaggonGruppe& g) { return g.Anzahl == 0; });
                if (Gruppen.empty()) {
                    Gruppen.push_back({'A', 0});
                }
            }
            a.Anzahl[s] = static_cast<std::uint32_t>(Gruppen.size());
            std::copy(Gruppen.begin(), Gruppen.end(), a.Tabelle[s].begin());
        }
        return a;
    }
};

class TKletterer {
public:
    TKletterer(std::uint64_t Saat, std::uint32_t Typen, std::uint32_t MaxAnzahl)
        : Zufall(Saat), Typen(Typen), MaxAnzahl(MaxAnzahl) {}

    std::uint32_t Wuerfel(std::uint32_t a, std::uint32_t b) {
        return std::uniform_int_distribution<std::uint32_t>(a, b)(Zufall);
    }

    // One mutation in place; false when the one drawn does not apply to this table.
    bool Mutiere(TEntwurf& e) {
        const TStation q = static_cast<TStation>(Wuerfel(0, 1));
        auto& Quelle = e.Stationen[q];
        const auto Art = Wuerfel(0, 9);
        if (Art <= 2) { // a count, the demand of its type following
            TWaggonGruppe& g = Quelle[Wuerfel(0, static_cast<std::uint32_t>(Quelle.size() - 1))];
            const std::uint32_t Neu = Wuerfel(1, MaxAnzahl);
            if (Neu == g.Anzahl) {
                return false;
            }
            if (Neu > g.Anzahl) {
                MehrBedarf(e, g.Typ, Neu - g.Anzahl);
            } else {
                WenigerBedarf(e, g.Typ, g.Anzahl - Neu);
            }
            g.Anzahl = Neu;
        } else if (Art <= 4) { // a type: its wagons' demand moves to the new type
            TWaggonGruppe& g = Quelle[Wuerfel(0, static_cast<std::uint32_t>(Quelle.size() - 1))];
            const char Neu = static_cast<char>('A' + Wuerfel(0, Typen - 1));
            if (Neu == g.Typ) {
                return false;
            }
            WenigerBedarf(e, g.Typ, g.Anzahl);
            MehrBedarf(e, Neu, g.Anzahl);
            g.Typ = Neu;
        } else if (Art <= 6) { // the order: two groups of one source, or one of each source
            auto& Andere = Art == 5 ? Quelle : e.Stationen[1 - q];
            auto& a = Quelle[Wuerfel(0, static_cast<std::uint32_t>(Quelle.size() - 1))];
            auto& b = Andere[Wuerfel(0, static_cast<std::uint32_t>(Andere.size() - 1))];
            if (a == b) {
                return false;
            }
            std::swap(a, b);
        } else if (Art <= 8) { // the demand: some wagons of a type move to the other destination
            const TStation z = static_cast<TStation>(Konsuweiler + Wuerfel(0, 1));
            auto& Ziel = e.Stationen[z];
            TWaggonGruppe& b = Ziel[Wuerfel(0, static_cast<std::uint32_t>(Ziel.size() - 1))];
            if (b.Anzahl == 0) {
                return false;
            }
            const std::uint32_t Menge = Wuerfel(1, b.Anzahl);
            b.Anzahl -= Menge;
            Bedarf(e, static_cast<TStation>(Konsuweiler + Verberau - z), b.Typ) += Menge;
        } else { // the demand: one wagon more than the supply, or one fewer where it is above
            const char t = static_cast<char>('A' + Wuerfel(0, Typen - 1));
            if (Wuerfel(0, 1) == 0) {
                MehrBedarf(e, t, 1);
            } else {
                if (Vorrat(e, t) >= GesamtBedarf(e, t)) {
                    return false;
                }
                WenigerBedarf(e, t, 1);
            }
        }
        return true;
    }

private:
    // The need for t at z; a missing entry is added at a random place.
    std::uint32_t& Bedarf(TEntwurf& e, TStation z, char t) {
        auto& Ziel = e.Stationen[z];
        for (TWaggonGruppe& b : Ziel) {
            if (b.Typ == t) {
                return b.Anzahl;
            }
        }
        const auto Stelle = Wuerfel(0, static_cast<std::uint32_t>(Ziel.size()));
        return Ziel.insert(Ziel.begin() + Stelle, TWaggonGruppe{t, 0})->Anzahl;
    }

    void MehrBedarf(TEntwurf& e, char t, std::uint32_t Menge) {
        Bedarf(e, static_cast<TStation>(Konsuweiler + Wuerfel(0, 1)), t) += Menge;
    }

    // Takes Menge from t's needs, from a random destination first; together they hold enough,
    // since every mutation keeps the demand at or above the supply.
    void WenigerBedarf(TEntwurf& e, char t, std::uint32_t Menge) {
        const TStation Erst = static_cast<TStation>(Konsuweiler + Wuerfel(0, 1));
        for (TStation z : {Erst, static_cast<TStation>(Konsuweiler + Verberau - Erst)}) {
            std::uint32_t& b = Bedarf(e, z, t);
            const std::uint32_t Teil = std::min(b, Menge);
            b -= Teil;
            Menge -= Teil;
        }
    }

    static std::uint64_t Vorrat(const TEntwurf& e, char t) {
        std::uint64_t v = 0;
        for (TStation q : {Produdorf, Herstaellen}) {
            for (const TWaggonGruppe& g : e.Stationen[q]) {
                v += g.Typ == t ? g.Anzahl : 0;
            }
        }
        return v;
    }

    static std::uint64_t GesamtBedarf(const TEntwurf& e, char t) {
        std::uint64_t v = 0;
        for (TStation z : {Konsuweiler, Verberau}) {
            for (const TWaggonGruppe& g : e.Stationen[z]) {
                v += g.Typ == t ? g.Anzahl : 0;
            }
        }
        return v;
    }

    std::mt19937_64 Zufall;
    std::uint32_t Typen;
    std::uint32_t MaxAnzahl;
};

std::uint64_t Grenze = 0;

std::uint64_t Schritte(const TAufgabe& Aufgabe) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Aufgabe.Tabelle, Aufgabe.Anzahl, Aufzeichnung);
    if (Grenze != 0) {
        Lauf.SetzeSchrittgrenze(Grenze);
    }
    Lauf.Berechne();
    return std::min(Lauf.Schritte(), Grenze != 0 ? Grenze : Lauf.Schritte());
}

bool Passt(const TEntwurf& e) {
    for (const auto& s : e.Stationen) {
        if (s.size() > MaxGruppen) {
            return false;
        }
    }
    return true;
}

std::uint32_t Zahl(const char* Text) {
    char* Ende = nullptr;
    const unsigned long Wert = std::strtoul(Text, &Ende, 10);
    if (*Text == 0 || *Ende != 0 || Wert > 1000000000ul) {
        std::fprintf(stderr, "gleisort_haerte: keine Zahl: %s\n", Text);
        std::exit(64);
    }
    return static_cast<std::uint32_t>(Wert);
}

} // namespace

int main(int argc, char** argv) {
    std::uint32_t Gruppen = 10;
    std::uint32_t FesteTypen = 0;
    std::uint32_t Mutationen = 400;
    std::uint32_t Saat = 1;
    std::uint32_t Laeufe = 1;
    std::uint32_t MaxAnzahl = 6;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string Option = argv[i];
        const std::uint32_t Wert = Zahl(argv[i + 1]);
        if (Option == "--gruppen") {
            Gruppen = Wert;
        } else if (Option == "--typen") {
            FesteTypen = Wert;
        } else if (Option == "--mutationen") {
            Mutationen = Wert;
        } else if (Option == "--saat") {
            Saat = Wert;
        } else if (Option == "--laeufe") {
            Laeufe = Wert;
        } else if (Option == "--anzahl") {
            MaxAnzahl = Wert;
        } else if (Option == "--grenze") {
            Grenze = Wert;
        } else {
            std::fprintf(stderr, "gleisort_haerte: unbekannte Option %s\n", Option.c_str());
            return 64;
        }
    }
    if (argc % 2 == 0 || Gruppen < 1 || Gruppen > MaxGruppen || FesteTypen > 8 || MaxAnzahl < 1) {
        std::fprintf(stderr,
                     "Aufruf: gleisort_haerte [--gruppen 1..%zu] [--typen 1..8] "
                     "[--anzahl A] [--mutationen M] [--saat S] [--laeufe L] [--grenze G]\n",
                     MaxGruppen);
        return 64;
    }
    for (std::uint32_t Lauf = 0; Lauf < Laeufe; ++Lauf) {
        const std::uint32_t s = Saat + Lauf;
        const std::uint32_t Typen = FesteTypen != 0 ? FesteTypen : 2 + s % 7;
        TKletterer Kletterer(s, Typen, MaxAnzahl);
        std::mt19937_64 Start(s);
        TAufgabe Beste = ErzeugePassendeAufgabe(Start, Gruppen, Typen, MaxAnzahl);
        std::uint64_t Meiste = Schritte(Beste);
        for (std::uint32_t m = 0; m < Mutationen; ++m) {
            TEntwurf e = TEntwurf::Aus(Beste);
            if (!Kletterer.Mutiere(e) || !Passt(e)) {
                continue;
            }
            const TAufgabe Kandidat = e.Aufgabe();
            const std::uint64_t k = Schritte(Kandidat);
            if (k >= Meiste) {
                Beste = Kandidat;
                Meiste = k;
            }
        }
        std::printf("# Saat %u, %u Typen: %llu Suchschritte\n%s\n", s, Typen,
                    static_cast<unsigned long long>(Meiste), TabellenZeile(Beste).c_str());
        std::fflush(stdout);
    }
    return 0;
}
