// The benchmark's hardness search: its mutations keep a table that the run accepts, a climb never
// ends easier than it began, and what it finds is the same on every number of threads and loads
// back from its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "pruefhilfen/haertesuche.h"
#include "pruefhilfen/tabellendatei.h"

namespace {

// Adds up the counts per type over the given stations: "A3 B2" at one and "A1" at the other give A
// 4 and B 2. A type found at none of them has no entry, so a caller must check before using at().
std::map<char, std::uint64_t> Summe(const TAufgabe& a, std::initializer_list<TStation> Stationen) {
    std::map<char, std::uint64_t> n;
    for (TStation s : Stationen) {
        for (std::uint32_t g = 0; g < a.GruppenAnzahl[s]; ++g) {
            n[a.ZugTabelle[s][g].Typ] += a.ZugTabelle[s][g].Anzahl;
        }
    }
    return n;
}

// What every table of a climb keeps: the sources' length and ranges, each type's demand at or
// above its supply, each type at most once per destination, and a table that the run takes.
void PruefeTabelle(const TAufgabe& a, const THaerteArt& Art, std::uint32_t Typen) {
    // A failed ASSERT leaves only this helper, not the test that called it; callers in a loop have
    // to look at HasFailure themselves.
    for (TStation q : {Produdorf, Herstaellen}) {
        ASSERT_EQ(a.GruppenAnzahl[q], Art.Gruppen);
        for (std::uint32_t g = 0; g < a.GruppenAnzahl[q]; ++g) {
            EXPECT_GE(a.ZugTabelle[q][g].Typ, 'A');
            // The upper end is exclusive: with 3 types, A to C pass and D fails.
            EXPECT_LT(a.ZugTabelle[q][g].Typ, 'A' + static_cast<int>(Typen));
            EXPECT_GE(a.ZugTabelle[q][g].Anzahl, 1u);
            EXPECT_LE(a.ZugTabelle[q][g].Anzahl, Art.MaxAnzahl);
        }
    }
    const auto Vorrat = Summe(a, {Produdorf, Herstaellen});
    const auto Bedarf = Summe(a, {Konsuweiler, Verberau});
    // Walks the supplied types only, so a type that is demanded but never supplied passes. A
    // supplied type without any demand counts as 0 and fails, where at() alone would throw.
    for (const auto& [Typ, n] : Vorrat) {
        EXPECT_GE(Bedarf.count(Typ) ? Bedarf.at(Typ) : 0, n) << Typ << ": " << TabellenZeile(a);
    }
    for (TStation z : {Konsuweiler, Verberau}) {
        ASSERT_GE(a.GruppenAnzahl[z], 1u);
        ASSERT_LE(a.GruppenAnzahl[z], MaxGruppen);
        std::map<char, int> Eintraege;
        for (std::uint32_t g = 0; g < a.GruppenAnzahl[z]; ++g) {
            // Counts before comparing: a type's first group gives 1, a second group of it at the
            // same destination gives 2 and fails.
            EXPECT_EQ(++Eintraege[a.ZugTabelle[z][g].Typ], 1) << TabellenZeile(a);
        }
    }
    // Constructing the run is the whole check; no plan is computed, which keeps it cheap enough to
    // repeat after each mutation.
    EXPECT_NO_THROW({
        TPlanAufzeichnung Aufzeichnung;
        TPlanungslauf Lauf(a.ZugTabelle, a.GruppenAnzahl, Aufzeichnung);
    });
}

TEST(HaertesucheTest, MutationsKeepATableTheRunAccepts) {
    struct TFall {
        std::uint32_t Gruppen;
        std::uint32_t Typen;
        bool AlleMutationen;
    };
    for (const TFall& f : {TFall{1, 2, false}, TFall{1, 2, true}, TFall{10, 8, false},
                           TFall{10, 8, true}, TFall{40, 3, true}, TFall{40, 8, true}}) {
        SCOPED_TRACE(testing::Message() << f.Gruppen << " Gruppen, " << f.Typen << " Typen, alle "
                                        << f.AlleMutationen);
        THaerteArt Art;
        Art.Gruppen = f.Gruppen;
        Art.AlleMutationen = f.AlleMutationen;
        // Seeded with the group count, so the two cases of 1 group start from the same table and
        // differ only in AlleMutationen, as do the two of 10.
        std::mt19937_64 Start(f.Gruppen);
        TAufgabe a = ErzeugePassendeAufgabe(Start, f.Gruppen, f.Typen, Art.MaxAnzahl);
        TKletterer Kletterer(7, f.Typen, Art.MaxAnzahl, f.AlleMutationen);
        int Angewandt = 0;
        // HasFailure covers the whole test, so a failure in one case also leaves the later cases
        // without rounds.
        for (int m = 0; m < 3000 && !HasFailure(); ++m) {
            // Each round drafts from the last accepted table. A refused mutation is dropped with
            // its draft, while accepted ones build on each other.
            TEntwurf e = TEntwurf::Aus(a);
            if (Kletterer.Mutiere(e) && e.Passt()) {
                a = e.Aufgabe();
                ++Angewandt;
                PruefeTabelle(a, Art, f.Typen);
            }
        }
        // More than a third of the rounds must change the table, or the checks above would have
        // seen too little.
        EXPECT_GT(Angewandt, 1000);
        // The table file keeps every table as it is.
        const TAufgabe Gelesen = LiesTabellenZeile(TabellenZeile(a));
        EXPECT_EQ(std::tie(Gelesen.ZugTabelle, Gelesen.GruppenAnzahl),
                  std::tie(a.ZugTabelle, a.GruppenAnzahl));
    }
}

TEST(HaertesucheTest, AClimbEndsAtLeastAsHardAsItBeganWithinItsBudget) {
    THaerteArt Art;
    Art.Gruppen = 10;
    Art.AlleMutationen = true;
    Art.Laufgrenze = 20000;
    const std::uint64_t Budget = 300000;
    int Verbessert = 0;
    for (std::uint64_t Saat : {1u, 2u, 6u}) {
        SCOPED_TRACE(Saat);
        const TKletterErgebnis E = Klettere(Saat, Art, 0, Budget);
        // Rebuilds the climb's first table from the same seed and arguments; StartSchritte matches
        // only while Klettere draws its start in the same way.
        std::mt19937_64 Start(Saat);
        const TAufgabe Anfang =
            ErzeugePassendeAufgabe(Start, Art.Gruppen, Art.TypenFuer(Saat), Art.MaxAnzahl);
        EXPECT_EQ(E.StartSchritte, ZaehleSchritte(Anfang, Art));
        EXPECT_GE(E.Schritte, E.StartSchritte);
        // Adds 1 for a climb that got harder. A single climb may find nothing better, so only the
        // sum over the seeds is checked.
        Verbessert += E.Schritte > E.StartSchritte;
        // The steps it reports are the table's.
        EXPECT_EQ(E.Schritte, ZaehleSchritte(E.Beste, Art));
        EXPECT_LE(E.Schritte, Art.Laufgrenze);
        // It stops at the first run past its budget.
        EXPECT_GE(E.Verbraucht, Budget);
        // The last run starts below the budget, at 299999 steps at most, and adds at most 20000,
        // which makes 319999 the highest total.
        EXPECT_LT(E.Verbraucht, Budget + Art.Laufgrenze);
        EXPECT_GT(E.Bewertungen, 10u);
        PruefeTabelle(E.Beste, Art, E.Typen);
    }
    EXPECT_GT(Verbessert, 0) << "no climb found a harder table";
}

TEST(HaertesucheTest, TheSameTablesOnAnyNumberOfThreadsAndBackFromTheFile) {
    THaerteArt Art;
    Art.Gruppen = 10;
    Art.AlleMutationen = true;
    Art.Laufgrenze = 10000;
    // Five climbs with the seeds 3 to 7 share the 500000 steps, 100000 for each.
    const auto Einer = SucheHaerte(Art, 3, 5, 500000, 1);
    const auto Vier = SucheHaerte(Art, 3, 5, 500000, 4);
    ASSERT_EQ(Einer.size(), 5u);
    ASSERT_EQ(Vier.size(), 5u);
    for (std::size_t i = 0; i < Einer.size(); ++i) {
        EXPECT_EQ(Einer[i].Saat, 3 + i);
        EXPECT_EQ(Vier[i].Saat, 3 + i);
        EXPECT_EQ(TabellenZeile(Einer[i].Beste), TabellenZeile(Vier[i].Beste));
        EXPECT_EQ(Einer[i].Schritte, Vier[i].Schritte);
        // A climb run alone on its fifth of the budget must end at the same table, so no climb may
        // depend on its neighbours or on steps they left over.
        EXPECT_EQ(TabellenZeile(Einer[i].Beste),
                  TabellenZeile(Klettere(3 + i, Art, 0, 500000 / 5).Beste));
    }
    // The leading :: is needed because the new variable already hides the function of that name in
    // its own initializer.
    const TKletterErgebnis& Haerteste = ::Haerteste(Einer);
    for (const TKletterErgebnis& E : Einer) {
        EXPECT_GE(Haerteste.Schritte, E.Schritte);
    }

    const std::string Pfad = testing::TempDir() + "haertesuche_test.txt";
    ASSERT_TRUE(SchreibeHaerteDatei(Pfad, {"Kopf", "zweite Zeile"}, Einer));
    const std::vector<TAufgabe> Gelesen = LiesTabellendatei(Pfad);
    std::filesystem::remove(Pfad);
    ASSERT_EQ(Gelesen.size(), Einer.size());
    // If several climbs tie for the most steps, the file's order and Haerteste must still pick the
    // same table.
    EXPECT_EQ(TabellenZeile(Gelesen[0]), TabellenZeile(Haerteste.Beste));
    std::uint64_t Vorige = Haerteste.Schritte;
    for (const TAufgabe& a : Gelesen) {
        const std::uint64_t k = ZaehleSchritte(a, Art);
        EXPECT_LE(k, Vorige) << "hardest first";
        Vorige = k;
        // Allows A to H for every table, since no climb's own E.Typen is at hand here.
        PruefeTabelle(a, Art, 8);
    }
    // The directory is never created, so the write must report failure by its return value and not
    // by an exception.
    EXPECT_FALSE(SchreibeHaerteDatei(testing::TempDir() + "fehlt/fehlt.txt", {}, Einer));
}

} // namespace
