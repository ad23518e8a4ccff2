// The plan as text: what gleisort-plan prints and "Plan kopieren" copies, and the wagon-order
// lines that the printed sheet shows, written here once so that the three always agree.
#pragma once

#include <string>
#include <string_view>

#include "planner/plandaten.h"
#include "planner/zugtabelle.h"

// "Waggonfolge " + the departing train's name + ": " + its wagon order, for Konsuweiler and
// Verberau; any other station throws std::invalid_argument.
std::string WaggonfolgeZeile(TStation Ziel, std::string_view Folge);

// Every line of the plan's list (its closing three included), then the wagon-order lines of
// Konsuweiler and Verberau, each line ended by '\n'.
std::string PlanText(const TVeroeffentlichung& Plan);
