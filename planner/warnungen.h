// What makes a table hopeless or misleading, as German sentences for the one who edits it. A
// table with warnings is still a table the planner takes.
#pragma once

#include <string>
#include <vector>

#include "planner/zugtabelle.h"

// In type order: a type that arrives but that no departing train needs, or whose supply and
// demand differ; a type listed more than once in a demand, where only its last group counts.
// Throws TUngueltigeAufgabe for a group count above MaxGruppen.
std::vector<std::string> Warnungen(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);
