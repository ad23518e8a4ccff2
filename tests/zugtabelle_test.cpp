#include "planner/zugtabelle.h"

#include "tests/hilfen.h"

namespace {

class ZugtabelleTest : public TKernTest {};

TEST_F(ZugtabelleTest, LookupsUseTheLastSlotOfALetter) {
    SetzeZuege({"A5 B2 A0", "", "", ""});
    const TZugTabelle Vorher = TestAufgabe.ZugTabelle;
    EXPECT_EQ(AnzahlVon(TestAufgabe.ZugTabelle, 'A', 0, TestAufgabe.GruppenAnzahl), 0u)
        << "the last A wins although an earlier A has 5";
    EXPECT_EQ(AnzahlVon(TestAufgabe.ZugTabelle, 'B', 0, TestAufgabe.GruppenAnzahl), 2u);
    EXPECT_EQ(AnzahlVon(TestAufgabe.ZugTabelle, 'C', 0, TestAufgabe.GruppenAnzahl), 0u);
    EXPECT_EQ(TestAufgabe.ZugTabelle, Vorher) << "a query never changes its table";

    TZugTabelle Kopie = TestAufgabe.ZugTabelle;
    Kopie[0][2].Anzahl = 7; // so that zeroing slot 2 shows
    BedarfNullen('A', 0, Kopie, TestAufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie[0][2].Anzahl, 0u);
    EXPECT_EQ(Kopie[0][0].Anzahl, 5u);
    EXPECT_EQ(Kopie[0][1].Anzahl, 2u);
}

TEST_F(ZugtabelleTest, FirstGroupAndEmptiness) {
    SetzeZuege({"A0 B0 C4", "", "", ""});
    EXPECT_EQ(ErsteGruppe(TestAufgabe.ZugTabelle, 0, TestAufgabe.GruppenAnzahl), 2u);
    EXPECT_FALSE(IstLeer(TestAufgabe.ZugTabelle, 0, TestAufgabe.GruppenAnzahl));
    TZugTabelle Kopie = TestAufgabe.ZugTabelle;
    Kopie[0][2].Anzahl = 0;
    EXPECT_EQ(ErsteGruppe(Kopie, 0, TestAufgabe.GruppenAnzahl), 3u) << "one past the last group";
    EXPECT_TRUE(IstLeer(Kopie, 0, TestAufgabe.GruppenAnzahl));
}

TEST_F(ZugtabelleTest, BedarfMindernLowersOnlyTheLastMatchingSlot) {
    SetzeZuege({"", "", "B1 B7", ""});
    TZugTabelle Kopie = TestAufgabe.ZugTabelle;
    BedarfMindern(2, TWaggonGruppe{'B', 3}, Kopie, TestAufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie[2][1].Anzahl, 4u);
    EXPECT_EQ(Kopie[2][0].Anzahl, 1u);
    Kopie[2][1].Anzahl = TestAufgabe.ZugTabelle[2][1].Anzahl;
    EXPECT_EQ(Kopie, TestAufgabe.ZugTabelle) << "an update changes only the group it finds";
}

TEST_F(ZugtabelleTest, SlotsBehindTheCountAreNeverLookedAt) {
    SetzeZuege({"A3 A9", "", "", ""});
    TestAufgabe.GruppenAnzahl[0] = 1; // slot 1 still holds A9 from an earlier load
    EXPECT_EQ(AnzahlVon(TestAufgabe.ZugTabelle, 'A', 0, TestAufgabe.GruppenAnzahl), 3u);
    EXPECT_EQ(TestAufgabe.ZugText(0), "A3 ");
    TestAufgabe.ZugTabelle[0][0].Anzahl = 0;
    EXPECT_EQ(ErsteGruppe(TestAufgabe.ZugTabelle, 0, TestAufgabe.GruppenAnzahl), 1u);
    EXPECT_TRUE(IstLeer(TestAufgabe.ZugTabelle, 0, TestAufgabe.GruppenAnzahl));
}

TEST_F(ZugtabelleTest, StationWithoutGroups) {
    TestAufgabe.ZugTabelle[1][0] = {'A', 5}; // left over, behind a count of 0
    EXPECT_EQ(AnzahlVon(TestAufgabe.ZugTabelle, 'A', 1, TestAufgabe.GruppenAnzahl), 0u);
    EXPECT_EQ(ErsteGruppe(TestAufgabe.ZugTabelle, 1, TestAufgabe.GruppenAnzahl), 0u);
    EXPECT_TRUE(IstLeer(TestAufgabe.ZugTabelle, 1, TestAufgabe.GruppenAnzahl));
    EXPECT_EQ(TestAufgabe.ZugText(1), "");
    TZugTabelle Kopie = TestAufgabe.ZugTabelle;
    BedarfNullen('A', 1, Kopie, TestAufgabe.GruppenAnzahl);
    BedarfMindern(1, TWaggonGruppe{'A', 2}, Kopie, TestAufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie, TestAufgabe.ZugTabelle) << "an update finds nothing to change";
}

TEST_F(ZugtabelleTest, SummaryText) {
    SetzeZuege({"C0 A4294967295", "A3 B12", "", ""});
    EXPECT_EQ(TestAufgabe.ZugText(0), "C0 A4294967295 ");
    EXPECT_EQ(TestAufgabe.ZugText(1), "A3 B12 ");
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
