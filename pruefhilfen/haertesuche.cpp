/*
 * Looks for train tables that cost the planner many search steps, by repeated small changes to a
 * generated one. Klettere holds the best table as a TAufgabe, unpacks it into a TEntwurf for each
 * try, lets TKletterer change that draft, and packs it again for ZaehleSchritte to measure. Passt
 * has to be asked between the change and the packing, since the draft's lists can outgrow the
 * table. SucheHaerte runs several such climbs side by side, and its results go to Haerteste or
 * SchreibeHaerteDatei.
 */
#include "pruefhilfen/haertesuche.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "pruefhilfen/tabellendatei.h"

// Copies only the groups in use, the first GruppenAnzahl of each station, so that a mutation can
// index, insert and erase without meeting unused places.
TEntwurf TEntwurf::Aus(const TAufgabe& Aufgabe) {
    TEntwurf e;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        e.Stationen[s].assign(Aufgabe.ZugTabelle[s].begin(),
                              Aufgabe.ZugTabelle[s].begin() + Aufgabe.GruppenAnzahl[s]);
    }
    return e;
}

// Copies into the table without a bounds check, so Passt must have returned true first.
TAufgabe TEntwurf::Aufgabe() const {
    TAufgabe a;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        std::vector<TWaggonGruppe> Gruppen = Stationen[s];
        // Only destinations are thinned out; a source group with count 0 stays, because it is part
        // of the arriving train's order.
        if (s >= Konsuweiler) {
            // Types whose need fell to 0 drop out; a destination keeps at least one entry.
            std::erase_if(Gruppen, [](const TWaggonGruppe& g) { return g.Anzahl == 0; });
            if (Gruppen.empty()) {
                Gruppen.push_back({'A', 0});
            }
        }
        a.GruppenAnzahl[s] = static_cast<std::uint32_t>(Gruppen.size());
        std::copy(Gruppen.begin(), Gruppen.end(), a.ZugTabelle[s].begin());
    }
    return a;
}

// Counts the entries as they stand, including needs of 0 that Aufgabe would drop, so it can refuse
// a draft that would have fitted once thinned out.
bool TEntwurf::Passt() const {
    return std::all_of(Stationen.begin(), Stationen.end(),
                       [](const auto& s) { return s.size() <= MaxGruppen; });
}

void THaerteArt::RichteEin(TPlanungslauf& Lauf) const {
    // On one thread a long train's run makes the same steps every time: the climb is
    // deterministic, and its climbs run side by side on threads of their own anyway.
    Lauf.SetzeThreads(1);
    if (Laufgrenze != 0) {
        Lauf.SetzeSchrittgrenze(Laufgrenze);
    }
}

// With a limit, the result is capped at it, so all runs that reach it compare as equal: with a
// limit of 1000, a count of 1003 is returned as 1000.
std::uint64_t ZaehleSchritte(const TAufgabe& Aufgabe, const THaerteArt& Art) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Aufzeichnung);
    Art.RichteEin(Lauf);
    Lauf.Berechne();
    return Art.Laufgrenze != 0 ? std::min(Lauf.Schritte(), Art.Laufgrenze) : Lauf.Schritte();
}

namespace {

// The wagons of type t at both sources (the supply) or both destinations (the demand).
std::uint64_t Wagen(const TEntwurf& e, TStation Erste, char t) {
    // Adds up every entry of the type at Erste and at the station after it, which works because
    // the two sources, and likewise the two destinations, have neighbouring numbers.
    std::uint64_t v = 0;
    for (TStation s : {Erste, static_cast<TStation>(Erste + 1)}) {
        for (const TWaggonGruppe& g : e.Stationen[s]) {
            v += g.Typ == t ? g.Anzahl : 0;
        }
    }
    return v;
}

std::uint64_t Vorrat(const TEntwurf& e, char t) {
    return Wagen(e, Produdorf, t);
}

std::uint64_t GesamtBedarf(const TEntwurf& e, char t) {
    return Wagen(e, Konsuweiler, t);
}

} // namespace

