// The instruction lines of a plan while a search builds it: their room, the wagon orders, and
// the publication of a better plan to the plan display as one value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/anzeige.h"
#include "planner/plandaten.h"
#include "planner/plansaetze.h"
#include "planner/zugtabelle.h"

// A search path has at most 3 * MaxGruppen takes, one level each, plus a last level that ends
// it, and every level writes at most three lines.
inline constexpr std::size_t MaxPfadzeilen = 3 * (3 * MaxGruppen + 1);
// Room for the two locomotive lines and the longest path behind them.
inline constexpr std::size_t MaxAnweisungen = 2 + MaxPfadzeilen;
using TAnweisungen = std::array<std::string, MaxAnweisungen>;

// Wagon order of each departing train, indexed by the destination station 2 or 3; any other
// index throws std::out_of_range.
struct TZugfolgen {
    std::array<std::string, 2> Folge;

    std::string& operator[](TStation Ziel) { return Folge.at(Ziel - std::size_t{Konsuweiler}); }
    const std::string& operator[](TStation Ziel) const {
        return Folge.at(Ziel - std::size_t{Konsuweiler});
    }
    friend bool operator==(const TZugfolgen&, const TZugfolgen&) = default;
};

// Lines 0 and 1 of a search from the locomotive assignment Loks.
void SetzeLokZeilen(TAnweisungen& Anweisungen, const std::array<TLokfahrt, 2>& Loks);

// A publication built again and again in one place: its texts keep their buffers from one plan
// to the next, the lines that a shorter plan leaves over included.
class TPlanPuffer {
public:
    // Lines 0 to Schritt-1 of Anweisungen, an empty line, the completion line and the count line
    // of Daten.Kopplungen, then both wagon orders and Daten. Throws std::out_of_range when
    // Schritt exceeds the lines' room.
    const TVeroeffentlichung& Setze(const TAnweisungen& Anweisungen, std::uint32_t Schritt,
                                    const TZugfolgen& Zugfolge, const TPlanDaten& Daten);

private:
    TVeroeffentlichung Plan;
    std::vector<std::string> Uebrig;
};

// The same publication handed to Anzeige in one call.
void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         const TPlanDaten& Daten);
