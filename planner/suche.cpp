#include "planner/suche.h"

#include <algorithm>
#include <array>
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

#include "planner/fadenpool.h"
#include "planner/kosten.h"
#include "planner/phasen.h"
#include "planner/zustandstabelle.h"

namespace {

// Memory budget of the table of explored states. A run starts with a small part of it and
// touches more only as it stores more states. Tables of up to ten groups per source, whose keys
// have at most 23 words, get 32 MiB, as always; long trains explore far more states and get
// 192 MiB, in a table for keys of 23 words or one for the longest keys.
constexpr std::size_t KurzeSchluessel = 23;
constexpr std::size_t ZustandsBudget = 32u * 1024 * 1024;
constexpr std::size_t ZustandsBudgetLang = 192u * 1024 * 1024;
constexpr std::uint32_t KurzeZuege = 10;
// The table that all threads of a run over long trains share.
constexpr std::size_t GeteiltesBudget = 320u * 1024 * 1024;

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

// The tables of explored states of a thread's runs: one for short trains, touched by every run,
// and two for long trains, by key length, made when a run first needs one. Each keeps its
// layout for its whole life, so that a run reuses the pages an earlier one touched.
struct TZustandstabellen {
    TZustandstabelle Kurz{KurzeSchluessel, ZustandsBudget};
    std::unique_ptr<TZustandstabelle> LangKurzerSchluessel;
    std::unique_ptr<TZustandstabelle> Lang;
    // A run over long trains on several threads: one table that they share, made by the first
    // search of the run.
    bool Teilen = false;
    std::array<std::unique_ptr<TZustandstabelle>, 2> GeteilteTabellen; // by key length
    TZustandstabelle* Geteilt = nullptr;

