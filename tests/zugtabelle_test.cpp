#include "planner/zugtabelle.h"

#include "tests/hilfen.h"

namespace {

class ZugtabelleTest : public TKernTest {};

TEST_F(ZugtabelleTest, LookupsUseTheLastSlotOfALetter) {
    SetzeZuege({"A5 B2 A0", "", "", ""});
    const TZugTabelle Vorher = ZugTabelle;
    EXPECT_EQ(AnzahlVon(ZugTabelle, 'A', 0), 0u) << "the last A wins although an earlier A has 5";
    EXPECT_EQ(AnzahlVon(ZugTabelle, 'B', 0), 2u);
    EXPECT_EQ(AnzahlVon(ZugTabelle, 'C', 0), 0u);
    EXPECT_EQ(ZugTabelle, Vorher) << "a query never changes its table";

    TZugTabelle Kopie = ZugTabelle;
    Kopie[0][2].Anzahl = 7; // so that zeroing slot 2 shows
    BedarfNullen('A', 0, Kopie);
    EXPECT_EQ(Kopie[0][2].Anzahl, 0u);
    EXPECT_EQ(Kopie[0][0].Anzahl, 5u);
    EXPECT_EQ(Kopie[0][1].Anzahl, 2u);
}

TEST_F(ZugtabelleTest, FirstGroupAndEmptiness) {
    SetzeZuege({"A0 B0 C4", "", "", ""});
    EXPECT_EQ(ErsteGruppe(ZugTabelle, 0), 2u);
    EXPECT_FALSE(IstLeer(ZugTabelle, 0));
    TZugTabelle Kopie = ZugTabelle;
    Kopie[0][2].Anzahl = 0;
    EXPECT_EQ(ErsteGruppe(Kopie, 0), 3u) << "one past the last group";
    EXPECT_TRUE(IstLeer(Kopie, 0));
}

TEST_F(ZugtabelleTest, BedarfMindernLowersOnlyTheLastMatchingSlot) {
    SetzeZuege({"", "", "B1 B7", ""});
    TZugTabelle Kopie = ZugTabelle;
    BedarfMindern(2, TWaggonGruppe{'B', 3}, Kopie);
    EXPECT_EQ(Kopie[2][1].Anzahl, 4u);
    EXPECT_EQ(Kopie[2][0].Anzahl, 1u);
    Kopie[2][1].Anzahl = ZugTabelle[2][1].Anzahl;
    EXPECT_EQ(Kopie, ZugTabelle) << "an update changes only the group it finds";
}

TEST_F(ZugtabelleTest, SlotsBehindTheCountAreNeverLookedAt) {
    SetzeZuege({"A3 A9", "", "", ""});
    GruppenAnzahl[0] = 1; // slot 1 still holds A9 from an earlier load
    EXPECT_EQ(AnzahlVon(ZugTabelle, 'A', 0), 3u);
    EXPECT_EQ(ZugText(0), "A3 ");
    ZugTabelle[0][0].Anzahl = 0;
    EXPECT_EQ(ErsteGruppe(ZugTabelle, 0), 1u);
    EXPECT_TRUE(IstLeer(ZugTabelle, 0));
}

TEST_F(ZugtabelleTest, StationWithoutGroups) {
    ZugTabelle[1][0] = {'A', 5}; // left over, behind a count of 0
    EXPECT_EQ(AnzahlVon(ZugTabelle, 'A', 1), 0u);
    EXPECT_EQ(ErsteGruppe(ZugTabelle, 1), 0u);
    EXPECT_TRUE(IstLeer(ZugTabelle, 1));
    EXPECT_EQ(ZugText(1), "");
    TZugTabelle Kopie = ZugTabelle;
    BedarfNullen('A', 1, Kopie);
    BedarfMindern(1, TWaggonGruppe{'A', 2}, Kopie);
    EXPECT_EQ(Kopie, ZugTabelle) << "an update finds nothing to change";
}

TEST_F(ZugtabelleTest, SummaryText) {
    SetzeZuege({"C0 A4294967295", "A3 B12", "", ""});
    EXPECT_EQ(ZugText(0), "C0 A4294967295 ");
    EXPECT_EQ(ZugText(1), "A3 B12 ");
}

TEST_F(ZugtabelleTest, StationNames) {
    const std::array<const char*, 4> Namen = {"Produdorf", "Herställen", "Konsuweiler", "Verberau"};
    for (TStation s = 0; s < 4; ++s) {
        std::string Name = "alt";
        StationsName(s, Name);
        EXPECT_EQ(Name, Namen[s]);
    }
    for (TStation s : {TStation{4}, TStation{255}}) {
        std::string Name = "alt";
        StationsName(s, Name);
        EXPECT_EQ(Name, "alt");
    }
}

} // namespace
