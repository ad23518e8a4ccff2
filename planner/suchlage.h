// What a level of the fast search is entered with (TKnoten) and what the children of one level
// share (TLage), with the parts of it that the joint bound fills.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "planner/kosten.h"
#include "planner/stellungstabelle.h"
#include "planner/suchwerte.h"

namespace Suchkern {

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

// The two roots of a run, in its order.
inline constexpr std::array<TKnoten, 2> Wurzelknoten{
    TKnoten{Konsuweiler, Herstaellen, Verberau, Produdorf, true, 0},
    TKnoten{Konsuweiler, Produdorf, Verberau, Herstaellen, true, 0}};

} // namespace Suchkern
