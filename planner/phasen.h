// The cheapest that the coupling manoeuvres of a completion can cost, given only how often each
// source must change the destination it delivers to. The search uses it as its lower bound.
//
// A completion passes through phases, one matching of sources and destinations each; a
// regrouping leads from one phase to the next and changes the matching, so in every phase each
// source delivers to the other destination than in the phase before. A run of a source is a
// stretch of deliveries to one destination; its runs alternate between the destinations, so
// each run lies in phases of its own parity, the first in the current phase or the next.
// What a completion pays:
//   - a regrouping costs 3 when both trains are coupled at its start, otherwise 2;
//   - in a phase after a regrouping only one train is coupled; delivering from both sources
//     there costs 1 for coupling the second, after which both stay coupled as long as the one
//     that delivered first still has wagons;
//   - the current phase keeps the mode it has: with both trains coupled (WechselFrei) the
//     sources alternate for free, otherwise the first change to the other source costs 1.
#pragma once

#include <cstdint>

#include "planner/zugtabelle.h"

// Most runs a source can need: each group opens at most two, the second for the rest of a group
// taken in part.
inline constexpr std::uint32_t MaxAbschnitte = 2 * MaxGruppen;

// Fewest coupling operations of any schedule in which the active source delivers AbschnitteQuelle
// runs (at least 1), the first of them in the current phase, and the other source AbschnitteAndere
// runs (0 if it is empty), the first in the current phase when AndereJetzt, else in the next.
// Runs beyond MaxAbschnitte are not allowed.
std::uint32_t Phasenkosten(std::uint32_t AbschnitteQuelle, std::uint32_t AbschnitteAndere,
                           bool AndereJetzt, bool WechselFrei);
