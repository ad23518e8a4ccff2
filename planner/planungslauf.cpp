/*
 * Frames a planning run around either search. Rechne resets the run's data with Beginne, starts
 * the search and has Beende store the final figures on every way out. Beginne and Pruefe end a run
 * by throwing TLaufEnde, which Rechne turns into the abort flag instead of an error. The search
 * counts in plain fields, while other threads read progress and ask for a stop through relaxed
 * atomics. A helper's TLaufdaten, tied to the run's by Hilft, adds its steps to the run's total
 * and obeys the run's limits.
 */
#include "planner/planungslauf.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "planner/laufdaten.h"
#include "planner/plan.h"
#include "planner/suche.h"
#include "planner/suche_literal.h"

namespace {

// Suche is called twice within one Rechne. Beginne does not run in between, so MinKopplungen from
// the first pairing still stands when the second starts.
template <typename TSuchfunktion> void BeideZuordnungen(TSuchfunktion Suche) {
    // The run's lines and wagon orders start empty.
    TZugfolgen Zugfolge;
    TAnweisungen Anweisungen;

    // Herställen's locomotive to Konsuweiler, then Produdorf's, bounded by the first's best
    // count. Each search starts on the first locomotive's pairing.
    for (const std::array<TLokfahrt, 2>& Loks : {ErsteZuordnung, ZweiteZuordnung}) {
        // Both passes share one Anweisungen, so the locomotive lines must be written anew before
        // each search.
        SetzeLokZeilen(Anweisungen, Loks);
        Suche(Loks[0].Ziel, Loks[0].Lok, Loks[1].Ziel, Loks[1].Lok, true, 0, Zugfolge, Anweisungen,
              2);
    }
}

} // namespace

TPlanungslauf::TPlanungslauf(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                             TPlanAnzeige& Anzeige)
    : Laufdaten(std::make_unique<TLaufdaten>(Tabelle, Anzahl, Anzeige)),
      Schrittgrenze(TLaufdaten::KeineGrenze) {}

TPlanungslauf::TPlanungslauf(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige)
    : TPlanungslauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Anzeige) {}

// Defined here because the header only declares TLaufdaten, and unique_ptr needs the complete type
// to delete it.
TPlanungslauf::~TPlanungslauf() = default;

// Only TLaufEnde is caught. Any other exception, such as one from the display, passes to the
// caller and leaves WarAbgebrochen false.
template <typename TSuche> void TPlanungslauf::Rechne(TSuche Suche) {
    WarAbgebrochen.store(false, std::memory_order_relaxed);
    // The destructor calls Beende after a complete search, after a stop and while a foreign
    // exception unwinds. Being declared before the try block, it also covers a throw from Beginne.
    struct TAbschluss {
        TLaufdaten& Lauf;
        ~TAbschluss() { Lauf.Beende(); }
    } Abschluss{*Laufdaten};
    try {
        Laufdaten->Beginne(Zeitlimit, Schrittgrenze);
        Suche(*Laufdaten);
        // A complete search has tried every plan: its best count is the fewest there is.
        Laufdaten->SichtbareSchranke.store(Laufdaten->MinKopplungen, std::memory_order_relaxed);
    } catch (const TLaufEnde&) {
        WarAbgebrochen.store(true, std::memory_order_relaxed);
    }
}

void TPlanungslauf::Berechne() {
    // Made at the first Berechne that was handed none: a run handed one, and the literal search,
    // never pay for a memory of their own.
    if (!Speicher) {
        Speicher = std::make_shared<TSuchspeicher>();
    }
    Speicher->Beginne();
    if (IstLangerZug(Laufdaten->Anzahl)) {
        // Asked only here: the count of cores costs a read of the system's files.
        const unsigned n = Threads != 0 ? Threads : AlleKerne();
        Rechne([&](TLaufdaten& Lauf) { SucheLangeZuege(Lauf, *Speicher, n); });
        return;
    }
    Rechne([this](TLaufdaten& Lauf) {
        BeideZuordnungen(
            [&](const auto&... Argumente) { SucheKopplungen(Lauf, *Speicher, Argumente...); });
    });
}

void TPlanungslauf::BerechneLiteral() {
    Rechne([](TLaufdaten& Lauf) {
        BeideZuordnungen(
            [&](const auto&... Argumente) { SucheKopplungenLiteral(Lauf, Argumente...); });
    });
}

