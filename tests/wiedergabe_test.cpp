// The replay of published plans: the example's states step by step, broken plans with their
// findings, and the records beside the lines.
#include "planner/wiedergabe.h"

#include <functional>
#include <sstream>

#include "planner/plansaetze.h"
#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/planlesen.h"
#include "tests/hilfen.h"

namespace {

// A state in short: each train's groups, the coupling of each departing train (K=P: the
// Konsuweiler train is coupled to the Produdorf train, - for none), the operations so far.
std::string Kurz(const TGleisZustand& z) {
    const auto Gruppen = [](const std::vector<TWaggonGruppe>& g) {
        std::string t;
        for (const auto& x : g) {
            if (!t.empty()) {
                t += ' ';
            }
            t += GruppenToken(x.Typ, x.Anzahl);
        }
        return "[" + t + "]";
    };
    const auto Wer = [](TStation s) {
        return s == Produdorf ? "P" : s == Herstaellen ? "H" : s == KeineStation ? "-" : "?";
    };
    std::ostringstream o;
    o << "P" << Gruppen(z.Ankunft[Produdorf]) << " H" << Gruppen(z.Ankunft[Herstaellen]) << " K"
      << Gruppen(z.Abfahrt[0]) << " V" << Gruppen(z.Abfahrt[1]) << " K=" << Wer(z.Gekoppelt[0])
      << " V=" << Wer(z.Gekoppelt[1]) << " " << z.Kopplungen;
    return o.str();
}

class WiedergabeTest : public TKernTest {
protected:
    void SetUp() override {
        TKernTest::SetUp();
        SetzeZuege({"A3 B2", "C4", "A3 C1", "B2 C3"});
        Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
        ASSERT_EQ(Plaene.size(), 3u);
    }
    TWiedergabe Spiele(const TVeroeffentlichung& Plan) const {
        return SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan);
    }
    std::vector<TVeroeffentlichung> Plaene;
};

// The example's three publications: the state after every step, written out for the third and
// at the manoeuvres of the first two.
TEST_F(WiedergabeTest, TheExamplesPublicationsStepByStep) {
    struct TFall {
        std::size_t Plan;
        std::vector<std::pair<std::size_t, std::string>> Nach; // after step k (0: the start)
    };
    const TFall Faelle[] = {
        {0,
         {{0, "P[A3 B2] H[C4] K[] V[] K=H V=P 0"},
          {1, "P[A3 B2] H[C3] K[C1] V[] K=H V=P 0"},
          {2, "P[A3 B2] H[C3] K[C1] V[] K=- V=- 2"},
          {3, "P[A3 B2] H[C3] K[C1] V[] K=P V=- 3"},
          {4, "P[B2] H[C3] K[C1 A3] V[] K=P V=- 3"},
          {5, "P[B2] H[C3] K[C1 A3] V[] K=P V=H 4"},
          {6, "P[B2] H[] K[C1 A3] V[C3] K=P V=H 4"},
          {7, "P[B2] H[] K[C1 A3] V[C3] K=- V=- 6"},
          {8, "P[B2] H[] K[C1 A3] V[C3] K=- V=P 7"},
          {9, "P[] H[] K[C1 A3] V[C3 B2] K=- V=P 7"}}},
        {1,
         {{3, "P[A3 B2] H[C3] K[C1] V[] K=- V=H 3"},
          {4, "P[A3 B2] H[] K[C1] V[C3] K=- V=H 3"},
          // Verberau is still coupled to the empty Herställen train, which a coupling replaces.
          {5, "P[A3 B2] H[] K[C1] V[C3] K=P V=H 4"},
          {7, "P[B2] H[] K[C1 A3] V[C3] K=- V=H 5"},
          {8, "P[B2] H[] K[C1 A3] V[C3] K=- V=P 6"},
          {9, "P[] H[] K[C1 A3] V[C3 B2] K=- V=P 6"}}},
        {2,
         {{0, "P[A3 B2] H[C4] K[] V[] K=P V=H 0"},
          {1, "P[B2] H[C4] K[A3] V[] K=P V=H 0"},
          {2, "P[B2] H[C1] K[A3] V[C3] K=P V=H 0"},
          {3, "P[B2] H[C1] K[A3] V[C3] K=- V=- 2"},
          {4, "P[B2] H[C1] K[A3] V[C3] K=- V=P 3"},
          {5, "P[] H[C1] K[A3] V[C3 B2] K=- V=P 3"},
          {6, "P[] H[C1] K[A3] V[C3 B2] K=H V=P 4"},
          {7, "P[] H[] K[A3 C1] V[C3 B2] K=H V=P 4"}}},
    };
    for (const TFall& Fall : Faelle) {
        SCOPED_TRACE("publication " + std::to_string(Fall.Plan + 1));
        const TWiedergabe W = Spiele(Plaene[Fall.Plan]);
        EXPECT_FALSE(W.Befund) << W.Befund->Meldung;
        ASSERT_EQ(W.Zustaende.size(), Plaene[Fall.Plan].Daten.Schritte.size() + 1);
        for (const auto& [k, Erwartet] : Fall.Nach) {
            EXPECT_EQ(Kurz(W.Zustaende[k]), Erwartet) << "after step " << k;
        }
    }
}

