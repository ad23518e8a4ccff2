#include "planner/zustandstabelle.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>

// Four entries share a slot. Generation tells live entries from those of an earlier run, so the
// table is emptied without touching its memory.
struct TZustandstabelle::TFach {
    static constexpr std::size_t Plaetze = 4;
    std::array<std::uint32_t, Plaetze> Generation;
    std::array<std::uint32_t, Plaetze> Schranke;
    std::array<std::uint32_t, Plaetze> Arbeit;
    std::array<TZustand, Plaetze> Zustand;
};

namespace {
// A run starts small and grows, so that small searches touch few pages of the budget.
constexpr std::size_t StartFaecher = 1024;

// Pairs of words multiplied with keys of their own (independent products, so they pipeline),
// summed, then mixed. Collisions cost only time: the whole key is compared.
constexpr std::array<std::uint32_t, ZustandsWorte + 1> HashSchluessel = {
    0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834, 0x1082276B, 0xF3A27251, 0xF86C6A11, 0xD0C18E95,
    0x2767F0B1, 0x53A9E30D, 0xBF58476D, 0x1CE4E5B9, 0x94D049BB, 0x133111EB, 0x2545F491, 0x4F6CDD1D,
    0x85EBCA6B, 0xC2B2AE35, 0x27D4EB2F, 0x165667B1, 0xD6E8FEB8, 0x6A09E667, 0xBB67AE85, 0x3C6EF372};

std::uint64_t Produkt(std::uint32_t a, std::uint32_t b, std::size_t i) {
    return std::uint64_t{a ^ HashSchluessel[i]} * (b ^ HashSchluessel[i + 1]);
}
} // namespace

std::uint64_t TZustand::Rumpfsumme() const {
    static_assert(ZustandsWorte % 2 == 1, "words 1 to the end pair up after word 0");
    std::uint64_t h = 0;
    for (std::size_t i = 1; i + 1 < ZustandsWorte; i += 2) {
        h += Produkt(Worte[i], Worte[i + 1], i);
    }
    return h;
}

std::uint64_t TZustand::Hash(std::uint64_t Rumpf) const {
    std::uint64_t h = Rumpf + Produkt(Worte[0], 0, ZustandsWorte - 1);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

void TZustandstabelle::TFreigabe::operator()(TFach* p) const {
    ::munmap(p, Bytes);
}

TZustandstabelle::TZustandstabelle(std::size_t Bytes)
    : MaxFaecher(std::bit_floor(std::max(StartFaecher, Bytes / sizeof(TFach)))),
      Faecher(StartFaecher) {
    static_assert(sizeof(TFach) == TFach::Plaetze * 4 * (ZustandsWorte + 3),
                  "slot layout without padding");
    static_assert(std::is_trivially_copyable_v<TFach>, "slots live in zeroed memory from mmap");
    // An anonymous mapping of its own hands out untouched zero pages: memory is spent only where
    // entries are written, and taking the table costs no time. calloc gives that only for a
    // request above malloc's mmap threshold, which glibc raises after a free and which a thread
    // arena may serve from used memory that it clears first (15 ms for 32 MiB, during which a
    // run would not look at its cancel).
    const std::size_t Groesse = MaxFaecher * sizeof(TFach);
    void* p = ::mmap(nullptr, Groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    Speicher = std::unique_ptr<TFach, TFreigabe>(static_cast<TFach*>(p), TFreigabe{Groesse});
}

TZustandstabelle::~TZustandstabelle() = default;

void TZustandstabelle::Leeren() {
    Faecher = StartFaecher;
    Eintraege = 0;
    if (++Generation == 0) {
        std::memset(static_cast<void*>(Speicher.get()), 0, MaxFaecher * sizeof(TFach));
        Generation = 1;
    }
}

TZustandstabelle::TFach& TZustandstabelle::Fach(std::uint64_t Hash) const {
    return Speicher.get()[Hash & (Faecher - 1)];
}

// Doubles the slots in use. An entry of slot i moves to slot i + Faecher or stays; what the new
// half held is stale, from earlier runs, or zero.
void TZustandstabelle::Wachse() {
    const std::size_t Alt = Faecher;
    Faecher = 2 * Alt;
    for (std::size_t i = 0; i < Alt; ++i) {
        TFach& Von = Speicher.get()[i];
        TFach& Nach = Speicher.get()[i + Alt];
        Nach.Generation.fill(0);
        for (std::size_t p = 0; p < TFach::Plaetze; ++p) {
            if (Von.Generation[p] == Generation && (Von.Zustand[p].Hash() & Alt) != 0) {
                Nach.Generation[p] = Generation;
                Nach.Schranke[p] = Von.Schranke[p];
                Nach.Arbeit[p] = Von.Arbeit[p];
                Nach.Zustand[p] = Von.Zustand[p];
                Von.Generation[p] = 0;
            }
        }
    }
}

std::optional<std::uint32_t> TZustandstabelle::Schranke(const TZustand& Zustand,
                                                        std::uint64_t Hash) const {
    const TFach& f = Fach(Hash);
    for (std::size_t p = 0; p < TFach::Plaetze; ++p) {
        if (f.Generation[p] == Generation && f.Zustand[p] == Zustand) {
            return f.Schranke[p];
        }
    }
    return std::nullopt;
}

void TZustandstabelle::Speichere(const TZustand& Zustand, std::uint64_t Hash,
                                 std::uint32_t Schranke, std::uint64_t Arbeit) {
    const auto Aufwand = static_cast<std::uint32_t>(std::min<std::uint64_t>(Arbeit, UINT32_MAX));
    TFach* f = &Fach(Hash);
    // Replacement: the same state first, then a free or stale place, else the entry whose
    // exploration was cheapest to repeat.
    std::size_t Ziel = TFach::Plaetze;
    for (std::size_t p = 0; p < TFach::Plaetze; ++p) {
        if (f->Generation[p] == Generation && f->Zustand[p] == Zustand) {
            f->Schranke[p] = std::max(f->Schranke[p], Schranke);
            f->Arbeit[p] = std::max(f->Arbeit[p], Aufwand);
            return;
        }
        if (f->Generation[p] != Generation) {
            if (Ziel == TFach::Plaetze || f->Generation[Ziel] == Generation) {
                Ziel = p;
            }
        } else if (Ziel == TFach::Plaetze ||
                   (f->Generation[Ziel] == Generation && f->Arbeit[p] < f->Arbeit[Ziel])) {
            Ziel = p;
        }
    }
    if (f->Generation[Ziel] != Generation) {
        // A new entry: keep the table at most half full while the budget allows.
        if (++Eintraege > Faecher * TFach::Plaetze / 2 && Faecher < MaxFaecher) {
            Wachse();
            Speichere(Zustand, Hash, Schranke, Arbeit);
            --Eintraege;
            return;
        }
    }
    f->Generation[Ziel] = Generation;
    f->Schranke[Ziel] = Schranke;
    f->Arbeit[Ziel] = Aufwand;
    f->Zustand[Ziel] = Zustand;
}
