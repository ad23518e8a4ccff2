// A table of explored search states with a fixed memory budget. For each state it keeps a lower
// bound of the coupling operations that any completion from that state still costs. Forgetting
// an entry costs only time; the key is compared whole, so a hash collision never matches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// Counts and roles that decide what a search level does: the header word, the wagons left in the
// first group of each source, and the needs at the destinations' deciding slots.
inline constexpr std::size_t ZustandsWorte = 3 + 2 * 10;
struct TZustand {
    std::array<std::uint32_t, ZustandsWorte> Worte{};

    std::uint64_t Hash() const { return Hash(Rumpfsumme()); }
    // The hash in two parts: states that differ only in word 0 share the sum over the rest.
    std::uint64_t Rumpfsumme() const;
    std::uint64_t Hash(std::uint64_t Rumpf) const;
    friend bool operator==(const TZustand&, const TZustand&) = default;
};

class TZustandstabelle {
public:
    explicit TZustandstabelle(std::size_t Bytes);
    ~TZustandstabelle();
    TZustandstabelle(const TZustandstabelle&) = delete;
    TZustandstabelle& operator=(const TZustandstabelle&) = delete;

    // Forgets every entry, in constant time, and starts again from the smallest size.
    void Leeren();
    // The bound stored for Zustand, if any.
    std::optional<std::uint32_t> Schranke(const TZustand& Zustand, std::uint64_t Hash) const;
    // Raises the bound for Zustand. Arbeit (search steps spent on it) decides what is replaced.
    void Speichere(const TZustand& Zustand, std::uint64_t Hash, std::uint32_t Schranke,
                   std::uint64_t Arbeit);
    // Entries currently in use, for tests.
    std::size_t Belegt() const { return Eintraege; }

private:
    struct TFach;
    struct TFreigabe {
        std::size_t Bytes;
        void operator()(TFach* p) const;
    };
    TFach& Fach(std::uint64_t Hash) const;
    void Wachse();

    std::size_t MaxFaecher;
    std::size_t Faecher; // in use in this run: a power of two, grown as entries arrive
    std::size_t Eintraege = 0;
    std::uint32_t Generation = 1;
    std::unique_ptr<TFach, TFreigabe> Speicher;
};