    TZustandstabelle& Fuer(std::size_t Worte, std::uint32_t Gruppen) {
        if (Geteilt) {
            return *Geteilt;
        }
        if (Teilen) {
            // Kept from run to run, emptied by the run that used it (SucheLangeZuege), so that
            // the next one starts at once.
            auto& t = GeteilteTabellen[Worte <= KurzeSchluessel ? 0 : 1];
            if (!t) {
                t = std::make_unique<TZustandstabelle>(
                    Worte <= KurzeSchluessel ? KurzeSchluessel : ZustandsWorte, GeteiltesBudget,
                    TZustandstabelle::TGeteilt{});
            }
            Geteilt = t.get();
            return *Geteilt;
        }
        if (Worte <= KurzeSchluessel && Gruppen <= KurzeZuege) {
            return Kurz;
        }
        auto& t = Worte <= KurzeSchluessel ? LangKurzerSchluessel : Lang;
        if (!t) {
            t = std::make_unique<TZustandstabelle>(
                Worte <= KurzeSchluessel ? KurzeSchluessel : ZustandsWorte, ZustandsBudgetLang);
        }
        return *t;
    }
    void Leeren() {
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
    TZustand Zustand{TZustand::TUngefuellt{}}; // words up to the table's key words, once Bereit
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

// A level as its parent calls it.
struct TAufruf {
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
    // The records, with the room of their steps kept as well.
    TPlanDaten Daten;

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

// One search from one root call: the working state of the path, changed in place by each level
// and restored before it returns, and what is fixed for the whole search.
class TSuche {
public:
    TSuche(TLaufZustand& Lauf, const TZugTabelle& Tabelle, const TZugfolgen& Zugfolge,
           const TAnweisungen& Anweisungen, std::uint32_t Schritt,
           const std::array<TLokfahrt, 2>& Loks, TZustandstabellen& Zustaende,
           std::vector<TWagen>& Zaehlungen, TAusgabe& Ausgabe);

    // Enters a level and returns a lower bound of what any completion from its state costs
    // beyond its Kopplungen (Unerreichbar: there is none).
    std::uint32_t Stufe(const TAufruf& Aufruf, TLage& Lage);
    // The bound and the key of the root level, as Stufe computes them.
    TStufenblick Blick(const TAufruf& Aufruf);

    // A level as the search enters it: its call and the state of the path then.
    struct TStand {
        TAufruf Aufruf;
        TZugTabelle Tabelle;
        std::array<std::uint32_t, 2> Erste;
        std::uint32_t Schritt;
        std::vector<TZug> Pfad; // the entries from StartSchritt on
    };
    // The levels Tiefe levels below the one entered with Aufruf, in the order in which the
    // search enters them, each level that completes a plan on the way as well, and none that
    // costs Grenze or more. Their subtrees hold every plan below Grenze, in the search's order.
    void Zerlege(const TAufruf& Aufruf, std::uint32_t Tiefe, std::uint32_t Grenze,
                 std::vector<TStand>& Staende);
    // Puts the path into Stand's state, for a Stufe with Stand's call.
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
        std::array<std::uint32_t, MaxGruppen> Vorrat;
        std::array<std::array<int, MaxGruppen>, 2> SlotBei; // destination slot of the i-th group
        std::array<std::array<std::uint32_t, MaxGruppen>, 2> Bedarf; // present need there
        // Both destinations need its type, together at least its wagons.
        std::array<bool, MaxGruppen> Teilbar;
    };
    TRest Rest(TStation Quelle) const;
    void ZaehleWechsel(TStation Quelle, std::array<std::uint32_t, 2>& Wechsel) const;
    static std::uint32_t Mindestkosten(const TAufruf& Aufruf, const TLage& Lage, bool AndereLeer);

    void BereiteSpuren(TLage& Lage) const;
    // By number of changes (rows), for each lane: the fewest wagons that a source brings to the
    // lane's slot.
    using TJeWechsel = std::array<TWagen, MaxLaeufe * MaxSpuren>;
    std::uint32_t ZaehleGebunden(const TRest& Rest, const TSpuren& Spuren, int Erstes,
                                 std::uint32_t Schichten, TJeWechsel& Wenigste) const;
    std::uint32_t GemeinsameSchranke(const TAufruf& Aufruf, TLage& Lage, std::uint32_t Schwelle);
    TZustand Schluessel(const TAufruf& Aufruf, const TLage& Lage) const;
    void Zeile(TZug Zug) { Pfad[Schritt++] = Zug; }
    template <typename TKind> void Zweige(const TAufruf& Aufruf, TKind&& Kind);
    void Veroeffentliche() const;

    // Fixed for the whole search.
    TLaufZustand& Lauf; // the best count, the steps and the display of the planning run
    const TZugfolgen& StartFolge;
    const std::uint32_t StartSchritt;
    // The locomotive lines, from the root call's pairings.
    const std::array<TLokfahrt, 2> Loks;
    TZustandstabelle* Zustaende = nullptr; // the table for this task's keys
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
    // The root call's lines, copied into the run's output at the first publication.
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
    std::array<TZug, MaxAnweisungen> Pfad; // entries from StartSchritt to Schritt - 1 are set
    std::uint32_t Schritt;
};

TSuche::TSuche(TLaufZustand& Lauf, const TZugTabelle& Start, const TZugfolgen& Zugfolge,
               const TAnweisungen& Anweisungen, std::uint32_t Schritt,
               const std::array<TLokfahrt, 2>& Loks, TZustandstabellen& Tabellen,
               std::vector<TWagen>& Zaehlungen, TAusgabe& Ausgabe)
    : Lauf(Lauf), StartFolge(Zugfolge), StartSchritt(Schritt), Loks(Loks),
      StartAnweisungen(Anweisungen), Ausgabe(Ausgabe), Zaehlungen(Zaehlungen), Tabelle(Start),
      Schritt(Schritt) {
    Zaehlungen.clear();
    for (TStation q : {Produdorf, Herstaellen}) {
        n[q] = Lauf.Anzahl[q];
        Erste[q] = ErsteGruppe(Tabelle, q, Lauf.Anzahl);
        std::uint32_t Nach = n[q];
        for (std::uint32_t g = n[q]; g-- > 0;) {
            Naechste[q][g] = Nach;
            if (Tabelle[q][g].Anzahl != 0) {
                Nach = g;
            }
        }
        for (std::uint32_t g = 0; g < n[q]; ++g) {
            Typ[q][g] = Tabelle[q][g].Typ;
        }
    }
    for (TStation z : {Konsuweiler, Verberau}) {
        // The slot that AnzahlVon reads at z, by type letter.
        std::array<std::int8_t, 256> LetzterSlot;
        LetzterSlot.fill(KeinSlot);
        for (std::uint32_t s = 0; s < Lauf.Anzahl[z]; ++s) {
            LetzterSlot[static_cast<unsigned char>(Tabelle[z][s].Typ)] =
                static_cast<std::int8_t>(s);
        }
        std::array<bool, MaxGruppen> ImSchluessel{};
        for (TStation q : {Produdorf, Herstaellen}) {
            for (std::uint32_t g = 0; g < n[q]; ++g) {
                const int Letzter = LetzterSlot[static_cast<unsigned char>(Typ[q][g])];
                Slot[z - Konsuweiler][q][g] = Letzter;
                if (Letzter != KeinSlot) {
                    ImSchluessel[Letzter] = true;
                    Bezug[q][z - Konsuweiler][Letzter] |= std::uint64_t{1} << g;
                }
            }
        }
        for (std::uint32_t s = 0; s < MaxGruppen; ++s) {
            if (ImSchluessel[s]) {
                Schluesselslots[z - Konsuweiler][SchluesselslotAnzahl[z - Konsuweiler]++] =
                    static_cast<int>(s);
            }
        }
        Schluesselworte += SchluesselslotAnzahl[z - Konsuweiler];
    }
    assert(Schluesselworte <= ZustandsWorte);
    Zustaende = &Tabellen.Fuer(Schluesselworte, std::max(n[Produdorf], n[Herstaellen]));
}

TSuche::TRest TSuche::Rest(TStation Quelle) const {
    TRest r;
    std::uint32_t& m = r.m;
    for (std::uint32_t g = Erste[Quelle]; g < n[Quelle]; g = Naechste[Quelle][g], ++m) {
        r.Vorrat[m] = Tabelle[Quelle][g].Anzahl;
        for (int d = 0; d < 2; ++d) {
            r.SlotBei[d][m] = Slot[d][Quelle][g];
            r.Bedarf[d][m] =
                r.SlotBei[d][m] == KeinSlot ? 0 : Tabelle[Konsuweiler + d][r.SlotBei[d][m]].Anzahl;
        }
        r.Teilbar[m] = r.Bedarf[0][m] > 0 && r.Bedarf[1][m] > 0 &&
                       std::uint64_t{r.Bedarf[0][m]} + r.Bedarf[1][m] >= r.Vorrat[m];
    }
    return r;
}

// Fewest changes of destination that the deliveries of the wagons left in Quelle need, once
// with the first delivery to Konsuweiler and once to Verberau. The deliveries form runs to one
// destination each, alternating. Relaxed: the destinations' present needs hold for every run, as
// if the other source and the source's earlier runs took nothing (needs only fall). Within one
// run the wagons of a type that go whole must fit that type's present need together. A run may
// end in a group taken in part (the destination then has some need left for it, and both
// destinations together need all of it); its rest opens the next run, counted as taking nothing.
void TSuche::ZaehleWechsel(TStation Quelle, std::array<std::uint32_t, 2>& Wechsel) const {
    // Changes after the first run, once for a first run to Konsuweiler [0] and once for
    // one to Verberau [1].
    using TPaar = std::array<std::uint32_t, 2>;
    const auto Min = [](TPaar& a, const TPaar& b) {
        a[0] = std::min(a[0], b[0]);
        a[1] = std::min(a[1], b[1]);
    };

    const TRest r = Rest(Quelle);
    const std::uint32_t m = r.m;
    const auto& Vorrat = r.Vorrat;
    const auto& SlotBei = r.SlotBei;
    const auto& Bedarf = r.Bedarf;
    const auto& Teilbar = r.Teilbar;

    // Bei[i][d][r]: when the runs so far cover the groups before i and the last one went to d;
    // r: group i was taken in part there and its rest opens the next run.
    std::array<std::array<std::array<TPaar, 2>, 2>, MaxGruppen + 1> Bei;
    for (std::uint32_t i = 0; i <= m; ++i) {
        for (auto& c : Bei[i]) {
            c = {TPaar{KeinWeg, KeinWeg}, TPaar{KeinWeg, KeinWeg}};
        }
    }
    TPaar Beste = m == 0 ? TPaar{0, 0} : TPaar{KeinWeg, KeinWeg};
    const auto Danach = [&](std::uint32_t k, int d, const TPaar& Kosten) {
        Min(k == m ? Beste : Bei[k][d][0], Kosten);
    };
    const auto Mehr = [](const TPaar& a) {
        return TPaar{std::min(a[0] + 1, KeinWeg), std::min(a[1] + 1, KeinWeg)};
    };

    // A run to d that goes on with group j, entered at Kosten: every end it can have. The
    // wagons of a type that it takes whole must fit the type's need together.
    TLaufzaehler Genommen; // by destination slot, of the slots read
    const auto Lauf = [&](std::uint32_t j, int d, const TPaar& Kosten) {
        Genommen.NeuerLauf();
        for (std::uint32_t k = j; k < m; ++k) {
            const int s = SlotBei[d][k];
            if (s == KeinSlot) {
                return;
            }
            std::uint64_t& ImLauf = Genommen[s];
            const std::uint64_t Davor = ImLauf;
            if (Teilbar[k] && Davor < Bedarf[d][k] && Davor + Vorrat[k] > Bedarf[d][k]) {
                Min(Bei[k][d][1], Kosten); // taken in part: the run ends here
            }
            ImLauf = Davor + Vorrat[k];
            if (ImLauf > Bedarf[d][k]) {
                return;
            }
            Danach(k + 1, d, Kosten);
        }
    };

    for (std::uint32_t j = 0; j < m; ++j) {
        for (int d = 0; d < 2; ++d) {
            // A run to d starts at group j (a change after a run to the other destination that
            // ended before j), or goes on after the rest of group j - 1.
            TPaar Eintritt =
                j == 0 ? (d == 0 ? TPaar{0, KeinWeg} : TPaar{KeinWeg, 0}) : Mehr(Bei[j][1 - d][0]);
            if (j > 0) {
                Min(Eintritt, Mehr(Bei[j - 1][1 - d][1]));
            }
            if (Eintritt[0] < KeinWeg || Eintritt[1] < KeinWeg) {
                Lauf(j, d, Eintritt);
            }
        }
        // Runs that end in a part of group j came from runs started at j or before; the rest
        // opens the next run, which may end right after it.
        for (int d = 0; d < 2; ++d) {
            Danach(j + 1, 1 - d, Mehr(Bei[j][d][1]));
        }
    }
    Wechsel = Beste;
}

// A lower bound of what every completion from the level's state costs beyond its Kopplungen:
// the cheapest schedule of phases in which the active source makes at least the runs it needs
// with its first run to Ziel (this level's take goes there), and the other source at least the
// runs it needs with its first run either where it is coupled now or at Ziel.
std::uint32_t TSuche::Mindestkosten(const TAufruf& a, const TLage& Lage, bool AndereLeer) {
    // Each group opens at most two runs, so a source with wagons makes fewer than MaxLaeufe
    // changes; fewer runs never cost more, so the cap keeps the bound sound in any case.
    const auto Laeufe = [](std::uint32_t Wechsel) {
        assert(Wechsel < MaxLaeufe);
        return std::min(Wechsel + 1, MaxLaeufe);
    };
    const std::uint32_t Q = Lage.Wechsel[a.Quelle][a.Ziel - Konsuweiler];
    if (Q >= KeinWeg) {
        return Unerreichbar;
    }
    if (AndereLeer) {
        return Phasenkosten(Laeufe(Q), 0, false, a.WechselFrei);
    }
    std::uint32_t Beste = Unerreichbar;
    for (const bool Jetzt : {true, false}) {
        const std::uint32_t A =
            Lage.Wechsel[a.AndereQuelle][(Jetzt ? a.AnderesZiel : a.Ziel) - Konsuweiler];
        if (A < KeinWeg) {
            Beste = std::min(Beste, Phasenkosten(Laeufe(Q), Laeufe(A), Jetzt, a.WechselFrei));
        }
    }
    return Beste;
}

// Both sources deliver into the same needs: whatever they bring to a slot of a destination
// together, no more than its present need (every take is capped by it). For each such slot (a
// lane) this counts, by the number of changes of destination that a source makes with its first
// run to Erstes, the fewest wagons of that slot that its deliveries can bring there; the cheapest
// schedule whose two counts together fit every lane's need is then a lower bound as well.
//
// The runs are those of ZaehleWechsel, layer by layer: layer c holds the runs after c changes.
// A lane adds up the source's deliveries to its slot over all runs. A take there in part brings
// at least one wagon (the other source may have left less than the run's own count suggests);
// the rest of a group opens the next run, counted as taking nothing. Row c of Wenigste holds the
// fewest over every plan with at most c changes (KeinWert: none), for at most Schichten layers.
// The count of layers filled is returned; when it is less, the layers after it would repeat the
// last.
std::uint32_t TSuche::ZaehleGebunden(const TRest& r, const TSpuren& Spuren, int Erstes,
                                     std::uint32_t Schichten, TJeWechsel& Wenigste) const {
    const std::uint32_t m = r.m;
    const std::uint32_t L = Spuren.Anzahl;
    // Rows of L lanes: row 2i, the next run starts at group i; row 2i + 1, with the rest of
    // group i, which the run before took in part. Each lane holds the fewest wagons brought so
    // far. Only rows marked in use are read; a row is filled when first marked.
    struct TZeilen {
        std::array<TWagen, (2 * MaxGruppen + 2) * MaxSpuren> Werte;
        std::array<std::uint64_t, 2> InGebrauch{};
        static_assert(2 * MaxGruppen + 2 <= 128, "two words of marks");
        bool Hat(std::uint32_t e) const { return (InGebrauch[e / 64] >> (e % 64)) & 1; }
    };
    const auto Zeile = [L](TZeilen& z, std::uint32_t e) {
        TWagen* w = z.Werte.data() + std::size_t{e} * L;
        if (!z.Hat(e)) {
            z.InGebrauch[e / 64] |= std::uint64_t{1} << (e % 64);
            std::fill_n(w, L, KeinWert);
        }
        return w;
    };
    const auto Min = [L](TWagen* Ziel, const TWagen* Werte) {
        for (std::uint32_t p = 0; p < L; ++p) {
            Ziel[p] = std::min(Ziel[p], Werte[p]);
        }
    };
    TZeilen A, B;
    TZeilen* Eintritt = &A;
    TZeilen* Folgend = &B;
    // By parity of the layer: the fewest with which a row was taken up. A row entered again two
    // layers later, with no fewer wagons in any lane, leads nowhere new.
    std::array<TZeilen, 2> Erkundet;
    std::fill_n(Zeile(*Eintritt, 0), L, 0);

    TLaufzaehler Genommen;                // by destination slot, in the run being walked
    std::array<TWagen, MaxSpuren> Bisher; // each lane's count with this run's takes
    std::uint32_t c = 0;
    for (; c < Schichten; ++c) {
        TWagen* W = Wenigste.data() + std::size_t{c} * L;
        if (c == 0) {
            std::fill_n(W, L, KeinWert);
        } else {
            std::copy_n(W - L, L, W);
        }
        const int d = c % 2 == 0 ? Erstes : 1 - Erstes;
        Folgend->InGebrauch = {};
        bool Offen = false;
        for (int Wort = 0; Wort < 2; ++Wort) {
            for (std::uint64_t Bits = Eintritt->InGebrauch[Wort]; Bits != 0; Bits &= Bits - 1) {
                const auto e = static_cast<std::uint32_t>(64 * Wort + __builtin_ctzll(Bits));
                const TWagen* u = Eintritt->Werte.data() + std::size_t{e} * L;
                TWagen* Gesehen = Zeile(Erkundet[c % 2], e);
                bool Neu = false;
                std::uint32_t Lebend = 0;
                for (std::uint32_t p = 0; p < L; ++p) {
                    Neu |= u[p] < Gesehen[p];
                    Lebend += u[p] < KeinWert;
                }
                if (!Neu) {
                    continue;
                }
                Min(Gesehen, u);
                Offen = true;
                const std::uint32_t Anfang = e / 2 + e % 2;
                if (Anfang >= m) {
                    Min(W, u);
                    continue;
                }
                if (e % 2 == 1) {
                    Min(Zeile(*Folgend, 2 * Anfang), u); // a run of the rest alone
                }
                Genommen.NeuerLauf();
                std::copy_n(u, L, Bisher.begin());
                for (std::uint32_t k = Anfang; k < m; ++k) {
                    const int s = r.SlotBei[d][k];
                    if (s == KeinSlot) {
                        break;
                    }
                    std::uint64_t& ImLauf = Genommen[s];
                    const std::uint64_t Davor = ImLauf;
                    const int Gezaehlt = Spuren.Spur[d][s];
                    if (r.Teilbar[k] && Davor < r.Bedarf[d][k]) {
                        TWagen* Teil = Zeile(*Folgend, 2 * k + 1);
                        const TWagen Vorher = Gezaehlt >= 0 ? Teil[Gezaehlt] : 0;
                        if (Davor + r.Vorrat[k] > r.Bedarf[d][k]) {
                            Min(Teil, Bisher.data());
                        }
                        if (Gezaehlt >= 0) {
                            // The counted lane: at least one wagon, while its need is not met.
                            const TWagen b = Bisher[Gezaehlt];
                            Teil[Gezaehlt] = b < Spuren.Deckel[Gezaehlt]
                                                 ? std::min(Vorher, static_cast<TWagen>(b + 1))
                                                 : Vorher;
                        }
                    }
                    ImLauf = Davor + r.Vorrat[k];
                    if (ImLauf > r.Bedarf[d][k]) {
                        break;
                    }
                    if (Gezaehlt >= 0 && Bisher[Gezaehlt] < KeinWert) {
                        TWagen& b = Bisher[Gezaehlt];
                        const std::uint64_t Summe = static_cast<std::uint64_t>(b) + r.Vorrat[k];
                        if (Summe > static_cast<std::uint64_t>(Spuren.Deckel[Gezaehlt])) {
                            b = KeinWert; // this lane ends here; the others go on
                            if (--Lebend == 0) {
                                break;
                            }
                        } else {
                            b = static_cast<TWagen>(Summe);
                        }
                    }
                    Min(k + 1 == m ? W : Zeile(*Folgend, 2 * (k + 1)), Bisher.data());
                }
            }
        }
        if (!Offen) {
            break;
        }
        std::swap(Eintritt, Folgend);
    }
    return std::min(c + 1, Schichten);
}

// The joint bound's lanes for the level's table: every slot with some need that the two sources
// together hold more wagons for than it needs.
void TSuche::BereiteSpuren(TLage& Lage) const {
    TSpuren& Spuren = Lage.Spuren;
    Spuren.Anzahl = 0;
    for (int dS = 0; dS < 2; ++dS) {
        std::fill_n(Spuren.Spur[dS].begin(), Lauf.Anzahl[Konsuweiler + dS], KeineSpur);
        for (std::uint32_t i = 0; i < SchluesselslotAnzahl[dS]; ++i) {
            const int s = Schluesselslots[dS][i];
            const std::uint32_t Deckel = Tabelle[Konsuweiler + dS][s].Anzahl;
            if (Deckel == 0 || Deckel >= static_cast<std::uint32_t>(KeinWert)) {
                continue; // no run takes from it, or its need is too large for a lane
            }
            std::uint64_t Vorrat = 0;
            for (TStation q : {Produdorf, Herstaellen}) {
                for (std::uint32_t g = Erste[q]; g < n[q]; g = Naechste[q][g]) {
                    Vorrat += Slot[dS][q][g] == s ? Tabelle[q][g].Anzahl : 0;
                }
            }
            if (Vorrat > Deckel) { // else the need takes all there is
                Spuren.Spur[dS][s] = static_cast<std::int8_t>(Spuren.Anzahl);
                Spuren.Deckel[Spuren.Anzahl++] = static_cast<TWagen>(Deckel);
            }
        }
    }
    Lage.SpurenBereit = true;
}

// Mindestkosten, sharpened by the needs that both sources deliver into: for every slot whose
// need is less than what the two sources still hold for it, the active source's count of changes
// allows the other source only counts whose fewest wagons there fit what the active one leaves.
// Schedules cost no less with more runs of either source (Phasenkosten), so each count of the
// active source goes with the fewest changes of the other that every slot allows.
//
// Only schedules cheaper than Schwelle are looked at: the result is the cheapest of them that
// every slot allows, or Schwelle when there is none. That is all a cut needs, and it bounds the
// layers that the counts must fill.
std::uint32_t TSuche::GemeinsameSchranke(const TAufruf& a, TLage& Lage, std::uint32_t Schwelle) {
    const bool AndereLeer = Leer(a.AndereQuelle);
    const std::uint32_t Q0 = Lage.Wechsel[a.Quelle][a.Ziel - Konsuweiler];
    if (Q0 >= KeinWeg) {
        return Unerreichbar;
    }
    // Where the other source's first run goes: [0] where it is coupled now, [1] at Ziel.
    const std::array<int, 2> ErstesAndere{a.AnderesZiel - Konsuweiler, a.Ziel - Konsuweiler};
    const int Varianten = AndereLeer ? 1 : 2;
    std::array<std::uint32_t, 2> A0{};
    const auto Kosten = [&](int j, std::uint32_t cQ, std::uint32_t cA) {
        return AndereLeer ? Phasenkosten(std::min(cQ + 1, MaxLaeufe), 0, false, a.WechselFrei)
                          : Phasenkosten(std::min(cQ + 1, MaxLaeufe), std::min(cA + 1, MaxLaeufe),
                                         j == 0, a.WechselFrei);
    };
    // The window: counts of changes that some schedule cheaper than Schwelle can have.
    std::uint32_t BisQ = 0; // cQ <= BisQ
    std::array<std::uint32_t, 2> BisA{};
    bool Offen = false;
    for (int j = 0; j < Varianten; ++j) {
        A0[j] = AndereLeer ? 0 : Lage.Wechsel[a.AndereQuelle][ErstesAndere[j]];
        if (A0[j] >= KeinWeg || Kosten(j, Q0, A0[j]) >= Schwelle) {
            A0[j] = KeinWeg;
            continue;
        }
        Offen = true;
        std::uint32_t c = Q0;
        while (c + 1 < MaxLaeufe && Kosten(j, c + 1, A0[j]) < Schwelle) {
            ++c;
        }
        BisQ = std::max(BisQ, c);
        BisA[j] = A0[j];
        while (BisA[j] + 1 < MaxLaeufe && Kosten(j, Q0, BisA[j] + 1) < Schwelle) {
            ++BisA[j];
        }
    }
    if (!Offen) {
        return Mindestkosten(a, Lage, AndereLeer);
    }
    // Andere[j][cQ]: fewest changes of the other source that go with cQ changes of the active
    // one within the window (KeinWeg: none).
    std::array<std::array<std::uint32_t, MaxLaeufe>, 2> Andere;
    for (int j = 0; j < Varianten; ++j) {
        for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
            Andere[j][cQ] = A0[j];
        }
    }
    // The cheapest schedule that the slots so far allow, or Schwelle.
    const auto Billigste = [&] {
        std::uint32_t Beste = Schwelle;
        for (int j = 0; j < Varianten; ++j) {
            for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
                if (Andere[j][cQ] < KeinWeg) {
                    Beste = std::min(Beste, Kosten(j, cQ, Andere[j][cQ]));
                }
            }
        }
        return Beste;
    };

