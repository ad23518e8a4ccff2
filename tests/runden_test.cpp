// The rounds' shared work list on its own, driven by hand as the threads of a run drive it: parts
// of a cut piece take its place in the search's order, a plan found ends the later pieces and
// skips those not yet taken, and a waiting thread cuts the piece of a thread that does not answer.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "planner/laufdaten.h"
#include "planner/runden.h"

namespace {

using namespace Suchkern;

class RundenTest : public ::testing::Test {
protected:
    RundenTest() : Tabelle(3, 1024 * 1024, TStellungstabelle::TGeteilt{}), R(Wurzeln, Tabelle, 99) {
        TStuecke Stuecke;
        for (std::uint32_t i = 0; i < 3; ++i) {
            Stuecke.push_back(std::make_unique<TStueck>());
            Stuecke.back()->Einstieg.Knoten.Kopplungen = i;
        }
        R.Setze(std::move(Stuecke));
        R.Faeden.resize(2);
        const std::lock_guard Sperre(R.M);
        R.BeginneRunde(10);
    }

    // Parts for p as a thread cuts it: its rank and one word more.
    static std::vector<TStueck> Teile(const TStueck& p, std::uint32_t Anzahl) {
        std::vector<TStueck> t(Anzahl);
        for (std::uint32_t j = 0; j < Anzahl; ++j) {
            t[j].Rang = p.Rang;
            t[j].Rang.push_back(j);
        }
        return t;
    }

    // Takes and hands back Anzahl pieces as Faden.
    void Erledige(TFaden& Faden, int Anzahl) {
        for (int i = 0; i < Anzahl; ++i) {
            TStueck& p = *R.Nimm(Faden).Stueck;
            R.Zurueck(Faden, p, 0, {});
        }
    }
    // Takes and hands back every piece left, as Faden: their ranks in the order taken.
    std::vector<TRang> Rest(TFaden& Faden) {
        std::vector<TRang> Folge;
        while (const TAuftrag a = R.Nimm(Faden)) {
            Folge.push_back(a.Stueck->Rang);
            R.Zurueck(Faden, *a.Stueck, 0, {});
        }
        return Folge;
    }
    // What Faden is given to do while another thread searches, from a thread of its own.
    TAuftrag Wartend(TFaden& Faden) {
        TAuftrag Auftrag;
        std::thread Wartender([&] { Auftrag = R.Nimm(Faden); });
        Wartender.join();
        return Auftrag;
    }

    // B searches the only piece left once A has done the first two; A waits, asks B to cut it,
    // and after Geduld without an answer is given it to cut itself. The piece.
    TStueck& AbnahmeDesLetzten(TFaden& A, TFaden& B) {
        Erledige(A, 2);
        TStueck& Letztes = *R.Nimm(B).Stueck;
        const TAuftrag Abnahme = Wartend(A);
        EXPECT_TRUE(B.Signale.load() & TLaufdaten::SignalTeilen);
        EXPECT_EQ(Abnahme.Stueck, &Letztes);
        EXPECT_TRUE(Abnahme.Abnehmen);
        return Letztes;
    }

    std::array<TZuordnung, 2> Wurzeln{};
    TStellungstabelle Tabelle;
    TRunden R;
};

TEST_F(RundenTest, PartsOfACutPieceComeInItsPlace) {
    TFaden& A = R.Faeden[0];
    const TAuftrag Erstes = R.Nimm(A);
    ASSERT_EQ(Erstes.Stueck, R.Stuecke[0].get());
    EXPECT_FALSE(Erstes.Abnehmen);
    R.Zurueck(A, *Erstes.Stueck, 4, Teile(*Erstes.Stueck, 2));
    EXPECT_TRUE(R.Stuecke[0]->Zerteilt);
    EXPECT_EQ(R.Stuecke[0]->Schranke, 4u) << "the bound it came back with";
    // The parts before the pieces behind it, in their order, then those.
    EXPECT_EQ(Rest(A), (std::vector<TRang>{{0, 0}, {0, 1}, {1}, {2}}));
    // For the next round the parts replace the piece, and all are numbered afresh.
    R.Setze(R.Uebrige());
    ASSERT_EQ(R.Stuecke.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(R.Stuecke[i]->Rang, TRang{i});
        EXPECT_FALSE(R.Stuecke[i]->Zerteilt);
    }
}

TEST_F(RundenTest, APlanEndsTheLaterPiecesAndAnEarlierOneStillCounts) {
    TFaden& A = R.Faeden[0];
    TFaden& B = R.Faeden[1];
    TStueck& Null = *R.Nimm(A).Stueck;
    TStueck& Eins = *R.Nimm(B).Stueck;
    ASSERT_EQ(&Null, R.Stuecke[0].get());
    ASSERT_EQ(&Eins, R.Stuecke[1].get());
    R.Gefunden(Eins);
    EXPECT_EQ(R.Fund, &Eins);
    EXPECT_EQ(A.Signale.load(), 0u) << "an earlier piece can still find an earlier plan";
    R.Gefunden(Null);
    EXPECT_EQ(R.Fund, &Null);
    EXPECT_TRUE(B.Signale.load() & TLaufdaten::SignalUeberholt) << "B's search ends";
    R.Zurueck(B, Eins, 0, {});
    R.Zurueck(A, Null, 0, {});
    // Piece 2 comes after the plan: it is never handed out, and the round is over.
    EXPECT_EQ(R.Nimm(A).Stueck, nullptr);
}

TEST_F(RundenTest, AWaitingThreadCutsThePieceOfAThreadThatDoesNotAnswer) {
    TFaden& A = R.Faeden[0];
    TFaden& B = R.Faeden[1];
    TStueck& Zwei = AbnahmeDesLetzten(A, B);
    R.Uebernimm(Zwei, Teile(Zwei, 3));
    EXPECT_TRUE(Zwei.Zerteilt);
    EXPECT_TRUE(B.Signale.load() & TLaufdaten::SignalUeberholt) << "B's search ends";
    // B answers late with parts of its own: the ones taken over stay, once.
    R.Zurueck(B, Zwei, 0, Teile(Zwei, 5));
    EXPECT_EQ(R.Stuecke.size(), 3u + 3u);
    EXPECT_EQ(Rest(A), (std::vector<TRang>{{2, 0}, {2, 1}, {2, 2}}));
}

TEST_F(RundenTest, AThreadThatEndedItsPieceBeforeItWasTakenOverKeepsIt) {
    TFaden& A = R.Faeden[0];
    TFaden& B = R.Faeden[1];
    TStueck& Zwei = AbnahmeDesLetzten(A, B);
    // B ends the piece while A cuts it: A's parts go.
    R.Zurueck(B, Zwei, 7, {});
    R.Uebernimm(Zwei, Teile(Zwei, 3));
    EXPECT_FALSE(Zwei.Zerteilt);
    EXPECT_EQ(Zwei.Schranke, 7u);
    EXPECT_EQ(R.Stuecke.size(), 3u);
    EXPECT_EQ(R.Nimm(A).Stueck, nullptr);
}

} // namespace
