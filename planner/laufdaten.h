// What the searches of one planning run share and change: the task, the best count, the step
// count, the display, and when to stop. Each TPlanungslauf owns one; the searches reach it by
// reference only, so two runs never share it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "planner/anzeige.h"
#include "planner/plan.h"
#include "planner/zugtabelle.h"

// Thrown through the search when the run is to stop early; caught by the run.
struct TLaufEnde {};
// Thrown through a helper thread's search when a piece of work earlier in the search's order
// has found a plan, so that its own can decide nothing any more.
struct TUeberholt {};
// Thrown through a helper thread's search when idle threads wait for work and its piece has run
// long enough to be worth cutting into smaller ones.
struct TTeilen {};
// Thrown through the search when the stretch of steps given by BegrenzeEtappe is used up; the
// run itself goes on.
struct TEtappenEnde {};

// The checks at a search's entry: Quelle and AndereQuelle are the two sources, Ziel and
// AnderesZiel the two destinations, and the lines from Schritt on have room for the longest
// path. Throws std::invalid_argument otherwise.
void PruefeSuchbeginn(TStation Ziel, TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
                      std::uint32_t Schritt);

class TLaufdaten {
public:
    // Steps between two looks at the cancel flag, the clock and the step limit: some 0.3 ms of
    // the fast search and a few ms of the literal one, and cheap against the steps themselves.
    static constexpr std::uint64_t PruefTakt = 1024;
    static constexpr std::uint64_t KeineGrenze = std::numeric_limits<std::uint64_t>::max();

    // Copies the task. Throws TUngueltigeAufgabe when it lies outside the table's limits
    // (PruefeAufgabe), so that no search over it leaves the table.
    TLaufdaten(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TPlanAnzeige& Anzeige)
        : Tabelle(Tabelle), Anzahl(Anzahl), Anzeige(Anzeige) {
        PruefeAufgabe(this->Tabelle, this->Anzahl);
    }

    // Starts a run: no plan, no step, the time limit counted from now. A cancel that came before
    // ends it at once.
    void Beginne(std::optional<std::chrono::steady_clock::duration> Zeitlimit,
                 std::uint64_t Schrittgrenze);

    // Counts a search level. Every PruefTakt steps, and right behind the step limit, it makes the
    // count visible to other threads and throws TLaufEnde when the run is to stop. A helper's
    // signals are obeyed at once: a level of a long train can take tens of microseconds.
    void ZaehleSuchschritt() {
        if (++Suchschritte >= NaechstePruefung) [[unlikely]] {
            Pruefe();
        } else if (Signale) {
            if (const unsigned s = Signale->load(std::memory_order_relaxed); s != 0) [[unlikely]] {
                Gehorche(s);
            }
        }
    }

    // Hands a complete plan with MinKopplungen coupling operations to the display, built by this
    // run's search or kept from another thread's display.
    void Veroeffentliche(const TVeroeffentlichung& Plan);

    // Makes the final figures visible.
    void Beende();

    // What other threads tell a helper's piece of work, as bits of its signal word.
    static constexpr unsigned SignalUeberholt = 1; // ends the piece with TUeberholt
    static constexpr unsigned SignalTeilen = 2;    // asks it to end with TTeilen
    // Steps of a piece before it may end with TTeilen: fewer are not worth the cut.
    static constexpr std::uint64_t MinTeilschritte = 256;

    // A helper thread's state for the run Haupt, whose cancel, time limit and step limit it
    // obeys and to whose visible steps it adds its own. Its pieces obey Signale.
    void Hilft(TLaufdaten& Haupt, const std::atomic<unsigned>& Signale);
    // Starts the helper's next piece.
    void BeginneStueck() { StueckBeginn = Suchschritte; }
    // Called once, at the first look that a run makes after PruefTakt steps: a run that lasts
    // that long can afford to work out what its roots' bounds prove.
    std::function<void()> BeimErstenBlick;
    // Ends the search with TEtappenEnde at the first look after this many more steps
    // (KeineGrenze: never).
    void BegrenzeEtappe(std::uint64_t Schritte) {
        Etappe = Schritte == KeineGrenze ? KeineGrenze : Suchschritte + Schritte;
    }
    // Adds the steps not yet reported to Haupt's visible ones.
    void Melde();

    const TZugTabelle Tabelle;
    const TGruppenAnzahl Anzahl;
    // Fewest coupling operations of any plan completed in this run, and the levels entered.
    std::uint32_t MinKopplungen = KeinPlan;
    std::uint64_t Suchschritte = 0;

    // Written by any thread.
    std::atomic<bool> AbbruchGewuenscht{false};
    // Read by any thread: the figures above as of the last look.
    std::atomic<std::uint64_t> SichtbareSchritte{0};
    std::atomic<std::uint32_t> SichtbareKopplungen{KeinPlan};
    // The proven lower bound on the fewest coupling operations of any plan.
    std::atomic<std::uint32_t> SichtbareSchranke{0};
    // How the helper threads shared the work (TVerteilung).
    std::atomic<std::uint64_t> Zurueckgestellt{0};
    std::atomic<std::uint64_t> Zerteilt{0};
    std::atomic<std::uint64_t> Nachgesucht{0};

private:
    [[gnu::noinline]] void Pruefe();
    // Throws what the signals s ask for, if anything.
    void Gehorche(unsigned s) const {
        if (s & SignalUeberholt) {
            throw TUeberholt{};
        }
        if ((s & SignalTeilen) && Suchschritte - StueckBeginn >= MinTeilschritte) {
            throw TTeilen{};
        }
    }

    TPlanAnzeige& Anzeige;
    TLaufdaten* Haupt = nullptr;
    const std::atomic<unsigned>* Signale = nullptr;
    std::uint64_t StueckBeginn = 0;
    std::uint64_t Gemeldet = 0;
    std::uint64_t Etappe = KeineGrenze;
    std::uint64_t NaechstePruefung = PruefTakt;
    std::uint64_t Grenze = KeineGrenze;
    std::optional<std::chrono::steady_clock::time_point> Frist;
};
