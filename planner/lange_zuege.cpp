#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "planner/aufzeichnung.h"
#include "planner/fadenpool.h"
#include "planner/suche.h"
#include "planner/suchstufe.h"

using namespace Suchkern;

namespace {

// Long trains. The run first searches in the literal order for a short stretch, which publishes
// its first plans at once and ends many runs outright. Then it proves the fewest count from
// below: the tree is cut into pieces at a fixed depth, in the search's order, and each round
// searches all pieces on all threads for a plan cheaper than Schnitt, each piece with the cut
// at Schnitt. A round that finds none proves that every plan costs at least Schnitt, and each
// piece's search returns a bound of its own that may prove more; the next round's Schnitt lies
// one above what is proven. A round that finds one has found the fewest count, and its plan in
// the earliest piece that has one is the first plan of that count in the search's order: the
// literal search's last publication. Which thread searches a piece, and what its table of
// explored states holds, changes only the steps, never that plan.
//
// A thread that runs out of pieces while others still search asks the one that has searched
// longest to cut its piece: that search ends, and the piece's parts one level or more below it
// take its place in the search's order. What the ended search explored is in the shared table,
// so searching the parts again costs little more than a walk down to where it stopped.

// Steps of the search in the literal order before the rounds begin.
constexpr std::uint64_t ErsteEtappe = std::uint64_t{1} << 10;
// Pieces per thread at least, so that the threads stay busy while the pieces differ in size.
constexpr std::size_t StueckeJeThread = 8;
// How far above what is proven a round cuts. A round that finds a plan above the proven bound
// leaves the rounds below it to show that none is cheaper.
constexpr std::uint32_t Sprung = 2;
constexpr std::uint32_t MaxZerlegung = 24;
// A piece that took more than a share of 1 / (threads * TeileJeThread) of a round's steps, and
// more than MinTeilarbeit, is cut into Verfeinerung pieces or more for the next; a piece cut
// during a round, into Verfeinerung as well.
constexpr std::uint64_t TeileJeThread = 8;
constexpr std::uint64_t MinTeilarbeit = 4096;
constexpr std::size_t Verfeinerung = 16;
// No piece is cut during a round once a round has this many: each holds a copy of the table.
constexpr std::size_t MaxStuecke = 4096;
// How long a waiting thread lets a thread asked to cut its piece take to answer, before it cuts
// that piece itself: a thread that the system has put aside for a while cannot answer.
constexpr std::chrono::microseconds Geduld{500};
// The calling thread searches the rounds alone for this many steps: most runs end within them,
// and a run that goes on is worth starting the helper threads for.
constexpr std::uint64_t Verteilschwelle = 4096;

// A helper's plan display: it keeps the plan and ends the piece's search.
struct TGefunden {};
class TFang : public TPlanAufzeichnung {
public:
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        TPlanAufzeichnung::PlanZeigen(Plan);
        throw TGefunden{};
    }
};

struct TZuordnung {
    TKnoten Wurzel;
    TAnweisungen Anweisungen;
    std::array<TLokfahrt, 2> Loks;
};

// The two roots with their locomotive lines.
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
    bool Geteilt = false;
    bool InAbnahme = false; // a waiting thread cuts it now (guarded by TRunden::M)
};
using TStuecke = std::vector<std::unique_ptr<TStueck>>;

