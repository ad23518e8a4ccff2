// How often the joint bound cut, by how far the cheap bound fell short.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace Suchkern {

// Where the search asks for the joint bound, learnt as it goes: by how far the cheap bound fell
// short of a cut (the gap), how often the joint one then cut. A gap where it cuts less than every
// other time is asked only now and then: a cut saves a subtree, but one the table of explored
// states would mostly have cut on the next visit, and the count costs some dozen levels. The
// counts of the latest tries weigh most. Which levels ask changes only the steps, never
// what is published: every bound is sound.
class TErfolge {
public:
    bool Fragen(std::uint32_t Luecke) {
        TLuecke& l = Je[std::min<std::uint32_t>(Luecke, MaxLuecke)];
        if (l.Versuche < Anlauf || l.Treffer * Kehrwert >= l.Versuche) {
            return true;
        }
        // Rarely cut: one try in Pause keeps the count up to date.
        return ++l.Ausgelassen % Pause == 0;
    }
    void Merke(std::uint32_t Luecke, bool Schnitt) {
        TLuecke& l = Je[std::min<std::uint32_t>(Luecke, MaxLuecke)];
        ++l.Versuche;
        l.Treffer += Schnitt;
        if (l.Versuche == Fenster) {
            l.Versuche /= 2;
            l.Treffer /= 2;
        }
    }

private:
    static constexpr std::uint32_t MaxLuecke = 31;
    static constexpr std::uint32_t Anlauf = 8;   // tries before a gap is judged
    static constexpr std::uint32_t Kehrwert = 2; // asked while it cuts at least every other time
    static constexpr std::uint32_t Pause = 64;
    static constexpr std::uint32_t Fenster = 256;
    struct TLuecke {
        std::uint32_t Versuche = 0;
        std::uint32_t Treffer = 0;
        std::uint32_t Ausgelassen = 0;
    };
    std::array<TLuecke, MaxLuecke + 1> Je{};
};

} // namespace Suchkern