// The records of the best plan, as the fast search builds them from its path.
TEST_F(WiedergabeTest, RecordsOfTheBestPlan) {
    using A = TPlanschritt::TArt;
    const TPlanDaten Erwartet{{TLokfahrt{Produdorf, Konsuweiler}, TLokfahrt{Herstaellen, Verberau}},
                              {{A::Uebergabe, Produdorf, Konsuweiler, 'A', 3},
                               {A::Uebergabe, Herstaellen, Verberau, 'C', 3},
                               {A::BeideAbkoppeln, 0, 0, 0, 0},
                               {A::Ankoppeln, Produdorf, Verberau, 0, 0},
                               {A::Uebergabe, Produdorf, Verberau, 'B', 2},
                               {A::Ankoppeln, Herstaellen, Konsuweiler, 0, 0},
                               {A::Uebergabe, Herstaellen, Konsuweiler, 'C', 1}},
                              4};
    EXPECT_EQ(Plaene[2].Daten, Erwartet);
    // And read back from the lines, as a plan text from outside is read.
    const auto& Zeilen = Plaene[2].Anweisungen;
    auto Gelesen = LiesPlanDaten(Zeilen.data(), Zeilen.size() - 3);
    ASSERT_TRUE(Gelesen);
    Gelesen->Kopplungen = 4;
    EXPECT_EQ(*Gelesen, Erwartet);
}

TEST(PlanDatenTest, LinesOfNoPlannerFormGiveNoRecords) {
    const std::string Lok0 = "Lok von Produdorf fährt nach Konsuweiler";
    const std::string Lok1 = "Lok von Herställen fährt nach Verberau";
    for (const char* Falsch :
         {"A3 von Produdorf nach Konsuweilerx", "A von Produdorf nach Konsuweiler",
          "A03 von Produdorf nach Konsuweiler", "A3 von Konsuweiler nach Produdorf",
          "A99999999999 von Produdorf nach Verberau", "beide Züge abkoppeln ",
          "ankoppeln des Zugs aus Produdorf vom Zug nach Verberau", ""}) {
        const std::string Zeilen[] = {Lok0, Lok1, Falsch};
        EXPECT_FALSE(LiesPlanDaten(Zeilen, 3)) << Falsch;
    }
    const std::string Zeilen[] = {Lok1, Lok0, "A4294967295 von Herställen nach Verberau"};
    const auto Daten = LiesPlanDaten(Zeilen, 3);
    ASSERT_TRUE(Daten);
    EXPECT_EQ(Daten->Loks[0], (TLokfahrt{Herstaellen, Verberau}));
    EXPECT_EQ(Daten->Schritte.at(0), (TPlanschritt{TPlanschritt::TArt::Uebergabe, Herstaellen,
                                                   Verberau, 'A', 4294967295u}));
}

// Broken plans, each made from a published one by one change of its records and lines, and the
// first step at which the replay finds it.
struct TBruch {
    const char* Name;
    std::size_t Plan;
    std::function<void(TVeroeffentlichung&)> Aendere;
    TBefundArt Art;
    std::size_t Schritt;
};

void PrintTo(const TBruch& b, std::ostream* os) {
    *os << b.Name;
}

// Step k becomes s, record and line alike.
std::function<void(TVeroeffentlichung&)> Ersetze(std::size_t k, TPlanschritt s) {
    return [k, s](TVeroeffentlichung& v) {
        v.Daten.Schritte.at(k) = s;
        v.Anweisungen.at(k + 2) = ZeileVon(s);
    };
}

std::function<void(TVeroeffentlichung&)> Entferne(std::size_t k) {
    return [k](TVeroeffentlichung& v) {
        v.Daten.Schritte.erase(v.Daten.Schritte.begin() + static_cast<std::ptrdiff_t>(k));
        v.Anweisungen.erase(v.Anweisungen.begin() + static_cast<std::ptrdiff_t>(k + 2));
    };
}

