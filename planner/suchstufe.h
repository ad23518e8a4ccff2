// The fast search's working parts, shared by the files that make it up: its limits, what a
// level shares with its children, and the search with its working state (TSuche). Each part's
// work lives in a file of its own: the step (suchstufe.cpp), the state key (suchschluessel.cpp),
// the two bounds (wechselschranke.cpp, gemeinsame_schranke.cpp), the output (suchausgabe.cpp)
// and the memory (suchspeicher.cpp); the drivers are suche.cpp and lange_zuege.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "planner/kosten.h"
#include "planner/phasen.h"
#include "planner/suche.h"
#include "planner/zustandstabelle.h"

namespace Suchkern {

// Memory budget of the table of explored states. A run starts with a small part of it and
// touches more only as it stores more states. Tables of up to ten groups per source, whose keys
// have at most 23 words, get 32 MiB, as always; long trains explore far more states and get
// 192 MiB, in a table for keys of 23 words or one for the longest keys.
constexpr std::size_t KurzeSchluessel = 23;
constexpr std::size_t ZustandsBudget = 32u * 1024 * 1024;
constexpr std::size_t ZustandsBudgetLang = 192u * 1024 * 1024;
constexpr std::uint32_t KurzeZuege = 10;
// A run over long trains holds at most this much in its table of explored states and its
// threads together, whatever the count of threads asked for.
constexpr std::size_t LaufBudget = 256u * 1024 * 1024;
// What a helper thread may touch besides the shared table (its stack down the deepest path, its
// memory of counts, of the cheap bound and of output, its allocator's arena): measured some
// 0.1 to 0.7 MiB.
constexpr std::size_t JeFaden = 1024u * 1024;
// The rest of the process: the task, the pieces of a round, the main search's memory.
constexpr std::size_t Grundbedarf = 8u * 1024 * 1024;
// The table that all threads of a run over long trains share. Its slots are a power of two: for
// the longest keys 2^18 slots of four places of 58 words (232 MiB), for keys of 23 words 2^19
// of 26 words (208 MiB), as with any budget up to twice as large.
constexpr std::size_t GeteiltesBudget = 232u * 1024 * 1024;
constexpr std::size_t GeteilteTabelleBytes(std::size_t Worte) {
    const std::size_t Fach = 4 * 4 * (3 + Worte);
    return std::bit_floor(GeteiltesBudget / Fach) * Fach;
}
static_assert(GeteilteTabelleBytes(MaxSchluesselworte) + MaxSuchthreads * JeFaden + Grundbedarf <=
                  LaufBudget,
              "the shared table and the most threads of a run fit its budget");

// One entry of the path: a take or a manoeuvre line as its record, turned into text only when it
// is published.
using TZug = TPlanschritt;

constexpr int KeinSlot = -1;
constexpr TStation KeineQuelle = 255;
// A bound above every real coupling count: no completion at all.
constexpr std::uint32_t Unerreichbar = 1u << 30;
// More changes of destination than any source can make: its wagons cannot all be delivered.
constexpr std::uint32_t KeinWeg = 1000;
// Lanes of the joint bound: every slot that some group reads, at both destinations.
constexpr std::size_t MaxSpuren = 2 * 26;
constexpr std::int8_t KeineSpur = -1;
// A lane's count of wagons: 16 bits, so that the compiler works on eight lanes at a time. A slot
// whose need does not fit below KeinWert gets no lane (the bound is then only less sharp).
using TWagen = std::int16_t;
// Wagons brought to a slot on no path at all, or more than its need: above every need.
constexpr TWagen KeinWert = std::numeric_limits<TWagen>::max();

// The cheap bound's counts of one source, kept by what they are made from: the source's first
// group and its wagons, and the needs of the slots that its groups read. They hold for one task:
// every run forgets them (Leeren). Direct-mapped; a place taken by another count is overwritten.
class TWechselgedaechtnis {
public:
    // Words of a key at most: source and first group, its wagons, a need per deciding slot.
    static constexpr std::size_t MaxWorte = 2 + 2 * 26;
    using TKey = std::array<std::uint32_t, MaxWorte>;
    // The counts for Key's first Worte words, if kept.
    bool Finde(const TKey& Key, std::size_t Worte, std::uint64_t Hash,
               std::array<std::uint32_t, 2>& Wechsel) const {
        if (Plaetze.empty()) {
            return false;
        }
        const std::uint32_t* p = Platz(Hash);
        if (p[0] != Generation || p[1] != Worte ||
            !std::equal(Key.begin(), Key.begin() + static_cast<std::ptrdiff_t>(Worte), p + 4)) {
            return false;
        }
        Wechsel = {p[2], p[3]};
        return true;
    }
    void Merke(const TKey& Key, std::size_t Worte, std::uint64_t Hash,
               const std::array<std::uint32_t, 2>& Wechsel) {
        if (Plaetze.empty()) {
            Plaetze.assign(Anzahl * Breite, 0);
        }
        std::uint32_t* p = Platz(Hash);
        p[0] = Generation;
        p[1] = static_cast<std::uint32_t>(Worte);
        p[2] = Wechsel[0];
        p[3] = Wechsel[1];
        std::copy_n(Key.begin(), Worte, p + 4);
    }
    void Leeren() {
        if (++Generation == 0) {
            std::fill(Plaetze.begin(), Plaetze.end(), 0u);
            Generation = 1;
        }
    }

private:
    static constexpr std::size_t Anzahl = 512;
    static constexpr std::size_t Breite = 4 + MaxWorte; // generation, words, counts, key
    const std::uint32_t* Platz(std::uint64_t Hash) const {
        return Plaetze.data() + (Hash & (Anzahl - 1)) * Breite;
    }
    std::uint32_t* Platz(std::uint64_t Hash) {
        return Plaetze.data() + (Hash & (Anzahl - 1)) * Breite;
    }
    std::vector<std::uint32_t> Plaetze;
    std::uint32_t Generation = 1;
};

// The tables of explored states of a thread's runs: one for short trains, touched by every run,
// and two for long trains, by key length, made when a run first needs one. Each keeps its
// layout for its whole life, so that a run reuses the pages an earlier one touched.
struct TZustandstabellen {
    TZustandstabelle Kurz{KurzeSchluessel, ZustandsBudget};
    std::unique_ptr<TZustandstabelle> LangKurzerSchluessel;
    std::unique_ptr<TZustandstabelle> Lang;
    // A run over long trains on several threads: one table that they share, made by the first
    // search of the run, and what this thread added to it.
    bool Teilen = false;
    std::array<std::unique_ptr<TZustandstabelle>, 2> GeteilteTabellen; // by key length
    TZustandstabelle* Geteilt = nullptr;
    TZustandstabelle::TNeueEintraege NeueGeteilte;
    // The cheap bound's counts of this thread's searches.
    TWechselgedaechtnis Wechsel;

