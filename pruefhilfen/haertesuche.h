// The hardness search: hill climbs on the search steps of the planning run of the code it is
// built with. Each climb starts from a generated table whose demand fits its supply, then
// mutates it (a count, a type, the order of groups, the demand) and keeps a mutation when the
// steps do not fall. Every mutation keeps each type's demand at or above its supply, so the
// table never turns into one that the run rejects at once. Deterministic: the same seed gives
// the same climb, as long as the search does the same work.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pruefhilfen/erzeuger.h"

class TPlanungslauf;

// A table while it is mutated: the sources' groups and each destination's demand by type.
struct TEntwurf {
    std::array<std::vector<TWaggonGruppe>, StationenAnzahl> Stationen;

    static TEntwurf Aus(const TAufgabe& Aufgabe);
    TAufgabe Aufgabe() const;
    // Whether every station fits into the train table.
    bool Passt() const;
};

// What the climbs generate and mutate, and how they run the planner.
struct THaerteArt {
    std::uint32_t Gruppen = 10;  // at each source
    std::uint32_t Typen = 0;     // letters in use; 0: 2 to 8, by the climb's seed
    std::uint32_t MaxAnzahl = 6; // counts 1 to this
    // A run stops after this many steps and counts as that many (0: no limit): on long trains
    // a climb can reach tables that take minutes, and it need not go further than that.
    std::uint64_t Laufgrenze = 0;
    // Also swap two entries of a destination and fit the whole demand to the supply anew.
    // Without them a climb mutates as the one that made the sets in pruefhilfen/tabellen.
    bool AlleMutationen = false;

    std::uint32_t TypenFuer(std::uint64_t Saat) const {
        return Typen != 0 ? Typen : 2 + static_cast<std::uint32_t>(Saat % 7);
    }
    // Everything a climb's run is told before Berechne.
    void RichteEin(TPlanungslauf& Lauf) const;
};

// The fast run's search steps on the table, at most Art.Laufgrenze.
std::uint64_t ZaehleSchritte(const TAufgabe& Aufgabe, const THaerteArt& Art);

class TKletterer {
public:
    TKletterer(std::uint64_t Saat, std::uint32_t Typen, std::uint32_t MaxAnzahl,
               bool AlleMutationen = false)
        : Zufall(Saat), Typen(Typen), MaxAnzahl(MaxAnzahl), AlleMutationen(AlleMutationen) {}

    // One mutation in place; false when the one drawn does not apply to this table.
    bool Mutiere(TEntwurf& e);

private:
    std::uint32_t Wuerfel(std::uint32_t a, std::uint32_t b) {
        return std::uniform_int_distribution<std::uint32_t>(a, b)(Zufall);
    }
    std::uint32_t& Bedarf(TEntwurf& e, TStation z, char t);
    void MehrBedarf(TEntwurf& e, char t, std::uint32_t Menge);
    void WenigerBedarf(TEntwurf& e, char t, std::uint32_t Menge);
    void PasseBedarfAn(TEntwurf& e);

    std::mt19937_64 Zufall;
    std::uint32_t Typen;
    std::uint32_t MaxAnzahl;
    bool AlleMutationen;
};

struct TKletterErgebnis {
    std::uint64_t Saat = 0;
    std::uint32_t Typen = 0;
    std::uint64_t StartSchritte = 0; // of the generated table it began with
    TAufgabe Beste;
    std::uint64_t Schritte = 0;    // of Beste, at most the run limit
    std::uint64_t Verbraucht = 0;  // steps of all the climb's runs
    std::uint32_t Bewertungen = 0; // runs
};

// One climb from the generated table of Saat. It draws Mutationen mutations (0: no count) and
// ends early once its runs have taken Budget steps together (0: no budget).
TKletterErgebnis Klettere(std::uint64_t Saat, const THaerteArt& Art, std::uint32_t Mutationen,
                          std::uint64_t Budget);

// Klettern climbs with the seeds Saat, Saat + 1, ..., each with an equal share of Budget, on
// Arbeiter threads at once. The results in seed order, the same for every number of threads.
std::vector<TKletterErgebnis> SucheHaerte(const THaerteArt& Art, std::uint64_t Saat,
                                          std::uint32_t Klettern, std::uint64_t Budget,
                                          unsigned Arbeiter);

// The climb that found the most steps; of equals the one of the lowest seed.
const TKletterErgebnis& Haerteste(const std::vector<TKletterErgebnis>& Ergebnisse);

// The results as a table file (pruefhilfen/tabellendatei.h), hardest first, each after a comment
// with its seed and steps; Kopf (lines without their #) goes first. False when it cannot be
// written.
bool SchreibeHaerteDatei(const std::string& Pfad, const std::vector<std::string>& Kopf,
                         std::vector<TKletterErgebnis> Ergebnisse);