using A = TPlanschritt::TArt;
const TBruch Brueche[] = {
    // The best plan: A3 P>K, C3 H>V, beide, an P-V, B2 P>V, an H-K, C1 H>K.
    {"TakeOfAGroupBehindTheFront", 2, Ersetze(0, {A::Uebergabe, Produdorf, Konsuweiler, 'B', 2}),
     TBefundArt::NichtVorn, 0},
    {"TakeOfMoreThanTheFrontGroupHolds", 2,
     Ersetze(0, {A::Uebergabe, Produdorf, Konsuweiler, 'A', 4}), TBefundArt::NichtVorn, 0},
    {"TakeAboveTheNeed", 2, Ersetze(1, {A::Uebergabe, Herstaellen, Verberau, 'C', 4}),
     TBefundArt::UeberBedarf, 1},
    {"TakeFromATrainNotCoupledThere", 2, Ersetze(4, {A::Uebergabe, Produdorf, Konsuweiler, 'B', 2}),
     TBefundArt::Kopplung, 4},
    {"UncouplingOfAPairThatIsNotCoupled", 2,
     Ersetze(2, {A::Abkoppeln, Herstaellen, Konsuweiler, 0, 0}), TBefundArt::Kopplung, 2},
    {"CouplingOfATrainCoupledAlready", 2, Entferne(2), TBefundArt::Kopplung, 2},
    // The first plan: C1 H>K, beide, an P-K, A3 P>K, an H-V, C3 H>V, beide, an P-V, B2 P>V.
    {"CouplingToATrainThatHoldsAnotherWithWagons", 0,
     Ersetze(4, {A::Ankoppeln, Herstaellen, Konsuweiler, 0, 0}), TBefundArt::Kopplung, 4},
    {"BothUncoupledWhenOnlyOneIsCoupled", 2, Ersetze(3, {A::BeideAbkoppeln, 0, 0, 0, 0}),
     TBefundArt::Kopplung, 3},
    {"AWagonLeftInASource", 2, Entferne(6), TBefundArt::QuelleNichtLeer, 6},
    {"WagonOrderTextDiffers", 2, [](TVeroeffentlichung& v) { v.KonsuweilerFolge = "C1 A3 "; },
     TBefundArt::Waggonfolge, 7},
    {"CountLineDiffers", 2,
     [](TVeroeffentlichung& v) {
         v.Anweisungen.back() = AnzahlZeile(5);
         v.Daten.Kopplungen = 5;
     },
     TBefundArt::Kopplungszahl, 7},
    {"RecordsCountDiffersFromTheLine", 1, [](TVeroeffentlichung& v) { v.Daten.Kopplungen = 7; },
     TBefundArt::Kopplungszahl, 9},
    {"LineDiffersFromItsRecord", 0,
     [](TVeroeffentlichung& v) { v.Anweisungen.at(4) = "beide Züge abkoppeln!"; },
     TBefundArt::Zeile, 2},
    {"ClosingLinesMissing", 0, [](TVeroeffentlichung& v) { v.Anweisungen.resize(12); },
     TBefundArt::Zeile, 9},
    {"BothLocomotivesFromOneTrain", 2,
     [](TVeroeffentlichung& v) { v.Daten.Loks[1].Lok = Produdorf; }, TBefundArt::Lokzuordnung, 0},
};

class BruchTest : public WiedergabeTest, public ::testing::WithParamInterface<TBruch> {};

TEST_P(BruchTest, FindsTheFirstStepThatDoesNotHold) {
    const TBruch& b = GetParam();
    TVeroeffentlichung Plan = Plaene.at(b.Plan);
    ASSERT_FALSE(Spiele(Plan).Befund) << "the unbroken plan replays clean";
    b.Aendere(Plan);
    const TWiedergabe W = Spiele(Plan);
    ASSERT_TRUE(W.Befund);
    EXPECT_EQ(W.Befund->Art, b.Art) << W.Befund->Meldung;
    EXPECT_EQ(W.Befund->Schritt, b.Schritt) << W.Befund->Meldung;
    EXPECT_FALSE(W.Befund->Meldung.empty());
    // The states up to the finding hold; none after it is claimed.
    EXPECT_EQ(W.Zustaende.size(), b.Art == TBefundArt::Lokzuordnung
                                      ? 0
                                      : std::min(b.Schritt, Plan.Daten.Schritte.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(Wiedergabe, BruchTest, ::testing::ValuesIn(Brueche),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
