// The wagons that one run of deliveries has taken, by destination slot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "planner/zugtabelle.h"

namespace Suchkern {

// What one run of deliveries has taken so far, by destination slot. A slot's count holds for the
// run in which it was last touched only, so that a run, which mostly ends after a few groups,
// starts without clearing the slots of all groups behind it.
class TAbschnittszaehler {
public:
    void NeuerAbschnitt() { ++Nummer; }
    std::uint64_t& operator[](int Slot) {
        const auto s = static_cast<std::size_t>(Slot);
        if (Marke[s] != Nummer) {
            Marke[s] = Nummer;
            Genommen[s] = 0;
        }
        return Genommen[s];
    }

private:
    std::array<std::uint64_t, MaxGruppen> Genommen;
    std::array<std::uint32_t, MaxGruppen> Marke{};
    std::uint32_t Nummer = 0;
};

} // namespace Suchkern
