// Long trains on several threads: the same last plan for every count of threads and from run to
// run, every publication a valid plan cheaper than the one before, a lower bound that only
// rises, never passes the best count and meets it at the end, and cancels and limits while many
// threads search.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "planner/planungslauf.h"
#include "planner/suche.h"
#include "planner/suchspeicher.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/tabellendatei.h"
#include "tests/exakt.h"
#include "tests/hilfen.h"

namespace {

#ifdef GLEISORT_SANITIZER_BUILD
constexpr std::size_t Teiler = 4;
#else
constexpr std::size_t Teiler = 1;
#endif

// A display that reads the run's bound at every publication, as the window does from its own
// thread.
class TSchrankenAufzeichnung : public TPlanAufzeichnung {
public:
    const TPlanungslauf* Lauf = nullptr;
    std::vector<std::uint32_t> Schranken; // at each publication
    std::function<void()> BeiPlan;
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        TPlanAufzeichnung::PlanZeigen(Plan);
        Schranken.push_back(Lauf->UntereSchranke());
        if (BeiPlan) {
            BeiPlan();
        }
    }
};

struct TLauf {
    std::vector<TVeroeffentlichung> Plaene;
    std::vector<std::uint32_t> Schranken;  // at each publication
    std::vector<std::uint32_t> Beobachtet; // read from another thread while it ran
    std::uint32_t Schranke;                // at the end
    std::uint32_t Beste;
    std::uint64_t Schritte;
    bool Abgebrochen;
    TVerteilung Verteilung;
};

