// The fast search's output: the plan it publishes, kept from one publication to the next.
#pragma once

#include <array>
#include <optional>

#include "planner/plan.h"
#include "planner/plandaten.h"
#include "planner/suchwerte.h"

namespace Suchkern {

// What a planning run hands to the display, kept from one publication to the next: a line is
// rebuilt only when the plan's entry differs from what it was made from, and every text keeps
// its buffer.
struct TAusgabe {
    TAnweisungen Anweisungen;
    TZugfolgen Zugfolge;
    std::array<std::optional<TPlanschritt>, MaxAnweisungen> Gemacht;
    // The records, with the room of their steps kept as well, and the publication built of all.
    TPlanDaten Daten;
    TPlanPuffer Plan;

    // A new run builds every text anew.
    void Vergessen() { Gemacht.fill(std::nullopt); }
};

} // namespace Suchkern
