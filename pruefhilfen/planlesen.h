// Plan lines read back into records, for the tests: written from the table of line forms on its
// own, with its own wording, so that reading a publication's lines back checks what the planner
// writes instead of agreeing with it by construction.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "planner/plandaten.h"

// The records of instruction lines 0 to Anzahl - 1 (the two locomotive lines first), or nothing
// when a line is none of the planner's forms. Kopplungen stays 0.
std::optional<TPlanDaten> LiesPlanDaten(const std::string* Zeilen, std::size_t Anzahl);
