// The search's work, guarded: exact search steps on one thread for tables of each hard set (10,
// 16, 24 and 40 groups; the sets of pruefhilfen/tabellen, tables that a hardness search found, and
// generated long trains). Any change of what the search does (a bound, a tuning constant, the
// order, the table of explored states) moves some of these counts, so that it is made on purpose
// and its new counts go with it. Up to ten groups the publications must also stay the literal
// search's; the differential tests check that on these sets as well.
#include <string>
#include <vector>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/tabellendatei.h"
#include "tests/hilfen.h"

namespace {

struct TSchrittFall {
    const char* Name;
    // Either a table of a file in pruefhilfen/tabellen (Datei, Nummer) or a table line.
    const char* Datei;
    std::size_t Nummer;
    const char* Zeile;
    std::uint64_t Schritte; // on one thread
    std::uint32_t Kopplungen;
    // Runs of some hundred milliseconds in the release build: left out under the sanitizers.
    bool Schwer;
};

void PrintTo(const TSchrittFall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

const TSchrittFall Faelle[] = {
    {"Hart10No0", "hart10.txt", 0, nullptr, 12411, 16, false},
    {"Hart10No4", "hart10.txt", 4, nullptr, 20627, 14, false},
    {"Hart10No18", "hart10.txt", 18, nullptr, 88000, 20, false},
    {"Hart10No24", "hart10.txt", 24, nullptr, 1600, 18, false},
    {"Hart10No43", "hart10.txt", 43, nullptr, 43436, 20, false},
    {"Hart16No1", "hart16.txt", 1, nullptr, 21592, 14, false},
    {"Hart16No2", "hart16.txt", 2, nullptr, 4303, 10, false},
    {"Hart16No4", "hart16.txt", 4, nullptr, 161469, 22, true},
    {"Hart16No6", "hart16.txt", 6, nullptr, 69406, 14, false},
    {"Hart16No7", "hart16.txt", 7, nullptr, 39977, 18, false},
    {"Hart24No0", "hart24.txt", 0, nullptr, 4114, 16, false},
    {"Hart24No1", "hart24.txt", 1, nullptr, 20920, 12, false},
    {"Hart24No4", "hart24.txt", 4, nullptr, 82067, 24, true},
    {"Hart24No6", "hart24.txt", 6, nullptr, 9041, 28, false},
    // Found by hill climbs of the benchmark's kind (gleisort_haerte --alle-mutationen 1).
    {"Fresh10Seed1", nullptr, 0,
     "A4 C1 A1 B1 B1 A4 A1 B2 A5 B2 | A5 B2 A1 A3 C4 C2 B2 A5 C6 A4 | C8 A28 B3 | B7 C5 A8", 41657,
     16, false},
    {"Fresh10Seed2", nullptr, 0,
     "C2 D5 B1 B1 A3 C5 D5 A4 C4 A5 | C1 A3 D4 A4 B3 A3 B4 D1 A5 B3 | C5 B13 D15 A5 | B2 D3 C8 A25",
     63003, 20, false},
    {"Fresh16Seed1", nullptr, 0,
     "A1 B2 B2 B1 B1 A4 C2 C1 A5 A2 A2 B6 A1 C4 A3 A3 | B3 A6 C6 A1 C3 C5 B2 A1 B6 A2 B5 B1 A1 B3 "
     "B3 A3 | B25 C20 A1 | C1 A34 B11",
     112080, 30, false},
    {"Fresh16Seed2", nullptr, 0,
     "D6 B3 C5 A1 D1 B3 D1 A2 C4 B3 C3 B3 D3 B5 C3 B5 | D3 B4 C4 D2 A5 D1 B3 D2 D1 A5 A3 B4 C4 B1 "
     "C5 B3 | D13 B9 C27 A2 | A17 B30 D7 C1",
     167145, 26, true},
    {"Fresh24Seed2", nullptr, 0,
     "D5 D3 C1 A1 A5 C6 D1 A1 D4 D1 A1 B5 D2 B1 B2 B3 D3 B4 C4 D6 A2 D3 B3 D4 | B3 A5 A3 B5 D2 B4 "
     "C5 B2 C6 D1 A5 A6 C1 B1 B6 B3 B4 C5 B6 D2 C5 B3 C2 A2 | B28 A25 C16 D20 | C20 B27 D18 A6",
     97095, 12, false},
    {"Fresh40Seed5", nullptr, 0,
     "E1 B5 A1 A5 F2 D4 B6 B2 B3 G6 C5 A4 B5 B3 A5 F1 A2 A2 F1 F5 B2 G4 F2 A1 G6 C2 E2 G5 B4 G3 C1 "
     "E3 A5 E5 C2 C5 E1 D2 B6 A3 | B4 C1 C4 E2 C5 C4 F6 E6 A3 D5 B5 A5 D3 F6 D5 D5 E2 E2 D4 C4 D1 "
     "D2 G3 B1 D5 C6 B1 C3 G6 G1 A1 D3 D4 G1 D1 C2 B2 C2 G3 E1 | B24 D8 C15 F7 A13 G27 E6 | B25 "
     "E19 "
     "D36 A24 C32 F16 G11",
     186518, 14, true},
    // The hardest of the benchmark's own fresh hardness search on 4 January 2027
    // (gleisort_bench --haerte: ten climbs per size, seeds 4 and 2).
    {"Bench10Seed4", nullptr, 0,
     "E4 F2 D5 F1 C5 B1 F6 D6 C3 F4 | A6 A4 B3 D1 D5 C3 A4 B4 F5 E1 | D2 A9 B8 F14 C9 E5 | E1 A7 "
     "C2 D15 B2 F4",
     119613, 16, false},
    {"Bench16Seed2", nullptr, 0,
     "D6 B3 C5 A1 D1 B3 D1 A2 C3 B3 C3 B3 D3 B5 C3 B5 | C3 B4 C4 D1 A5 C1 B3 D2 D1 A1 A3 B1 C3 B1 "
     "C5 B3 | A2 B6 C24 D15 | C6 B30 A14 D3",
     717857, 30, true},
    // Generated long trains (ErzeugePassendeAufgabe, seed 4040, 40 groups).
    {"Generated40No0", nullptr, 0,
     "A4 A5 A2 B4 A4 B6 B3 B4 A1 B3 A5 B4 A6 A6 A6 A3 B2 B2 A6 A5 B4 B3 B3 B4 B4 A5 B6 A1 A4 A5 B4 "
     "A3 B5 A3 B2 B6 B1 A5 B6 A1 | A3 B6 A5 B3 B5 B3 B5 A3 B5 B2 B3 B6 A4 A3 A1 A4 B5 A2 B1 B3 A5 "
     "B5 A3 A3 A3 B5 B2 B3 A1 A1 B6 B2 B5 B2 B2 B1 A6 B2 B5 A3 | B109 A55 | B54 A75",
     10643, 5, false},
    {"Generated40No2", nullptr, 0,
     "C3 D4 D4 B5 A2 C1 B2 D6 C6 A3 B3 B5 B3 D1 A6 B1 B4 C1 B1 D4 B3 C2 C3 D2 D4 D4 D2 A4 B6 D2 A3 "
     "D6 A6 B3 C2 B5 A6 C5 B1 D4 | D3 D5 B2 B3 A2 B5 A2 D4 A3 A4 D4 B2 B6 A5 A2 C2 B6 D1 D6 A6 D1 "
     "A2 C6 A3 C6 B1 A1 D1 D4 C4 A5 C2 C2 C5 D6 C5 D3 B4 C3 D1 | B63 D2 A44 C51 | B8 D80 C7 A21",
     25026, 36, false},
    {"Generated40No10", nullptr, 0,
     "E3 B6 E5 D3 C2 E3 A5 C5 A4 D5 C3 B6 A4 C1 C4 A1 B4 A4 E4 E1 B6 D5 A1 E3 B2 A5 D5 C2 E6 D6 E1 "
     "A2 A2 E2 C3 A4 D4 E2 E1 A3 | E5 E5 A4 D4 E6 E3 D3 C2 C4 B1 D4 B5 D6 A4 C6 B4 D1 E4 A6 D1 A3 "
     "A3 C3 A2 C5 E4 E4 A4 B3 E1 E5 E5 E4 B4 D6 A3 B1 C2 E4 E4 | E42 D43 B12 C34 A52 | A12 E43 C8 "
     "B30 D10",
     33498, 12, false},
    {"Generated40No13", nullptr, 0,
     "D2 F3 E6 C1 G1 H6 D1 D4 C5 E1 A2 E3 B2 B5 E3 D6 A1 B5 G3 C3 B4 F5 H2 C2 B3 A4 D4 G3 D4 H3 G6 "
     "C5 C1 B3 D2 C5 D5 D1 C5 A4 | B6 C3 C5 G6 C1 D5 C5 F1 C3 D1 H1 A4 B6 D4 C6 C1 D5 D4 C1 A5 F1 "
     "E6 B2 H4 F6 C5 D6 B1 G3 C6 H5 B1 H4 D5 D4 E4 D4 H4 F6 H5 | C62 B33 F22 A18 H33 G5 E22 D50 | "
     "A2 "
     "B5 H1 E1 G17 C1 D17",
     50404, 21, true},
    {"Generated40No15", nullptr, 0,
     "B3 C2 A3 A3 A1 C4 B2 C2 C3 C4 B5 C6 A6 B1 B5 A6 A1 A5 A6 C1 A5 C4 B3 B1 B3 A1 B6 B3 A6 B4 B4 "
     "A1 C4 C5 A1 A2 B1 C3 A2 C4 | B6 B1 A4 C5 C6 C3 A4 A4 C6 B1 B4 C3 B2 A5 B3 C3 B3 B1 B3 B6 B5 "
     "A2 C1 B4 B6 A1 C4 C4 B6 A5 A2 A4 C1 A2 B4 A3 A1 A2 B3 C4 | B18 C44 A54 | C38 B81 A34",
     33687, 10, false},
};

class SuchschritteTest : public TKernTest, public ::testing::WithParamInterface<TSchrittFall> {};

TEST_P(SuchschritteTest, OneThreadTakesExactlyTheseSteps) {
    const TSchrittFall& Fall = GetParam();
#ifdef GLEISORT_SANITIZER_BUILD
    if (Fall.Schwer) {
        GTEST_SKIP() << "runs for seconds under the sanitizers; the release build counts it";
    }
#endif
    const TAufgabe A =
        Fall.Datei
            ? LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Fall.Datei).at(Fall.Nummer)
            : LiesTabellenZeile(Fall.Zeile);
    SCOPED_TRACE(TabellenZeile(A));
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(A, Aufzeichnung);
    Lauf.SetzeThreads(1);
    Lauf.Berechne();
    ASSERT_FALSE(Lauf.Abgebrochen());
    ASSERT_FALSE(Aufzeichnung.Veroeffentlichungen.empty());
    EXPECT_EQ(Lauf.BesteKopplungen(), Fall.Kopplungen);
    EXPECT_EQ(Lauf.UntereSchranke(), Fall.Kopplungen);
    EXPECT_EQ(Lauf.Schritte(), Fall.Schritte);
}

INSTANTIATE_TEST_SUITE_P(Suche, SuchschritteTest, ::testing::ValuesIn(Faelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