    if (!Lage.SpurenBereit) {
        BereiteSpuren(Lage);
    }
    const TSpuren& Spuren = Lage.Spuren;
    if (Spuren.Anzahl == 0) {
        return Billigste();
    }
    const std::uint32_t L = Spuren.Anzahl;
    // A count from the level's store, or made and put there; Schichten layers at least, unless
    // the stored one is complete.
    const auto Zaehlung = [&](TStation q, int Erstes, std::uint32_t Schichten, TJeWechsel& W) {
        TGezaehlt& g = Lage.Gezaehlt[q][Erstes];
        if (g.Bereit && (g.Vollstaendig || g.Schichten >= Schichten)) {
            std::copy_n(Zaehlungen.begin() + static_cast<std::ptrdiff_t>(g.Anfang),
                        std::size_t{g.Schichten} * L, W.begin());
            return g.Schichten;
        }
        const std::uint32_t Gefuellt = ZaehleGebunden(Rest(q), Spuren, Erstes, Schichten, W);
        g = {true, Gefuellt < Schichten, Gefuellt, Zaehlungen.size()};
        Zaehlungen.insert(Zaehlungen.end(), W.begin(),
                          W.begin() + static_cast<std::ptrdiff_t>(std::size_t{Gefuellt} * L));
        return Gefuellt;
    };
    TJeWechsel WQ;
    const std::uint32_t LQ = Zaehlung(a.Quelle, a.Ziel - Konsuweiler, BisQ + 1, WQ);
    for (int j = 0; j < Varianten; ++j) {
        if (A0[j] >= KeinWeg) {
            continue;
        }
        TJeWechsel WA;
        std::uint32_t LA = 1;
        if (AndereLeer) {
            std::fill_n(WA.begin(), L, 0);
        } else {
            LA = Zaehlung(a.AndereQuelle, ErstesAndere[j], BisA[j] + 1, WA);
        }
        const auto Wert = [L](const TJeWechsel& W, std::uint32_t Schichten, std::uint32_t c,
                              std::uint32_t p) {
            return W[std::size_t{std::min(c, Schichten - 1)} * L + p];
        };
        for (std::uint32_t p = 0; p < L; ++p) {
            const int Deckel = Spuren.Deckel[p];
            // The other's fewest changes for a rising cQ can only fall: WQ falls with cQ, and WA
            // with cA.
            std::uint32_t cA = BisA[j] + 1;
            for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
                const int Bracht = Wert(WQ, LQ, cQ, p);
                if (Bracht > Deckel) {
                    Andere[j][cQ] = KeinWeg;
                    continue;
                }
                while (cA > A0[j] && Wert(WA, LA, cA - 1, p) <= Deckel - Bracht) {
                    --cA;
                }
                Andere[j][cQ] = cA > BisA[j] ? KeinWeg : std::max(Andere[j][cQ], cA);
            }
        }
    }
    return Billigste();
}

