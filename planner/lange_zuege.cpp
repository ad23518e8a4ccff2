#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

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

// Steps of the search in the literal order before the rounds begin.
constexpr std::uint64_t ErsteEtappe = std::uint64_t{1} << 10;
// Pieces per thread at least, so that the threads stay busy while the pieces differ in size.
constexpr std::size_t StueckeJeThread = 8;
// How far above what is proven a round cuts. A round that finds a plan above the proven bound
// leaves the rounds below it to show that none is cheaper.
constexpr std::uint32_t Sprung = 2;
constexpr std::uint32_t MaxZerlegung = 24;
// A piece that took more than a share of 1 / (threads * TeileJeThread) of a round's steps, and
// more than MinTeilarbeit, is cut into Verfeinerung pieces or more for the next.
constexpr std::uint64_t TeileJeThread = 8;
constexpr std::uint64_t MinTeilarbeit = 4096;
constexpr std::size_t Verfeinerung = 16;
constexpr std::size_t KeinFund = std::numeric_limits<std::size_t>::max();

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

struct TStueck {
    std::size_t Zuordnung;
    TSuche::TEinstieg Einstieg;
};

// What the threads of one run share: the pieces, the round, and what each piece proved.
struct TRunden {
    const std::array<TZuordnung, 2>& Wurzeln;
    TStellungstabelle& Tabelle;
    std::mutex M;
    std::condition_variable Los;
    std::condition_variable Fertig;
    std::uint32_t Nummer = 0;
    bool Schluss = false;
    unsigned Offen = 0;   // helpers still in this round
    unsigned Helfend = 0; // helpers not yet returned
    // Changed only between rounds.
    std::vector<TStueck> Stuecke;
    std::uint32_t Schnitt = 0;
    // The next piece to take, in order, and the earliest of this round that found a plan.
    std::atomic<std::size_t> Naechstes{0};
    std::atomic<std::size_t> Fund{KeinFund};
    // By piece: the fewest that a plan through it can cost, as far as proven, the steps of its
    // last search, and its plan.
    std::vector<std::uint32_t> Schranke;
    std::vector<std::uint64_t> Arbeit;
    std::vector<std::optional<TVeroeffentlichung>> Plan;
    std::exception_ptr Fehler;
    std::atomic<bool> Halt{false};

    TRunden(const std::array<TZuordnung, 2>& Wurzeln, TStellungstabelle& Tabelle)
        : Wurzeln(Wurzeln), Tabelle(Tabelle) {}

    // The pieces from now on; each one's bound at least Schranken's entry.
    void Setze(std::vector<TStueck> Neu, const std::vector<std::uint32_t>& Schranken) {
        Stuecke = std::move(Neu);
        Schranke = Schranken;
        for (std::size_t i = 0; i < Stuecke.size(); ++i) {
            Schranke[i] = std::max(Schranke[i], Stuecke[i].Einstieg.Knoten.Kopplungen);
        }
        Arbeit.assign(Stuecke.size(), 0);
        Plan.assign(Stuecke.size(), std::nullopt);
    }

    void Fehlschlag() {
        const std::lock_guard Sperre(M);
        if (!Fehler) {
            Fehler = std::current_exception();
        }
        Halt.store(true, std::memory_order_relaxed);
    }
};

