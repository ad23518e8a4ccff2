/*
 * Checks the planning searches against expected results for small hand-sized tasks, and the way a
 * finished plan is published. Each task is run through both searches, and what the display records
 * is compared publication by publication and also replayed against the trains, so a case that
 * states only a coupling count still has its steps tested. The later tests take the publishing
 * path apart: the closing lines and the count, a buffer kept across plans, delivery in a single
 * call, and the translation between a step's record and its text line. Cases, searches and
 * expected texts are constants at the top that the tests share.
 */
#include "planner/planungslauf.h"

#include <functional>
#include <optional>
#include <vector>

#include "planner/plan.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/planlesen.h"
#include "tests/hilfen.h"

namespace {

using TZeilen = std::vector<std::string>;

// An expected publication: its coupling count, and where the case gives them, its whole list
// and both wagon orders.
struct TErwartet {
    // Compared with the number in the plan's last line; the last publication's value must also be
    // the run's reported minimum.
    std::uint32_t Kopplungen;
    // Left empty, the wording of the plan is not compared, but its replay and its count still are.
    std::optional<TVeroeffentlichung> Plan = std::nullopt;
};

// Builds the expected plan from its step lines and adds the three closing lines, so a case writes
// out only locomotive, delivery and coupling lines. The records stay empty here, which is why the
// case test compares lines and wagon orders one by one and not the whole publication with ==.
TVeroeffentlichung Plan(TZeilen Zeilen, std::uint32_t Kopplungen, std::string Konsu,
                        std::string Verbe) {
    Zeilen.insert(Zeilen.end(), {"", "Koppelvorgänge abgeschlossen",
                                 "Anzahl der Koppelvorgänge: " + std::to_string(Kopplungen)});
    return {std::move(Zeilen), std::move(Konsu), std::move(Verbe), {}};
}

// These belong together in pairs: LokHK with LokPV is the assignment searched first, LokPK with
// LokHV the second. They must stay above the case table, which copies them during static
// initialisation, and that runs in order of definition within a source file.
const std::string LokHK = "Lok von Herställen fährt nach Konsuweiler";
const std::string LokPV = "Lok von Produdorf fährt nach Verberau";
const std::string LokPK = "Lok von Produdorf fährt nach Konsuweiler";
const std::string LokHV = "Lok von Herställen fährt nach Verberau";

// The trains stand in the order Produdorf, Herställen, Konsuweiler, Verberau: two to be emptied,
// then two to be filled. An empty list of publications means that no plan exists.
struct TPlanfall {
    const char* Name;
    std::array<std::string, 4> Zuege;
    std::vector<TErwartet> Veroeffentlichungen;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const TPlanfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

// Uncoupling both trains counts 2 and each single coupling or uncoupling 1: the last plan of
// "Example" has one joint uncoupling and two couplings, 2 + 1 + 1 = 4. Within a case the counts
// fall strictly, here 7, 6, 4, since an equal count is not published again. A plan is complete
// once both source trains are empty, even if demand is left over (A2 delivered against A5), while
// a group that nobody takes, such as X1, means no plan. A5 fits a destination listing A2 A5, but
// not one listing A5 A2.
const TPlanfall Planfaelle[] = {
    {"Example",
     {"A3 B2", "C4", "A3 C1", "B2 C3"},
     {{7},
      {6},
      {4,
       Plan({LokPK, LokHV, "A3 von Produdorf nach Konsuweiler", "C3 von Herställen nach Verberau",
             "beide Züge abkoppeln", "ankoppeln des Zugs aus Produdorf an den Zug nach Verberau",
             "B2 von Produdorf nach Verberau",
             "ankoppeln des Zugs aus Herställen an den Zug nach Konsuweiler",
             "C1 von Herställen nach Konsuweiler"},
            4, "A3 C1 ", "C3 B2 ")}}},
    {"NoCouplingNeeded",
     {"A3", "B2", "A3", "B2"},
     {{0,
       Plan({LokPK, LokHV, "A3 von Produdorf nach Konsuweiler", "B2 von Herställen nach Verberau"},
            0, "A3 ", "B2 ")}}},
    {"ImprovementInTheSecondAssignment",
     {"A3 B2", "C4", "A3 C4", "B2"},
     {{5, Plan({LokHK, LokPV, "C4 von Herställen nach Konsuweiler", "beide Züge abkoppeln",
                "ankoppeln des Zugs aus Produdorf an den Zug nach Konsuweiler",
                "A3 von Produdorf nach Konsuweiler",
                "abkoppeln des Zugs aus Produdorf vom Zug nach Konsuweiler",
                "ankoppeln des Zugs aus Produdorf an den Zug nach Verberau",
                "B2 von Produdorf nach Verberau"},
               5, "C4 A3 ", "B2 ")},
      {4, Plan({LokPK, LokHV, "A3 von Produdorf nach Konsuweiler", "beide Züge abkoppeln",
                "ankoppeln des Zugs aus Herställen an den Zug nach Konsuweiler",
                "C4 von Herställen nach Konsuweiler",
                "ankoppeln des Zugs aus Produdorf an den Zug nach Verberau",
                "B2 von Produdorf nach Verberau"},
               4, "A3 C4 ", "B2 ")}}},
    {"TieKeepsTheFirstAssignmentsPlan",
     {"A3", "A3", "A6", "B1"},
     {{3, Plan({LokHK, LokPV, "A3 von Herställen nach Konsuweiler", "beide Züge abkoppeln",
                "ankoppeln des Zugs aus Produdorf an den Zug nach Konsuweiler",
                "A3 von Produdorf nach Konsuweiler"},
               3, "A3 A3 ", "")}}},
    {"PartialTake",
     {"A5", "B2", "A3 B2", "A2"},
     {{3,
       Plan({LokHK, LokPV, "B2 von Herställen nach Konsuweiler", "A2 von Produdorf nach Verberau",
             "beide Züge abkoppeln", "ankoppeln des Zugs aus Produdorf an den Zug nach Konsuweiler",
             "A3 von Produdorf nach Konsuweiler"},
            3, "B2 A3 ", "A2 ")}}},
    {"DestinationListsATypeTwiceLastIsLarger",
     {"A5", "B1", "A2 A5", "B1"},
     {{0,
       Plan({LokPK, LokHV, "A5 von Produdorf nach Konsuweiler", "B1 von Herställen nach Verberau"},
            0, "A5 ", "B1 ")}}},
    {"DestinationListsATypeTwiceLastIsSmaller", {"A5", "B1", "A5 A2", "B1"}, {}},
    {"DepartingTrainsLeftShort",
     {"A2", "B2", "A5", "B5"},
     {{0,
       Plan({LokPK, LokHV, "A2 von Produdorf nach Konsuweiler", "B2 von Herställen nach Verberau"},
            0, "A2 ", "B2 ")}}},
    {"BothAssignmentsEndAtTheirFirstLevel", {"B2", "B3", "A3", "B2"}, {}},
    {"NobodyNeedsX", {"A3 X1", "B2", "A3", "B2"}, {}},
    {"BothReachZeroOnlyTheFirstPublishes",
     {"A1", "A1", "A1", "A1"},
     {{0,
       Plan({LokHK, LokPV, "A1 von Herställen nach Konsuweiler", "A1 von Produdorf nach Verberau"},
            0, "A1 ", "A1 ")}}},
    {"ThreeThenZero",
     {"A1", "A2", "A1", "A2"},
     {{3},
      {0,
       Plan({LokPK, LokHV, "A1 von Produdorf nach Konsuweiler", "A2 von Herställen nach Verberau"},
            0, "A1 ", "A2 ")}}},
    {"OnlyTheFirstAssignmentCompletes",
     {"A1", "B1", "B1", "A1"},
     {{0,
       Plan({LokHK, LokPV, "B1 von Herställen nach Konsuweiler", "A1 von Produdorf nach Verberau"},
            0, "B1 ", "A1 ")}}},
    {"OnlyTheSecondAssignmentCompletes",
     {"A1", "B1", "A1", "B1"},
     {{0,
       Plan({LokPK, LokHV, "A1 von Produdorf nach Konsuweiler", "B1 von Herställen nach Verberau"},
            0, "A1 ", "B1 ")}}},
    {"NoPlanInEitherAssignment", {"A1", "A1", "A1", "B1"}, {}},
};

// The planning run under test: the fast one and the literal one must both pass every case.
struct TLauf {
    // Becomes the end of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* Name;
    // The free function builds its own run for each call.
    TLaufErgebnis (*Berechne)(const TAufgabe&, TPlanAnzeige&);
    void (TPlanungslauf::*Rechne)(); // the same search on a run object
};
// Both pointers of an entry must lead to the same search, because the case test compares the
// results of one with those of the other.
const TLauf Laeufe[] = {{"Schnell", BerechneKopplungen, &TPlanungslauf::Berechne},
                        {"Literal", BerechneKopplungenLiteral, &TPlanungslauf::BerechneLiteral}};

// Runs one search on the task and returns what it published, in order. Zahlen receives the run's
// figures; callers that need only the plans leave it null.
std::vector<TVeroeffentlichung> Plane(const TAufgabe& Aufgabe, const TLauf& Lauf,
                                      TLaufErgebnis* Zahlen = nullptr) {
    return ZeichneAuf(Lauf.Berechne, Aufgabe, Zahlen);
}

// The parameter comes in through WithParamInterface because TKernTest already is a test fixture;
// TestWithParam would add a second ::testing::Test base. Each parameter pairs one case with one
// search.
class PlanfallTest : public TKernTest,
                     public ::testing::WithParamInterface<std::tuple<TPlanfall, TLauf>> {};

// Goes from the number of publications to each plan's replay, count and text, then to the run's
// minimum, and finally repeats the search, first as a new run and then twice on one run object.
TEST_P(PlanfallTest, PublishesExactlyTheseInOrder) {
    const auto& [Fall, Lauf] = GetParam();
    SetzeZuege(Fall.Zuege);

    TLaufErgebnis Zahlen;
    const auto Plaene = Plane(Aufgabe, Lauf, &Zahlen);
    // Has to stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(Plaene.size(), Fall.Veroeffentlichungen.size());
    for (std::size_t i = 0; i < Plaene.size(); ++i) {
        SCOPED_TRACE("publication " + std::to_string(i + 1));
        const TErwartet& Erwartet = Fall.Veroeffentlichungen[i];
        ASSERT_FALSE(Plaene[i].Anweisungen.empty());
        // The replay works from the task's own table and not from the expected texts, so it can
        // also judge plans for which the case gives only a count.
        const TWiedergabe W = SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene[i]);
        // The streamed message is evaluated only when the check fails, so the finding is never
        // dereferenced while it is empty.
        EXPECT_FALSE(W.Befund) << W.Befund->Schritt << ": " << W.Befund->Meldung;
        EXPECT_EQ(Plaene[i].Anweisungen.back(),
                  "Anzahl der Koppelvorgänge: " + std::to_string(Erwartet.Kopplungen));
        if (Erwartet.Plan) {
            EXPECT_EQ(Plaene[i].Anweisungen, Erwartet.Plan->Anweisungen);
            EXPECT_EQ(Plaene[i].KonsuweilerFolge, Erwartet.Plan->KonsuweilerFolge);
            EXPECT_EQ(Plaene[i].VerberauFolge, Erwartet.Plan->VerberauFolge);
        }
    }
    // Counts only improve during a run, so the last publication carries the minimum. The
    // conditional also keeps back() from being called on an empty list.
    EXPECT_EQ(Zahlen.MinKopplungen,
              Plaene.empty() ? KeinPlan : Fall.Veroeffentlichungen.back().Kopplungen);