// Draws the kind of change from 0 to 9, or 0 to 11 with AlleMutationen, so the width of each range
// below is its weight: 3 in 10 for a count, 1 in 10 for a surplus wagon. Each return of false
// comes before the first change, so the draft is then as it was. All stations need at least one
// entry, or size() - 1 would wrap around.
bool TKletterer::Mutiere(TEntwurf& e) {
    const TStation q = static_cast<TStation>(Wuerfel(0, 1));
    auto& Quelle = e.Stationen[q];
    const auto Art = Wuerfel(0, AlleMutationen ? 11 : 9);
    if (Art <= 2) { // a count, the demand of its type following
        TWaggonGruppe& g = Quelle[Wuerfel(0, static_cast<std::uint32_t>(Quelle.size() - 1))];
        const std::uint32_t Neu = Wuerfel(1, MaxAnzahl);
        if (Neu == g.Anzahl) {
            return false;
        }
        // Going from 2 wagons to 5 adds 3 to the type's demand; going from 5 to 2 takes 3 away. A
        // surplus of demand over supply therefore stays the same size.
        if (Neu > g.Anzahl) {
            MehrBedarf(e, g.Typ, Neu - g.Anzahl);
        } else {
            WenigerBedarf(e, g.Typ, g.Anzahl - Neu);
        }
        // The reference g is still valid here, since the demand methods insert only into the
        // destinations' lists.
        g.Anzahl = Neu;
    } else if (Art <= 4) { // a type: its wagons' demand moves to the new type
        TWaggonGruppe& g = Quelle[Wuerfel(0, static_cast<std::uint32_t>(Quelle.size() - 1))];
        const char Neu = static_cast<char>('A' + Wuerfel(0, Typen - 1));
        if (Neu == g.Typ) {
            return false;
        }
        // Must run while g still has its old type. A need that falls to 0 stays in the draft until
        // Aufgabe drops it.
        WenigerBedarf(e, g.Typ, g.Anzahl);
        MehrBedarf(e, Neu, g.Anzahl);
        g.Typ = Neu;
    } else if (Art <= 6) { // the order: two groups of one source, or one of each source
        // The sources are numbered 0 and 1, so 1 - q is the other one. Swapping whole groups
        // leaves each type's supply unchanged, so the demand needs no adjustment.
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
        // Subtracting z from the sum of both destinations gives the other one: 2 + 3 - 2 = 3. If
        // an entry has to be inserted, it goes into that other list, so b stays valid.
        Bedarf(e, static_cast<TStation>(Konsuweiler + Verberau - z), b.Typ) += Menge;
    } else if (Art == 9) { // the demand: one wagon more than the supply, or one fewer above it
        const char t = static_cast<char>('A' + Wuerfel(0, Typen - 1));
        if (Wuerfel(0, 1) == 0) {
            MehrBedarf(e, t, 1);
        } else {
            // A wagon is taken away only from a surplus: with supply 5, a demand of 6 falls to 5,
            // but a demand of 5 is left alone.
            if (Vorrat(e, t) >= GesamtBedarf(e, t)) {
                return false;
            }
            WenigerBedarf(e, t, 1);
        }
    } else if (Art == 10) { // the order of a departing train's types
        auto& Ziel = e.Stationen[Konsuweiler + Wuerfel(0, 1)];
        auto& a = Ziel[Wuerfel(0, static_cast<std::uint32_t>(Ziel.size() - 1))];
        auto& b = Ziel[Wuerfel(0, static_cast<std::uint32_t>(Ziel.size() - 1))];
        if (a == b) {
            return false;
        }
        std::swap(a, b);
    } else { // the whole demand anew, fitted to the supply as the generator fits it
        // Any surplus that earlier mutations built up is lost here, as the new demand equals the
        // supply.
        PasseBedarfAn(e);
    }
    return true;
}