    // From now on the searches of this thread use the shared table t, with a count of their
    // own new entries from 0.
    void Nutze(TZustandstabelle& t) {
        Geteilt = &t;
        NeueGeteilte = {};
    }

    TZustandstabelle& Fuer(std::size_t Worte, std::uint32_t Gruppen) {
        if (Geteilt) {
            return *Geteilt;
        }
        if (Teilen) {
            // Kept from run to run, emptied by the run that used it (SucheLangeZuege), so that
            // the next one starts at once.
            const std::size_t Art = Worte <= KurzeSchluessel ? 0 : 1;
            auto& t = GeteilteTabellen[Art];
            if (!t) {
                // One shared table at a time: the other length's goes before this one is made.
                GeteilteTabellen[1 - Art].reset();
                t = std::make_unique<TZustandstabelle>(
                    Worte <= KurzeSchluessel ? KurzeSchluessel : MaxSchluesselworte,
                    GeteiltesBudget, TZustandstabelle::TGeteilt{});
            }
            Nutze(*t);
            return *Geteilt;
        }
        if (Worte <= KurzeSchluessel && Gruppen <= KurzeZuege) {
            return Kurz;
        }
        auto& t = Worte <= KurzeSchluessel ? LangKurzerSchluessel : Lang;
        if (!t) {
            t = std::make_unique<TZustandstabelle>(Worte <= KurzeSchluessel ? KurzeSchluessel
                                                                            : MaxSchluesselworte,
                                                   ZustandsBudgetLang);
        }
        return *t;
    }
    void Leeren() {
        Wechsel.Leeren();
        Kurz.Leeren();
        for (auto* t : {LangKurzerSchluessel.get(), Lang.get()}) {
            if (t) {
                t->Leeren();
            }
        }
    }
};

// The destination slots whose need is less than the two sources still hold for it, one lane each
// in the joint bound's counts.
struct TSpuren {
    std::uint32_t Anzahl = 0;
    std::array<TWagen, MaxSpuren> Deckel; // the present need, below KeinWert
    // Spur[d][s]: the lane of slot s at destination d, or KeineSpur.
    std::array<std::array<std::int8_t, MaxGruppen>, 2> Spur;
};

// Where one source's count for one first destination lies in the search's store of counts.
struct TGezaehlt {
    bool Bereit = false;
    bool Vollstaendig = false; // every later layer would repeat the last
    std::uint32_t Schichten = 0;
    std::size_t Anfang = 0;
};

// What the children of one level share: the table after the level's take. Their keys differ
// only in word 0 (roles and mode), and each child's lower bound comes from the changes of
// destination that each source needs. Each part is filled when a child first asks for it.
struct TLage {
    bool Bereit = false;
    bool WechselBereit = false;
    // The key's words up to the table's key words, once Bereit.
    TSchluessel Schluessel{TSchluessel::TUngefuellt{}};
    std::uint64_t Rumpf = 0;
    // Wechsel[q][d - Konsuweiler]: fewest changes of destination of source q's deliveries when
    // the first goes to d (KeinWeg: none can).
    std::array<std::array<std::uint32_t, 2>, 2> Wechsel{};
    // The parent's situation, and a source whose changes the parent's take left as they were
    // there (its groups and the needs they read are the same), or KeineQuelle.
    const TLage* Vorher = nullptr;
    TStation Unveraendert = KeineQuelle;
    // The joint bound's lanes, and its counts by source and first destination, once asked: the
    // children of a level share them.
    bool SpurenBereit = false;
    TSpuren Spuren;
    std::array<std::array<TGezaehlt, 2>, 2> Gezaehlt{};
};

// A node of the search as its parent enters it: the roles of the stations (the active pairing
// first), whether both trains are coupled, and the coupling operations of the path to it. The
// rest of its state is the search's working state (TSuche), shared by all children of a level.
struct TKnoten {
    TStation Ziel;
    TStation Quelle;
    TStation AnderesZiel;
    TStation AndereQuelle;
    bool WechselFrei;
    std::uint32_t Kopplungen;
};

// What a planning run hands to the display, kept from one publication to the next: a line is
// rebuilt only when the plan's entry differs from what it was made from, and every text keeps
// its buffer.
struct TAusgabe {
    TAnweisungen Anweisungen;
    TZugfolgen Zugfolge;
    std::array<std::optional<TZug>, MaxAnweisungen> Gemacht;
    // The records, with the room of their steps kept as well, and the publication built of all.
    TPlanDaten Daten;
    TPlanPuffer Plan;