// One helper thread: its own state of the run, its own memory, and both roots' searches.
// EineRunde: the calling thread helps in the round just begun, where no helper could start.
void Helfe(TLaufdaten& Lauf, TRunden& R, TSuchspeicher::TInhalt& Inhalt, bool EineRunde = false) {
    TFang Fang;
    std::optional<TLaufdaten> Hier;
    std::array<std::optional<TSuche>, 2> Suchen;
    static const TZugfolgen LeereFolge;
    struct TLoesen {
        TSuchspeicher::TInhalt& Inhalt;
        ~TLoesen() { Inhalt.Stellungen.Geteilt = nullptr; }
    } Loesen{Inhalt};
    try {
        Inhalt.Beginne();
        Inhalt.Stellungen.Nutze(R.Tabelle);
        Hier.emplace(Lauf.Tabelle, Lauf.Anzahl, Fang);
        Hier->Hilft(Lauf, R.Fund);
        for (std::size_t z = 0; z < 2; ++z) {
            Suchen[z].emplace(*Hier, Hier->Tabelle, LeereFolge, R.Wurzeln[z].Anweisungen, 2,
                              R.Wurzeln[z].Loks, Inhalt.Stellungen, TTabellenwahl::Geteilte,
                              Inhalt.Zaehlungen, Inhalt.Ausgabe);
        }
    } catch (...) {
        R.Fehlschlag();
    }
    const auto Bearbeite = [&](std::size_t i) {
        const TStueck& Stueck = R.Stuecke[i];
        const TKnoten& a = Stueck.Einstieg.Knoten;
        if (a.Kopplungen >= R.Schnitt || R.Fund.load(std::memory_order_relaxed) < i) {
            return;
        }
        TSuche& Suche = *Suchen[Stueck.Zuordnung];
        Hier->Stueck = i;
        Hier->MinKopplungen = R.Schnitt;
        Suche.Setze(Stueck.Einstieg);
        TLage Lage;
        const std::uint64_t Vorher = Hier->Suchschritte;
        try {
            const std::uint32_t Rest = Suche.Stufe(a, Lage);
            R.Schranke[i] =
                std::max(R.Schranke[i], static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                            Unerreichbar, std::uint64_t{a.Kopplungen} + Rest)));
        } catch (const TGefunden&) {
            R.Plan[i] = std::move(Fang.Veroeffentlichungen.back());
            Fang.Veroeffentlichungen.clear();
            std::size_t Bisher = R.Fund.load(std::memory_order_relaxed);
            while (i < Bisher && !R.Fund.compare_exchange_weak(Bisher, i)) {
            }
        } catch (const TUeberholt&) {
        }
        R.Arbeit[i] = Hier->Suchschritte - Vorher;
    };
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
        if (!R.Halt.load(std::memory_order_relaxed)) {
            try {
                // The pieces in order, so that the earliest plan is found first and the
                // pieces behind it can stop.
                for (std::size_t i; !R.Halt.load(std::memory_order_relaxed) &&
                                    (i = R.Naechstes.fetch_add(1)) < R.Stuecke.size();) {
                    Bearbeite(i);
                }
            } catch (...) {
                R.Fehlschlag();
            }
            Hier->Melde();
        }
        const std::lock_guard Sperre(R.M);
        if (--R.Offen == 0) {
            R.Fertig.notify_all();
        }
        if (EineRunde) {
            return;
        }
    }
}

// The helper threads of a run, ended and joined when it ends in any way.
class THelfer {
public:
    THelfer(TLaufdaten& Lauf, TRunden& R, TSuchspeicher& Speicher, unsigned Threads)
        : R(R), Lauf(Lauf), Threads(Threads) {
        Lauf.SichtbareSchritte.store(Lauf.Suchschritte, std::memory_order_relaxed);
        Speicher.Helfer(Threads - 1);
        for (unsigned t = 0; t < Threads; ++t) {
            TSuchspeicher::TInhalt& Inhalt = Speicher.Helfer(t);
            {
                const std::lock_guard Sperre(R.M);
                ++R.Helfend;
            }
            try {
                Speicher.Faeden.Ausfuehren([&Lauf, &R, &Inhalt] {
                    Helfe(Lauf, R, Inhalt);
                    const std::lock_guard Sperre(R.M);
                    if (--R.Helfend == 0) {
                        R.Fertig.notify_all();
                    }
                });
            } catch (...) {
                // No further thread can start (a process limit): the run goes on with those it
                // has, or on the calling thread alone.
                this->Threads = t;
                {
                    const std::lock_guard Sperre(R.M);
                    --R.Helfend;
                }
                Eigen = &Inhalt;
                break;
            }
        }
    }
    ~THelfer() { Beende(); }
    THelfer(const THelfer&) = delete;
    THelfer& operator=(const THelfer&) = delete;

    // Searches every piece with the cut at Schnitt.
    void Runde(std::uint32_t Schnitt);

private:
    void Beende() {
        std::unique_lock Sperre(R.M);
        R.Schluss = true;
        R.Los.notify_all();
        R.Fertig.wait(Sperre, [&] { return R.Helfend == 0; });
        Lauf.Suchschritte = Lauf.SichtbareSchritte.load(std::memory_order_relaxed);
    }

    TRunden& R;
    TLaufdaten& Lauf;
    unsigned Threads;
    // The memory the calling thread helps in when no helper thread runs.
    TSuchspeicher::TInhalt* Eigen = nullptr;
};