    EXPECT_EQ(Plane(Aufgabe, Lauf), Plaene) << "a second run publishes the same";

    // A run writes nothing of the task it holds and keeps nothing of one Berechne for the next:
    // the same run object, asked again, publishes the same. (The task above is passed by const
    // reference and copied, so it cannot show a run that writes.)
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Wiederholt(Aufgabe, Aufzeichnung);
    (Wiederholt.*Lauf.Rechne)();
    EXPECT_EQ(Aufzeichnung.Veroeffentlichungen, Plaene);
    // The recording appends, so without this the second Berechne would be compared with both runs'
    // plans in a row.
    Aufzeichnung.Veroeffentlichungen.clear();
    (Wiederholt.*Lauf.Rechne)();
    EXPECT_EQ(Aufzeichnung.Veroeffentlichungen, Plaene) << "the second Berechne of one run";
}

// Crosses every case with both searches, giving names such as Example_Schnell and Example_Literal.
INSTANTIATE_TEST_SUITE_P(Planung, PlanfallTest,
                         ::testing::Combine(::testing::ValuesIn(Planfaelle),
                                            ::testing::ValuesIn(Laeufe)),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "_" +
                                    std::get<1>(Info.param).Name;
                         });

class VeroeffentlichungTest : public TKernTest {};