    // A new run builds every text anew.
    void Vergessen() { Gemacht.fill(std::nullopt); }
};

// Where the search asks for the joint bound, learnt as it goes: by how far the cheap bound fell
// short of a cut (the gap), how often the joint one then cut. A gap where it cuts less than every
// other time is asked only now and then: a cut saves a subtree, but one the table of explored
// states would mostly have cut on the next visit, and the count costs some dozen levels. The
// counts of the latest tries weigh most. Which levels ask changes only the steps, never
// what is published: every bound is sound.
class TErfolge {
public:
    bool Fragen(std::uint32_t Luecke) {
        TLuecke& l = Je[std::min<std::uint32_t>(Luecke, MaxLuecke)];
        if (l.Versuche < Anlauf || l.Treffer * Kehrwert >= l.Versuche) {
            return true;
        }
        // Rarely cut: one try in Pause keeps the count up to date.
        return ++l.Ausgelassen % Pause == 0;
    }
    void Merke(std::uint32_t Luecke, bool Schnitt) {
        TLuecke& l = Je[std::min<std::uint32_t>(Luecke, MaxLuecke)];
        ++l.Versuche;
        l.Treffer += Schnitt;
        if (l.Versuche == Fenster) {
            l.Versuche /= 2;
            l.Treffer /= 2;
        }
    }

private:
    static constexpr std::uint32_t MaxLuecke = 31;
    static constexpr std::uint32_t Anlauf = 8;   // tries before a gap is judged
    static constexpr std::uint32_t Kehrwert = 2; // asked while it cuts at least every other time
    static constexpr std::uint32_t Pause = 64;
    static constexpr std::uint32_t Fenster = 256;
    struct TLuecke {
        std::uint32_t Versuche = 0;
        std::uint32_t Treffer = 0;
        std::uint32_t Ausgelassen = 0;
    };
    std::array<TLuecke, MaxLuecke + 1> Je{};
};

// What one run of deliveries has taken so far, by destination slot. A slot's count holds for the
// run in which it was last touched only, so that a run, which mostly ends after a few groups,
// starts without clearing the slots of all groups behind it.
class TLaufzaehler {
public:
    void NeuerLauf() { ++Nummer; }
    std::uint64_t& operator[](int Slot) {
        const auto s = static_cast<std::size_t>(Slot);
        if (Marke[s] != Nummer) {
            Marke[s] = Nummer;
            Genommen[s] = 0;
        }
        return Genommen[s];
    }

private:
    std::array<std::uint64_t, MaxGruppen> Genommen;
    std::array<std::uint32_t, MaxGruppen> Marke{};
    std::uint32_t Nummer = 0;
};

// One search from one root: the working state of the path, changed in place by each level
// and restored before it returns, and what is fixed for the whole search.
class TSuche {
public:
    TSuche(TLaufZustand& Lauf, const TZugTabelle& Tabelle, const TZugfolgen& Zugfolge,
           const TAnweisungen& Anweisungen, std::uint32_t Zeilen,
           const std::array<TLokfahrt, 2>& Loks, TZustandstabellen& Zustaende,
           std::vector<TWagen>& Zaehlungen, TAusgabe& Ausgabe);

