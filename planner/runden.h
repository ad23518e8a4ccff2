// The rounds of a long train as its threads share them: the pieces of the tree in the search's
// order, which thread searches which, a piece cut while others wait for work, and the earliest
// plan a round found. The search of a piece and the order of the rounds live in
// lange_zuege.cpp; everything here is guarded by one lock, and a thread's signal word is how
// the others reach a search in progress.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "planner/inarbeit.h"
#include "planner/plandaten.h"
#include "planner/suchstufe.h"

namespace Suchkern {

// One of the two roots with its locomotive lines.
struct TZuordnung {
    TKnoten Wurzel;
    TAnweisungen Anweisungen;
    std::array<TLokfahrt, 2> Loks;
};
std::array<TZuordnung, 2> Zuordnungen();

// No piece is cut during a round once a round has this many: each holds a copy of the table.
inline constexpr std::size_t MaxStuecke = 4096;
// How long a waiting thread lets a thread asked to cut its piece take to answer, before it cuts
// that piece itself: a thread that the system has put aside for a while cannot answer.
inline constexpr std::chrono::microseconds Geduld{500};

// A piece's place in the search's order: its number among the round's pieces, then for each cut
// during the round its number among the parts. Compared as words, a part comes right after
// the piece it was cut from and before that piece's next sibling.
using TRang = std::vector<std::uint32_t>;

struct TStueck {
    std::size_t Zuordnung = 0;
    TSuche::TEinstieg Einstieg;
    TRang Rang;
    // The fewest that a plan through it can cost, as far as proven.
    std::uint32_t Schranke = 0;
    // Of the round: the steps of its search, its plan, and whether it was cut into parts, which
    // then take its place.
    std::uint64_t Arbeit = 0;
    std::optional<TVeroeffentlichung> Plan;
    bool Zerteilt = false;
    bool InAbnahme = false; // a waiting thread cuts it now (guarded by TRunden::M)
};
using TStuecke = std::vector<std::unique_ptr<TStueck>>;

// A thread as the others see it: its signal word and the piece it searches now. A cache line of
// its own, since its search reads the word at every level.
struct alignas(64) TFaden {
    std::atomic<unsigned> Signale{0};
    // Guarded by TRunden::M: when it took Stueck, counted in pieces taken, and when it was asked
    // to cut it.
    TStueck* Stueck = nullptr;
    std::uint64_t Seit = 0;
    std::chrono::steady_clock::time_point Gebeten;
};

// What a thread is to do next: search Stueck, or cut it (Abnehmen) for the thread that searches
// it and has not answered; nothing when the round is over for it.
struct TAuftrag {
    TStueck* Stueck = nullptr;
    bool Abnehmen = false;
    std::uint32_t Schranke = 0; // Stueck's, as its parts start with it
    explicit operator bool() const { return Stueck != nullptr; }
};

// What the threads of one run share: the pieces, the round, and what each piece proved.
struct TRunden {
    const std::array<TZuordnung, 2>& Wurzeln;
    TStellungstabelle& Tabelle;
    const std::uint32_t Oben; // no part of a piece costs this much or more
    std::mutex M;
    std::condition_variable Los;
    std::condition_variable Fertig;
    std::condition_variable Wechsel; // a piece waits, or one ended
    std::uint32_t Nummer = 0;
    bool Schluss = false;
    unsigned Offen = 0;   // helpers still in this round
    unsigned Helfend = 0; // helpers not yet returned
    std::deque<TFaden> Faeden;
    std::uint32_t Schnitt = 0;
    // The round's pieces in order, then the parts of those cut during it; the pieces not yet
    // taken, as a heap with the earliest on top; pieces being searched; threads waiting for one,
    // and how many of the searching ones were asked to cut theirs.
    TStuecke Stuecke;
    std::vector<TStueck*> Wartend;
    unsigned Laufend = 0;
    unsigned Hungrig = 0;
    unsigned Erbeten = 0;
    std::uint64_t Genommen = 0;
    // The earliest piece of this round that found a plan.
    TStueck* Fund = nullptr;
    // The states the threads search at the moment, when there are several.
    std::unique_ptr<TInArbeit> InArbeit;
    std::exception_ptr Fehler;
    std::atomic<bool> Halt{false};

    TRunden(const std::array<TZuordnung, 2>& Wurzeln, TStellungstabelle& Tabelle,
            std::uint32_t Oben)
        : Wurzeln(Wurzeln), Tabelle(Tabelle), Oben(Oben) {}

    static bool Frueher(const TStueck* a, const TStueck* b) { return a->Rang < b->Rang; }

    // Between rounds. The pieces from now on, in the search's order.
    void Setze(TStuecke Neu);
    // The steps of the round's searches.
    std::uint64_t Arbeit() const;
    // After a round: the pieces in order, each cut piece replaced by its parts.
    TStuecke Uebrige();

    // Under M: a round begins with every piece waiting.
    void BeginneRunde(std::uint32_t Neu);

    // From the threads of a round. The earliest piece that can still decide the round, for
    // Faden; waits while others are searched that may be cut.
    TAuftrag Nimm(TFaden& Faden);
    // Faden's piece p has ended with the bound Schranke; Teile, when it was cut, its parts in
    // order. A piece that a waiting thread has cut meanwhile keeps those parts.
    void Zurueck(TFaden& Faden, TStueck& p, std::uint32_t Schranke, std::vector<TStueck>&& Teile);
    // Zurueck, then Nimm, under one lock.
    TAuftrag Weiter(TFaden& Faden, TStueck& p, std::uint32_t Schranke,
                    std::vector<TStueck>&& Teile);
    // p cut into Teile by a waiting thread (TAuftrag::Abnehmen): they take its place if its
    // thread is still at it, and that thread's search ends.
    void Uebernimm(TStueck& p, std::vector<TStueck>&& Teile);
    // p's search found a plan below Schnitt: the earliest so far ends the later pieces' searches.
    void Gefunden(TStueck& p);
    // The current exception ends the round on every thread, and the run.
    void Fehlschlag();

private:
    static bool SpaeterImHaufen(const TStueck* a, const TStueck* b) { return Frueher(b, a); }
    // Under M.
    TAuftrag NimmUnter(std::unique_lock<std::mutex>& Sperre, TFaden& Faden);
    void ZurueckUnter(TFaden& Faden, TStueck& p, std::uint32_t Schranke,
                      std::vector<TStueck>&& Teile);
    void BitteUmTeilung();
    TStueck* Saeumig();
    void Fuege(TStueck& p, std::vector<TStueck>&& Teile);
};

} // namespace Suchkern
