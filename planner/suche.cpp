#include "planner/suche.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <optional>
#include <stdexcept>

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

// One entry of the path: a take or a manoeuvre line as its record, turned into text only when it
// is published.
using TZug = TPlanschritt;

constexpr int KeinSlot = -1;
constexpr TStation KeineQuelle = 255;
// A bound above every real coupling count: no completion at all.
constexpr std::uint32_t Unerreichbar = 1u << 30;
// More changes of destination than any source can make: its wagons cannot all be delivered.
constexpr std::uint32_t KeinWeg = 1000;

// The tables of explored states of a thread's runs: one for short trains, touched by every run,
// and two for long trains, by key length, made when a run first needs one. Each keeps its
// layout for its whole life, so that a run reuses the pages an earlier one touched.
struct TZustandstabellen {
    TZustandstabelle Kurz{KurzeSchluessel, ZustandsBudget};
    std::unique_ptr<TZustandstabelle> LangKurzerSchluessel;
    std::unique_ptr<TZustandstabelle> Lang;

    TZustandstabelle& Fuer(std::size_t Worte, std::uint32_t Gruppen) {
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

// One search from one root call: the working state of the path, changed in place by each level
// and restored before it returns, and what is fixed for the whole search.
class TSuche {
public:
    TSuche(TLaufZustand& Lauf, const TZugTabelle& Tabelle, const TZugfolgen& Zugfolge,
           const TAnweisungen& Anweisungen, std::uint32_t Schritt,
           const std::array<TLokfahrt, 2>& Loks, TZustandstabellen& Zustaende, TAusgabe& Ausgabe);

    // Enters a level and returns a lower bound of what any completion from its state costs
    // beyond its Kopplungen (Unerreichbar: there is none).
    std::uint32_t Stufe(const TAufruf& Aufruf, TLage& Lage);
    // The bound and the key of the root level, as Stufe computes them.
    TStufenblick Blick(const TAufruf& Aufruf);

private:
    bool Leer(TStation Quelle) const { return Erste[Quelle] >= n[Quelle]; }
    int BedarfsSlot(TStation Ziel, TStation Quelle, std::uint32_t g) const {
        return Slot[Ziel - Konsuweiler][Quelle][g];
    }
    void Bereite(TLage& Lage) const;
    void BereiteWechsel(TLage& Lage) const;
    void ZaehleWechsel(TStation Quelle, std::array<std::uint32_t, 2>& Wechsel) const;
    static std::uint32_t Mindestkosten(const TAufruf& Aufruf, const TLage& Lage, bool AndereLeer);
    TZustand Schluessel(const TAufruf& Aufruf, const TLage& Lage) const;
    void Zeile(TZug Zug) { Pfad[Schritt++] = Zug; }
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

    // The state of the path, changed in place and restored on return.
    TZugTabelle Tabelle;
    std::array<std::uint32_t, 2> Erste{};
    std::array<TZug, MaxAnweisungen> Pfad; // entries from StartSchritt to Schritt - 1 are set
    std::uint32_t Schritt;
};

TSuche::TSuche(TLaufZustand& Lauf, const TZugTabelle& Start, const TZugfolgen& Zugfolge,
               const TAnweisungen& Anweisungen, std::uint32_t Schritt,
               const std::array<TLokfahrt, 2>& Loks, TZustandstabellen& Tabellen, TAusgabe& Ausgabe)
    : Lauf(Lauf), StartFolge(Zugfolge), StartSchritt(Schritt), Loks(Loks),
      StartAnweisungen(Anweisungen), Ausgabe(Ausgabe), Tabelle(Start), Schritt(Schritt) {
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

    // Only the first m entries of each array are filled and read: zeroing room for forty groups
    // at every level would cost more than the count itself.
    std::uint32_t m = 0;
    std::array<std::uint32_t, MaxGruppen> Vorrat;
    std::array<std::array<int, MaxGruppen>, 2> SlotBei; // destination slot of the i-th group
    std::array<std::array<std::uint32_t, MaxGruppen>, 2> Bedarf;
    std::array<bool, MaxGruppen> Teilbar;
    for (std::uint32_t g = Erste[Quelle]; g < n[Quelle]; g = Naechste[Quelle][g], ++m) {
        Vorrat[m] = Tabelle[Quelle][g].Anzahl;
        for (int d = 0; d < 2; ++d) {
            SlotBei[d][m] = Slot[d][Quelle][g];
            Bedarf[d][m] =
                SlotBei[d][m] == KeinSlot ? 0 : Tabelle[Konsuweiler + d][SlotBei[d][m]].Anzahl;
        }
        Teilbar[m] = Bedarf[0][m] > 0 && Bedarf[1][m] > 0 &&
                     std::uint64_t{Bedarf[0][m]} + Bedarf[1][m] >= Vorrat[m];
    }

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
    std::array<std::uint64_t, MaxGruppen> Genommen; // by destination slot, of the slots read
    const auto Lauf = [&](std::uint32_t j, int d, const TPaar& Kosten) {
        for (std::uint32_t k = j; k < m; ++k) {
            if (SlotBei[d][k] != KeinSlot) {
                Genommen[SlotBei[d][k]] = 0;
            }
        }
        for (std::uint32_t k = j; k < m; ++k) {
            const int s = SlotBei[d][k];
            if (s == KeinSlot) {
                return;
            }
            const std::uint64_t Davor = Genommen[s];
            if (Teilbar[k] && Davor < Bedarf[d][k] && Davor + Vorrat[k] > Bedarf[d][k]) {
                Min(Bei[k][d][1], Kosten); // taken in part: the run ends here
            }
            Genommen[s] = Davor + Vorrat[k];
            if (Genommen[s] > Bedarf[d][k]) {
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
    b.Schranke = Mindestkosten(a, Lage, Leer(a.AndereQuelle));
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
    if (Kopplungen + std::uint64_t{Unerreichbar} >= MinKopplungen) {
        if (!Lage.WechselBereit) {
            BereiteWechsel(Lage);
        }
        const std::uint32_t Mindestens = Mindestkosten(a, Lage, Leer(AndereQuelle));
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
        // Branches, cheapest first, each with its lines written behind the take.
        const std::uint32_t NachUebergabe = Schritt;
        const bool AndereHatWagen = !Leer(AndereQuelle);
        const bool QuelleHatWagen = !Leer(Quelle);
        using A = TZug::TArt;
        if (WechselFrei) {
            if (AndereHatWagen) { // 1: exchange both pairings, free of cost
                Weiter(0,
                       Stufe({AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen}, Danach));
            }
            if (AndereHatWagen) { // 2: exchange the sources
                Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
                Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
                Weiter(KostenUmgruppieren, Stufe({Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                                                  Kopplungen + KostenUmgruppieren},
                                                 Danach));
                Schritt = NachUebergabe;
            }
            if (QuelleHatWagen) { // 3: exchange the destinations
                Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
                Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
                Weiter(KostenUmgruppieren, Stufe({AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                                                  Kopplungen + KostenUmgruppieren},
                                                 Danach));
                Schritt = NachUebergabe;
            }
        } else {
            if (AndereHatWagen) { // 1: exchange both pairings
                Zeile({A::Ankoppeln, AndereQuelle, AnderesZiel, 0, 0});
                Weiter(KostenKoppelzeile, Stufe({AnderesZiel, AndereQuelle, Ziel, Quelle,
                                                 QuelleHatWagen, Kopplungen + KostenKoppelzeile},
                                                Danach));
                Schritt = NachUebergabe;
            }
            if (AndereHatWagen) { // 2: exchange the sources
                Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
                Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
                Weiter(KostenUmkoppeln, Stufe({Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                                               Kopplungen + KostenUmkoppeln},
                                              Danach));
                Schritt = NachUebergabe;
            }
            if (QuelleHatWagen) { // 3: exchange the destinations
                Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
                Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
                Weiter(KostenUmkoppeln, Stufe({AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                                               Kopplungen + KostenUmkoppeln},
                                              Danach));
                Schritt = NachUebergabe;
            }
        }
    }

    // Undo the take, then remember what this state taught. No completion from it costs
    // less than MinKopplungen - Kopplungen (MinKopplungen never fell below Kopplungen here),
    // nor less than the cheapest that its ways on reported.
    Erste[Quelle] = g;
    Tabelle[Quelle][g].Anzahl = Vorrat;
    Tabelle[Ziel][s].Anzahl = Bedarf;
    Schritt = SchrittVorher;
    assert(MinKopplungen >= Kopplungen);
    const std::uint32_t Schranke =
        std::max(Billigste, std::min(Unerreichbar, MinKopplungen - Kopplungen));
    if (Schranke > 0) {
        Zustaende->Speichere(Zustand, Hash, Schranke, Lauf.Suchschritte - SchritteVorher);
    }
    return Schranke;
}

// Memory given back by the runs of this thread, for its next run.
thread_local std::unique_ptr<TSuchspeicher::TInhalt> Vorrat;

} // namespace

struct TSuchspeicher::TInhalt {
    TZustandstabellen Zustaende;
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

bool HatUeberschuss(const TZugTabelle& Tabelle) {
    return HatUeberschuss(Tabelle, GruppenAnzahl);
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
                 Speicher.Inhalt->Ausgabe);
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
                 Inhalt.Ausgabe);
    TLage Lage;
    Suche.Stufe({Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen}, Lage);
}
