// The coupling search exactly as designed: every level works on its own copies of the table, the
// wagon orders and the lines. Slow on large tables; the reference that the fast search
// (suche.h) is tested and measured against.
#pragma once

#include <cstdint>

#include "planner/plan.h"
#include "planner/zugtabelle.h"

// Tests cap the literal search's work: once Suchschritte exceeds this, the search throws
// TSchrittgrenzeErreicht. No cap by default.
extern std::uint64_t LiteralSchrittgrenze;
struct TSchrittgrenzeErreicht {};

void SucheKopplungenLiteral(TZugTabelle Tabelle, TStation Ziel, TStation Quelle,
                            TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                            std::uint32_t Kopplungen, TZugfolgen Zugfolge, TAnweisungen Anweisungen,
                            std::uint32_t Schritt);