// Only raises a flag; the search stops at its next Pruefe, a later run in Beginne. Relaxed order
// is enough, as no other data travels with the flag.
void TPlanungslauf::Abbrechen() noexcept {
    Laufdaten->AbbruchGewuenscht.store(true, std::memory_order_relaxed);
}

void TPlanungslauf::SetzeZeitlimit(std::chrono::steady_clock::duration Limit) {
    Zeitlimit = Limit;
}

void TPlanungslauf::SetzeSchrittgrenze(std::uint64_t Schritte) {
    Schrittgrenze = Schritte;
}

void TPlanungslauf::SetzeSuchspeicher(std::shared_ptr<TSuchspeicher> Neu) {
    if (!Neu) {
        throw std::invalid_argument("Suchspeicher fehlt");
    }
    Speicher = std::move(Neu);
}

void TPlanungslauf::SetzeThreads(unsigned Anzahl) {
    // 0 becomes 1, because 0 in Threads means that none was set and Berechne takes all cores.
    Threads = std::max(Anzahl, 1u);
}

unsigned TPlanungslauf::AlleKerne() noexcept {
    // hardware_concurrency may return 0 when the count is unknown; the run still needs one thread.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

bool TPlanungslauf::Abgebrochen() const noexcept {
    return WarAbgebrochen.load(std::memory_order_relaxed);
}

std::uint32_t TPlanungslauf::UntereSchranke() const noexcept {
    return Laufdaten->SichtbareSchranke.load(std::memory_order_relaxed);
}

TLaufErgebnis TPlanungslauf::Ergebnis() const noexcept {
    // The four figures are read one after another, so during a run they may stem from slightly
    // different moments.
    return {BesteKopplungen(), Schritte(), Abgebrochen(), UntereSchranke()};
}

TVerteilung TPlanungslauf::Verteilung() const noexcept {
    const TLaufdaten& l = *Laufdaten;
    return {l.Zurueckgestellt.load(std::memory_order_relaxed),
            l.Zerteilt.load(std::memory_order_relaxed),
            l.Nachgesucht.load(std::memory_order_relaxed)};
}

std::uint64_t TPlanungslauf::Schritte() const noexcept {
    return Laufdaten->SichtbareSchritte.load(std::memory_order_relaxed);
}

std::uint32_t TPlanungslauf::BesteKopplungen() const noexcept {
    return Laufdaten->SichtbareKopplungen.load(std::memory_order_relaxed);
}

void TLaufdaten::Beginne(std::optional<std::chrono::steady_clock::duration> Zeitlimit,
                         std::uint64_t Schrittgrenze) {
    MinKopplungen = KeinPlan;
    Suchschritte = 0;
    SichtbareSchritte.store(0, std::memory_order_relaxed);
    SichtbareKopplungen.store(KeinPlan, std::memory_order_relaxed);
    SichtbareSchranke.store(0, std::memory_order_relaxed);
    Zurueckgestellt.store(0, std::memory_order_relaxed);
    Zerteilt.store(0, std::memory_order_relaxed);
    Nachgesucht.store(0, std::memory_order_relaxed);
    Grenze = Schrittgrenze;
    Etappe = KeineGrenze;
    Frist.reset();
    if (Zeitlimit) {
        Frist = std::chrono::steady_clock::now() + *Zeitlimit;
    }
    // The first look comes after PruefTakt steps, so a run shorter than that never reads the
    // clock and ends the same way whatever its time limit; a step limit is looked at exactly.
    NaechstePruefung = std::min(PruefTakt, Grenze == KeineGrenze ? KeineGrenze : Grenze + 1);
    // The flag is not cleared here, so a cancel given before the start, or during an earlier run,
    // ends this one before its first step.
    if (AbbruchGewuenscht.load(std::memory_order_relaxed)) {
        throw TLaufEnde{};
    }
}

// Makes this object a helper of Lauf: with Haupt set, Pruefe takes its first branch. Lauf and
// Signalwort are kept by address and must outlive the helper's search.
void TLaufdaten::Hilft(TLaufdaten& Lauf, const std::atomic<unsigned>& Signalwort) {
    Haupt = &Lauf;
    Signale = &Signalwort;
    StueckBeginn = 0;
    MinKopplungen = KeinPlan;
    Suchschritte = 0;
    Gemeldet = 0;
    NaechstePruefung = PruefTakt;
}

void TLaufdaten::Melde() {
    // Adds only what is new since the last report: with 500 steps done and 300 reported, the total
    // grows by 200. Adding Suchschritte itself would count steps twice.
    Haupt->SichtbareSchritte.fetch_add(Suchschritte - Gemeldet, std::memory_order_relaxed);
    Gemeldet = Suchschritte;
}

// The run's limits are tested before the stage mark, so when both are reached TLaufEnde wins over
// TEtappenEnde.
void TLaufdaten::Pruefe() {
    if (Haupt) {
        // The helper looks at the run's limits, over the steps of all its threads.
        Melde();
        // Set before the throws below, so that a search resumed after a stage end already has its
        // next look.
        NaechstePruefung = Suchschritte + PruefTakt;
        const TLaufdaten& h = *Haupt;
        // The total over all threads is held against the main run's limit. Grenze and Frist are
        // plain fields there and must not change while helpers read them.
        if (h.SichtbareSchritte.load(std::memory_order_relaxed) > h.Grenze ||
            h.AbbruchGewuenscht.load(std::memory_order_relaxed) ||
            (h.Frist && std::chrono::steady_clock::now() >= *h.Frist)) {
            throw TLaufEnde{};
        }
        if (Suchschritte >= Etappe) {
            // Cleared before the throw, so one stage mark ends a search once.
            Etappe = KeineGrenze;
            throw TEtappenEnde{};
        }
        Gehorche(Signale->load(std::memory_order_relaxed));
        return;
    }
    SichtbareSchritte.store(Suchschritte, std::memory_order_relaxed);
    if (BeimErstenBlick) {
        // Moved out and emptied before the call, so the callback runs at most once, even if it
        // throws.
        const std::function<void()> Blick = std::move(BeimErstenBlick);
        BeimErstenBlick = nullptr;
        Blick();
    }
    if (Suchschritte > Grenze || AbbruchGewuenscht.load(std::memory_order_relaxed) ||
        (Frist && std::chrono::steady_clock::now() >= *Frist)) {
        throw TLaufEnde{};
    }
    if (Suchschritte >= Etappe) {
        Etappe = KeineGrenze;
        // The throw skips the schedule at the end, so the next look is set here, on the very next
        // step. It cannot jump over a step limit.
        NaechstePruefung = Suchschritte + 1;
        throw TEtappenEnde{};
    }
    const std::uint64_t Takt = Suchschritte + PruefTakt;
    NaechstePruefung = Grenze == KeineGrenze ? Takt : std::min(Takt, Grenze + 1);
}

// MinKopplungen must already hold this plan's count. It is stored before the display is called, so
// it is visible during that call and remains if the display throws.
void TLaufdaten::Veroeffentliche(const TVeroeffentlichung& Plan) {
    SichtbareKopplungen.store(MinKopplungen, std::memory_order_relaxed);
    Anzeige.PlanZeigen(Plan);
}

void TLaufdaten::Beende() {
    SichtbareSchritte.store(Suchschritte, std::memory_order_relaxed);
    SichtbareKopplungen.store(MinKopplungen, std::memory_order_relaxed);
}

void PruefeSuchbeginn(TStation Ziel, TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
                      std::uint32_t Schritt) {
    const bool Quellen = (Quelle == Produdorf && AndereQuelle == Herstaellen) ||
                         (Quelle == Herstaellen && AndereQuelle == Produdorf);
    const bool Ziele = (Ziel == Konsuweiler && AnderesZiel == Verberau) ||
                       (Ziel == Verberau && AnderesZiel == Konsuweiler);
    if (!Quellen || !Ziele) {
        throw std::invalid_argument("Suche: keine zwei Quellen und zwei Ziele");
    }
    // Written as a subtraction, since adding MaxPfadzeilen to a huge Schritt could wrap around and
    // pass. Equality is allowed: the longest path then just fits.
    if (Schritt > MaxAnweisungen - MaxPfadzeilen) {
        throw std::invalid_argument("Suche: ab Zeile " + std::to_string(Schritt) +
                                    " hat der längste Weg keinen Platz");
    }
}

TLaufErgebnis BerechneKopplungen(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige) {
    TPlanungslauf Lauf(Aufgabe, Anzeige);
    Lauf.Berechne();
    return Lauf.Ergebnis();
}

TLaufErgebnis BerechneKopplungenLiteral(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige) {
    TPlanungslauf Lauf(Aufgabe, Anzeige);
    Lauf.BerechneLiteral();
    return Lauf.Ergebnis();
}