// A helper thread as the others see it: its signal word and the piece it searches now. A cache
// line of its own, since its search reads the word at every level.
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
    static bool SpaeterImHaufen(const TStueck* a, const TStueck* b) { return Frueher(b, a); }

    // The pieces from now on, in the search's order.
    void Setze(TStuecke Neu) {
        Stuecke = std::move(Neu);
        for (std::size_t i = 0; i < Stuecke.size(); ++i) {
            TStueck& p = *Stuecke[i];
            p.Rang.assign(1, static_cast<std::uint32_t>(i));
            p.Schranke = std::max(p.Schranke, p.Einstieg.Knoten.Kopplungen);
            p.Arbeit = 0;
            p.Plan.reset();
            p.Geteilt = false;
        }
    }

    // Under M: a round begins with every piece waiting.
    void BeginneRunde(std::uint32_t Neu) {
        Schnitt = Neu;
        Fund = nullptr;
        Wartend.clear();
        for (const std::unique_ptr<TStueck>& p : Stuecke) {
            Wartend.push_back(p.get());
        }
        std::make_heap(Wartend.begin(), Wartend.end(), SpaeterImHaufen);
        Laufend = Hungrig = Erbeten = 0;
    }

    // The earliest piece that can still decide the round, for Faden; waits while others are
    // searched that may be cut.
    TAuftrag Nimm(TFaden& Faden) {
        std::unique_lock Sperre(M);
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
                Faden.Stueck = p;
                Faden.Seit = ++Genommen;
                Faden.Signale.store(0, std::memory_order_relaxed);
                ++Laufend;
                return {p, false};
            }
            if (Laufend == 0) {
                return {};
            }
            ++Hungrig;
            BitteUmTeilung();
            const bool Gewartet = Wechsel.wait_for(Sperre, Geduld) == std::cv_status::timeout;
            --Hungrig;
            if (Gewartet && Wartend.empty()) {
                if (TStueck* p = Saeumig()) {
                    return {p, true, p->Schranke};
                }
            }
        }
    }

    // Under M: a piece whose thread was asked to cut it longer than Geduld ago and has not, now
    // marked as being cut by the caller.
    TStueck* Saeumig() {
        const auto Jetzt = std::chrono::steady_clock::now();
        for (TFaden& f : Faeden) {
            TStueck* p = f.Stueck;
            if (p && !p->Geteilt && !p->InAbnahme &&
                (f.Signale.load(std::memory_order_relaxed) & TLaufdaten::SignalTeilen) &&
                Jetzt - f.Gebeten >= Geduld) {
                p->InAbnahme = true;
                return p;
            }
        }
        return nullptr;
    }

    // p cut into Teile by a waiting thread: they take its place if its thread is still at it,
    // and that thread's search ends.
    void Uebernimm(TStueck& p, std::vector<TStueck>&& Teile) {
        const std::lock_guard Sperre(M);
        p.InAbnahme = false;
        for (TFaden& f : Faeden) {
            if (f.Stueck == &p && !p.Geteilt && !Teile.empty()) {
                Fuege(p, std::move(Teile));
                f.Signale.fetch_or(TLaufdaten::SignalUeberholt, std::memory_order_relaxed);
                Wechsel.notify_all();
                return;
            }
        }
    }

    // Under M: asks the thread that has searched its piece longest, of those not asked yet, to
    // cut it, while fewer are asked than threads wait.
    void BitteUmTeilung() {
        if (Erbeten >= Hungrig || Stuecke.size() >= MaxStuecke) {
            return;
        }
        TFaden* Laengster = nullptr;
        for (TFaden& f : Faeden) {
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

    // Faden's piece p has ended with the bound Schranke; Teile, when it was cut, its parts in
    // order. A piece that a waiting thread has cut meanwhile keeps those parts.
    void Zurueck(TFaden& Faden, TStueck& p, std::uint32_t Schranke, std::vector<TStueck>&& Teile) {
        const std::lock_guard Sperre(M);
        if (Faden.Signale.load(std::memory_order_relaxed) & TLaufdaten::SignalTeilen) {
            --Erbeten;
        }
        Faden.Stueck = nullptr;
        --Laufend;
        p.Schranke = std::max(p.Schranke, Schranke);
        if (!Teile.empty() && !p.Geteilt) {
            Fuege(p, std::move(Teile));
        }
        Wechsel.notify_all();
    }

    // Under M: Teile take p's place.
    void Fuege(TStueck& p, std::vector<TStueck>&& Teile) {
        p.Geteilt = true;
        for (TStueck& Teil : Teile) {
            Stuecke.push_back(std::make_unique<TStueck>(std::move(Teil)));
            Wartend.push_back(Stuecke.back().get());
            std::push_heap(Wartend.begin(), Wartend.end(), SpaeterImHaufen);
        }
    }

    // p's search found a plan below Schnitt: the earliest so far ends the later pieces' searches.
    void Gefunden(TStueck& p) {
        const std::lock_guard Sperre(M);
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

    // The steps of the round's searches.
    std::uint64_t Arbeit() const {
        std::uint64_t Summe = 0;
        for (const std::unique_ptr<TStueck>& p : Stuecke) {
            Summe += p->Arbeit;
        }
        return Summe;
    }

    // After a round: the pieces in order, each cut piece replaced by its parts.
    TStuecke Uebrige() {
        TStuecke Neu;
        for (std::unique_ptr<TStueck>& p : Stuecke) {
            if (!p->Geteilt) {
                Neu.push_back(std::move(p));
            }
        }
        std::sort(Neu.begin(), Neu.end(),
                  [](const auto& a, const auto& b) { return Frueher(a.get(), b.get()); });
        return Neu;
    }

    void Fehlschlag() {
        const std::lock_guard Sperre(M);
        if (!Fehler) {
            Fehler = std::current_exception();
        }
        Halt.store(true, std::memory_order_relaxed);
        Wechsel.notify_all();
    }
};

// Stueck's parts at the first depth that gives at least Mindestens, none costing Oben or more,
// in the search's order, each with the bound Schranke proven for the whole; Suche is left in the
// state of Stueck.
void Zerteile(TSuche& Suche, const TStueck& Stueck, std::uint32_t Schranke, std::uint32_t Oben,
              std::size_t Mindestens, std::vector<TStueck>& Teile) {
    std::vector<TSuche::TEinstieg> Einstiege;
    for (std::uint32_t Tiefe = 1;; ++Tiefe) {
        Einstiege.clear();
        Suche.Setze(Stueck.Einstieg);
        Suche.Zerlege(Stueck.Einstieg.Knoten, Tiefe, Oben, Einstiege);
        if (Einstiege.size() >= Mindestens || Tiefe == MaxZerlegung) {
            break;
        }
    }
    for (std::size_t j = 0; j < Einstiege.size(); ++j) {
        TStueck Teil;
        Teil.Zuordnung = Stueck.Zuordnung;
        Teil.Einstieg = std::move(Einstiege[j]);
        Teil.Rang = Stueck.Rang;
        Teil.Rang.push_back(static_cast<std::uint32_t>(j));
        Teil.Schranke = std::max(Schranke, Teil.Einstieg.Knoten.Kopplungen);
        Teile.push_back(std::move(Teil));
    }
}

// What one thread needs to search pieces: its own state of the run, its own memory, and both
// roots' searches, kept from round to round.
class TSucher {
public:
    TSucher(TLaufdaten& Lauf, TRunden& R, TFaden& Faden, TSuchspeicher::TInhalt& Inhalt)
        : Loesen{Inhalt}, Lauf(Lauf), R(R), Faden(Faden) {
        static const TZugfolgen LeereFolge;
        Inhalt.Beginne();
        Inhalt.Stellungen.Nutze(R.Tabelle);
        Hier.emplace(Lauf.Tabelle, Lauf.Anzahl, Fang);
        Hier->Hilft(Lauf, Faden.Signale);
        for (std::size_t z = 0; z < 2; ++z) {
            Suchen[z].emplace(*Hier, Hier->Tabelle, LeereFolge, R.Wurzeln[z].Anweisungen, 2,
                              R.Wurzeln[z].Loks, Inhalt.Stellungen, TTabellenwahl::Geteilte,
                              Inhalt.Zaehlungen, Inhalt.Ausgabe);
        }
    }
    TSucher(const TSucher&) = delete;
    TSucher& operator=(const TSucher&) = delete;

    // Once this searcher has made Schritte steps, the piece it is in is cut, and Anlauf is
    // called before it goes on with the round.
    void NachSchritten(std::uint64_t Schritte, std::function<void()> Dann) {
        Hier->BegrenzeEtappe(Schritte);
        Anlauf = std::move(Dann);
    }

    // The round's pieces, the earliest first, so that the earliest plan is found first and the
    // pieces behind it can stop, until none is left for this thread.
    void Runde() {
        for (TAuftrag a; (a = R.Nimm(Faden)).Stueck;) {
            TStueck& p = *a.Stueck;
            Teile.clear();
            if (a.Abnehmen) {
                try {
                    Zerteile(*Suchen[p.Zuordnung], p, a.Schranke, R.Oben, Verfeinerung, Teile);
                    Lauf.Geteilt.fetch_add(1, std::memory_order_relaxed);
                } catch (...) {
                    R.Fehlschlag();
                }
                R.Uebernimm(p, std::move(Teile));
                continue;
            }
            Schranke = 0;
            bool Etappe = false;
            try {
                Etappe = Bearbeite(p);
            } catch (...) {
                R.Fehlschlag();
            }
            R.Zurueck(Faden, p, Schranke, std::move(Teile));
            if (Etappe && Anlauf) {
                std::exchange(Anlauf, nullptr)();
            }
        }
        Hier->Melde();
    }

private:
    // Searches p with the cut at Schnitt; its parts into Teile when it is to be cut. True when
    // it was cut at the end of the stretch that NachSchritten set.
    bool Bearbeite(TStueck& p) {
        const TKnoten& a = p.Einstieg.Knoten;
        if (a.Kopplungen >= R.Schnitt) {
            return false;
        }
        TSuche& Suche = *Suchen[p.Zuordnung];
        Hier->BeginneStueck();
        const std::uint64_t Vorher = Hier->Suchschritte;
        bool Teilen = false;
        bool Etappe = false;
        // Levels put off change the order of the search: a plan found so need not be the piece's
        // first in the search's order. That one comes from a second search in that order, quick
        // on what the table holds by then.
        TInArbeit* const InArbeit = R.InArbeit.get();
        for (bool InOrdnung = InArbeit == nullptr;; InOrdnung = true) {
            Hier->MinKopplungen = R.Schnitt;
            Suche.Teile(InOrdnung ? nullptr : InArbeit);
            Suche.Setze(p.Einstieg);
            TLage Lage;
            try {
                const std::uint32_t Rest = Suche.Stufe(a, Lage);
                if (InOrdnung && InArbeit) {
                    throw std::logic_error("Suche: Plan eines Stücks nicht wiedergefunden");
                }
                Schranke = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(Unerreichbar, std::uint64_t{a.Kopplungen} + Rest));
            } catch (const TGefunden&) {
                if (!InOrdnung && Suche.Verschiebungen() != 0) {
                    Fang.Veroeffentlichungen.clear();
                    Lauf.Zurueckgestellt.fetch_add(Suche.Verschiebungen(),
                                                   std::memory_order_relaxed);
                    Lauf.Nachgesucht.fetch_add(1, std::memory_order_relaxed);
                    continue;
                }
                p.Plan = std::move(Fang.Veroeffentlichungen.back());
                Fang.Veroeffentlichungen.clear();
                R.Gefunden(p);
            } catch (const TUeberholt&) {
            } catch (const TTeilen&) {
                Teilen = true;
            } catch (const TEtappenEnde&) {
                Teilen = Etappe = true;
            }
            Lauf.Zurueckgestellt.fetch_add(Suche.Verschiebungen(), std::memory_order_relaxed);
            break;
        }
        p.Arbeit = Hier->Suchschritte - Vorher;
        if (Teilen) {
            Lauf.Geteilt.fetch_add(1, std::memory_order_relaxed);
            Zerteile(Suche, p, p.Schranke, R.Oben, Verfeinerung, Teile);
        }
        return Etappe;
    }

    // Gives up the shared table last, however the searcher ends.
    struct TLoesen {
        TSuchspeicher::TInhalt& Inhalt;
        ~TLoesen() { Inhalt.Stellungen.Geteilt = nullptr; }
    } Loesen;
    TLaufdaten& Lauf;
    TRunden& R;
    TFaden& Faden;
    TFang Fang;
    std::optional<TLaufdaten> Hier;
    std::array<std::optional<TSuche>, 2> Suchen;
    // Of the piece being searched: its bound, and its parts when it is cut.
    std::uint32_t Schranke = 0;
    std::vector<TStueck> Teile;
    std::function<void()> Anlauf;
};

// One helper thread: a searcher of its own for each round, from the round it was started in
// until the run ends.
void Helfe(TLaufdaten& Lauf, TRunden& R, TFaden& Faden, TSuchspeicher::TInhalt& Inhalt) {
    std::optional<TSucher> Sucher;
    try {
        Sucher.emplace(Lauf, R, Faden, Inhalt);
    } catch (...) {
        R.Fehlschlag();
    }
    std::uint32_t Gesehen = 0;
    for (;;) {
        {
            std::unique_lock Sperre(R.M);
            R.Los.wait(Sperre, [&] { return R.Schluss || R.Nummer != Gesehen; });
            if (R.Schluss) {
                return;
            }
            Gesehen = R.Nummer;
        }
        if (Sucher && !R.Halt.load(std::memory_order_relaxed)) {
            Sucher->Runde();
        }
        const std::lock_guard Sperre(R.M);
        if (--R.Offen == 0) {
            R.Fertig.notify_all();
        }
    }
}

// Who searches a run's rounds: the calling thread, alone while the run is short; once it has
// searched Verteilschwelle steps in rounds, Threads - 1 helper threads with it, which join the
// round it is in. The helpers end and are joined when the run ends in any way.
class THelfer {
public:
    THelfer(TLaufdaten& Lauf, TRunden& R, TSuchspeicher& Speicher, unsigned Threads)
        : R(R), Lauf(Lauf), Speicher(Speicher), Threads(Threads) {
        // Every searcher reports its steps into the visible ones, the run's at the end.
        Lauf.SichtbareSchritte.store(Lauf.Suchschritte, std::memory_order_relaxed);
        Speicher.Helfer(Threads - 1);
        R.Faeden.resize(Threads);
        Eigen.emplace(Lauf, R, R.Faeden[0], Speicher.Helfer(0));
        if (Threads > 1) {
            Eigen->NachSchritten(Verteilschwelle, [this] { Verteile(); });
        }
    }
    ~THelfer() { Beende(); }
    THelfer(const THelfer&) = delete;
    THelfer& operator=(const THelfer&) = delete;

    // The threads that search the rounds now, the calling one with them.
    unsigned Suchende() const { return 1 + Gestartet; }
    // Searches every piece with the cut at Schnitt.
    void Runde(std::uint32_t Schnitt);

private:
    // Starts the helper threads, as many as can start, into the round in progress.
    void Verteile();
    void Beende() {
        {
            std::unique_lock Sperre(R.M);
            R.Schluss = true;
            R.Los.notify_all();
            R.Fertig.wait(Sperre, [&] { return R.Helfend == 0; });
        }
        Eigen.reset();
        Lauf.Suchschritte = Lauf.SichtbareSchritte.load(std::memory_order_relaxed);
    }

    TRunden& R;
    TLaufdaten& Lauf;
    TSuchspeicher& Speicher;
    const unsigned Threads;
    unsigned Gestartet = 0;
    // The calling thread's searcher.
    std::optional<TSucher> Eigen;
};

void THelfer::Verteile() {
    // Several searchers: each puts off what another is searching.
    R.InArbeit = std::make_unique<TInArbeit>();
    for (unsigned t = 1; t < Threads; ++t) {
        TSuchspeicher::TInhalt& Inhalt = Speicher.Helfer(t);
        TFaden& Faden = R.Faeden[t];
        {
            // It joins this round at once.
            const std::lock_guard Sperre(R.M);
            ++R.Helfend;
            ++R.Offen;
        }
        try {
            Speicher.Faeden.Ausfuehren([this, &Faden, &Inhalt] {
                Helfe(Lauf, R, Faden, Inhalt);
                const std::lock_guard Sperre(R.M);
                if (--R.Helfend == 0) {
                    R.Fertig.notify_all();
                }
            });
        } catch (...) {
            // No further thread can start (a process limit): the run goes on with those it
            // has, or on the calling thread alone.
            const std::lock_guard Sperre(R.M);
            --R.Helfend;
            --R.Offen;
            break;
        }
        ++Gestartet;
    }
}

void THelfer::Runde(std::uint32_t Schnitt) {
    {
        const std::lock_guard Sperre(R.M);
        R.BeginneRunde(Schnitt);
        R.Offen = Gestartet;
        ++R.Nummer;
        R.Los.notify_all();
    }
    Eigen->Runde();
    std::unique_lock Sperre(R.M);
    R.Fertig.wait(Sperre, [&] { return R.Offen == 0; });
    if (R.Fehler) {
        std::rethrow_exception(R.Fehler);
    }
}

} // namespace

