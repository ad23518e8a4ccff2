// The coupling search as the planning run uses it: it publishes exactly what the literal search
// (suche_literal.h) publishes, in the same order, but changes one working state in place, undoes
// each change on return, and skips only what can publish nothing.
#pragma once

#include <cstdint>

#include "planner/plan.h"
#include "planner/zugtabelle.h"

void SucheKopplungen(const TZugTabelle& Tabelle, TStation Ziel, TStation Quelle,
                     TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                     std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                     const TAnweisungen& Anweisungen, std::uint32_t Schritt);

// Forgets the explored states; the planning run calls it before its first search, so every run
// does the same work on the same table.
void NeuerSuchlauf();

// True when some wagon type has more wagons in the two sources than the two destinations need.
// Such a table has no complete plan: every take lowers supply and need alike.
bool HatUeberschuss(const TZugTabelle& Tabelle);
