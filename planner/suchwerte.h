// The values that stand for "none" in the fast search, and the type of its lanes' wagon counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "planner/plan.h"
#include "planner/zugtabelle.h"

namespace Suchkern {

constexpr int KeinSlot = -1;
constexpr TStation KeineQuelle = 255;
// A bound above every real coupling count: no completion at all.
constexpr std::uint32_t Unerreichbar = 1u << 30;
// More changes of destination than any source can make: its wagons cannot all be delivered.
constexpr std::uint32_t KeinWeg = 1000;
// Lanes of the joint bound: every slot that some group reads, at both destinations.
constexpr std::size_t MaxSpuren = 2 * 26;
constexpr std::int8_t KeineSpur = -1;
// A lane's count of wagons: 16 bits, so that the compiler works on eight lanes at a time. A slot
// whose need does not fit below KeinWert gets no lane (the bound is then only less sharp).
using TWagen = std::int16_t;
// Wagons brought to a slot on no path at all, or more than its need: above every need.
constexpr TWagen KeinWert = std::numeric_limits<TWagen>::max();

} // namespace Suchkern
