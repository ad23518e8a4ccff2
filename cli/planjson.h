// gleisort-plan --json: the task and the published plans as JSON, in the form that
// docs/gleisort-plan.schema.json describes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "planner/aufgabe.h"
#include "planner/plandaten.h"

// Keys in the order written, so that the output reads like the text output.
using TJson = nlohmann::ordered_json;

// The four stations of the task, with their groups.
TJson AufgabeAlsJson(const TAufgabe& Aufgabe);
// One publication: the locomotives, the steps as records, the lines, the count, both wagon
// orders.
TJson PlanAlsJson(const TVeroeffentlichung& Plan);
// The whole output: the task, whether the search was stopped before its end, the fewest coupling
// operations it proved any plan needs (UntereSchranke; null when it proved that none exists), the
// best plan (null without one) and why there is none; with Alle also every publication in order.
TJson AusgabeAlsJson(const TAufgabe& Aufgabe, const std::vector<TVeroeffentlichung>& Plaene,
                     bool Alle, bool Abgebrochen, std::uint32_t UntereSchranke,
                     const std::vector<std::string>& GruendeOhnePlan);
