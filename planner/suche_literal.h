// The coupling search in its plain form: every level works on its own copies of the table, the
// wagon orders and the lines. Slow on large tables; the reference that the fast search
// (suche.h) is tested and measured against.
#pragma once

#include <cstdint>

#include "planner/laufzustand.h"
#include "planner/plan.h"
#include "planner/zugtabelle.h"

// One search from one root call over Lauf's task, with the same checks of its arguments as
// SucheKopplungen.
void SucheKopplungenLiteral(TLaufZustand& Lauf, TStation Ziel, TStation Quelle,
                            TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                            std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                            const TAnweisungen& Anweisungen, std::uint32_t Schritt);