// The level's key: what its children share, and its roles, mode and first groups.
TZustand TSuche::Schluessel(const TAufruf& a, const TLage& Lage) const {
    TZustand Zustand{TZustand::TUngefuellt{}};
    std::copy_n(Lage.Zustand.Worte.begin(), Zustaende->Schluesselworte(), Zustand.Worte.begin());
    // The first groups' low four bits where tables of ten groups have always had them, the rest
    // above the roles: their keys and steps stay as they were.
    Zustand.Worte[0] = (Erste[Produdorf] & 15) | (Erste[Herstaellen] & 15) << 4 |
                       static_cast<std::uint32_t>(a.Ziel - Konsuweiler) << 8 |
                       static_cast<std::uint32_t>(a.Quelle) << 9 |
                       static_cast<std::uint32_t>(a.WechselFrei) << 10 |
                       (Erste[Produdorf] >> 4) << 11 | (Erste[Herstaellen] >> 4) << 14;
    return Zustand;
}

void TSuche::Zerlege(const TAufruf& a, std::uint32_t Tiefe, std::uint32_t Grenze,
                     std::vector<TStand>& Staende) {
    if (a.Kopplungen >= Grenze) {
        return;
    }
    const std::uint32_t g = Erste[a.Quelle];
    if (g >= n[a.Quelle]) {
        return;
    }
    const int s = BedarfsSlot(a.Ziel, a.Quelle, g);
    const std::uint32_t Bedarf = s == KeinSlot ? 0 : Tabelle[a.Ziel][s].Anzahl;
    if (Bedarf == 0) {
        return;
    }
    const std::uint32_t Vorrat = Tabelle[a.Quelle][g].Anzahl;
    const std::uint32_t Menge = Bedarf < Vorrat ? Bedarf : Vorrat;
    const bool Vollendet =
        Menge == Vorrat && Naechste[a.Quelle][g] >= n[a.Quelle] && Leer(a.AndereQuelle);
    if (Tiefe == 0 || Vollendet) {
        Staende.push_back({a, Tabelle, Erste, Schritt,
                           std::vector<TZug>(Pfad.begin() + StartSchritt, Pfad.begin() + Schritt)});
        return;
    }
    const std::uint32_t SchrittVorher = Schritt;
    Zeile({TZug::TArt::Uebergabe, a.Quelle, a.Ziel, Typ[a.Quelle][g], Menge});
    Tabelle[a.Quelle][g].Anzahl -= Menge;
    Tabelle[a.Ziel][s].Anzahl -= Menge;
    if (Menge == Vorrat) {
        Erste[a.Quelle] = Naechste[a.Quelle][g];
        if (!Leer(a.Quelle)) {
            Zerlege(a, Tiefe - 1, Grenze, Staende);
        }
    }
    Zweige(a,
           [&](const TAufruf& Kind, std::uint32_t) { Zerlege(Kind, Tiefe - 1, Grenze, Staende); });
    Erste[a.Quelle] = g;
    Tabelle[a.Quelle][g].Anzahl = Vorrat;
    Tabelle[a.Ziel][s].Anzahl = Bedarf;
    Schritt = SchrittVorher;
}