TEST_F(VeroeffentlichungTest, ShowsOnlyThePathsOwnLinesAndReplacesTheWholePlan) {
    TAnweisungen Anweisungen;
    for (std::size_t i = 0; i < Anweisungen.size(); ++i) {
        // Every slot is filled although only three count as the path's own, so a publication that
        // ran past the given length would show "Zeile 3".
        Anweisungen[i] = "Zeile " + std::to_string(i); // leftovers of abandoned branches
    }
    TZugfolgen Zugfolge;
    Zugfolge[Konsuweiler] = "A3 ";
    Zugfolge[Verberau] = "";
    TPlanDaten Daten;
    // No line here is a coupling, so the 12 in the closing line can only come from the record.
    Daten.Kopplungen = 12;
    TPlanAufzeichnung Aufzeichnung;
    VeroeffentlichePlan(Aufzeichnung, Anweisungen, 3, Zugfolge, Daten);
    ASSERT_EQ(Aufzeichnung.Veroeffentlichungen.size(), 1u);
    EXPECT_EQ(Aufzeichnung.Veroeffentlichungen[0],
              (TVeroeffentlichung{{"Zeile 0", "Zeile 1", "Zeile 2", "",
                                   "Koppelvorgänge abgeschlossen", "Anzahl der Koppelvorgänge: 12"},
                                  "A3 ",
                                  "",
                                  Daten}))
        << "the records as the caller built them; no line is read back";
}