bool IstLangerZug(const TGruppenAnzahl& Anzahl) {
    return *std::max_element(Anzahl.begin(), Anzahl.end()) > KurzeZuege;
}

namespace {

// Both roots' searches, on the run's shared table.
std::vector<TSuche> WurzelSuchen(TLaufdaten& Lauf, TSuchspeicher::TInhalt& Inhalt,
                                 const std::array<TZuordnung, 2>& Wurzeln) {
    static const TZugfolgen LeereFolge;
    std::vector<TSuche> Suchen;
    Suchen.reserve(2);
    for (const TZuordnung& z : Wurzeln) {
        Suchen.emplace_back(Lauf, Lauf.Tabelle, LeereFolge, z.Anweisungen, 2, z.Loks,
                            Inhalt.Stellungen, TTabellenwahl::Geteilte, Inhalt.Zaehlungen,
                            Inhalt.Ausgabe);
    }
    return Suchen;
}

// What the roots' bounds prove before any search (Unerreichbar: there is no plan).
std::uint32_t WurzelBeweis(std::vector<TSuche>& Suchen, const std::array<TZuordnung, 2>& Wurzeln) {
    std::uint32_t Bewiesen = Unerreichbar;
    for (std::size_t z = 0; z < 2; ++z) {
        Bewiesen = std::min(Bewiesen, Suchen[z].Blick(Wurzeln[z].Wurzel).Schranke);
    }
    return Bewiesen;
}

// The search in the literal order for a short stretch: its plans are the literal search's first
// ones. True when the whole search fitted into it, which ends the run.
bool SucheErsteEtappe(TLaufdaten& Lauf, std::vector<TSuche>& Suchen,
                      const std::array<TZuordnung, 2>& Wurzeln) {
    try {
        Lauf.BegrenzeEtappe(ErsteEtappe);
        for (std::size_t z = 0; z < 2; ++z) {
            TLage Lage;
            Suchen[z].Stufe(Wurzeln[z].Wurzel, Lage);
        }
        Lauf.BegrenzeEtappe(TLaufdaten::KeineGrenze);
        return true;
    } catch (const TEtappenEnde&) {
        return false;
    }
}

// Cuts pieces into the levels below them, none costing Oben or more.
class TZerlegung {
public:
    TZerlegung(std::vector<TSuche>& Suchen, std::uint32_t Oben) : Suchen(Suchen), Oben(Oben) {}

