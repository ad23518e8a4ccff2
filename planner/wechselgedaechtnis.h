// The memory of the cheap bound's counts (wechselschranke.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Suchkern {

// The cheap bound's counts of one source, kept by what they are made from: the source's first
// group and its wagons, and the needs of the slots that its groups read. They hold for one task:
// every run forgets them (Leeren). Direct-mapped; a place taken by another count is overwritten.
class TWechselgedaechtnis {
public:
    // Words of a key at most: source and first group, its wagons, a need per deciding slot.
    static constexpr std::size_t MaxWorte = 2 + 2 * 26;
    using TKey = std::array<std::uint32_t, MaxWorte>;
    // The counts for Key's first Worte words, if kept.
    bool Finde(const TKey& Key, std::size_t Worte, std::uint64_t Hash,
               std::array<std::uint32_t, 2>& Wechsel) const {
        if (Plaetze.empty()) {
            return false;
        }
        const std::uint32_t* p = Platz(Hash);
        if (p[0] != Generation || p[1] != Worte ||
            !std::equal(Key.begin(), Key.begin() + static_cast<std::ptrdiff_t>(Worte), p + 4)) {
            return false;
        }
        Wechsel = {p[2], p[3]};
        return true;
    }
    void Merke(const TKey& Key, std::size_t Worte, std::uint64_t Hash,
               const std::array<std::uint32_t, 2>& Wechsel) {
        if (Plaetze.empty()) {
            Plaetze.assign(Anzahl * Breite, 0);
        }
        std::uint32_t* p = Platz(Hash);
        p[0] = Generation;
        p[1] = static_cast<std::uint32_t>(Worte);
        p[2] = Wechsel[0];
        p[3] = Wechsel[1];
        std::copy_n(Key.begin(), Worte, p + 4);
    }
    void Leeren() {
        if (++Generation == 0) {
            std::fill(Plaetze.begin(), Plaetze.end(), 0u);
            Generation = 1;
        }
    }

private:
    static constexpr std::size_t Anzahl = 512;
    static constexpr std::size_t Breite = 4 + MaxWorte; // generation, words, counts, key
    const std::uint32_t* Platz(std::uint64_t Hash) const {
        return Plaetze.data() + (Hash & (Anzahl - 1)) * Breite;
    }
    std::uint32_t* Platz(std::uint64_t Hash) {
        return Plaetze.data() + (Hash & (Anzahl - 1)) * Breite;
    }
    std::vector<std::uint32_t> Plaetze;
    std::uint32_t Generation = 1;
};

} // namespace Suchkern
