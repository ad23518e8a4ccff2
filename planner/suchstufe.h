// The fast search from one root (TSuche): the working state of its path and what is fixed for the
// whole search. Each part's work lives in a file of its own: the step (suchstufe.cpp), the state
// key (suchschluessel.cpp), the two bounds (wechselschranke.cpp, gemeinsame_schranke.cpp), the
// output (suchausgabe.cpp); the drivers are suche.cpp and lange_zuege.cpp. The parts it is made
// of: its budgets (suchbudget.h), values (suchwerte.h), levels (suchlage.h), tables
// (stellungstabellen.h), counters (erfolge.h), the threads' marks (inarbeit.h) and output
// (suchausgabe.h).
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

#include "planner/erfolge.h"
#include "planner/inarbeit.h"
#include "planner/kosten.h"
#include "planner/phasen.h"
#include "planner/stellungstabellen.h"
#include "planner/suchausgabe.h"
#include "planner/suchbudget.h"
#include "planner/suche.h"
#include "planner/suchinhalt.h"
#include "planner/suchlage.h"
#include "planner/suchwerte.h"
#include "planner/wechselgedaechtnis.h"

namespace Suchkern {

// One search from one root: the working state of the path, changed in place by each level
// and restored before it returns, and what is fixed for the whole search.
class TSuche {
public:
    TSuche(TLaufdaten& Lauf, const TZugTabelle& Tabelle, const TZugfolgen& Zugfolge,
           const TAnweisungen& Anweisungen, std::uint32_t Zeilen,
           const std::array<TLokfahrt, 2>& Loks, TStellungstabellen& Stellungen, TTabellenwahl Wahl,
           std::vector<TWagen>& Zaehlungen, TAusgabe& Ausgabe);

    // Enters a level and returns a lower bound of what any completion from its state costs
    // beyond its Kopplungen (Unerreichbar: there is none).
    std::uint32_t Stufe(const TKnoten& Knoten, TLage& Lage);
    // The bound and the key of the root level, as Stufe computes them.
    TStufenblick Blick(const TKnoten& Knoten);

    // A level as the search enters it: its node and the state of the path then.
    struct TEinstieg {
        TKnoten Knoten;
        TZugTabelle Tabelle;
        std::array<std::uint32_t, 2> Erste;
        std::uint32_t Zeilen;
        std::vector<TPlanschritt> Pfad; // the entries from StartZeilen on
    };
    // The levels Tiefe levels below the one entered with Knoten, in the order in which the
    // search enters them, each level that completes a plan on the way as well, and none that
    // costs Grenze or more. Their subtrees hold every plan below Grenze, in the search's order.
    void Zerlege(const TKnoten& Knoten, std::uint32_t Tiefe, std::uint32_t Grenze,
                 std::vector<TEinstieg>& Einstiege);
    // Puts the path into Einstieg's state, for a Stufe with Einstieg's node.
    void Setze(const TEinstieg& Einstieg);

    // Threads that share a table of explored states: each puts off the states that another one
    // is searching (InArbeit, null: none). A level's ways are then searched in another order,
    // so a plan it finds need not be the first in the search's order; Verschiebungen counts the
    // levels put off since the last Setze.
    void Teile(TInArbeit* Gemeinsam) { InArbeit = Gemeinsam; }
    std::uint64_t Verschiebungen() const { return Verschoben; }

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
    using TJeWechsel = std::array<TWagen, MaxAbschnitte * MaxSpuren>;
    std::uint32_t ZaehleGebunden(const TRest& Rest, const TSpuren& Spuren, int Erstes,
                                 std::uint32_t Schichten, TJeWechsel& Wenigste) const;
    std::uint32_t GemeinsameSchranke(const TKnoten& Knoten, TLage& Lage, std::uint32_t Schwelle);
    std::uint32_t Zaehlung(TLage& Lage, TStation Quelle, int Erstes, std::uint32_t Schichten,
                           TJeWechsel& W);
    TSchluessel SchluesselFuer(const TKnoten& Knoten, const TLage& Lage) const;
    void Zeile(TPlanschritt Eintrag) { Pfad[Zeilen++] = Eintrag; }
    template <typename TKind> void Zweige(const TKnoten& Knoten, TKind&& Kind);
    std::uint32_t Nimm(const TKnoten& Knoten, TLage& Lage, std::uint32_t g, int s,
                       std::uint32_t Bedarf);
    // A way on from a level: its bound, or false when its state was put off.
    bool Kind(const TKnoten& Knoten, TLage& Lage, std::uint32_t& Rest);
    void Veroeffentliche() const;

    // Fixed for the whole search.
    TLaufdaten& Lauf; // the best count, the steps and the display of the planning run
    const TZugfolgen& StartFolge;
    const std::uint32_t StartZeilen; // the root's lines, before the path's
    // The locomotive lines, from the root's pairings.
    const std::array<TLokfahrt, 2> Loks;
    TStellungstabelle* Stellungen = nullptr;          // the table for this task's keys
    TStellungstabelle::TNeueEintraege& NeueEintraege; // this thread's, in a shared table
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
    // The states being searched by the run's threads; whether the next level entered may be put
    // off (only as a parent's way on, the first time), and whether the last one was; the levels
    // put off.
    TInArbeit* InArbeit = nullptr;
    bool DarfWarten = false;
    bool Zurueckgestellt = false;
    std::uint64_t Verschoben = 0;
    // The joint bound's counts of the levels on the path, in the order of their levels: a level
    // drops what its children added when it returns.
    std::vector<TWagen>& Zaehlungen;

    // The state of the path, changed in place and restored on return.
    TZugTabelle Tabelle;
    std::array<std::uint32_t, 2> Erste{};
    std::array<TPlanschritt, MaxAnweisungen> Pfad; // entries from StartZeilen to Zeilen - 1 are set
    std::uint32_t Zeilen;                          // lines of the plan so far, the root's with them
};

} // namespace Suchkern