void TSuche::Setze(const TStand& Stand) {
    Tabelle = Stand.Tabelle;
    Erste = Stand.Erste;
    Schritt = Stand.Schritt;
    std::copy(Stand.Pfad.begin(), Stand.Pfad.end(), Pfad.begin() + StartSchritt);
    Zaehlungen.clear();
    // The output may hold another search's lines now.
    AusgabeBegonnen = false;
}

TStufenblick TSuche::Blick(const TAufruf& a) {
    TStufenblick b{Unerreichbar, TZustand{}};
    const std::uint32_t g = Erste[a.Quelle];
    if (g >= n[a.Quelle]) {
        return b;
    }
    const int s = BedarfsSlot(a.Ziel, a.Quelle, g);
    if (s == KeinSlot || Tabelle[a.Ziel][s].Anzahl == 0) {
        return b;
    }
    TLage Lage;
    Bereite(Lage);
    BereiteWechsel(Lage);
    b.Schranke = std::max(Mindestkosten(a, Lage, Leer(a.AndereQuelle)),
                          GemeinsameSchranke(a, Lage, Unerreichbar));
    b.Schluessel = Schluessel(a, Lage);
    std::fill(b.Schluessel.Worte.begin() +
                  static_cast<std::ptrdiff_t>(Zustaende->Schluesselworte()),
              b.Schluessel.Worte.end(), 0u);
    return b;
}

// The key words that all children of a level share.
void TSuche::Bereite(TLage& Lage) const {
    TZustand& z = Lage.Zustand;
    z.Worte[0] = 0;
    std::size_t w = 1;
    for (TStation q : {Produdorf, Herstaellen}) {
        z.Worte[w++] = Leer(q) ? 0 : Tabelle[q][Erste[q]].Anzahl;
    }
    for (TStation d : {Konsuweiler, Verberau}) {
        for (std::uint32_t i = 0; i < SchluesselslotAnzahl[d - Konsuweiler]; ++i) {
            // A need that no group left in either source reads decides nothing any more: states
            // that differ only there have the same completions, and share one entry.
            const int s = Schluesselslots[d - Konsuweiler][i];
            const bool Gelesen =
                (Bezug[Produdorf][d - Konsuweiler][s] >> Erste[Produdorf]) != 0 ||
                (Bezug[Herstaellen][d - Konsuweiler][s] >> Erste[Herstaellen]) != 0;
            z.Worte[w++] = Gelesen ? Tabelle[d][s].Anzahl : 0;
        }
    }
    assert(w == Schluesselworte);
    const std::size_t Genutzt = w;
    // The table compares its whole key width; what this task leaves unused is 0.
    for (const std::size_t Breite = Zustaende->Schluesselworte(); w < Breite;) {
        z.Worte[w++] = 0;
    }
    Lage.Rumpf = z.Rumpfsumme(Genutzt);
    Lage.Bereit = true;
}

void TSuche::BereiteWechsel(TLage& Lage) const {
    for (TStation q : {Produdorf, Herstaellen}) {
        if (q == Lage.Unveraendert && Lage.Vorher->WechselBereit) {
            Lage.Wechsel[q] = Lage.Vorher->Wechsel[q];
        } else {
            ZaehleWechsel(q, Lage.Wechsel[q]);
        }
    }
    Lage.WechselBereit = true;
}

void TSuche::Veroeffentliche() const {
    TAnweisungen& Anweisungen = Ausgabe.Anweisungen;
    if (!AusgabeBegonnen) {
        for (std::uint32_t i = 0; i < StartSchritt; ++i) {
            Anweisungen[i] = StartAnweisungen[i];
            Ausgabe.Gemacht[i].reset();
        }
        AusgabeBegonnen = true;
    }
    TZugfolgen& Zugfolge = Ausgabe.Zugfolge;
    for (TStation z : {Konsuweiler, Verberau}) {
        Zugfolge[z] = StartFolge[z];
    }
    for (std::uint32_t i = StartSchritt; i < Schritt; ++i) {
        const TZug& Zug = Pfad[i];
        // Unknown while it is rebuilt: a failed allocation must not leave a text that claims
        // to be made from this entry.
        const bool Neu = Ausgabe.Gemacht[i] != Zug;
        if (Neu) {
            Ausgabe.Gemacht[i].reset();
        }
        switch (Zug.Art) {
        case TZug::TArt::Uebergabe: {
            std::string& Folge = Zugfolge[Zug.Ziel];
            const std::size_t Anfang = Folge.size();
            GruppenTokenAnhaengen(Folge, Zug.Typ, Zug.Anzahl);
            if (Neu) {
                SetzeUebergabeZeile(Anweisungen[i], std::string_view(Folge).substr(Anfang),
                                    Zug.Quelle, Zug.Ziel);
            }
            Folge.push_back(' ');
            break;
        }
        case TZug::TArt::BeideAbkoppeln:
            if (Neu) {
                Anweisungen[i] = BeideAbkoppelnZeile;
            }
            break;
        case TZug::TArt::Ankoppeln:
            if (Neu) {
                SetzeAnkoppelZeile(Anweisungen[i], Zug.Quelle, Zug.Ziel);
            }
            break;
        case TZug::TArt::Abkoppeln:
            if (Neu) {
                SetzeAbkoppelZeile(Anweisungen[i], Zug.Quelle, Zug.Ziel);
            }
            break;
        }
        Ausgabe.Gemacht[i] = Zug;
    }
    TPlanDaten& Daten = Ausgabe.Daten;
    Daten.Loks = Loks;
    Daten.Schritte.assign(Pfad.begin() + StartSchritt, Pfad.begin() + Schritt);
    Daten.Kopplungen = Lauf.MinKopplungen;
    Lauf.Veroeffentliche(Anweisungen, Schritt, Zugfolge, Daten);
}

// The three branches of a level after its take, cheapest first, each with its lines written
// behind the take: Kind is called with the child's call and the branch's cost.
template <typename TKind> void TSuche::Zweige(const TAufruf& a, TKind&& Kind) {
    const auto [Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen] = a;
    const std::uint32_t NachUebergabe = Schritt;
    const bool AndereHatWagen = !Leer(AndereQuelle);
    const bool QuelleHatWagen = !Leer(Quelle);
    using A = TZug::TArt;
    if (WechselFrei) {
        if (AndereHatWagen) { // 1: exchange both pairings, free of cost
            Kind({AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen}, 0);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
            Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
            Kind({Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + KostenUmgruppieren},
                 KostenUmgruppieren);
            Schritt = NachUebergabe;
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
            Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + KostenUmgruppieren},
                 KostenUmgruppieren);
            Schritt = NachUebergabe;
        }
    } else {
        if (AndereHatWagen) { // 1: exchange both pairings
            Zeile({A::Ankoppeln, AndereQuelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                  Kopplungen + KostenKoppelzeile},
                 KostenKoppelzeile);
            Schritt = NachUebergabe;
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
            Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
            Kind({Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + KostenUmkoppeln},
                 KostenUmkoppeln);
            Schritt = NachUebergabe;
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
            Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + KostenUmkoppeln},
                 KostenUmkoppeln);
            Schritt = NachUebergabe;
        }
    }
}