TLauf Rechne(const TAufgabe& A, unsigned Threads,
             const std::function<void(TPlanungslauf&)>& Einrichten = {}) {
    TSchrankenAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
    Aufzeichnung.Lauf = &Lauf;
    Lauf.SetzeThreads(Threads);
    if (Einrichten) {
        Einrichten(Lauf);
    }
    TLauf e;
    std::atomic<bool> Fertig{false};
    std::thread Beobachter([&] {
        while (!Fertig.load()) {
            e.Beobachtet.push_back(Lauf.UntereSchranke());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    Lauf.Berechne();
    Fertig.store(true);
    Beobachter.join();
    e.Plaene = std::move(Aufzeichnung.Veroeffentlichungen);
    e.Schranken = std::move(Aufzeichnung.Schranken);
    e.Schranke = Lauf.UntereSchranke();
    e.Beste = Lauf.BesteKopplungen();
    e.Schritte = Lauf.Schritte();
    e.Abgebrochen = Lauf.Abgebrochen();
    e.Verteilung = Lauf.Verteilung();
    return e;
}

// What every run, complete or stopped, must keep to: valid publications with falling counts,
// and a bound that rises and never passes the best count Bestens (KeinPlan: unknown).
void PruefeLauf(const TAufgabe& A, const TLauf& e, std::uint32_t Bestens) {
    for (std::size_t i = 0; i < e.Plaene.size(); ++i) {
        const TWiedergabe W = SpieleAb(A.ZugTabelle, A.GruppenAnzahl, e.Plaene[i]);
        ASSERT_FALSE(W.Befund) << W.Befund->Meldung << "\n" << TabellenZeile(A);
        if (i > 0) {
            EXPECT_LT(e.Plaene[i].Daten.Kopplungen, e.Plaene[i - 1].Daten.Kopplungen);
        }
        EXPECT_LE(e.Schranken[i], e.Plaene[i].Daten.Kopplungen);
    }
    EXPECT_TRUE(std::is_sorted(e.Beobachtet.begin(), e.Beobachtet.end()));
    EXPECT_TRUE(std::is_sorted(e.Schranken.begin(), e.Schranken.end()));
    for (const std::uint32_t s : e.Beobachtet) {
        EXPECT_LE(s, Bestens) << TabellenZeile(A);
    }
    EXPECT_LE(e.Schranke, Bestens);
    if (!e.Plaene.empty()) {
        EXPECT_EQ(e.Beste, e.Plaene.back().Daten.Kopplungen);
        EXPECT_LE(e.Schranke, e.Beste);
    }
}

std::vector<TAufgabe> Hart(const char* Datei, std::size_t Anzahl) {
    std::vector<TAufgabe> Satz = LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Datei);
    Satz.resize(std::min(Satz.size(), Anzahl));
    return Satz;
}

// A table whose run takes long enough to start its helper threads; the calling thread is one of
// a run's threads, so a run on N threads starts N - 1.
TAufgabe LangerLauf() {
    return Hart("hart24.txt", 5)[4];
}

class LangeZuegeTest : public TKernTest {};

TEST_F(LangeZuegeTest, SameLastPlanForOneTwoAndEightThreadsAndFromRunToRun) {
    std::vector<TAufgabe> Satz = Hart("hart16.txt", 4 / Teiler);
    for (const TAufgabe& A : Hart("hart24.txt", 4 / Teiler)) {
        Satz.push_back(A);
    }
    std::mt19937_64 Zufall(1924);
    for (std::size_t i = 0; i < 6 / Teiler; ++i) {
        Satz.push_back(ErzeugePassendeAufgabe(Zufall, 24 + 8 * (i % 3), 2 + i % 7, 6));
    }
    for (const TAufgabe& A : Satz) {
        SCOPED_TRACE(TabellenZeile(A));
        const TLauf Einer = Rechne(A, 1);
        ASSERT_FALSE(Einer.Abgebrochen);
        ASSERT_FALSE(Einer.Plaene.empty());
        PruefeLauf(A, Einer, Einer.Beste);
        EXPECT_EQ(Einer.Schranke, Einer.Beste) << "a complete run has proven its plan the best";
        for (const unsigned Threads : {2u, 8u, 8u}) {
            const TLauf e = Rechne(A, Threads);
            ASSERT_FALSE(e.Abgebrochen);
            PruefeLauf(A, e, Einer.Beste);
            ASSERT_FALSE(e.Plaene.empty());
            EXPECT_EQ(e.Plaene.back(), Einer.Plaene.back()) << Threads << " threads";
            EXPECT_EQ(e.Schranke, e.Beste);
        }
        // On one thread the run is the same to the step, after other runs as well (the
        // hardness search climbs on these steps).
        EXPECT_EQ(Rechne(A, 1).Schritte, Einer.Schritte);
    }
}

// Threads put off the states that another one is searching and cut long pieces while others
// wait; both change the order in which a piece is searched, and a piece that finds a plan so is
// searched again in order. The last plan stays the one thread's. The tables are the hard sets'
// and some that hardness searches found, on as many threads as a run takes; the figures of the
// whole set show that each way was taken. One thread takes none of them.
TEST_F(LangeZuegeTest, PutOffStatesAndCutPiecesKeepTheLastPlan) {
    std::vector<TAufgabe> Satz = Hart("hart16.txt", 8 / Teiler);
    for (const TAufgabe& A : Hart("hart24.txt", 8 / Teiler)) {
        Satz.push_back(A);
    }
    for (
        const char* Zeile :
        {"D6 B3 C5 A1 D1 B3 D1 A2 C4 B3 C3 B3 D3 B5 C3 B5 | D3 B4 C4 D2 A5 D1 B3 D2 D1 A5 A3 B4 C4 "
         "B1 C5 B3 | D13 B9 C27 A2 | A17 B30 D7 C1",
         "D5 D3 C1 A1 A5 C6 D1 A1 D4 D1 A1 B5 D2 B1 B2 B3 D3 B4 C4 D6 A2 D3 B3 D4 | B3 A5 A3 B5 D2 "
         "B4 C5 B2 C6 D1 A5 A6 C1 B1 B6 B3 B4 C5 B6 D2 C5 B3 C2 A2 | B28 A25 C16 D20 | C20 B27 D18 "
         "A6"}) {
        Satz.push_back(LiesTabellenZeile(Zeile));
    }
    TVerteilung Summe;
    for (const TAufgabe& A : Satz) {
        SCOPED_TRACE(TabellenZeile(A));
        const TLauf Einer = Rechne(A, 1);
        ASSERT_FALSE(Einer.Plaene.empty());
        EXPECT_EQ(Einer.Verteilung.Zurueckgestellt + Einer.Verteilung.Zerteilt +
                      Einer.Verteilung.Nachgesucht,
                  0u);
        for (int Wiederholung = 0; Wiederholung < 3; ++Wiederholung) {
            const TLauf e = Rechne(A, MaxSuchthreads);
            ASSERT_FALSE(e.Abgebrochen);
            PruefeLauf(A, e, Einer.Beste);
            ASSERT_FALSE(e.Plaene.empty());
            EXPECT_EQ(e.Plaene.back(), Einer.Plaene.back());
            EXPECT_EQ(e.Schranke, e.Beste);
            Summe.Zurueckgestellt += e.Verteilung.Zurueckgestellt;
            Summe.Zerteilt += e.Verteilung.Zerteilt;
            Summe.Nachgesucht += e.Verteilung.Nachgesucht;
        }
    }
    std::printf("zurückgestellt %llu, geteilt %llu, nachgesucht %llu\n",
                static_cast<unsigned long long>(Summe.Zurueckgestellt),
                static_cast<unsigned long long>(Summe.Zerteilt),
                static_cast<unsigned long long>(Summe.Nachgesucht));
    EXPECT_GT(Summe.Zurueckgestellt, 0u);
    EXPECT_GT(Summe.Zerteilt, 0u);
    EXPECT_GT(Summe.Nachgesucht, 0u);
}

// Tables whose whole state space the exact completion can walk: the bound, read at every
// publication and from another thread, never passes the fewest count there is, and equals it at
// the end; without a plan it ends at KeinPlan.
TEST_F(LangeZuegeTest, BoundNeverAboveTheFewestCountAndEqualAtTheEnd) {
    std::mt19937_64 Zufall(1119);
    int Geprueft = 0;
    int MitPlan = 0;
    for (int i = 0; i < 160 / static_cast<int>(Teiler) && !HasFatalFailure(); ++i) {
        TErzeugung Art;
        Art.MinQuellgruppen = Art.MaxQuellgruppen = 11 + i % 6;
        Art.MaxZielgruppen = 4;
        Art.Typen = 1 + i % 3;
        const TAufgabe A = ErzeugeAufgabe(Zufall, Art);
        TExakt Exakt(A.GruppenAnzahl, 300000, {});
        const std::uint32_t Wenigste = std::min(
            Exakt.Kosten(A.ZugTabelle, {Konsuweiler, Herstaellen, Verberau, Produdorf, true}),
            Exakt.Kosten(A.ZugTabelle, {Konsuweiler, Produdorf, Verberau, Herstaellen, true}));
        if (!Exakt.Vollstaendig()) {
            continue;
        }
        SCOPED_TRACE(TabellenZeile(A));
        const TLauf e = Rechne(A, 1 + i % 8);
        ASSERT_FALSE(e.Abgebrochen);
        ++Geprueft;
        if (Wenigste >= KeineVollendung) {
            EXPECT_TRUE(e.Plaene.empty());
            EXPECT_EQ(e.Schranke, KeinPlan);
            PruefeLauf(A, e, KeinPlan);
            continue;
        }
        ++MitPlan;
        PruefeLauf(A, e, Wenigste);
        EXPECT_EQ(e.Beste, Wenigste);
        EXPECT_EQ(e.Schranke, Wenigste);
    }
    EXPECT_GE(Geprueft, 100 / static_cast<int>(Teiler));
    EXPECT_GE(MitPlan, 30 / static_cast<int>(Teiler));
}

// A 40-group table on which all threads search for a long time.
TAufgabe LangeArbeit() {
    std::mt19937_64 Zufall(1040);
    std::vector<TAufgabe> Satz;
    for (int i = 0; i < 14; ++i) {
        Satz.push_back(ErzeugePassendeAufgabe(Zufall, 40, 2 + i % 7, 6));
    }
    return Satz[13];
}

TEST_F(LangeZuegeTest, CancelAndLimitsStopManyThreads) {
    const TAufgabe A = LangeArbeit();
    // From another thread while eight search.
    {
        std::atomic<TPlanungslauf*> Laufend{nullptr};
        std::thread Abbrecher;
        const TLauf e = Rechne(A, 8, [&](TPlanungslauf& Lauf) {
            Laufend.store(&Lauf);
            Abbrecher = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                Laufend.load()->Abbrechen();
            });
        });
        Abbrecher.join();
        EXPECT_TRUE(e.Abgebrochen);
        PruefeLauf(A, e, KeinPlan);
    }
    // A time limit, and a step limit over the steps of all threads.
    for (const auto& Grenze : std::vector<std::function<void(TPlanungslauf&)>>{
             [](TPlanungslauf& Lauf) { Lauf.SetzeZeitlimit(std::chrono::milliseconds(20)); },
             [](TPlanungslauf& Lauf) { Lauf.SetzeSchrittgrenze(200000); }}) {
        const TLauf e = Rechne(A, 8, Grenze);
        EXPECT_TRUE(e.Abgebrochen);
        ASSERT_FALSE(e.Plaene.empty());
        PruefeLauf(A, e, KeinPlan);
        EXPECT_LE(e.Schranke, e.Beste);
    }
    // The display's exception at the last plan, which the threads' rounds found, ends the run
    // and passes on; the threads end with it.
    {
        const TAufgabe H = Hart("hart24.txt", 1)[0];
        const TLauf Ganz = Rechne(H, 8);
        TSchrankenAufzeichnung Aufzeichnung;
        TPlanungslauf Lauf(H.ZugTabelle, H.GruppenAnzahl, Aufzeichnung);
        Aufzeichnung.Lauf = &Lauf;
        Aufzeichnung.BeiPlan = [&] {
            if (Aufzeichnung.Veroeffentlichungen.back().Daten.Kopplungen == Ganz.Beste) {
                throw std::runtime_error("Anzeige");
            }
        };
        Lauf.SetzeThreads(8);
        EXPECT_THROW(Lauf.Berechne(), std::runtime_error);
        EXPECT_EQ(Aufzeichnung.Veroeffentlichungen, Ganz.Plaene);
    }
}