void THelfer::Runde(std::uint32_t Schnitt) {
    std::unique_lock Sperre(R.M);
    R.Schnitt = Schnitt;
    R.Fund.store(KeinFund, std::memory_order_relaxed);
    R.Naechstes.store(0, std::memory_order_relaxed);
    R.Offen = std::max(Threads, 1u);
    ++R.Nummer;
    R.Los.notify_all();
    if (Threads == 0) {
        Sperre.unlock();
        Helfe(Lauf, R, *Eigen, true);
        Sperre.lock();
    }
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

    // Stueck cut at the first depth that gives at least Mindestens pieces, each with at least
    // Schranke, the bound proven for the whole.
    void Teile(const TStueck& Stueck, std::uint32_t Schranke, std::size_t Mindestens,
               std::vector<TStueck>& Stuecke, std::vector<std::uint32_t>& Schranken) {
        TSuche& Suche = Suchen[Stueck.Zuordnung];
        for (std::uint32_t Tiefe = 1;; ++Tiefe) {
            Einstiege.clear();
            Suche.Setze(Stueck.Einstieg);
            Suche.Zerlege(Stueck.Einstieg.Knoten, Tiefe, Oben, Einstiege);
            if (Einstiege.size() >= Mindestens || Tiefe == MaxZerlegung) {
                break;
            }
        }
        for (TSuche::TEinstieg& Einstieg : Einstiege) {
            Stuecke.push_back({Stueck.Zuordnung, std::move(Einstieg)});
            Schranken.push_back(Schranke);
        }
    }

    // The first round's pieces: both roots cut for Threads threads.
    void TeileWurzeln(TRunden& R, const TLaufdaten& Lauf, unsigned Threads) {
        std::vector<TStueck> Stuecke;
        std::vector<std::uint32_t> Schranken;
        for (std::size_t z = 0; z < 2; ++z) {
            const TStueck Wurzel{z,
                                 {R.Wurzeln[z].Wurzel,
                                  Lauf.Tabelle,
                                  {ErsteGruppe(Lauf.Tabelle, Produdorf, Lauf.Anzahl),
                                   ErsteGruppe(Lauf.Tabelle, Herstaellen, Lauf.Anzahl)},
                                  2,
                                  {}}};
            Teile(Wurzel, 0, StueckeJeThread * Threads / 2, Stuecke, Schranken);
        }
        R.Setze(std::move(Stuecke), Schranken);
    }

    // After a round: the pieces that took a large share of its steps are cut finer, so that the
    // next round, which mostly repeats this one's work and more, keeps every thread busy.
    void Verfeinere(TRunden& R, unsigned Threads) {
        const std::uint64_t Summe =
            std::accumulate(R.Arbeit.begin(), R.Arbeit.end(), std::uint64_t{0});
        const std::uint64_t Schwelle = std::max(MinTeilarbeit, Summe / (Threads * TeileJeThread));
        std::vector<TStueck> Stuecke;
        std::vector<std::uint32_t> Schranken;
        for (std::size_t i = 0; i < R.Stuecke.size(); ++i) {
            if (R.Arbeit[i] > Schwelle) {
                Teile(R.Stuecke[i], R.Schranke[i], Verfeinerung, Stuecke, Schranken);
            } else {
                Stuecke.push_back(std::move(R.Stuecke[i]));
                Schranken.push_back(R.Schranke[i]);
            }
        }
        R.Setze(std::move(Stuecke), Schranken);
    }

private:
    std::vector<TSuche>& Suchen;
    const std::uint32_t Oben;
    std::vector<TSuche::TEinstieg> Einstiege;
};

// What a round without a plan below Schnitt proves: at least Schnitt, and what its pieces'
// bounds prove beyond, up to Obergrenze.
std::uint32_t BeweisNachRunde(const TRunden& R, std::uint32_t Schnitt, std::uint32_t Obergrenze) {
    std::uint32_t Neu = Unerreichbar;
    for (const std::uint32_t s : R.Schranke) {
        Neu = std::min(Neu, s);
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

    // Step 5. The first round's pieces, and the helpers that search them with this thread.
    TZerlegung Zerlegung(Suchen, Oben);
    TRunden R(Wurzeln, *Inhalt.Stellungen.Geteilt);
    Zerlegung.TeileWurzeln(R, Lauf, Threads);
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
        const std::size_t Fund = R.Fund.load(std::memory_order_relaxed);
        if (Fund != KeinFund) {
            // Step 6a. The first plan below Schnitt in the search's order, the candidate from
            // now on: cheaper than any before.
            const TVeroeffentlichung& Kandidat = *R.Plan[Fund];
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
        // Step 6c. The pieces that took the most cut finer for the next round.
        Zerlegung.Verfeinere(R, Threads);
    }
}
