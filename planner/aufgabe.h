// The task: the train table and its group counts, as one value that the loader returns, the
// window and gleisort-plan keep, and every planning run copies.
#pragma once

#include <string>
#include <vector>

#include "planner/zugtabelle.h"

struct TAufgabe {
    TZugTabelle ZugTabelle{};
    TGruppenAnzahl GruppenAnzahl{};

    // The one way in which a table becomes this task, for a load and for an edit alike. Throws
    // TUngueltigeAufgabe and changes nothing when Neu lies outside the limits.
    void UebernimmZugdaten(const TAufgabe& Neu);
    // Throws TUngueltigeAufgabe unless the table lies within its limits (PruefeAufgabe).
    void Pruefe() const;
    // Summary of one station: every group as letter, count and one blank.
    std::string ZugText(TStation Station) const;
    // True when some wagon type has more wagons in the two sources than the two destinations
    // need: such a task has no complete plan.
    bool HatUeberschuss() const;
    // What makes the task hopeless or misleading, as German sentences (planner/warnungen.h).
    std::vector<std::string> Warnungen() const;

    friend bool operator==(const TAufgabe&, const TAufgabe&) = default;
};