// The need for t at z; a missing entry is added at a random place.
std::uint32_t& TKletterer::Bedarf(TEntwurf& e, TStation z, char t) {
    // Returns the first entry of the type. In a climb there is at most one, since the generator
    // lists a type once per destination and a new entry is added only when none is found. The
    // reference holds until the next insertion at the same destination.
    auto& Ziel = e.Stationen[z];
    for (TWaggonGruppe& b : Ziel) {
        if (b.Typ == t) {
            return b.Anzahl;
        }
    }
    const auto Stelle = Wuerfel(0, static_cast<std::uint32_t>(Ziel.size()));
    return Ziel.insert(Ziel.begin() + Stelle, TWaggonGruppe{t, 0})->Anzahl;
}

void TKletterer::MehrBedarf(TEntwurf& e, char t, std::uint32_t Menge) {
    Bedarf(e, static_cast<TStation>(Konsuweiler + Wuerfel(0, 1)), t) += Menge;
}

// Takes Menge from t's needs, from a random destination first; together they hold enough,
// since every mutation keeps the demand at or above the supply.
void TKletterer::WenigerBedarf(TEntwurf& e, char t, std::uint32_t Menge) {
    // Example: with needs of 2 and 4 and Menge 3, starting at the 2, the first pass takes 2 and
    // the second takes 1, leaving 0 and 3. Bedarf adds an entry of 0 where the type is missing,
    // even when nothing is left to take.
    const TStation Erst = static_cast<TStation>(Konsuweiler + Wuerfel(0, 1));
    for (TStation z : {Erst, static_cast<TStation>(Konsuweiler + Verberau - Erst)}) {
        std::uint32_t& b = Bedarf(e, z, t);
        const std::uint32_t Teil = std::min(b, Menge);
        b -= Teil;
        Menge -= Teil;
    }
}

void TKletterer::PasseBedarfAn(TEntwurf& e) {
    for (TStation z : {Konsuweiler, Verberau}) {
        e.Stationen[z].clear();
    }
    for (char t = 'A'; t <= 'Z'; ++t) {
        const auto v = static_cast<std::uint32_t>(Vorrat(e, t));
        if (v == 0) {
            continue;
        }
        // Teil may be 0 or all of v, in which case one destination gets no entry for the type.
        // With v = 5 and Teil = 2, Konsuweiler needs 2 and Verberau 3.
        const std::uint32_t Teil = Wuerfel(0, v);
        for (TStation z : {Konsuweiler, Verberau}) {
            const std::uint32_t n = z == Konsuweiler ? Teil : v - Teil;
            if (n > 0) {
                e.Stationen[z].push_back({t, n});
            }
        }
    }
    for (TStation z : {Konsuweiler, Verberau}) {
        // The loop above adds the types in alphabetical order, so without the shuffle the
        // departing trains would always be sorted. The entry of 0 keeps an empty destination
        // usable for Mutiere, which draws an index from its size.
        std::shuffle(e.Stationen[z].begin(), e.Stationen[z].end(), Zufall);
        if (e.Stationen[z].empty()) {
            e.Stationen[z].push_back({'A', 0});
        }
    }
}

// At least one of Mutationen and Budget must be nonzero, or the loop has no end. The budget is
// checked before a run, so the last run can go past it. A mutation that does not apply or does not
// fit still counts towards Mutationen, but costs no steps.
TKletterErgebnis Klettere(std::uint64_t Saat, const THaerteArt& Art, std::uint32_t Mutationen,
                          std::uint64_t Budget) {
    TKletterErgebnis E;
    E.Saat = Saat;
    E.Typen = Art.TypenFuer(Saat);
    TKletterer Kletterer(Saat, E.Typen, Art.MaxAnzahl, Art.AlleMutationen);
    std::mt19937_64 Start(Saat);
    E.Beste = ErzeugePassendeAufgabe(Start, Art.Gruppen, E.Typen, Art.MaxAnzahl);
    E.Schritte = E.StartSchritte = E.Verbraucht = ZaehleSchritte(E.Beste, Art);
    E.Bewertungen = 1;
    for (std::uint32_t m = 0;
         (Mutationen == 0 || m < Mutationen) && (Budget == 0 || E.Verbraucht < Budget); ++m) {
        // Starts from the best table each time, so a rejected mutation leaves nothing behind.
        TEntwurf e = TEntwurf::Aus(E.Beste);
        if (!Kletterer.Mutiere(e) || !e.Passt()) {
            continue;
        }
        const TAufgabe Kandidat = e.Aufgabe();
        const std::uint64_t k = ZaehleSchritte(Kandidat, Art);
        E.Verbraucht += k;
        ++E.Bewertungen;
        // Equal counts are accepted too, so the climb can move across tables of the same hardness:
        // at 500 steps, a candidate with 500 replaces the best and one with 499 does not.
        if (k >= E.Schritte) {
            E.Beste = Kandidat;
            E.Schritte = k;
        }
    }
    return E;
}

