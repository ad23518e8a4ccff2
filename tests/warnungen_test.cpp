/*
 * Checks the warnings and the reasons for a missing plan that are derived from a train table, and
 * holds both against what a planning run over the same table finds. Two tables of hand-written
 * cases share one case type: the first feeds the exact-text test and is then planned case by case,
 * the second pairs the reasons with a run. A seeded random test then widens the claim that reasons
 * and plans exclude each other. Runs go through the fixture's Aufgabe, which must be filled before
 * each one; an empty recording means no plan was published.
 */
#include "planner/warnungen.h"

#include <algorithm>
#include <vector>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/erzeuger.h"
#include "tests/hilfen.h"

namespace {

struct TWarnfall {
    const char* Name;
    // One text per station, by index: 0 Produdorf and 1 Herställen bring wagons, 2 Konsuweiler and
    // 3 Verberau take them. An empty text is a station without groups.
    std::array<std::string, 4> Zuege;
    // The complete expected list in its order; empty means that nothing may be reported. The
    // second case table keeps reasons here instead of warnings.
    std::vector<std::string> Warnungen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TWarnfall; failures then show the case name instead of raw bytes.
void PrintTo(const TWarnfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

// Supply is summed over both sources and demand over both targets: in Example the four C of
// Herställen match 1 + 3. LargeSupplyAboveDemand arrives at 2 * 4294967295 = 8589934590, which a
// 32-bit sum would wrap.
const TWarnfall Warnfaelle[] = {
    {"Example", {"A3 B2", "C4", "A3 C1", "B2 C3"}, {}},
    {"Empty", {"", "", "", ""}, {}},
    {"TypeNobodyNeeds",
     {"A3 X1", "B2", "A3", "B2"},
     {"Typ X: 1 Wagen kommt an, aber kein abfahrender Zug braucht ihn; so gibt es keinen "
      "vollständigen Plan."}},
    {"SeveralOfATypeNobodyNeeds",
     {"X2", "X3", "", ""},
     {"Typ X: 5 Wagen kommen an, aber kein abfahrender Zug braucht sie; so gibt es keinen "
      "vollständigen Plan."}},
    {"ZeroWagonsOfATypeAreNoSupply", {"A0 B1", "", "B1", ""}, {}},
    {"SupplyAboveDemand",
     {"A3", "A2", "A1", "A3"},
     {"Typ A: 5 Wagen kommen an, gebraucht werden nur 4; so gibt es keinen vollständigen Plan."}},
    {"SupplyAboveADemandOfOne",
     {"A3", "", "A1", ""},
     {"Typ A: 3 Wagen kommen an, gebraucht wird nur 1; so gibt es keinen vollständigen Plan."}},
    {"DemandAboveSupply",
     {"A2", "B2", "A5", "B5"},
     {"Typ A: 5 Wagen werden gebraucht, aber nur 2 kommen an; die Züge fahren ohne die "
      "fehlenden ab.",
      "Typ B: 5 Wagen werden gebraucht, aber nur 2 kommen an; die Züge fahren ohne die "
      "fehlenden ab."}},
    {"DemandWithoutSupply",
     {"A1", "", "A1 C1", ""},
     {"Typ C: 1 Wagen wird gebraucht, aber keiner kommt an; die Züge fahren ohne ihn ab."}},
    // The last group of a type is the demand: here A0, so the three A have nowhere to go.
    {"OnlyTheLastDuplicateCounts",
     {"A3", "", "A3 A0", ""},
     {"Typ A: 3 Wagen kommen an, aber kein abfahrender Zug braucht sie; so gibt es keinen "
      "vollständigen Plan.",
      "Typ A: steht bei Konsuweiler mehrfach im Bedarf; es zählt nur die letzte Gruppe."}},
    {"DuplicatesInASourceAreSummed", {"A1 A2", "A3", "A6", ""}, {}},
    // Sums beyond 32 bits.
    {"LargeCounts", {"A4294967295", "A4294967295", "A4294967295", "A4294967295"}, {}},
    {"LargeSupplyAboveDemand",
     {"A4294967295", "A4294967295", "A4294967295", ""},
     {"Typ A: 8589934590 Wagen kommen an, gebraucht werden nur 4294967295; so gibt es keinen "
      "vollständigen Plan."}},
};

class WarnfallTest : public TKernTest, public ::testing::WithParamInterface<TWarnfall> {};

TEST_P(WarnfallTest, Texts) {
    const TWarnfall& Fall = GetParam();
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        SetzeStation(Tabelle, Anzahl, s, Fall.Zuege[s]);
    }
    // Compares whole vectors, so a missing, additional or reordered warning fails as well.
    EXPECT_EQ(Warnungen(Tabelle, Anzahl), Fall.Warnungen);
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Warnungen, WarnfallTest, ::testing::ValuesIn(Warnfaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The warning that a table has no complete plan is never given for a table that has one.
TEST_F(TKernTest, NoCompletePlanWarningForTablesThatPlan) {
    int MitPlan = 0;
    for (const auto& Fall : Warnfaelle) {
        SetzeZuege(Fall.Zuege);
        // Only surplus warnings contain this phrase. Shortages and duplicate groups are reported
        // too, but do not rule out a plan.
        const bool Warnt = std::any_of(Fall.Warnungen.begin(), Fall.Warnungen.end(), [](auto& w) {
            return w.find("keinen vollständigen Plan") != std::string::npos;
        });
        const bool Plant = !ZeichneAuf(BerechneKopplungen, Aufgabe).empty();
        // One direction only: a table without a warning may still have no plan, such as Empty,
        // where no wagon arrives.
        EXPECT_FALSE(Warnt && Plant) << Fall.Name;
        MitPlan += Plant;
    }
    // Without a minimum of planned tables the check above could pass with no plan ever found.
    EXPECT_GE(MitPlan, 3);
}

// In BothReasons the surplus stands before the reason about the order of the groups; the random
// test below relies on that sequence when it looks at the last reason.
const TWarnfall OhnePlanFaelle[] = {
    {"Example", {"A3 B2", "C4", "A3 C1", "B2 C3"}, {}},
    {"ShortageStillPlans", {"A2", "B2", "A5", "B5 C1"}, {}},
    {"Surplus",
     {"A3 X1", "B2", "A3", "B2"},
     {"Typ X: 1 Wagen kommt an, aber kein abfahrender Zug braucht ihn; so gibt es keinen "
      "vollständigen Plan."}},
    {"NoWagonsArrive",
     {"", "A0", "A1", "B1"},
     {"Es kommen keine Wagen an; ein Plan braucht mindestens eine Übergabe."}},
    // Supply and demand match, but the first take must go to Konsuweiler.
    {"KonsuweilerNeedsNeitherFront",
     {"A1 C1", "B1", "C1", "A1 B1"},
     {"Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber Konsuweiler braucht weder "
      "Typ A (vorn am Zug aus Produdorf) noch Typ B (vorn am Zug aus Herställen); so lässt die "
      "Reihenfolge der Gruppen keinen Plan zu."}},
    {"FrontBehindAnEmptyGroup",
     {"A0 B1", "", "A1", "B1"},
     {"Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber Konsuweiler braucht Typ B "
      "(vorn am Zug aus Produdorf) nicht, und der Zug aus Herställen bringt keine Wagen; so "
      "lässt die Reihenfolge der Gruppen keinen Plan zu."}},
    {"BothReasons",
     {"", "B3", "A1", "B1"},
     {"Typ B: 3 Wagen kommen an, gebraucht wird nur 1; so gibt es keinen vollständigen Plan.",
      "Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber Konsuweiler braucht Typ B "
      "(vorn am Zug aus Herställen) nicht, und der Zug aus Produdorf bringt keine Wagen; so "
      "lässt die Reihenfolge der Gruppen keinen Plan zu."}},
};

class OhnePlanTest : public TKernTest, public ::testing::WithParamInterface<TWarnfall> {};

// The reasons, and a run over the table that plans exactly when there are none.
TEST_P(OhnePlanTest, Reasons) {
    const TWarnfall& Fall = GetParam();
    SetzeZuege(Fall.Zuege);
    EXPECT_EQ(GruendeOhnePlan(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl), Fall.Warnungen);
    EXPECT_EQ(ZeichneAuf(BerechneKopplungen, Aufgabe).empty(), !Fall.Warnungen.empty());
}

INSTANTIATE_TEST_SUITE_P(GruendeOhnePlan, OhnePlanTest, ::testing::ValuesIn(OhnePlanFaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// On random tables of every kind: a reason is given exactly when the run finds no plan, and each
// kind of reason occurs.
TEST_F(TKernTest, ReasonsForNoPlanExactlyWhenARunFindsNone) {
    // A fixed seed gives the same engine sequence in each run, so a failing table can be
    // reproduced.
    std::mt19937_64 Zufall(18);
    TErzeugung Art;
    Art.MaxZielgruppen = 5;
    Art.MaxAnzahl = 3;
    int MitPlan = 0;
    int NurAnfang = 0;
    int Ueberschuss = 0;
    for (int i = 0; i < 4000; ++i) {
        // The moduli 4 and 3 mix the settings in a cycle of 12: i = 0 allows 0 to 10 source groups
        // with 5 types, i = 1 allows 1 to 5 with 3 types.
        Art.MinQuellgruppen = i % 4 == 0 ? 0 : 1;
        Art.MaxQuellgruppen = i % 3 == 0 ? 10 : 5;
        Art.Typen = i % 3 == 0 ? 5 : 3;
        Aufgabe = ErzeugeAufgabe(Zufall, Art);
        const std::vector<std::string> Gruende =
            GruendeOhnePlan(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
        const bool Plant = !ZeichneAuf(BerechneKopplungen, Aufgabe).empty();
        // Stops at the first mismatch and prints all four trains, enough to turn the table into a
        // named case above.
        ASSERT_EQ(Plant, Gruende.empty())
            << Aufgabe.ZugText(0) << "/ " << Aufgabe.ZugText(1) << "/ " << Aufgabe.ZugText(2)
            << "/ " << Aufgabe.ZugText(3);
        MitPlan += Plant;
        // The emptiness test must come first, since back() on an empty vector is undefined.
        const bool Anfang =
            !Gruende.empty() && Gruende.back().find("Reihenfolge") != std::string::npos;
        NurAnfang += Anfang && Gruende.size() == 1;
        // Takes every other table without a plan: a surplus, alone or together with the order
        // reason, and also no arriving wagons. Each table thus raises exactly one of the three
        // counters.
        Ueberschuss += !Gruende.empty() && !(Anfang && Gruende.size() == 1);
    }
    EXPECT_GE(MitPlan, 1000);
    EXPECT_GE(NurAnfang, 200);
    EXPECT_GE(Ueberschuss, 1000);
}

TEST(ZugTextTest, OfATableGivenWithItsCounts) {
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    SetzeStation(Tabelle, Anzahl, 2, "C0 A4294967295");
    // Station 2 has two groups, so slot 2 lies past its count and Z9 must not appear in the text.
    Tabelle[2][2] = {'Z', 9}; // behind the count
    EXPECT_EQ(ZugText(Tabelle, Anzahl, 2), "C0 A4294967295 ");
    // Station 1 was never filled; its count is still zero from the initialisation, which gives an
    // empty text.
    EXPECT_EQ(ZugText(Tabelle, Anzahl, 1), "");
}

} // namespace