    // The first round's pieces: both roots cut for Threads threads.
    void TeileWurzeln(TRunden& R, const TLaufdaten& Lauf, unsigned Threads) {
        TStuecke Stuecke;
        for (std::size_t z = 0; z < 2; ++z) {
            TStueck Wurzel;
            Wurzel.Zuordnung = z;
            Wurzel.Einstieg = {R.Wurzeln[z].Wurzel,
                               Lauf.Tabelle,
                               {ErsteGruppe(Lauf.Tabelle, Produdorf, Lauf.Anzahl),
                                ErsteGruppe(Lauf.Tabelle, Herstaellen, Lauf.Anzahl)},
                               2,
                               {}};
            Fuege(Wurzel, StueckeJeThread * Threads / 2, Stuecke);
        }
        R.Setze(std::move(Stuecke));
    }

    // After a round: the pieces that took a large share of its steps are cut finer, so that the next round, which mostly repeats this one's work and
    // more, keeps every one of Threads threads busy.
    void Verfeinere(TRunden& R, unsigned Threads) {
        const std::uint64_t Summe = R.Arbeit();
        TStuecke Alte = R.Uebrige();
        const std::uint64_t Schwelle = std::max(MinTeilarbeit, Summe / (Threads * TeileJeThread));
        TStuecke Stuecke;
        for (std::unique_ptr<TStueck>& p : Alte) {
            if (p->Arbeit > Schwelle) {
                Fuege(*p, Verfeinerung, Stuecke);
            } else {
                Stuecke.push_back(std::move(p));
            }
        }
        R.Setze(std::move(Stuecke));
    }

private:
    // Stueck's parts, at least Mindestens where there are so many, behind Stuecke.
    void Fuege(const TStueck& Stueck, std::size_t Mindestens, TStuecke& Stuecke) {
        Teile.clear();
        Zerteile(Suchen[Stueck.Zuordnung], Stueck, Stueck.Schranke, Oben, Mindestens, Teile);
        for (TStueck& Teil : Teile) {
            Stuecke.push_back(std::make_unique<TStueck>(std::move(Teil)));
        }
    }

