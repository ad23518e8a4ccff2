// The coupling search in its plain form: every level works on its own copies of the table, the
// wagon orders and the path's records. Slow on large tables; the reference that the fast search
// (suche.h) is tested and measured against.
#pragma once

#include <array>
#include <cstdint>

#include "planner/laufdaten.h"
#include "planner/plan.h"
#include "planner/zugtabelle.h"

// One search from one root call over Lauf's task, with the same checks of its arguments as
// SucheKopplungen.
void SucheKopplungenLiteral(TLaufdaten& Lauf, TStation Ziel, TStation Quelle, TStation AnderesZiel,
                            TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
                            const TZugfolgen& Zugfolge, const TAnweisungen& Anweisungen,
                            std::uint32_t Schritt);

// The path of a search: the record of instruction line i at index i.
using TPfad = std::array<TPlanschritt, MaxAnweisungen>;

// The take step of the literal search: group g of Quelle, the first with wagons, goes to Ziel
// whole, or only the part Bedarf (not 0) that Ziel still needs of its type when that is less.
// Changes the table and Ziel's wagon order; returns the take and whether it was the whole group.
struct TNahme {
    TPlanschritt Planschritt;
    bool Ganz;
};
TNahme NimmGruppe(TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TZugfolgen& Zugfolge,
                  TStation Quelle, std::uint32_t g, TStation Ziel, std::uint32_t Bedarf);

// Publishes to Lauf the plan of a complete path with Lauf.MinKopplungen coupling operations:
// lines 0 to StartSchritt-1 of StartAnweisungen, then the lines of Pfad's records up to Schritt,
// with Loks as its locomotives.
void VeroeffentlichePfad(TLaufdaten& Lauf, const TAnweisungen& StartAnweisungen,
                         std::uint32_t StartSchritt, const std::array<TLokfahrt, 2>& Loks,
                         const TPfad& Pfad, std::uint32_t Schritt, const TZugfolgen& Zugfolge);
