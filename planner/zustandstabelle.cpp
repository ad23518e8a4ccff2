#include "planner/zustandstabelle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// One stored state. Generation tells live entries from those of an earlier run, so that the
// table is emptied without touching its memory.
struct TZustandstabelle::TEintrag {
    TZustand Zustand;
    std::uint32_t Schranke;
    std::uint32_t Generation;
    std::uint32_t Arbeit;
};

namespace {
constexpr std::size_t FachGroesse = 4; // entries that share one hash slot
}

std::uint64_t TZustand::Hash() const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t w : Worte) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    return h;
}

void TZustandstabelle::TFreigabe::operator()(TEintrag* p) const { std::free(p); }

TZustandstabelle::TZustandstabelle(std::size_t Bytes)
    : Faecher(std::max<std::size_t>(1, Bytes / (sizeof(TEintrag) * FachGroesse))) {
    static_assert(sizeof(TEintrag) == 4 * (ZustandsWorte + 3), "entry layout without padding");
    static_assert(std::is_trivially_copyable_v<TEintrag>,
                  "entries live in zeroed memory from calloc");
    // calloc hands out untouched zero pages: memory is spent only where entries are written.
    Eintraege.reset(static_cast<TEintrag*>(std::calloc(Faecher * FachGroesse, sizeof(TEintrag))));
    if (!Eintraege) {
        throw std::bad_alloc();
    }
}

TZustandstabelle::~TZustandstabelle() = default;

void TZustandstabelle::Leeren() {
    if (++Generation == 0) {
        std::memset(static_cast<void*>(Eintraege.get()), 0,
                    Faecher * FachGroesse * sizeof(TEintrag));
        Generation = 1;
    }
}

TZustandstabelle::TEintrag* TZustandstabelle::Fach(std::uint64_t Hash) const {
    return Eintraege.get() + (Hash % Faecher) * FachGroesse;
}

std::uint32_t TZustandstabelle::Schranke(const TZustand& Zustand, std::uint64_t Hash) const {
    const TEintrag* Fach = this->Fach(Hash);
    for (std::size_t i = 0; i < FachGroesse; ++i) {
        if (Fach[i].Generation == Generation && Fach[i].Zustand == Zustand) {
            return Fach[i].Schranke;
        }
    }
    return 0;
}

void TZustandstabelle::Speichere(const TZustand& Zustand, std::uint64_t Hash,
                                 std::uint32_t Schranke, std::uint64_t Arbeit) {
    TEintrag* Fach = this->Fach(Hash);
    const auto Aufwand = static_cast<std::uint32_t>(std::min<std::uint64_t>(Arbeit, UINT32_MAX));
    // Replacement: the same state first, then a free or stale entry, else the entry whose
    // exploration was cheapest to repeat.
    TEintrag* Ziel = nullptr;
    for (std::size_t i = 0; i < FachGroesse; ++i) {
        TEintrag& e = Fach[i];
        if (e.Generation == Generation && e.Zustand == Zustand) {
            e.Schranke = std::max(e.Schranke, Schranke);
            e.Arbeit = std::max(e.Arbeit, Aufwand);
            return;
        }
        if (e.Generation != Generation) {
            if (Ziel == nullptr || Ziel->Generation == Generation) {
                Ziel = &e;
            }
        } else if (Ziel == nullptr ||
                   (Ziel->Generation == Generation && e.Arbeit < Ziel->Arbeit)) {
            Ziel = &e;
        }
    }
    Ziel->Zustand = Zustand;
    Ziel->Schranke = Schranke;
    Ziel->Generation = Generation;
    Ziel->Arbeit = Aufwand;
}
