// The coupling search as the planning run uses it: it publishes exactly what the literal search
// (suche_literal.h) publishes, in the same order, but changes one working state in place, undoes
// each change on return, and skips only what can publish nothing. For long trains
// (SucheLangeZuege) it keeps to the literal search's last plan only and searches in rounds on
// several threads.
#pragma once

#include <cstdint>
#include <memory>

#include "planner/laufdaten.h"
#include "planner/plan.h"
#include "planner/stellungstabelle.h"
#include "planner/suchspeicher.h"
#include "planner/zugtabelle.h"

// One search from one root over Lauf's task. Throws std::invalid_argument for roles that
// are not the two sources and the two destinations, or root lines (Zeilen, before the
// search's own) that leave too few behind them.
void SucheKopplungen(TLaufdaten& Lauf, TSuchspeicher& Speicher, TStation Ziel, TStation Quelle,
                     TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                     std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                     const TAnweisungen& Anweisungen, std::uint32_t Zeilen);

// Whether a run over a task with these counts of groups searches with SucheLangeZuege: more
// than ten groups at some station.
bool IstLangerZug(const TGruppenAnzahl& Anzahl);

// The most threads that a run over a long train searches on (more are asked for in vain): its
// threads and their shared table of explored states stay within 256 MiB this way.
inline constexpr unsigned MaxSuchthreads = 16;

// Both roots of a run over a long train, on Threads threads (at most MaxSuchthreads), with
// Speicher's memory. Its last
// publication is the literal search's last one; each one before is a complete plan with more
// coupling operations than the next. Raises Lauf.SichtbareSchranke as it proves more.
void SucheLangeZuege(TLaufdaten& Lauf, TSuchspeicher& Speicher, unsigned Threads);

// What the search makes of a level entered with Tabelle and these roles, once a plan is known:
// the lower bound it cuts with (beyond the level's own count; 1 << 30 when it sees no
// completion), and the state's key in the table of explored states. For the soundness tests,
// which compare both with the exact cheapest completion.
struct TStufenblick {
    std::uint32_t Schranke;
    TSchluessel Schluessel;
};
TStufenblick BlickeAufStufe(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Ziel,
                            TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
                            bool WechselFrei);

// TAufgabe::HatUeberschuss (planner/aufgabe.h) of a working table: more wagons of some type in
// the two sources than the two destinations need. Such a table has no complete plan: every take
// lowers supply and need alike.
bool HatUeberschuss(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);
