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

// Why the table has no plan, one sentence each: a type that arrives beyond what the departing
// trains need (its wagons can never leave), or neither arriving train offering at its front a type
// that Konsuweiler needs (every plan begins with such a take). Empty exactly when the table has a
// plan. Throws TUngueltigeAufgabe for a group count above MaxGruppen.
std::vector<std::string> GruendeOhnePlan(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);
