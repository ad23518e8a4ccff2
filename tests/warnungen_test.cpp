#include "planner/warnungen.h"

#include <algorithm>
#include <vector>

#include "planner/planungslauf.h"
#include "tests/aufzeichnung.h"
#include "tests/hilfen.h"

namespace {

struct TWarnfall {
    const char* Name;
    std::array<std::string, 4> Zuege;
    std::vector<std::string> Warnungen;
};

void PrintTo(const TWarnfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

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
    EXPECT_EQ(Warnungen(Tabelle, Anzahl), Fall.Warnungen);
}

INSTANTIATE_TEST_SUITE_P(Warnungen, WarnfallTest, ::testing::ValuesIn(Warnfaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The warning that a table has no complete plan is never given for a table that has one.
TEST_F(TKernTest, NoCompletePlanWarningForTablesThatPlan) {
    int MitPlan = 0;
    for (const auto& Fall : Warnfaelle) {
        SetzeZuege(Fall.Zuege);
        const bool Warnt = std::any_of(Fall.Warnungen.begin(), Fall.Warnungen.end(), [](auto& w) {
            return w.find("keinen vollständigen Plan") != std::string::npos;
        });
        const bool Plant = !ZeichneAuf(BerechneKopplungen, TestAufgabe).empty();
        EXPECT_FALSE(Warnt && Plant) << Fall.Name;
        MitPlan += Plant;
    }
    EXPECT_GE(MitPlan, 3);
}

TEST(ZugTextTest, OfATableGivenWithItsCounts) {
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    SetzeStation(Tabelle, Anzahl, 2, "C0 A4294967295");
    Tabelle[2][2] = {'Z', 9}; // behind the count
    EXPECT_EQ(ZugText(Tabelle, Anzahl, 2), "C0 A4294967295 ");
    EXPECT_EQ(ZugText(Tabelle, Anzahl, 1), "");
}

} // namespace