    // Enters a level and returns a lower bound of what any completion from its state costs
    // beyond its Kopplungen (Unerreichbar: there is none).
    std::uint32_t Stufe(const TKnoten& Knoten, TLage& Lage);
    // The bound and the key of the root level, as Stufe computes them.
    TStufenblick Blick(const TKnoten& Knoten);

    // A level as the search enters it: its node and the state of the path then.
    struct TStand {
        TKnoten Knoten;
        TZugTabelle Tabelle;
        std::array<std::uint32_t, 2> Erste;
        std::uint32_t Zeilen;
        std::vector<TZug> Pfad; // the entries from StartZeilen on
    };
    // The levels Tiefe levels below the one entered with Knoten, in the order in which the
    // search enters them, each level that completes a plan on the way as well, and none that
    // costs Grenze or more. Their subtrees hold every plan below Grenze, in the search's order.
    void Zerlege(const TKnoten& Knoten, std::uint32_t Tiefe, std::uint32_t Grenze,
                 std::vector<TStand>& Staende);
    // Puts the path into Stand's state, for a Stufe with Stand's node.
    void Setze(const TStand& Stand);

private:
    bool Leer(TStation Quelle) const { return Erste[Quelle] >= n[Quelle]; }
    int BedarfsSlot(TStation Ziel, TStation Quelle, std::uint32_t g) const {
        return Slot[Ziel - Konsuweiler][Quelle][g];
    }
    void Bereite(TLage& Lage) const;
    void BereiteWechsel(TLage& Lage) const;

    // The groups left in a source as the counts of changes read them. Only the first m entries
    // are filled: zeroing room for forty groups at every level would cost more than a count.
    struct TRest {
        std::uint32_t m = 0;
        std::array<std::uint32_t, MaxGruppen> InGruppe;
        std::array<std::array<int, MaxGruppen>, 2> SlotBei; // destination slot of the i-th group
        std::array<std::array<std::uint32_t, MaxGruppen>, 2> Bedarf; // present need there
        // Both destinations need its type, together at least its wagons.
        std::array<bool, MaxGruppen> Teilbar;
    };
    TRest Rest(TStation Quelle) const;
    void ZaehleWechsel(TStation Quelle, std::array<std::uint32_t, 2>& Wechsel) const;
    static std::uint32_t Mindestkosten(const TKnoten& Knoten, const TLage& Lage, bool AndereLeer);

