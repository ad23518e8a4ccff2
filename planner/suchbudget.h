// The fast search's memory budgets: what its tables of explored states and the threads of a run
// may hold.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "planner/stellungstabelle.h"
#include "planner/suche.h"

namespace Suchkern {

// Memory budget of the table of explored states. A run starts with a small part of it and
// touches more only as it stores more states. Tables of up to ten groups per source, whose keys
// have at most 23 words, get 32 MiB, as always; long trains explore far more states and get
// 192 MiB, in a table for keys of 23 words or one for the longest keys.
constexpr std::size_t KurzeSchluessel = 23;
constexpr std::size_t StellungsBudget = 32u * 1024 * 1024;
constexpr std::size_t StellungsBudgetLang = 192u * 1024 * 1024;
constexpr std::uint32_t KurzeZuege = 10;
// A run over long trains holds at most this much in its table of explored states and its
// threads together, whatever the count of threads asked for.
constexpr std::size_t LaufBudget = 256u * 1024 * 1024;
// What a helper thread may touch besides the shared table (its stack down the deepest path, its
// memory of counts, of the cheap bound and of output, its allocator's arena): measured some
// 0.1 to 0.7 MiB.
constexpr std::size_t JeFaden = 1024u * 1024;
// The rest of the process: the task, the pieces of a round, the main search's memory.
constexpr std::size_t Grundbedarf = 8u * 1024 * 1024;
// The table that all threads of a run over long trains share. Its slots are a power of two: for
// the longest keys 2^18 slots of four places of 58 words (232 MiB), for keys of 23 words 2^19
// of 26 words (208 MiB), as with any budget up to twice as large.
constexpr std::size_t GeteiltesBudget = 232u * 1024 * 1024;
constexpr std::size_t GeteilteTabelleBytes(std::size_t Worte) {
    const std::size_t Fach = 4 * 4 * (3 + Worte);
    return std::bit_floor(GeteiltesBudget / Fach) * Fach;
}
static_assert(GeteilteTabelleBytes(MaxSchluesselworte) + MaxSuchthreads * JeFaden + Grundbedarf <=
                  LaufBudget,
              "the shared table and the most threads of a run fit its budget");

} // namespace Suchkern
