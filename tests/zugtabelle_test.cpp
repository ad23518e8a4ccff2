/*
 * Checks the lookups and updates on a table of wagon groups, held per station as slots of a letter
 * and a count. Most tests fill Aufgabe through SetzeZuege, one text per station, and pass
 * GruppenAnzahl along so that it bounds the slots in use. Queries run mainly on the table in
 * Aufgabe, while updates run on a copy, which leaves the original to compare against.
 */
#include "planner/zugtabelle.h"

#include "tests/hilfen.h"

namespace {

class ZugtabelleTest : public TKernTest {};

TEST_F(ZugtabelleTest, LookupsUseTheLastSlotOfALetter) {
    SetzeZuege({"A5 B2 A0", "", "", ""});
    const TZugTabelle Vorher = Aufgabe.ZugTabelle;
    EXPECT_EQ(AnzahlVon(Aufgabe.ZugTabelle, 'A', 0, Aufgabe.GruppenAnzahl), 0u)
        << "the last A wins although an earlier A has 5";
    EXPECT_EQ(AnzahlVon(Aufgabe.ZugTabelle, 'B', 0, Aufgabe.GruppenAnzahl), 2u);
    EXPECT_EQ(AnzahlVon(Aufgabe.ZugTabelle, 'C', 0, Aufgabe.GruppenAnzahl), 0u);
    EXPECT_EQ(Aufgabe.ZugTabelle, Vorher) << "a query never changes its table";

    TZugTabelle Kopie = Aufgabe.ZugTabelle;
    Kopie[0][2].Anzahl = 7; // so that zeroing slot 2 shows
    BedarfNullen('A', 0, Kopie, Aufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie[0][2].Anzahl, 0u);
    // Slot 0 also holds an A, so its 5 shows that zeroing stops at the last match.
    EXPECT_EQ(Kopie[0][0].Anzahl, 5u);
    EXPECT_EQ(Kopie[0][1].Anzahl, 2u);
}

TEST_F(ZugtabelleTest, FirstGroupAndEmptiness) {
    SetzeZuege({"A0 B0 C4", "", "", ""});
    EXPECT_EQ(ErsteGruppe(Aufgabe.ZugTabelle, 0, Aufgabe.GruppenAnzahl), 2u);
    EXPECT_FALSE(IstLeer(Aufgabe.ZugTabelle, 0, Aufgabe.GruppenAnzahl));
    TZugTabelle Kopie = Aufgabe.ZugTabelle;
    Kopie[0][2].Anzahl = 0;
    // All three counts are now 0, so the result equals the group count of the station, which is no
    // valid slot to index with.
    EXPECT_EQ(ErsteGruppe(Kopie, 0, Aufgabe.GruppenAnzahl), 3u) << "one past the last group";
    EXPECT_TRUE(IstLeer(Kopie, 0, Aufgabe.GruppenAnzahl));
}

TEST_F(ZugtabelleTest, BedarfMindernLowersOnlyTheLastMatchingSlot) {
    SetzeZuege({"", "", "B1 B7", ""});
    TZugTabelle Kopie = Aufgabe.ZugTabelle;
    // The last B goes from 7 to 4; the first B holds 1, too few to give up 3.
    BedarfMindern(2, TWaggonGruppe{'B', 3}, Kopie, Aufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie[2][1].Anzahl, 4u);
    EXPECT_EQ(Kopie[2][0].Anzahl, 1u);
    // With the one lowered count put back, comparing whole tables also covers the letters and the
    // other stations.
    Kopie[2][1].Anzahl = Aufgabe.ZugTabelle[2][1].Anzahl;
    EXPECT_EQ(Kopie, Aufgabe.ZugTabelle) << "an update changes only the group it finds";
}

TEST_F(ZugtabelleTest, SlotsBehindTheCountAreNeverLookedAt) {
    SetzeZuege({"A3 A9", "", "", ""});
    Aufgabe.GruppenAnzahl[0] = 1; // slot 1 still holds A9 from an earlier load
    EXPECT_EQ(AnzahlVon(Aufgabe.ZugTabelle, 'A', 0, Aufgabe.GruppenAnzahl), 3u);
    EXPECT_EQ(Aufgabe.ZugText(0), "A3 ");
    Aufgabe.ZugTabelle[0][0].Anzahl = 0;
    EXPECT_EQ(ErsteGruppe(Aufgabe.ZugTabelle, 0, Aufgabe.GruppenAnzahl), 1u);
    EXPECT_TRUE(IstLeer(Aufgabe.ZugTabelle, 0, Aufgabe.GruppenAnzahl));
}

TEST_F(ZugtabelleTest, StationWithoutGroups) {
    Aufgabe.ZugTabelle[1][0] = {'A', 5}; // left over, behind a count of 0
    EXPECT_EQ(AnzahlVon(Aufgabe.ZugTabelle, 'A', 1, Aufgabe.GruppenAnzahl), 0u);
    // With a count of 0, this 0 is one past the last group, not a hit in slot 0.
    EXPECT_EQ(ErsteGruppe(Aufgabe.ZugTabelle, 1, Aufgabe.GruppenAnzahl), 0u);
    EXPECT_TRUE(IstLeer(Aufgabe.ZugTabelle, 1, Aufgabe.GruppenAnzahl));
    EXPECT_EQ(Aufgabe.ZugText(1), "");
    TZugTabelle Kopie = Aufgabe.ZugTabelle;
    BedarfNullen('A', 1, Kopie, Aufgabe.GruppenAnzahl);
    BedarfMindern(1, TWaggonGruppe{'A', 2}, Kopie, Aufgabe.GruppenAnzahl);
    EXPECT_EQ(Kopie, Aufgabe.ZugTabelle) << "an update finds nothing to change";
}

TEST_F(ZugtabelleTest, SummaryText) {
    // 4294967295 is 2^32 - 1, so the text must print counts unsigned; a group with count 0 is
    // still listed.
    SetzeZuege({"C0 A4294967295", "A3 B12", "", ""});
    EXPECT_EQ(Aufgabe.ZugText(0), "C0 A4294967295 ");
    EXPECT_EQ(Aufgabe.ZugText(1), "A3 B12 ");
}

TEST_F(ZugtabelleTest, StationNames) {
    const std::array<const char*, 4> Namen = {"Produdorf", "Herställen", "Konsuweiler", "Verberau"};
    for (TStation s = 0; s < 4; ++s) {
        std::string Name = "alt";
        StationsName(s, Name);
        EXPECT_EQ(Name, Namen[s]);
    }
    for (TStation s : {TStation{4}, TStation{255}}) {
        // The preset text shows that a station past 3 leaves the caller's string as it was, rather
        // than clearing it.
        std::string Name = "alt";
        StationsName(s, Name);
        EXPECT_EQ(Name, "alt");
    }
}

} // namespace