// A process forked after runs on several threads (the benchmark measures in child processes)
// has none of the memory's threads, and plans with threads of its own, in fresh memory and in
// the memory it inherited, and ends without waiting for the threads it does not have.
TEST_F(LangeZuegeTest, AForkedProcessPlansOnThreadsOfItsOwn) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer starts no thread in a child forked from a process with "
                    "threads";
#endif
    const TAufgabe A = LangerLauf();
    auto Speicher = std::make_shared<TSuchspeicher>();
    const auto MitSpeicher = [&](TPlanungslauf& Lauf) { Lauf.SetzeSuchspeicher(Speicher); };
    const TLauf Vorher = Rechne(A, 4, MitSpeicher);
    ASSERT_FALSE(Vorher.Plaene.empty());
    ASSERT_EQ(Speicher->Faeden.Threads(), 3u);
    const pid_t Kind = fork();
    ASSERT_GE(Kind, 0);
    if (Kind == 0) {
        const auto Gleich = [&](const TLauf& Im) {
            return !Im.Abgebrochen && !Im.Plaene.empty() &&
                   Im.Plaene.back() == Vorher.Plaene.back();
        };
        const bool Frisch = Gleich(Rechne(A, 4));
        const bool Geerbt = Speicher->Faeden.Threads() == 0 && Gleich(Rechne(A, 4, MitSpeicher)) &&
                            Speicher->Faeden.Threads() == 3;
        Speicher.reset(); // joins the child's own threads, never the parent's
        std::_Exit(Frisch && Geerbt ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Kind, &Status, 0), Kind);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
}