    std::vector<TSuche>& Suchen;
    const std::uint32_t Oben;
    std::vector<TStueck> Teile;
};

// What a round without a plan below Schnitt proves: at least Schnitt, and what its pieces'
// bounds prove beyond, up to Obergrenze. A piece cut during the round proves nothing of its own:
// its parts do.
std::uint32_t BeweisNachRunde(const TRunden& R, std::uint32_t Schnitt, std::uint32_t Obergrenze) {
    std::uint32_t Neu = Unerreichbar;
    for (const std::unique_ptr<TStueck>& p : R.Stuecke) {
        if (!p->Geteilt) {
            Neu = std::min(Neu, p->Schranke);
        }
    }
    return std::max(Schnitt, std::min(Neu, Obergrenze));
}

} // namespace

void SucheLangeZuege(TLaufdaten& Lauf, TSuchspeicher& Speicher, unsigned Threads) {
    Threads = std::clamp(Threads, 1u, MaxSuchthreads);
    TSuchspeicher::TInhalt& Inhalt = *Speicher.Inhalt;
    assert(!Inhalt.Stellungen.Geteilt);

    // Step 1. A surplus of some type: no plan at all.
    if (HatUeberschuss(Lauf.Tabelle, Lauf.Anzahl)) {
        return;
    }

    // Step 2. Both roots' searches on the run's shared table, given up when the run ends, after
    // its helpers.
    struct TAufgeben {
        TStellungstabellen& t;
        ~TAufgeben() { t.GibGeteilteAuf(); }
    } Aufgeben{Inhalt.Stellungen};
    const std::array<TZuordnung, 2> Wurzeln = Zuordnungen();
    std::vector<TSuche> Suchen = WurzelSuchen(Lauf, Inhalt, Wurzeln);

    // Step 3. What the roots' bounds prove before any search.
    std::uint32_t Bewiesen = WurzelBeweis(Suchen, Wurzeln);
    if (Bewiesen >= Unerreichbar) {
        return;
    }
    Lauf.SichtbareSchranke.store(Bewiesen, std::memory_order_relaxed);

    // Step 4. The literal order for a short stretch, which ends many runs outright.
    if (SucheErsteEtappe(Lauf, Suchen, Wurzeln)) {
        return;
    }
    // Its best plan so far is the first of its count in the search's order: the run ends with
    // it unless a cheaper one exists.
    const std::uint32_t Oben = Lauf.MinKopplungen;

    // Step 5. The first round's pieces, for this thread alone at first.
    TZerlegung Zerlegung(Suchen, Oben);
    TRunden R(Wurzeln, *Inhalt.Stellungen.Geteilt, Oben);
    Zerlegung.TeileWurzeln(R, Lauf, 1);
    THelfer Helfer(Lauf, R, Speicher, Threads);

    // Step 6. Rounds, each cut one step above what is proven, until the first plan found in the
    // search's order below a round's cut (the candidate) is proven the cheapest.
    std::uint32_t Obergrenze = Oben; // the candidate's count, once there is one
    for (;;) {
        if (Bewiesen >= Obergrenze || Bewiesen >= Unerreichbar) {
            break;
        }
        const std::uint32_t Schnitt = std::min(Bewiesen + Sprung, Obergrenze);
        Helfer.Runde(Schnitt);
        if (R.Fund) {
            // Step 6a. The first plan below Schnitt in the search's order, the candidate from
            // now on: cheaper than any before.
            const TVeroeffentlichung& Kandidat = *R.Fund->Plan;
            Obergrenze = Kandidat.Daten.Kopplungen;
            Lauf.MinKopplungen = Obergrenze;
            Lauf.Veroeffentliche(Kandidat);
            if (Obergrenze <= Bewiesen) {
                break;
            }
        } else {
            // Step 6b. No plan below Schnitt: what the round proves.
            Bewiesen = BeweisNachRunde(R, Schnitt, Obergrenze);
            if (Bewiesen < Unerreichbar) {
                Lauf.SichtbareSchranke.store(std::min(Bewiesen, Obergrenze),
                                             std::memory_order_relaxed);
            }
        }
        // Step 6c. The pieces that took the most cut finer for the next round, for the
        // threads that search it.
        Zerlegung.Verfeinere(R, Helfer.Suchende());
    }
}