    void BereiteSpuren(TLage& Lage) const;
    // By number of changes (rows), for each lane: the fewest wagons that a source brings to the
    // lane's slot.
    using TJeWechsel = std::array<TWagen, MaxLaeufe * MaxSpuren>;
    std::uint32_t ZaehleGebunden(const TRest& Rest, const TSpuren& Spuren, int Erstes,
                                 std::uint32_t Schichten, TJeWechsel& Wenigste) const;
    std::uint32_t GemeinsameSchranke(const TKnoten& Knoten, TLage& Lage, std::uint32_t Schwelle);
    TSchluessel SchluesselFuer(const TKnoten& Knoten, const TLage& Lage) const;
    void Zeile(TZug Zug) { Pfad[Zeilen++] = Zug; }
    template <typename TKind> void Zweige(const TKnoten& Knoten, TKind&& Kind);
    void Veroeffentliche() const;

    // Fixed for the whole search.
    TLaufZustand& Lauf; // the best count, the steps and the display of the planning run
    const TZugfolgen& StartFolge;
    const std::uint32_t StartZeilen; // the root's lines, before the path's
    // The locomotive lines, from the root's pairings.
    const std::array<TLokfahrt, 2> Loks;
    TZustandstabelle* Zustaende = nullptr;           // the table for this task's keys
    TZustandstabelle::TNeueEintraege& NeueEintraege; // this thread's, in a shared table
    TWechselgedaechtnis& Wechselgedaechtnis;
    std::array<std::uint32_t, 2> n{};
    std::array<std::array<char, MaxGruppen>, 2> Typ{};
    // Slot at destination Ziel that AnzahlVon reads for the type of source group g, or KeinSlot.
    std::array<std::array<std::array<int, MaxGruppen>, 2>, 2> Slot{};
    // The next slot after g that holds wagons at the start; slots behind the first group with
    // wagons are untouched by every take, which only ever takes from the first.
    std::array<std::array<std::uint32_t, MaxGruppen>, 2> Naechste{};
    // The destination slots that some source group can change, in key order.
    std::array<std::array<int, MaxGruppen>, 2> Schluesselslots{};
    std::array<std::uint32_t, 2> SchluesselslotAnzahl{};
    // Bezug[q][d - Konsuweiler][s]: the groups of source q (one bit each) whose type reads
    // slot s at destination d.
    std::array<std::array<std::array<std::uint64_t, MaxGruppen>, 2>, 2> Bezug{};
    static_assert(MaxGruppen < 64, "one bit per group, and a shift by the group count");
    // Key words in use: the header, the two first groups and the deciding slots.
    std::size_t Schluesselworte = 3;
    // The lines before this search's own (the root's), copied into the run's output at the first
    // publication.
    const TAnweisungen& StartAnweisungen;
    TAusgabe& Ausgabe;
    mutable bool AusgabeBegonnen = false;

    // How often the joint bound cut, by how far the cheap bound fell short.
    TErfolge Gemeinsam;
    // The joint bound's counts of the levels on the path, in the order of their levels: a level
    // drops what its children added when it returns.
    std::vector<TWagen>& Zaehlungen;

    // The state of the path, changed in place and restored on return.
    TZugTabelle Tabelle;
    std::array<std::uint32_t, 2> Erste{};
    std::array<TZug, MaxAnweisungen> Pfad; // entries from StartZeilen to Zeilen - 1 are set
    std::uint32_t Zeilen;                  // lines of the plan so far, the root's with them
};

// The two roots of a run, in its order.
inline constexpr std::array<TKnoten, 2> Wurzelknoten{
    TKnoten{Konsuweiler, Herstaellen, Verberau, Produdorf, true, 0},
    TKnoten{Konsuweiler, Produdorf, Verberau, Herstaellen, true, 0}};

} // namespace Suchkern

// A run's memory: the main search's and one for each helper thread of a run over long trains.
struct TSuchspeicher::TInhalt {
    Suchkern::TZustandstabellen Zustaende;
    std::vector<Suchkern::TWagen> Zaehlungen;
    Suchkern::TAusgabe Ausgabe;
    // Whether the run's task has a surplus, once its first search has looked.
    std::optional<bool> Ueberschuss;
    // Makes it ready for the next run: what it learnt of the last run's task is forgotten, the
    // memory it touched is kept.
    void Beginne();
};