// One buffer that publishes plans of changing length, as the fast search's does, gives each
// exactly what a fresh one gives: the lines a shorter plan left over never show.
TEST_F(VeroeffentlichungTest, AKeptBufferGivesWhatAFreshOneGives) {
    TPlanPuffer Gehalten;
    TAnweisungen Anweisungen;
    TZugfolgen Zugfolge;
    TPlanDaten Daten;
    std::uint32_t Nummer = 0;
    // The lengths shrink, reach zero, grow, repeat and touch the maximum, so the kept buffer has
    // to cut, extend and refill its lines.
    for (const std::uint32_t Schritt :
         {std::uint32_t{7}, 3u, 0u, 9u, 9u, 2u, std::uint32_t{MaxAnweisungen}, 5u}) {
        SCOPED_TRACE(Schritt);
        ++Nummer;
        for (std::uint32_t i = 0; i < Schritt; ++i) {
            // The plan's number is part of each line, so a line left from an earlier round differs
            // from the current one even at the same position and length.
            Anweisungen[i] = "Plan " + std::to_string(Nummer) + " Zeile " + std::to_string(i);
        }
        Zugfolge[Konsuweiler] = std::string(Nummer, 'K');
        Zugfolge[Verberau] = std::string(Schritt, 'V');
        // The number of records changes too: 7 steps give 3 records, 0 give none, 9 give 1.
        Daten.Schritte.assign(
            Schritt % 4, TPlanschritt{TPlanschritt::TArt::Ankoppeln, Produdorf, Verberau, 0, 0});
        Daten.Kopplungen = Nummer * 3;
        TPlanPuffer Frisch;
        const TVeroeffentlichung& Plan = Gehalten.Setze(Anweisungen, Schritt, Zugfolge, Daten);
        // The three extra lines are the blank one, the completion line and the count, so 7 steps
        // make 10 lines and 0 steps still make 3.
        ASSERT_EQ(Plan.Anweisungen.size(), Schritt + 3u);
        EXPECT_EQ(Plan.Anweisungen.back(), AnzahlZeile(Nummer * 3));
        EXPECT_EQ(Plan, Frisch.Setze(Anweisungen, Schritt, Zugfolge, Daten));
    }
}