std::uint32_t TSuche::Stufe(const TAufruf& a, TLage& Lage) {
    const auto [Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen] = a;
    assert(Quelle <= Herstaellen && AndereQuelle <= Herstaellen && Quelle != AndereQuelle);
    assert(Ziel >= Konsuweiler && AnderesZiel >= Konsuweiler && Ziel != AnderesZiel);
    assert(Schritt + 3 <= MaxAnweisungen);
    Lauf.Schritt();
    std::uint32_t& MinKopplungen = Lauf.MinKopplungen;

    // No copies: every change below is undone before this level returns.

    // Bound: a path that costs as much as the best plan so far is cut as well.
    if (Kopplungen >= MinKopplungen) {
        return 0;
    }

    // The active source has no wagons left: no completion on this path.
    const std::uint32_t g = Erste[Quelle];
    if (g >= n[Quelle]) {
        return Unerreichbar;
    }

    // The active destination needs no wagons of this type: the path ends here.
    const int s = BedarfsSlot(Ziel, Quelle, g);
    const std::uint32_t Bedarf = s == KeinSlot ? 0 : Tabelle[Ziel][s].Anzahl;
    if (Bedarf == 0) {
        return Unerreichbar;
    }

    // Lower bound from the runs that the sources need and the phases they take; cheap,
    // since all children of a level share what it is computed from. No bound can cut while no
    // plan is known.
    if (!Lage.Bereit) {
        Bereite(Lage);
    }
    std::uint32_t Mindestens = 0;
    if (Kopplungen + std::uint64_t{Unerreichbar} >= MinKopplungen) {
        if (!Lage.WechselBereit) {
            BereiteWechsel(Lage);
        }
        Mindestens = Mindestkosten(a, Lage, Leer(AndereQuelle));
        if (Kopplungen + std::uint64_t{Mindestens} >= MinKopplungen) {
            return Mindestens;
        }
    }

    // Explored states. After a state was explored at cost c, every completion from it
    // costs at least what that exploration stored; a path that enters it again publishes
    // nothing unless it could still beat MinKopplungen.
    const TZustand Zustand = Schluessel(a, Lage);
    const std::uint64_t Hash = Zustand.Hash(Lage.Rumpf);
    if (const auto Bekannt = Zustaende->Schranke(Zustand, Hash)) {
        if (Kopplungen + std::uint64_t{*Bekannt} >= MinKopplungen) {
            return *Bekannt;
        }
    }
    // The sharper bound from the needs that both sources share costs far more than the cheap
    // one. It is asked only where the cheap one and the table could not cut, and only at gaps
    // where it has mostly cut so far. What it finds goes into the table.
    if (Kopplungen + std::uint64_t{Unerreichbar} >= MinKopplungen &&
        Gemeinsam.Fragen(MinKopplungen - Kopplungen - Mindestens)) {
        const std::uint32_t Schwelle = MinKopplungen - Kopplungen;
        const std::uint32_t Geteilt = GemeinsameSchranke(a, Lage, Schwelle);
        Gemeinsam.Merke(Schwelle - Mindestens, Geteilt >= Schwelle);
        if (Geteilt >= Schwelle) {
            Zustaende->Speichere(Zustand, Hash, Geteilt, 0);
            return Geteilt;
        }
    }
    // The cheapest that any completion through this level can still cost, from what each way
    // on reports.
    std::uint32_t Billigste = Unerreichbar;
    const auto Weiter = [&Billigste](std::uint32_t Kosten, std::uint32_t Rest) {
        Billigste = std::min(Billigste, std::min(Unerreichbar, Kosten + Rest));
    };
    const std::uint64_t SchritteVorher = Lauf.Suchschritte;

    // Take step: all of the group, or the part that the destination still needs.
    const std::uint32_t Vorrat = Tabelle[Quelle][g].Anzahl;
    const std::uint32_t Menge = Bedarf < Vorrat ? Bedarf : Vorrat;
    const std::uint32_t SchrittVorher = Schritt;
    Zeile({TZug::TArt::Uebergabe, Quelle, Ziel, Typ[Quelle][g], Menge});
    // A part take leaves the need at 0, a whole take lowers it by the group's count.
    Tabelle[Quelle][g].Anzahl -= Menge;
    Tabelle[Ziel][s].Anzahl -= Menge;
    TLage Danach;
    Danach.Vorher = &Lage;
    const std::size_t ZaehlungenVorher = Zaehlungen.size();
    if ((Bezug[AndereQuelle][Ziel - Konsuweiler][s] >> Erste[AndereQuelle]) == 0) {
        Danach.Unveraendert = AndereQuelle;
    }
    if (Menge == Vorrat) {
        Erste[Quelle] = Naechste[Quelle][g];
        if (!Leer(Quelle)) {
            Weiter(0, Stufe(a, Danach));
        }
    }

    // Completion: both sources empty, whatever the destinations still need.
    if (Leer(Quelle) && Leer(AndereQuelle)) {
        Billigste = 0;
        if (Kopplungen < MinKopplungen) {
            MinKopplungen = Kopplungen;
            Veroeffentliche();
        }
    } else {
        Zweige(a, [&](const TAufruf& Kind, std::uint32_t Kosten) {
            Weiter(Kosten, Stufe(Kind, Danach));
        });
    }

    // Undo the take, then remember what this state taught. No completion from it costs
    // less than MinKopplungen - Kopplungen (MinKopplungen never fell below Kopplungen here),
    // nor less than the cheapest that its ways on reported.
    Erste[Quelle] = g;
    Tabelle[Quelle][g].Anzahl = Vorrat;
    Tabelle[Ziel][s].Anzahl = Bedarf;
    Schritt = SchrittVorher;
    Zaehlungen.resize(ZaehlungenVorher);
    assert(MinKopplungen >= Kopplungen);
    const std::uint32_t Schranke =
        std::max(Billigste, std::min(Unerreichbar, MinKopplungen - Kopplungen));
    if (Schranke > 0) {
        Zustaende->Speichere(Zustand, Hash, Schranke, Lauf.Suchschritte - SchritteVorher);
    }
    return Schranke;
}

// The two root calls of a run, in its order.
constexpr std::array<TAufruf, 2> Wurzelaufrufe{
    TAufruf{Konsuweiler, Herstaellen, Verberau, Produdorf, true, 0},
    TAufruf{Konsuweiler, Produdorf, Verberau, Herstaellen, true, 0}};

// The fewest coupling operations that the bounds at both roots of Lauf's task prove (0 when
// neither sees a completion: nothing is proven then before the search has ended).
std::uint32_t Wurzelschranke(TLaufZustand& Lauf, TZustandstabellen& Tabellen) {
    static const TZugfolgen Zugfolge;
    static const TAnweisungen Anweisungen;
    std::vector<TWagen> Zaehlungen;
    TAusgabe Ausgabe;
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, 2, {}, Tabellen, Zaehlungen, Ausgabe);
    std::uint32_t Schranke = Unerreichbar;
    for (const TAufruf& a : Wurzelaufrufe) {
        Schranke = std::min(Schranke, Suche.Blick(a).Schranke);
    }
    return Schranke >= Unerreichbar ? 0 : Schranke;
}

// Memory given back by the runs of this thread, for its next run.
thread_local std::unique_ptr<TSuchspeicher::TInhalt> Vorrat;

} // namespace

struct TSuchspeicher::TInhalt {
    TZustandstabellen Zustaende;
    std::vector<TWagen> Zaehlungen;
    TAusgabe Ausgabe;
    // Whether the run's task has a surplus, once its first search has looked.
    std::optional<bool> Ueberschuss;
};