std::vector<TKletterErgebnis> SucheHaerte(const THaerteArt& Art, std::uint64_t Saat,
                                          std::uint32_t Klettern, std::uint64_t Budget,
                                          unsigned Arbeiter) {
    std::vector<TKletterErgebnis> Ergebnisse(Klettern);
    std::atomic<std::uint32_t> Naechste{0};
    const auto Arbeite = [&] {
        for (std::uint32_t i = Naechste++; i < Klettern; i = Naechste++) {
            // Each index is handed out once by the atomic counter, so no two threads write the
            // same result. The share is at least 1 because 0 would mean no budget, and with no
            // mutation count either the climb would not end: 3 steps for 10 climbs give 0, raised
            // to 1.
            Ergebnisse[i] =
                Klettere(Saat + i, Art, 0, std::max<std::uint64_t>(Budget / Klettern, 1));
        }
    };
    std::vector<std::jthread> Threads;
    // Starts at 1 because the calling thread works as well: 4 workers for 10 climbs start 3
    // threads. There are never more workers than climbs.
    for (unsigned a = 1; a < std::min<unsigned>(std::max(Arbeiter, 1u), Klettern); ++a) {
        Threads.emplace_back(Arbeite);
    }
    Arbeite();
    return Ergebnisse;
}

// Ergebnisse must not be empty, and the reference returned points into it. With equal steps the
// higher seed ranks as smaller, so of seeds 3 and 7 the maximum is 3.
const TKletterErgebnis& Haerteste(const std::vector<TKletterErgebnis>& Ergebnisse) {
    return *std::max_element(Ergebnisse.begin(), Ergebnisse.end(),
                             [](const TKletterErgebnis& a, const TKletterErgebnis& b) {
                                 return a.Schritte < b.Schritte ||
                                        (a.Schritte == b.Schritte && a.Saat > b.Saat);
                             });
}

bool SchreibeHaerteDatei(const std::string& Pfad, const std::vector<std::string>& Kopf,
                         std::vector<TKletterErgebnis> Ergebnisse) {
    // Sorts its own copy, so the caller's order is untouched. Being stable, the sort leaves
    // equally hard results in the order they came in.
    std::stable_sort(Ergebnisse.begin(), Ergebnisse.end(),
                     [](const TKletterErgebnis& a, const TKletterErgebnis& b) {
                         return a.Schritte > b.Schritte;
                     });
    std::FILE* Datei = std::fopen(Pfad.c_str(), "w");
    if (!Datei) {
        return false;
    }
    for (const std::string& Zeile : Kopf) {
        // A header line must not contain a line break, as the rest of it would lack the # and be
        // read as a table.
        std::fprintf(Datei, "# %s\n", Zeile.c_str());
    }
    for (const TKletterErgebnis& E : Ergebnisse) {
        std::fprintf(Datei, "# Saat %llu, %u Typen: %llu Suchschritte\n%s\n",
                     static_cast<unsigned long long>(E.Saat), E.Typen,
                     static_cast<unsigned long long>(E.Schritte), TabellenZeile(E.Beste).c_str());
    }
    // Closing writes out what is still buffered, so a failure at that point also gives false.
    return std::fclose(Datei) == 0;
}
