// The rounds of a long train as its threads share them (see runden.h).
#include "planner/runden.h"

#include <algorithm>

#include "planner/laufdaten.h"
#include "planner/plan.h"

namespace Suchkern {

std::array<TZuordnung, 2> Zuordnungen() {
    std::array<TZuordnung, 2> z{TZuordnung{Wurzelknoten[0], {}, {}},
                                TZuordnung{Wurzelknoten[1], {}, {}}};
    for (TZuordnung& e : z) {
        e.Loks = {TLokfahrt{e.Wurzel.Quelle, e.Wurzel.Ziel},
                  TLokfahrt{e.Wurzel.AndereQuelle, e.Wurzel.AnderesZiel}};
        SetzeLokZeilen(e.Anweisungen, e.Loks);
    }
    return z;
}

// Numbers the pieces afresh, so ranks that grew by cuts shrink to one word again. The bound is
// raised at least to the operations already spent at the piece's entry.
void TRunden::Setze(TStuecke Neu) {
    Stuecke = std::move(Neu);
    for (std::size_t i = 0; i < Stuecke.size(); ++i) {
        TStueck& p = *Stuecke[i];
        p.Rang.assign(1, static_cast<std::uint32_t>(i));
        p.Schranke = std::max(p.Schranke, p.Einstieg.Knoten.Kopplungen);
        p.Arbeit = 0;
        p.Plan.reset();
        p.Zerteilt = false;
    }
}

void TRunden::BeginneRunde(std::uint32_t Neu) {
    Schnitt = Neu;
    Fund = nullptr;
    Wartend.clear();
    for (const std::unique_ptr<TStueck>& p : Stuecke) {
        Wartend.push_back(p.get());
    }
    std::make_heap(Wartend.begin(), Wartend.end(), SpaeterImHaufen);
    Laufend = Hungrig = Erbeten = 0;
}

TAuftrag TRunden::Nimm(TFaden& Faden) {
    std::unique_lock Sperre(M);
    return NimmUnter(Sperre, Faden);
}

TAuftrag TRunden::Weiter(TFaden& Faden, TStueck& p, std::uint32_t Schranke,
                         std::vector<TStueck>&& Teile) {
    std::unique_lock Sperre(M);
    ZurueckUnter(Faden, p, Schranke, std::move(Teile));
    return NimmUnter(Sperre, Faden);
}

// Expects M to be held through Sperre. Pieces dropped from the heap here stay in Stuecke, so
// Uebrige still hands them to the next round.
TAuftrag TRunden::NimmUnter(std::unique_lock<std::mutex>& Sperre, TFaden& Faden) {
    for (;;) {
        if (Halt.load(std::memory_order_relaxed)) {
            return {};
        }
        while (!Wartend.empty()) {
            std::pop_heap(Wartend.begin(), Wartend.end(), SpaeterImHaufen);
            TStueck* p = Wartend.back();
            Wartend.pop_back();
            if (Fund && Frueher(Fund, p)) {
                continue; // a plan earlier in the order decides the round
            }
            if (p->Einstieg.Knoten.Kopplungen >= Schnitt) {
                continue; // costs too much for a plan below the cut
            }
            Faden.Stueck = p;
            Faden.Seit = ++Genommen;
            Faden.Signale.store(0, std::memory_order_relaxed);
            ++Laufend;
            return {p, false};
        }
        // With the heap empty and nobody searching, no new parts can appear, so the round is over
        // for this thread.
        if (Laufend == 0) {
            return {};
        }
        ++Hungrig;
        BitteUmTeilung();
        // The wait releases M. After a wake-up the loop looks at everything again; only a full
        // timeout with the heap still empty leads to cutting another thread's piece.
        const bool Gewartet = Wechsel.wait_for(Sperre, Geduld) == std::cv_status::timeout;
        --Hungrig;
        if (Gewartet && Wartend.empty()) {
            if (TStueck* p = Saeumig()) {
                // Laufend and Faden.Stueck stay as they are, because the piece still belongs to
                // the thread that searches it.
                return {p, true, p->Schranke};
            }
        }
    }
}

// Under M: a piece whose thread was asked to cut it longer than Geduld ago and has not, now
// marked as being cut by the caller.
TStueck* TRunden::Saeumig() {
    // Gebeten counts only while SignalTeilen is set. InAbnahme keeps two waiting threads from
    // cutting the same piece.
    const auto Jetzt = std::chrono::steady_clock::now();
    for (TFaden& f : Faeden) {
        TStueck* p = f.Stueck;
        if (p && !p->Zerteilt && !p->InAbnahme &&
            (f.Signale.load(std::memory_order_relaxed) & TLaufdaten::SignalTeilen) &&
            Jetzt - f.Gebeten >= Geduld) {
            p->InAbnahme = true;
            return p;
        }
    }
    return nullptr;
}

void TRunden::Uebernimm(TStueck& p, std::vector<TStueck>&& Teile) {
    const std::lock_guard Sperre(M);
    p.InAbnahme = false;
    // The piece's thread may have returned it meanwhile; then no entry matches and Teile are
    // dropped. Empty Teile change nothing but InAbnahme.
    for (TFaden& f : Faeden) {
        if (f.Stueck == &p && !p.Zerteilt && !Teile.empty()) {
            Fuege(p, std::move(Teile));
            f.Signale.fetch_or(TLaufdaten::SignalUeberholt, std::memory_order_relaxed);
            Wechsel.notify_all();
            return;
        }
    }
}

// Under M: asks the thread that has searched its piece longest, of those not asked yet, to cut
// it, while fewer are asked than threads wait.
void TRunden::BitteUmTeilung() {
    if (Erbeten >= Hungrig || Stuecke.size() >= MaxStuecke) {
        return;
    }
    TFaden* Laengster = nullptr;
    for (TFaden& f : Faeden) {
        // A signal word of 0 means neither asked to cut nor overtaken. The smallest Seit marks the
        // piece taken longest ago.
        if (f.Stueck && f.Signale.load(std::memory_order_relaxed) == 0 &&
            (!Laengster || f.Seit < Laengster->Seit)) {
            Laengster = &f;
        }
    }
    if (Laengster) {
        Laengster->Signale.fetch_or(TLaufdaten::SignalTeilen, std::memory_order_relaxed);
        Laengster->Gebeten = std::chrono::steady_clock::now();
        ++Erbeten;
    }
}

void TRunden::Zurueck(TFaden& Faden, TStueck& p, std::uint32_t Schranke,
                      std::vector<TStueck>&& Teile) {
    const std::lock_guard Sperre(M);
    ZurueckUnter(Faden, p, Schranke, std::move(Teile));
}

void TRunden::ZurueckUnter(TFaden& Faden, TStueck& p, std::uint32_t Schranke,
                           std::vector<TStueck>&& Teile) {
    // Read before this thread's next piece clears the word. It balances the count that
    // BitteUmTeilung raised.
    const bool WarErbeten =
        (Faden.Signale.load(std::memory_order_relaxed) & TLaufdaten::SignalTeilen) != 0;
    Erbeten -= WarErbeten ? 1 : 0;
    Faden.Stueck = nullptr;
    --Laufend;
    p.Schranke = std::max(p.Schranke, Schranke);
    // If a waiting thread has already cut p, these parts are discarded; keeping both sets would
    // search the same subtree twice.
    const bool Neu = !Teile.empty() && !p.Zerteilt;
    if (Neu) {
        Fuege(p, std::move(Teile));
    }
    // Waiting threads hear of new parts and of the round's end; one of them may ask another
    // thread once this one no longer counts as asked.
    if (Hungrig == 0) {
        return;
    }
    if (Neu || Laufend == 0) {
        Wechsel.notify_all();
    } else if (WarErbeten) {
        Wechsel.notify_one();
    }
}

// Under M: Teile take p's place.
void TRunden::Fuege(TStueck& p, std::vector<TStueck>&& Teile) {
    // p stays in Stuecke, marked as cut, because its Arbeit still counts. The parts need their
    // Rang before they come here, since the heap orders by it. Each is held by its own pointer, so
    // Wartend stays valid when Stuecke grows.
    p.Zerteilt = true;
    for (TStueck& Teil : Teile) {
        Stuecke.push_back(std::make_unique<TStueck>(std::move(Teil)));
        Wartend.push_back(Stuecke.back().get());
        std::push_heap(Wartend.begin(), Wartend.end(), SpaeterImHaufen);
    }
}

void TRunden::Gefunden(TStueck& p) {
    const std::lock_guard Sperre(M);
    // A plan counts only if no earlier piece has one. If {2} found a plan and {1, 0} finds
    // another, {1, 0} takes over; searches of later pieces are told to stop, while earlier ones go
    // on because they may still decide the round.
    if (Fund && Frueher(Fund, &p)) {
        return;
    }
    Fund = &p;
    for (TFaden& f : Faeden) {
        if (f.Stueck && Frueher(&p, f.Stueck)) {
            f.Signale.fetch_or(TLaufdaten::SignalUeberholt, std::memory_order_relaxed);
        }
    }
}

// Takes no lock and follows every pointer, so it belongs after the round's searches and before
// Uebrige empties the list.
std::uint64_t TRunden::Arbeit() const {
    std::uint64_t Summe = 0;
    for (const std::unique_ptr<TStueck>& p : Stuecke) {
        Summe += p->Arbeit;
    }
    return Summe;
}

// Moves the pieces out and leaves null pointers in Stuecke, so Setze must refill it before the
// next round.
TStuecke TRunden::Uebrige() {
    TStuecke Neu;
    for (std::unique_ptr<TStueck>& p : Stuecke) {
        if (!p->Zerteilt) {
            Neu.push_back(std::move(p));
        }
    }
    // Parts were appended at the end: {0}, {1}, {2}, {1, 0}, {1, 1} with {1} cut becomes {0}, {1,
    // 0}, {1, 1}, {2}.
    std::sort(Neu.begin(), Neu.end(),
              [](const auto& a, const auto& b) { return Frueher(a.get(), b.get()); });
    return Neu;
}

// Must be called from within a catch block, or current_exception yields null. The first failure is
// kept. Waiting threads are woken to see Halt and leave NimmUnter empty-handed.
void TRunden::Fehlschlag() {
    const std::lock_guard Sperre(M);
    if (!Fehler) {
        Fehler = std::current_exception();
    }
    Halt.store(true, std::memory_order_relaxed);
    Wechsel.notify_all();
}

} // namespace Suchkern