TSuchspeicher::TSuchspeicher() : Inhalt(std::move(Vorrat)) {
    if (Inhalt) {
        Inhalt->Zustaende.Leeren();
        Inhalt->Ausgabe.Vergessen();
        Inhalt->Ueberschuss.reset();
    } else {
        Inhalt = std::make_unique<TInhalt>();
    }
}

TSuchspeicher::~TSuchspeicher() {
    if (!Vorrat) {
        Vorrat = std::move(Inhalt);
    }
}

bool HatUeberschuss(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    std::array<bool, 256> Geprueft{};
    for (TStation q : {Produdorf, Herstaellen}) {
        for (std::uint32_t g = 0; g < Anzahl[q]; ++g) {
            const char Typ = Tabelle[q][g].Typ;
            if (Geprueft[static_cast<unsigned char>(Typ)]) {
                continue;
            }
            Geprueft[static_cast<unsigned char>(Typ)] = true;
            std::uint64_t Vorrat = 0;
            for (TStation p : {Produdorf, Herstaellen}) {
                for (std::uint32_t h = 0; h < Anzahl[p]; ++h) {
                    if (Tabelle[p][h].Typ == Typ) {
                        Vorrat += Tabelle[p][h].Anzahl;
                    }
                }
            }
            const std::uint64_t Bedarf =
                std::uint64_t{AnzahlVon(Tabelle, Typ, Konsuweiler, Anzahl)} +
                AnzahlVon(Tabelle, Typ, Verberau, Anzahl);
            if (Vorrat > Bedarf) {
                return true;
            }
        }
    }
    return false;
}

TStufenblick BlickeAufStufe(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Ziel,
                            TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
                            bool WechselFrei) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, 2);
    struct TStumm : TPlanAnzeige {
        void AnweisungenLeeren() override {}
        void AnweisungAnhaengen(const std::string&) override {}
        void KonsuweilerFolgeSetzen(const std::string&) override {}
        void VerberauFolgeSetzen(const std::string&) override {}
    } Stumm;
    TLaufZustand Lauf(Tabelle, Anzahl, Stumm);
    TSuchspeicher Speicher;
    static const TZugfolgen Zugfolge;
    static const TAnweisungen Anweisungen;
    const std::array<TLokfahrt, 2> Loks{TLokfahrt{Quelle, Ziel},
                                        TLokfahrt{AndereQuelle, AnderesZiel}};
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, 2, Loks, Speicher.Inhalt->Zustaende,
                 Speicher.Inhalt->Zaehlungen, Speicher.Inhalt->Ausgabe);
    return Suche.Blick({Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, 0});
}

void SucheKopplungen(TLaufZustand& Lauf, TSuchspeicher& Speicher, TStation Ziel, TStation Quelle,
                     TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                     std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                     const TAnweisungen& Anweisungen, std::uint32_t Schritt) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, Schritt);
    // What was learnt about states holds for the run's task, which both its searches share.
    TSuchspeicher::TInhalt& Inhalt = *Speicher.Inhalt;
    if (!Inhalt.Ueberschuss) {
        Inhalt.Ueberschuss = HatUeberschuss(Lauf.Tabelle, Lauf.Anzahl);
    }
    if (*Inhalt.Ueberschuss) {
        return;
    }
    // The root call's active pairing is line 0's locomotive in every plan it publishes.
    const std::array<TLokfahrt, 2> Loks{TLokfahrt{Quelle, Ziel},
                                        TLokfahrt{AndereQuelle, AnderesZiel}};
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, Schritt, Loks, Inhalt.Zustaende,
                 Inhalt.Zaehlungen, Inhalt.Ausgabe);
    // A run that lasts shows what the roots of the task prove, in a search of its own on the
    // task's table: this one's path is somewhere in its tree by then.
    struct TBlick {
        TLaufZustand& Lauf;
        ~TBlick() { Lauf.BeimErstenBlick = nullptr; }
    } Blick{Lauf};
    if (Lauf.SichtbareSchranke.load(std::memory_order_relaxed) == 0) {
        Lauf.BeimErstenBlick = [&Lauf, &Inhalt] {
            Lauf.SichtbareSchranke.store(Wurzelschranke(Lauf, Inhalt.Zustaende),
                                         std::memory_order_relaxed);
        };
    }
    TLage Lage;
    Suche.Stufe({Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen}, Lage);
}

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
class TFang : public TPlanAnzeige {
public:
    void AnweisungenLeeren() override { Plan = TVeroeffentlichung{}; }
    void AnweisungAnhaengen(const std::string& Zeile) override {
        Plan.Anweisungen.push_back(Zeile);
    }
    void KonsuweilerFolgeSetzen(const std::string& Folge) override {
        Plan.KonsuweilerFolge = Folge;
    }
    void VerberauFolgeSetzen(const std::string& Folge) override { Plan.VerberauFolge = Folge; }
    void PlanDatenSetzen(const TPlanDaten& Daten) override {
        Plan.Daten = Daten;
        throw TGefunden{};
    }
    TVeroeffentlichung Plan;
};

struct TZuordnung {
    TAufruf Wurzel;
    TAnweisungen Anweisungen;
    std::array<TLokfahrt, 2> Loks;
};

// The two root calls with their locomotive lines.
std::array<TZuordnung, 2> Zuordnungen() {
    std::array<TZuordnung, 2> z{TZuordnung{Wurzelaufrufe[0], {}, {}},
                                TZuordnung{Wurzelaufrufe[1], {}, {}}};
    z[0].Anweisungen[0] = ErsteZuordnung.Zeile0;
    z[0].Anweisungen[1] = ErsteZuordnung.Zeile1;
    z[1].Anweisungen[0] = ZweiteZuordnung.Zeile0;
    z[1].Anweisungen[1] = ZweiteZuordnung.Zeile1;
    for (TZuordnung& e : z) {
        e.Loks = {TLokfahrt{e.Wurzel.Quelle, e.Wurzel.Ziel},
                  TLokfahrt{e.Wurzel.AndereQuelle, e.Wurzel.AnderesZiel}};
    }
    return z;
}

struct TStueck {
    std::size_t Zuordnung;
    TSuche::TStand Stand;
};

// What the threads of one run share: the pieces, the round, and what each piece proved.
struct TRunden {
    const std::array<TZuordnung, 2>& Wurzeln;
    TZustandstabelle& Tabelle;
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

    TRunden(const std::array<TZuordnung, 2>& Wurzeln, TZustandstabelle& Tabelle)
        : Wurzeln(Wurzeln), Tabelle(Tabelle) {}