// User ids that no process has, so that a process limit counts the child alone: one for each
// case, as the system counts a process that has ended a moment longer.
constexpr uid_t Testbenutzer = 61990;

// A run that cannot start all the threads it is given (a user's process limit) plans with those
// it could start, or on the calling thread alone, and ends with the same plan as without limit.
TEST_F(LangeZuegeTest, AProcessLimitLeavesTheRunTheThreadsItCanStart) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer starts no thread in a child forked from a process with "
                    "threads";
#endif
    if (geteuid() != 0) {
        GTEST_SKIP() << "a process limit binds only a user other than root, whom root makes";
    }
    const TAufgabe A = LangerLauf();
    const TLauf Frei = Rechne(A, 4);
    ASSERT_FALSE(Frei.Plaene.empty());
    // Tasks the user may have: the child itself, and then no thread or two of the three the run
    // would start.
    for (const rlim_t Erlaubt : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(Erlaubt - 1) + " threads can start");
        const pid_t Kind = fork();
        ASSERT_GE(Kind, 0);
        if (Kind == 0) {
            const rlimit Grenze{Erlaubt, Erlaubt};
            const uid_t Benutzer = Testbenutzer + static_cast<uid_t>(Erlaubt);
            if (setgroups(0, nullptr) != 0 || setresgid(Benutzer, Benutzer, Benutzer) != 0 ||
                setresuid(Benutzer, Benutzer, Benutzer) != 0 ||
                setrlimit(RLIMIT_NPROC, &Grenze) != 0) {
                std::_Exit(3);
            }
            TPlanAufzeichnung Aufzeichnung;
            auto Speicher = std::make_shared<TSuchspeicher>();
            try {
                TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
                Lauf.SetzeSuchspeicher(Speicher);
                Lauf.SetzeThreads(4);
                Lauf.Berechne();
                if (Lauf.Abgebrochen()) {
                    std::_Exit(4);
                }
            } catch (...) {
                std::_Exit(2);
            }
            const bool Gleich = !Aufzeichnung.Veroeffentlichungen.empty() &&
                                Aufzeichnung.Veroeffentlichungen.back() == Frei.Plaene.back();
            const bool Threads = Speicher->Faeden.Threads() == Erlaubt - 1;
            std::_Exit(!Gleich ? 1 : !Threads ? 5 : 0);
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Kind, &Status, 0), Kind);
        ASSERT_TRUE(WIFEXITED(Status));
        // 1: another plan, 2: the run failed, 3: the child could not be set up, 4: it stopped
        // early, 5: it started another number of threads.
        EXPECT_EQ(WEXITSTATUS(Status), 0);
    }
}

