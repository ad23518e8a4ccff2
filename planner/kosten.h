// The costs of a plan: how many coupling operations each instruction line stands for. The count
// line of every plan is the sum over its steps; the locomotive lines and the takes cost nothing.
#pragma once

#include <cstdint>

#include "planner/plandaten.h"

// "beide Züge abkoppeln" parts both pairings at once.
inline constexpr std::uint32_t KostenBeideAbkoppeln = 2;
// A coupling or an uncoupling line.
inline constexpr std::uint32_t KostenKoppelzeile = 1;
// A regrouping: with both trains coupled "beide Züge abkoppeln" and a coupling line, with one
// coupled its uncoupling line and a coupling line.
inline constexpr std::uint32_t KostenUmgruppieren = KostenBeideAbkoppeln + KostenKoppelzeile;
inline constexpr std::uint32_t KostenUmkoppeln = 2 * KostenKoppelzeile;

// Coupling operations that one step stands for.
constexpr std::uint32_t KostenVon(const TPlanschritt& Schritt) {
    switch (Schritt.Art) {
    case TPlanschritt::TArt::Uebergabe:
        return 0;
    case TPlanschritt::TArt::BeideAbkoppeln:
        return KostenBeideAbkoppeln;
    case TPlanschritt::TArt::Ankoppeln:
    case TPlanschritt::TArt::Abkoppeln:
        return KostenKoppelzeile;
    }
    return 0;
}