    // The pieces from now on; each one's bound at least Schranken's entry.
    void Setze(std::vector<TStueck> Neu, const std::vector<std::uint32_t>& Schranken) {
        Stuecke = std::move(Neu);
        Schranke = Schranken;
        for (std::size_t i = 0; i < Stuecke.size(); ++i) {
            Schranke[i] = std::max(Schranke[i], Stuecke[i].Stand.Aufruf.Kopplungen);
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
void Helfe(TLaufZustand& Lauf, TRunden& R) {
    std::optional<TSuchspeicher> Speicher;
    TFang Fang;
    std::optional<TLaufZustand> Hier;
    std::array<std::optional<TSuche>, 2> Suchen;
    static const TZugfolgen LeereFolge;
    struct TLoesen {
        std::optional<TSuchspeicher>& Speicher;
        ~TLoesen() {
            if (Speicher) {
                Speicher->Inhalt->Zustaende.Geteilt = nullptr;
            }
        }
    } Loesen{Speicher};
    try {
        Speicher.emplace();
        Speicher->Inhalt->Zustaende.Geteilt = &R.Tabelle;
        Hier.emplace(Lauf.Tabelle, Lauf.Anzahl, Fang);
        Hier->Hilft(Lauf, R.Fund);
        TSuchspeicher::TInhalt& Inhalt = *Speicher->Inhalt;
        for (std::size_t z = 0; z < 2; ++z) {
            Suchen[z].emplace(*Hier, Hier->Tabelle, LeereFolge, R.Wurzeln[z].Anweisungen, 2,
                              R.Wurzeln[z].Loks, Inhalt.Zustaende, Inhalt.Zaehlungen,
                              Inhalt.Ausgabe);
        }
    } catch (...) {
        R.Fehlschlag();
    }
    const auto Bearbeite = [&](std::size_t i) {
        const TStueck& Stueck = R.Stuecke[i];
        const TAufruf& a = Stueck.Stand.Aufruf;
        if (a.Kopplungen >= R.Schnitt || R.Fund.load(std::memory_order_relaxed) < i) {
            return;
        }
        TSuche& Suche = *Suchen[Stueck.Zuordnung];
        Hier->Aufgabe = i;
        Hier->MinKopplungen = R.Schnitt;
        Suche.Setze(Stueck.Stand);
        TLage Lage;
        const std::uint64_t Vorher = Hier->Suchschritte;
        try {
            const std::uint32_t Rest = Suche.Stufe(a, Lage);
            R.Schranke[i] =
                std::max(R.Schranke[i], static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                            Unerreichbar, std::uint64_t{a.Kopplungen} + Rest)));
        } catch (const TGefunden&) {
            R.Plan[i] = std::move(Fang.Plan);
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
    }
}

// The helper threads of a run, ended and joined when it ends in any way.
class THelfer {
public:
    THelfer(TLaufZustand& Lauf, TRunden& R, unsigned Threads) : R(R), Lauf(Lauf), Threads(Threads) {
        Lauf.SichtbareSchritte.store(Lauf.Suchschritte, std::memory_order_relaxed);
        for (unsigned t = 0; t < Threads; ++t) {
            {
                const std::lock_guard Sperre(R.M);
                ++R.Helfend;
            }
            try {
                AufFadenAusfuehren([&Lauf, &R] {
                    Helfe(Lauf, R);
                    const std::lock_guard Sperre(R.M);
                    if (--R.Helfend == 0) {
                        R.Fertig.notify_all();
                    }
                });
            } catch (...) {
                this->Threads = t;
                {
                    const std::lock_guard Sperre(R.M);
                    --R.Helfend;
                }
                Beende();
                throw;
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
    TLaufZustand& Lauf;
    unsigned Threads;
};

void THelfer::Runde(std::uint32_t Schnitt) {
    std::unique_lock Sperre(R.M);
    R.Schnitt = Schnitt;
    R.Fund.store(KeinFund, std::memory_order_relaxed);
    R.Naechstes.store(0, std::memory_order_relaxed);
    R.Offen = Threads;
    ++R.Nummer;
    R.Los.notify_all();
    R.Fertig.wait(Sperre, [&] { return R.Offen == 0; });
    if (R.Fehler) {
        std::rethrow_exception(R.Fehler);
    }
}

} // namespace

bool IstLangerZug(const TGruppenAnzahl& Anzahl) {
    return *std::max_element(Anzahl.begin(), Anzahl.end()) > KurzeZuege;
}

void SucheLangeZuege(TLaufZustand& Lauf, unsigned Threads) {
    Threads = std::max(Threads, 1u);
    TSuchspeicher Speicher;
    TSuchspeicher::TInhalt& Inhalt = *Speicher.Inhalt;
    if (HatUeberschuss(Lauf.Tabelle, Lauf.Anzahl)) {
        return;
    }
    // The run's shared table, given up when it ends, after its helpers.
    struct TTeilen {
        TZustandstabellen& t;
        explicit TTeilen(TZustandstabellen& t) : t(t) { t.Teilen = true; }
        ~TTeilen() {
            if (t.Geteilt) {
                t.Geteilt->Leeren();
            }
            t.Teilen = false;
            t.Geteilt = nullptr;
        }
    } Teilen(Inhalt.Zustaende);
    const std::array<TZuordnung, 2> Wurzeln = Zuordnungen();
    static const TZugfolgen LeereFolge;
    std::vector<TSuche> Suchen;
    Suchen.reserve(2);
    for (const TZuordnung& z : Wurzeln) {
        Suchen.emplace_back(Lauf, Lauf.Tabelle, LeereFolge, z.Anweisungen, 2, z.Loks,
                            Inhalt.Zustaende, Inhalt.Zaehlungen, Inhalt.Ausgabe);
    }
    // What the roots' bounds prove before any search.
    std::uint32_t Bewiesen = Unerreichbar;
    for (std::size_t z = 0; z < 2; ++z) {
        Bewiesen = std::min(Bewiesen, Suchen[z].Blick(Wurzeln[z].Wurzel).Schranke);
    }
    if (Bewiesen >= Unerreichbar) {
        return;
    }
    Lauf.SichtbareSchranke.store(Bewiesen, std::memory_order_relaxed);

    // The literal order for a short stretch: its plans are the literal search's first ones.
    try {
        Lauf.BegrenzeEtappe(ErsteEtappe);
        for (std::size_t z = 0; z < 2; ++z) {
            TLage Lage;
            Suchen[z].Stufe(Wurzeln[z].Wurzel, Lage);
        }
        Lauf.BegrenzeEtappe(TLaufZustand::KeineGrenze);
        return;
    } catch (const TEtappenEnde&) {
    }
    // Its best plan so far is the first of its count in the search's order: the run ends with
    // it unless a cheaper one exists.
    const std::uint32_t Oben = Lauf.MinKopplungen;

    // A piece cut into the levels below it, at the first depth that gives at least Mindestens
    // pieces, each with at least the bound proven for the whole.
    std::vector<TSuche::TStand> Staende;
    const auto Teile = [&](const TStueck& Stueck, std::uint32_t Schranke, std::size_t Mindestens,
                           std::vector<TStueck>& Stuecke, std::vector<std::uint32_t>& Schranken) {
        TSuche& Suche = Suchen[Stueck.Zuordnung];
        for (std::uint32_t Tiefe = 1;; ++Tiefe) {
            Staende.clear();
            Suche.Setze(Stueck.Stand);
            Suche.Zerlege(Stueck.Stand.Aufruf, Tiefe, Oben, Staende);
            if (Staende.size() >= Mindestens || Tiefe == MaxZerlegung) {
                break;
            }
        }
        for (TSuche::TStand& Stand : Staende) {
            Stuecke.push_back({Stueck.Zuordnung, std::move(Stand)});
            Schranken.push_back(Schranke);
        }
    };
    TRunden R(Wurzeln, *Inhalt.Zustaende.Geteilt);
    {
        std::vector<TStueck> Stuecke;
        std::vector<std::uint32_t> Schranken;
        for (std::size_t z = 0; z < 2; ++z) {
            const TStueck Wurzel{z,
                                 {Wurzeln[z].Wurzel,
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
    const auto Verfeinere = [&] {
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
    };
    THelfer Helfer(Lauf, R, Threads);
    // The first plan found in the search's order below a round's cut, while it is not yet
    // proven the cheapest: the run ends with it once every plan is proven to cost as much.
    std::optional<TVeroeffentlichung> Kandidat;
    const auto Veroeffentliche = [&](const TVeroeffentlichung& Plan) {
        Lauf.MinKopplungen = Plan.Daten.Kopplungen;
        Lauf.VeroeffentlicheAufgezeichnet(Plan);
    };
    for (;;) {
        const std::uint32_t Obergrenze = Kandidat ? Kandidat->Daten.Kopplungen : Oben;
        if (Bewiesen >= Obergrenze || Bewiesen >= Unerreichbar) {
            break;
        }
        const std::uint32_t Schnitt = std::min(Bewiesen + Sprung, Obergrenze);
        Helfer.Runde(Schnitt);
        const std::size_t Fund = R.Fund.load(std::memory_order_relaxed);
        if (Fund != KeinFund) {
            // The first plan below Schnitt in the search's order; cheaper than any before.
            Kandidat = std::move(R.Plan[Fund]);
            Veroeffentliche(*Kandidat);
            if (Kandidat->Daten.Kopplungen <= Bewiesen) {
                break;
            }
        } else {
            std::uint32_t Neu = Unerreichbar;
            for (const std::uint32_t s : R.Schranke) {
                Neu = std::min(Neu, s);
            }
            Bewiesen = std::max(Schnitt, std::min(Neu, Obergrenze));
            if (Bewiesen < Unerreichbar) {
                Lauf.SichtbareSchranke.store(std::min(Bewiesen, Obergrenze),
                                             std::memory_order_relaxed);
            }
        }
        Verfeinere();
    }
}