// Runs handed one memory share its threads: a later run starts none beyond the most an earlier
// one used, and a run in fresh memory starts its own. A run that ends within a few thousand
// steps starts none.
TEST_F(LangeZuegeTest, RunsInOneMemoryReuseItsThreads) {
    const TAufgabe A = LangerLauf();
    auto Speicher = std::make_shared<TSuchspeicher>();
    const auto MitSpeicher = [&](TPlanungslauf& Lauf) { Lauf.SetzeSuchspeicher(Speicher); };
    const TLauf Kurz = Rechne(Hart("hart24.txt", 1)[0], 4, MitSpeicher);
    ASSERT_FALSE(Kurz.Plaene.empty());
    EXPECT_EQ(Speicher->Faeden.Threads(), 0u) << Kurz.Schritte << " steps";
    const TLauf Erster = Rechne(A, 4, MitSpeicher);
    EXPECT_EQ(Speicher->Faeden.Threads(), 3u);
    for (unsigned Threads : {4u, 2u, 4u}) {
        const TLauf e = Rechne(A, Threads, MitSpeicher);
        EXPECT_EQ(e.Plaene.back(), Erster.Plaene.back());
        EXPECT_EQ(Speicher->Faeden.Threads(), 3u) << Threads << " Threads";
    }
    const TLauf Mehr = Rechne(A, 6, MitSpeicher);
    EXPECT_EQ(Mehr.Plaene.back(), Erster.Plaene.back());
    EXPECT_EQ(Speicher->Faeden.Threads(), 5u);
    auto Andere = std::make_shared<TSuchspeicher>();
    Rechne(A, 3, [&](TPlanungslauf& Lauf) { Lauf.SetzeSuchspeicher(Andere); });
    EXPECT_EQ(Andere->Faeden.Threads(), 2u);
    EXPECT_EQ(Speicher->Faeden.Threads(), 5u);
}

// Asked for more threads than MaxSuchthreads, a run searches on that many, so that its threads
// and their table stay within their memory; the plan is the same.
TEST_F(LangeZuegeTest, ARunTakesNoMoreThreadsThanItsMemoryAllows) {
    const TAufgabe A = LangerLauf();
    const TLauf Einer = Rechne(A, 1);
    auto Speicher = std::make_shared<TSuchspeicher>();
    const TLauf Viele =
        Rechne(A, 1024, [&](TPlanungslauf& Lauf) { Lauf.SetzeSuchspeicher(Speicher); });
    ASSERT_FALSE(Viele.Abgebrochen);
    ASSERT_FALSE(Viele.Plaene.empty());
    EXPECT_EQ(Viele.Plaene.back(), Einer.Plaene.back());
    EXPECT_EQ(Speicher->Faeden.Threads(), MaxSuchthreads - 1);
}

// Up to ten groups the run stays the literal search's, whatever the threads.
TEST_F(LangeZuegeTest, TenGroupsPublishTheSameWhateverTheThreads) {
    std::mt19937_64 Zufall(1010);
    for (int i = 0; i < 6; ++i) {
        const TAufgabe A = ErzeugePassendeAufgabe(Zufall, 10, 3 + i % 4, 6);
        ASSERT_FALSE(IstLangerZug(A.GruppenAnzahl));
        const TLauf Einer = Rechne(A, 1);
        const TLauf Acht = Rechne(A, 8);
        EXPECT_EQ(Acht.Plaene, Einer.Plaene);
        PruefeLauf(A, Acht, Acht.Beste);
        EXPECT_EQ(Acht.Schranke, Acht.Beste);
    }
}

} // namespace