// A publication reaches the display in one call, the whole plan at once, from either search:
// the lines, both orders, and records that give the same lines.
TEST_F(VeroeffentlichungTest, APublicationArrivesInOneCall) {
    struct TProtokoll : TPlanAnzeige {
        std::vector<TVeroeffentlichung> Aufrufe;
        // Stores a copy per call, so a plan delivered in pieces would show up as several entries.
        void PlanZeigen(const TVeroeffentlichung& Plan) override { Aufrufe.push_back(Plan); }
    };
    SetzeZuege({"A3", "B2", "A3", "B2"});
    for (const TLauf& Lauf : Laeufe) {
        SCOPED_TRACE(Lauf.Name);
        TProtokoll Protokoll;
        Lauf.Berechne(Aufgabe, Protokoll);
        ASSERT_EQ(Protokoll.Aufrufe.size(), 1u);
        const TVeroeffentlichung& Plan = Protokoll.Aufrufe[0];
        EXPECT_EQ(Plan.Anweisungen,
                  (TZeilen{LokPK, LokHV, "A3 von Produdorf nach Konsuweiler",
                           "B2 von Herställen nach Verberau", "", "Koppelvorgänge abgeschlossen",
                           "Anzahl der Koppelvorgänge: 0"}));
        EXPECT_EQ(Plan.KonsuweilerFolge, "A3 ");
        EXPECT_EQ(Plan.VerberauFolge, "B2 ");
        using A = TPlanschritt::TArt;
        // The records must say the same as the lines above: the second assignment is Produdorf to
        // Konsuweiler with Herställen to Verberau, and 'A' with 3 is the delivery "A3".
        EXPECT_EQ(Plan.Daten, (TPlanDaten{ZweiteZuordnung,
                                          {{A::Uebergabe, Produdorf, Konsuweiler, 'A', 3},
                                           {A::Uebergabe, Herstaellen, Verberau, 'B', 2}},
                                          0}));
    }
}

// Every record's line reads back as the record: each form with every pair of stations, and the
// locomotive lines of every assignment. The reader is the only one for a plan text from outside.
TEST_F(VeroeffentlichungTest, EveryLineReadsBackAsItsRecord) {
    using A = TPlanschritt::TArt;
    for (const TStation q : {Produdorf, Herstaellen}) {
        for (const TStation z : {Konsuweiler, Verberau}) {
            const TLokfahrt Lok0{q, z};
            // Gives the second locomotive the two stations left over: the source numbers add up to
            // 1 and the destination numbers to 5. The casts are needed because the subtraction
            // yields an int.
            const TLokfahrt Lok1{static_cast<TStation>(1 - q), static_cast<TStation>(5 - z)};
            // The deliveries cover a one-digit count, the largest 32-bit count and a lower-case
            // type. Fields that a form does not use are zero, as the comparison with the record
            // read back requires.
            for (const TPlanschritt& s :
                 {TPlanschritt{A::Uebergabe, q, z, 'A', 1},
                  TPlanschritt{A::Uebergabe, q, z, 'Z', 4294967295u},
                  TPlanschritt{A::Uebergabe, q, z, 'c', 10}, TPlanschritt{A::Ankoppeln, q, z, 0, 0},
                  TPlanschritt{A::Abkoppeln, q, z, 0, 0},
                  TPlanschritt{A::BeideAbkoppeln, 0, 0, 0, 0}}) {
                const std::string Zeilen[] = {LokZeileVon(Lok0), LokZeileVon(Lok1), ZeileVon(s)};
                SCOPED_TRACE(Zeilen[2]);
                // Longer text is already in the string, so a setter that only overwrote the
                // beginning would leave a visible rest.
                std::string Gesetzt = "ein alter, langer Text, der überschrieben wird";
                SetzeZeileVon(Gesetzt, s);
                EXPECT_EQ(Gesetzt, Zeilen[2]);
                // The reader gets both locomotive lines first and then the step, the order in
                // which a plan lists them.
                const auto Gelesen = LiesPlanDaten(Zeilen, 3);
                ASSERT_TRUE(Gelesen);
                // The count is 0 even for a coupling step, as the three lines include no closing
                // count.
                EXPECT_EQ(*Gelesen, (TPlanDaten{{Lok0, Lok1}, {s}, 0}));
            }
        }
    }
}

} // namespace
