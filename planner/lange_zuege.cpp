#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "planner/aufzeichnung.h"
#include "planner/fadenpool.h"
#include "planner/runden.h"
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
// The calling thread searches the rounds itself, alone at first; once it has made Verteilschwelle
// steps, the helper threads join the round in progress (THelfer). A thread that runs out of
// pieces while others still search asks the one that has searched longest to cut its piece: that
// search ends, and the piece's parts one level or more below it take its place in the search's
// order (runden.h). What the ended search explored is in the shared table, so searching the
// parts again costs little more than a walk down to where it stopped. A thread that comes to a
// state another one is searching puts it off (inarbeit.h); a plan found in such a changed order
// is searched for again in the search's order (TSucher::Bearbeite).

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
        for (TAuftrag a = R.Nimm(Faden); a;) {
            TStueck& p = *a.Stueck;
            Teile.clear();
            if (a.Abnehmen) {
                try {
                    Zerteile(*Suchen[p.Zuordnung], p, a.Schranke, R.Oben, Verfeinerung, Teile);
                    Lauf.Zerteilt.fetch_add(1, std::memory_order_relaxed);
                } catch (...) {
                    R.Fehlschlag();
                }
                R.Uebernimm(p, std::move(Teile));
                a = R.Nimm(Faden);
                continue;
            }
            Schranke = 0;
            bool Etappe = false;
            try {
                Etappe = Bearbeite(p);
            } catch (...) {
                R.Fehlschlag();
            }
            if (Etappe && Anlauf) {
                R.Zurueck(Faden, p, Schranke, std::move(Teile));
                std::exchange(Anlauf, nullptr)();
                a = R.Nimm(Faden);
            } else {
                a = R.Weiter(Faden, p, Schranke, std::move(Teile));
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
            Lauf.Zerteilt.fetch_add(1, std::memory_order_relaxed);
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

    // After a round: the pieces that took a large share of its steps are cut finer, so that the
    // next round, which mostly repeats this one's work and more, keeps every one of Threads threads
    // busy.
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
        if (!p->Zerteilt) {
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
