#include "planner/planungslauf.h"

#include <functional>
#include <optional>
#include <vector>

#include "planner/plan.h"
#include "planner/wiedergabe.h"
#include "tests/aufzeichnung.h"
#include "tests/hilfen.h"

namespace {

using TZeilen = std::vector<std::string>;

// An expected publication: its coupling count, and where the case gives them, its whole list
// and both wagon orders.
struct TErwartet {
    std::uint32_t Kopplungen;
    std::optional<TVeroeffentlichung> Plan = std::nullopt;
};

TVeroeffentlichung Plan(TZeilen Zeilen, std::uint32_t Kopplungen, std::string Konsu,
                        std::string Verbe) {
    Zeilen.insert(Zeilen.end(), {"", "Koppelvorgänge abgeschlossen",
                                 "Anzahl der Koppelvorgänge: " + std::to_string(Kopplungen)});
    return {std::move(Zeilen), std::move(Konsu), std::move(Verbe), {}};
}

const std::string LokHK = "Lok von Herställen fährt nach Konsuweiler";
const std::string LokPV = "Lok von Produdorf fährt nach Verberau";
const std::string LokPK = "Lok von Produdorf fährt nach Konsuweiler";
const std::string LokHV = "Lok von Herställen fährt nach Verberau";

struct TPlanfall {
    const char* Name;
    std::array<std::string, 4> Zuege;
    std::vector<TErwartet> Veroeffentlichungen;
};

void PrintTo(const TPlanfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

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
    const char* Name;
    TLaufErgebnis (*Berechne)(const TAufgabe&, TPlanAnzeige&);
};
const TLauf Laeufe[] = {{"Schnell", BerechneKopplungen}, {"Literal", BerechneKopplungenLiteral}};

std::vector<TVeroeffentlichung> Plane(const TAufgabe& Aufgabe, const TLauf& Lauf,
                                      TLaufErgebnis* Zahlen = nullptr) {
    return ZeichneAuf(Lauf.Berechne, Aufgabe, Zahlen);
}

class PlanfallTest : public TKernTest,
                     public ::testing::WithParamInterface<std::tuple<TPlanfall, TLauf>> {};

TEST_P(PlanfallTest, PublishesExactlyTheseInOrder) {
    const auto& [Fall, Lauf] = GetParam();
    SetzeZuege(Fall.Zuege);
    const TZugTabelle Vorher = Aufgabe.ZugTabelle;
    const TGruppenAnzahl AnzahlVorher = Aufgabe.GruppenAnzahl;

    TLaufErgebnis Zahlen;
    const auto Plaene = Plane(Aufgabe, Lauf, &Zahlen);
    ASSERT_EQ(Plaene.size(), Fall.Veroeffentlichungen.size());
    for (std::size_t i = 0; i < Plaene.size(); ++i) {
        SCOPED_TRACE("publication " + std::to_string(i + 1));
        const TErwartet& Erwartet = Fall.Veroeffentlichungen[i];
        ASSERT_FALSE(Plaene[i].Anweisungen.empty());
        const TWiedergabe W = SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene[i]);
        EXPECT_FALSE(W.Befund) << W.Befund->Schritt << ": " << W.Befund->Meldung;
        EXPECT_EQ(Plaene[i].Anweisungen.back(),
                  "Anzahl der Koppelvorgänge: " + std::to_string(Erwartet.Kopplungen));
        if (Erwartet.Plan) {
            EXPECT_EQ(Plaene[i].Anweisungen, Erwartet.Plan->Anweisungen);
            EXPECT_EQ(Plaene[i].KonsuweilerFolge, Erwartet.Plan->KonsuweilerFolge);
            EXPECT_EQ(Plaene[i].VerberauFolge, Erwartet.Plan->VerberauFolge);
        }
    }
    EXPECT_EQ(Zahlen.MinKopplungen,
              Plaene.empty() ? KeinPlan : Fall.Veroeffentlichungen.back().Kopplungen);

    EXPECT_EQ(Aufgabe.ZugTabelle, Vorher) << "a run never writes the table";
    EXPECT_EQ(Aufgabe.GruppenAnzahl, AnzahlVorher);
    EXPECT_EQ(Plane(Aufgabe, Lauf), Plaene) << "a second run publishes the same";
}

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
        Anweisungen[i] = "Zeile " + std::to_string(i); // leftovers of abandoned branches
    }
    TZugfolgen Zugfolge;
    Zugfolge[Konsuweiler] = "A3 ";
    Zugfolge[Verberau] = "";
    TPlanAufzeichnung Aufzeichnung;
    VeroeffentlichePlan(Aufzeichnung, Anweisungen, 3, Zugfolge, 12);
    ASSERT_EQ(Aufzeichnung.Veroeffentlichungen.size(), 1u);
    EXPECT_EQ(Aufzeichnung.Veroeffentlichungen[0],
              (TVeroeffentlichung{{"Zeile 0", "Zeile 1", "Zeile 2", "",
                                   "Koppelvorgänge abgeschlossen", "Anzahl der Koppelvorgänge: 12"},
                                  "A3 ",
                                  "",
                                  {}}))
        << "lines of no planner form carry no records";
}

// The display's four operations arrive in the order that TPlanAnzeige promises: list, lines, then
// both orders.
TEST_F(VeroeffentlichungTest, OperationsInOrder) {
    struct TProtokoll : TPlanAnzeige {
        std::vector<std::string> Aufrufe;
        void AnweisungenLeeren() override { Aufrufe.push_back("leeren"); }
        void AnweisungAnhaengen(const std::string& z) override { Aufrufe.push_back("+" + z); }
        void KonsuweilerFolgeSetzen(const std::string& f) override { Aufrufe.push_back("K" + f); }
        void VerberauFolgeSetzen(const std::string& f) override { Aufrufe.push_back("V" + f); }
    } Protokoll;
    SetzeZuege({"A3", "B2", "A3", "B2"});
    BerechneKopplungen(Aufgabe, Protokoll);
    EXPECT_EQ(Protokoll.Aufrufe,
              (std::vector<std::string>{
                  "leeren", "+" + LokPK, "+" + LokHV, "+A3 von Produdorf nach Konsuweiler",
                  "+B2 von Herställen nach Verberau", "+", "+Koppelvorgänge abgeschlossen",
                  "+Anzahl der Koppelvorgänge: 0", "KA3 ", "VB2 "}));
}

} // namespace
