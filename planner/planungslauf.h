// The planning run: both locomotive assignments, with the best count carried from the first to
// the second, publishing every plan that beats all earlier ones of the run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "planner/anzeige.h"
#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"

class TLaufdaten;
class TSuchspeicher;

// The figures of one finished run.
struct TLaufErgebnis {
    std::uint32_t MinKopplungen = KeinPlan; // fewest coupling operations published; KeinPlan: none
    std::uint64_t Suchschritte = 0;         // search levels entered
    bool Abgebrochen = false;               // stopped before its search was complete
    std::uint32_t UntereSchranke = 0;       // as TPlanungslauf::UntereSchranke
};

// How a run over a long train shared its work among its threads (all 0 on one thread): levels
// put off because another thread was searching their state, pieces cut during a round because
// threads were out of work, and pieces searched a second time for their first plan in the
// search's order.
struct TVerteilung {
    std::uint64_t Zurueckgestellt = 0;
    std::uint64_t Zerteilt = 0;
    std::uint64_t Nachgesucht = 0;
};

// One planning run over its own copy of a task. Everything a run changes lives in the object or
// in the search memory it holds (helper threads included), so runs in different threads share
// nothing unless handed one memory, which two runs must never hold at once. The display is called
// on the thread that runs Berechne. Abbrechen, Schritte, BesteKopplungen and UntereSchranke may
// be called from any thread.
class TPlanungslauf {
public:
    // Copies the task. Throws TUngueltigeAufgabe when it lies outside the table's limits.
    TPlanungslauf(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TPlanAnzeige& Anzeige);
    TPlanungslauf(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige);
    ~TPlanungslauf();
    TPlanungslauf(const TPlanungslauf&) = delete;
    TPlanungslauf& operator=(const TPlanungslauf&) = delete;

    // Runs the fast search over both assignments and returns when it is complete or stopped
    // (Abgebrochen). An exception of the display ends the run and passes on; what was published
    // stays published. Each call starts afresh: no plan, no step.
    // Up to ten groups at every station it publishes what the literal search publishes, in the
    // same order, on the calling thread alone. With more at some station it searches on
    // SetzeThreads threads: its last plan is the literal search's last one, the same for every
    // count of threads and from run to run; each plan before is a complete plan with more
    // coupling operations than the next, their number and order free. Either way the display is
    // called on the calling thread only.
    void Berechne();
    // The same over the literal search, the reference that the fast one is tested against.
    void BerechneLiteral();

    // Stops the run: a running Berechne returns within PruefTakt steps of each of its threads
    // (well under a millisecond of the fast search), a later one at once. It cannot be undone.
    void Abbrechen() noexcept;
    // Stops each later Berechne once this much time has passed since it began.
    void SetzeZeitlimit(std::chrono::steady_clock::duration Zeitlimit);
    // Stops each later Berechne as soon as it enters more search levels than this (over all its
    // threads, as they report every PruefTakt steps).
    void SetzeSchrittgrenze(std::uint64_t Schritte);

    // Threads of each later Berechne over a task with more than ten groups at some station (at
    // least one; AlleKerne unless set). Its last plan is the same for every count.
    void SetzeThreads(unsigned Anzahl);
    static unsigned AlleKerne() noexcept;

    // The search memory of this run's Berechne, its own (made at the first Berechne) unless set:
    // each Berechne starts it empty and keeps the memory it touched for the next. Whoever makes
    // many runs one after another hands each the same memory, so that none touches fresh pages.
    // Never shared by two runs at a time.
    void SetzeSuchspeicher(std::shared_ptr<TSuchspeicher> Speicher);

    // Whether the last Berechne stopped before its search was complete (cancelled, time limit or
    // step limit). Up to ten groups its publications are then a prefix of the complete run's.
    bool Abgebrochen() const noexcept;
    // Search levels entered and fewest coupling operations published (KeinPlan: none yet) in
    // the current or last Berechne. While it runs they lag by at most PruefTakt steps; exact
    // once it has returned.
    std::uint64_t Schritte() const noexcept;
    std::uint32_t BesteKopplungen() const noexcept;
    // The fewest coupling operations that any plan of the task can have, as far as the current or
    // last Berechne has proven it: 0 while nothing is proven, never above BesteKopplungen, and
    // equal to it (KeinPlan when the task has no plan) once a Berechne has ended complete. It
    // only rises during a run: from the bounds at the roots (at once for long trains, after
    // PruefTakt steps for short ones), and for long trains with every round of the search.
    std::uint32_t UntereSchranke() const noexcept;
    // All four figures at once.
    TLaufErgebnis Ergebnis() const noexcept;
    // Of the last Berechne, once it has returned.
    TVerteilung Verteilung() const noexcept;

private:
    template <typename TSuche> void Rechne(TSuche Suche);

    std::unique_ptr<TLaufdaten> Laufdaten;
    std::shared_ptr<TSuchspeicher> Speicher;
    std::optional<std::chrono::steady_clock::duration> Zeitlimit;
    std::uint64_t Schrittgrenze;
    unsigned Threads = 0; // 0: all cores
    std::atomic<bool> WarAbgebrochen{false};
};

// One complete run over Aufgabe, publishing to Anzeige on the calling thread; its figures.
// Throws TUngueltigeAufgabe when the task lies outside the table's limits.
TLaufErgebnis BerechneKopplungen(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige);
// The same run over the literal search.
TLaufErgebnis BerechneKopplungenLiteral(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige);
