#include "planner/stellungstabelle.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/mman.h>

namespace {
// Four entries share a slot, one after the other, each as generation, bound, work and key.
// Generation tells live entries from those of an earlier run, so the table is emptied without
// touching its memory.
constexpr std::size_t Plaetze = 4;
constexpr std::size_t GenerationWort = 0;
constexpr std::size_t SchrankeWort = 1;
constexpr std::size_t ArbeitWort = 2;
constexpr std::size_t SchluesselWort = 3;

// A run starts small and grows, so that small searches touch few pages of the budget.
constexpr std::size_t StartFaecher = 1024;

// Pairs of words multiplied with keys of their own (independent products, so they pipeline),
// summed, then mixed. Collisions cost only time: the whole key is compared.
// The keys of the first 23 words are those of the tables of ten groups, whose hashes (and so
// their searches' steps) stay as they were; the rest come from a splitmix sequence.
constexpr std::size_t ErsteSchluessel = 24;
constexpr std::array<std::uint32_t, ErsteSchluessel> ErsteHashSchluessel = {
    0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5CEDC834, 0x1082276B, 0xF3A27251, 0xF86C6A11, 0xD0C18E95,
    0x2767F0B1, 0x53A9E30D, 0xBF58476D, 0x1CE4E5B9, 0x94D049BB, 0x133111EB, 0x2545F491, 0x4F6CDD1D,
    0x85EBCA6B, 0xC2B2AE35, 0x27D4EB2F, 0x165667B1, 0xD6E8FEB8, 0x6A09E667, 0xBB67AE85, 0x3C6EF372};

constexpr std::array<std::uint32_t, MaxSchluesselworte + 1> HashSchluessel = [] {
    std::array<std::uint32_t, MaxSchluesselworte + 1> k{};
    std::uint64_t x = 0x243F6A8885A308D3ull;
    for (std::size_t i = 0; i < k.size(); ++i) {
        x += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        k[i] = i < ErsteSchluessel ? ErsteHashSchluessel[i] : static_cast<std::uint32_t>(z);
    }
    return k;
}();

std::uint64_t Produkt(std::uint32_t a, std::uint32_t b, std::size_t i) {
    return std::uint64_t{a ^ HashSchluessel[i]} * (b ^ HashSchluessel[i + 1]);
}

// What a pair of zero words beyond the first 23 would add: taken off again, so that such pairs
// add nothing.
constexpr std::array<std::uint64_t, MaxSchluesselworte> Nullprodukt = [] {
    std::array<std::uint64_t, MaxSchluesselworte> n{};
    for (std::size_t i = ErsteSchluessel - 1; i + 1 < MaxSchluesselworte; ++i) {
        n[i] = std::uint64_t{HashSchluessel[i]} * HashSchluessel[i + 1];
    }
    return n;
}();
} // namespace

std::uint64_t TSchluessel::Rumpfsumme(std::size_t Genutzt) const {
    static_assert(MaxSchluesselworte % 2 == 1, "words 1 to the end pair up after word 0");
    std::uint64_t h = 0;
    std::size_t i = 1;
    for (; i + 1 < ErsteSchluessel; i += 2) {
        h += Produkt(Worte[i], Worte[i + 1], i);
    }
    for (; i < Genutzt && i + 1 < MaxSchluesselworte; i += 2) {
        h += Produkt(Worte[i], Worte[i + 1], i) - Nullprodukt[i];
    }
    return h;
}

std::uint64_t TSchluessel::Hash(std::uint64_t Rumpf) const {
    std::uint64_t h = Rumpf + Produkt(Worte[0], 0, ErsteSchluessel - 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

void TStellungstabelle::TFaecher::TFreigabe::operator()(std::uint32_t* p) const {
    ::munmap(p, Bytes);
}

TStellungstabelle::TStellungstabelle(std::size_t Worte, std::size_t Bytes)
    : Fachspeicher{Worte,
                   std::bit_floor(std::max(StartFaecher, Bytes / (Plaetze * 4 * (3 + Worte)))),
                   nullptr},
      EinFaden{StartFaecher} {
    if (Worte > MaxSchluesselworte || Worte < 1) [[unlikely]] {
        throw std::invalid_argument("Stellungstabelle: Schlüssel von " + std::to_string(Worte) +
                                    " Wörtern");
    }
    // An anonymous mapping of its own hands out untouched zero pages: memory is spent only where
    // entries are written, and taking the table costs no time. calloc gives that only for a
    // request above malloc's mmap threshold, which glibc raises after a free and which a thread
    // arena may serve from used memory that it clears first (15 ms for 32 MiB, during which a
    // run would not look at its cancel).
    const std::size_t Groesse = Fachspeicher.MaxFaecher * Plaetze * 4 * Fachspeicher.Platzworte();
    void* p = ::mmap(nullptr, Groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        throw std::bad_alloc();
    }
    Fachspeicher.Speicher = std::unique_ptr<std::uint32_t, TFaecher::TFreigabe>(
        static_cast<std::uint32_t*>(p), TFaecher::TFreigabe{Groesse});
}

TStellungstabelle::TStellungstabelle(std::size_t Worte, std::size_t Bytes, TGeteilt)
    : TStellungstabelle(Worte, Bytes) {
    VieleFaeden.emplace();
    VieleFaeden->Faecher.store(StartFaecher, std::memory_order_relaxed);
}

TStellungstabelle::~TStellungstabelle() = default;

namespace {
// Every word of a shared table is read and written as an atomic.
std::uint32_t Lies(const std::uint32_t* w, std::memory_order o = std::memory_order_relaxed) {
    return std::atomic_ref<std::uint32_t>(*const_cast<std::uint32_t*>(w)).load(o);
}
void Schreibe(std::uint32_t* w, std::uint32_t v, std::memory_order o = std::memory_order_relaxed) {
    std::atomic_ref<std::uint32_t>(*w).store(v, o);
}
// A shared place's version: bit 0 while a thread writes it, bit 1 while it holds an entry, and
// a count above that rises with every write, so that a reader never takes a place written
// twice meanwhile for unchanged.
constexpr std::uint32_t Gesperrt = 1;
constexpr std::uint32_t Lebend = 2;
bool Frei(std::uint32_t Version) {
    return (Version & Gesperrt) == 0;
}
bool HatEintrag(std::uint32_t Version) {
    return (Version & (Gesperrt | Lebend)) == Lebend;
}
std::uint32_t Danach(std::uint32_t Version, bool MitEintrag) {
    return ((Version & ~(Gesperrt | Lebend)) + 4) | (MitEintrag ? Lebend : 0);
}
bool Sperre(std::uint32_t* Version, std::uint32_t Erwartet) {
    return std::atomic_ref<std::uint32_t>(*Version).compare_exchange_strong(
        Erwartet, Erwartet | 1, std::memory_order_acquire, std::memory_order_relaxed);
}
// New entries that a thread hands to a shared table's count at once.
constexpr std::size_t ZaehlTakt = 64;
} // namespace

// When the Alt slots in use double: each of their places with the place in the new half that
// its entry moves to if its hash says so.
template <typename TPaar>
void TStellungstabelle::TFaecher::JedesPlatzpaar(std::size_t Alt, std::size_t Von, std::size_t Bis,
                                                 TPaar&& Paar) const {
    const std::size_t w = Platzworte();
    for (std::size_t i = Von; i < Bis; ++i) {
        std::uint32_t* Von = Fach(i);
        std::uint32_t* Nach = Fach(i + Alt);
        for (std::size_t p = 0; p < Plaetze; ++p) {
            Paar(Von + p * w, Nach + p * w);
        }
    }
}

std::optional<std::uint32_t>
TStellungstabelle::TVieleFaeden::Schranke(const TFaecher& Tabelle, const TSchluessel& Schluessel,
                                          std::uint64_t Hash) const {
    const std::uint32_t* f = Tabelle.Fach(Hash & (Faecher.load(std::memory_order_acquire) - 1));
    const std::size_t w = Tabelle.Platzworte();
    for (std::size_t p = 0; p < Plaetze; ++p, f += w) {
        const std::uint32_t Version = Lies(f + GenerationWort, std::memory_order_acquire);
        if (!HatEintrag(Version)) {
            continue;
        }
        bool Passt = true;
        for (std::size_t i = 0; i < Tabelle.Breite && Passt; ++i) {
            Passt = Lies(f + SchluesselWort + i) == Schluessel.Worte[i];
        }
        const std::uint32_t Schranke = Lies(f + SchrankeWort);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (Passt && Lies(f + GenerationWort) == Version) {
            return Schranke;
        }
    }
    return std::nullopt;
}

void TStellungstabelle::TVieleFaeden::Speichere(const TFaecher& Tabelle,
                                                const TSchluessel& Schluessel, std::uint64_t Hash,
                                                std::uint32_t Schranke, std::uint32_t Aufwand,
                                                TNeueEintraege& Neue) {
    if (const std::uint64_t Auftrag = Wachsen.load(std::memory_order_acquire); Auftrag != 0)
        [[unlikely]] {
        HilfWachsen(Tabelle, Auftrag);
    }
    std::uint32_t* f = Tabelle.Fach(Hash & (Faecher.load(std::memory_order_acquire) - 1));
    const std::size_t w = Tabelle.Platzworte();
    // The same state if it is there, else an empty place, else the cheapest to repeat. A place
    // that another thread holds is left alone: the entry is then not stored, which costs only
    // time.
    std::size_t Ziel = Plaetze;
    std::uint32_t ZielVersion = 0;
    std::uint32_t ZielArbeit = 0;
    for (std::size_t p = 0; p < Plaetze; ++p) {
        std::uint32_t* e = f + p * w;
        const std::uint32_t Version = Lies(e + GenerationWort, std::memory_order_acquire);
        if (!Frei(Version)) {
            continue;
        }
        if (!HatEintrag(Version)) {
            if (Ziel == Plaetze || HatEintrag(ZielVersion)) {
                Ziel = p;
                ZielVersion = Version;
            }
            continue;
        }
        bool Passt = true;
        for (std::size_t i = 0; i < Tabelle.Breite && Passt; ++i) {
            Passt = Lies(e + SchluesselWort + i) == Schluessel.Worte[i];
        }
        if (Passt) {
            if (Sperre(e + GenerationWort, Version)) {
                // Another thread may have put another state here since the look.
                bool Noch = true;
                for (std::size_t i = 0; i < Tabelle.Breite && Noch; ++i) {
                    Noch = Lies(e + SchluesselWort + i) == Schluessel.Worte[i];
                }
                if (Noch) {
                    Schreibe(e + SchrankeWort, std::max(Lies(e + SchrankeWort), Schranke));
                    Schreibe(e + ArbeitWort, std::max(Lies(e + ArbeitWort), Aufwand));
                }
                Schreibe(e + GenerationWort, Danach(Version, true), std::memory_order_release);
            }
            return;
        }
        const std::uint32_t Arbeit = Lies(e + ArbeitWort);
        if (Ziel == Plaetze || (HatEintrag(ZielVersion) && Arbeit < ZielArbeit)) {
            Ziel = p;
            ZielVersion = Version;
            ZielArbeit = Arbeit;
        }
    }
    if (Ziel == Plaetze) {
        return;
    }
    std::uint32_t* e = f + Ziel * w;
    if (!Sperre(e + GenerationWort, ZielVersion)) {
        return;
    }
    Schreibe(e + SchrankeWort, Schranke);
    Schreibe(e + ArbeitWort, Aufwand);
    for (std::size_t i = 0; i < Tabelle.Breite; ++i) {
        Schreibe(e + SchluesselWort + i, Schluessel.Worte[i]);
    }
    Schreibe(e + GenerationWort, Danach(ZielVersion, true), std::memory_order_release);
    if (!HatEintrag(ZielVersion) && ++Neue.Anzahl % ZaehlTakt == 0) {
        const std::size_t Jetzt =
            Belegt.fetch_add(ZaehlTakt, std::memory_order_relaxed) + ZaehlTakt;
        const std::size_t InGebrauch = Faecher.load(std::memory_order_relaxed);
        if (Jetzt > InGebrauch * Plaetze / 2 && InGebrauch < Tabelle.MaxFaecher &&
            !Waechst.exchange(true, std::memory_order_acquire)) {
            Wachse(Tabelle);
        }
    }
}

// Doubles the slots in use, as Wachse does, each place under its version; the others look up
// and store meanwhile with the old count, and help to move the blocks of slots.
namespace {
// Old slots that one thread moves at a time while the slots double.
constexpr std::size_t Wachsblock = 1024;
// The low word of a doubling's order and of its next block; the doubling's number above it.
constexpr std::uint64_t Unten = 0xffffffffu;
} // namespace

void TStellungstabelle::TVieleFaeden::Wachse(const TFaecher& Tabelle) {
    const std::size_t Alt = Faecher.load(std::memory_order_relaxed);
    const std::uint64_t Nummer = std::uint64_t{++Verdopplungen} << 32;
    FertigeBloecke.store(0, std::memory_order_relaxed);
    NaechsterBlock.store(Nummer, std::memory_order_relaxed);
    assert(Alt <= Unten && "the old count of slots fits the low word");
    const std::uint64_t Auftrag = Nummer | Alt;
    Wachsen.store(Auftrag, std::memory_order_release);
    HilfWachsen(Tabelle, Auftrag);
}

void TStellungstabelle::TVieleFaeden::HilfWachsen(const TFaecher& Tabelle, std::uint64_t Auftrag) {
    const std::size_t Alt = Auftrag & Unten;
    const std::uint64_t Nummer = Auftrag & ~Unten;
    const std::size_t w = Tabelle.Platzworte();
    const std::size_t Bloecke = (Alt + Wachsblock - 1) / Wachsblock;
    TSchluessel Schluessel;
    for (;;) {
        // The next block of this doubling; none once it is taken or a later doubling began.
        std::uint64_t Naechster = NaechsterBlock.load(std::memory_order_acquire);
        std::size_t b;
        do {
            b = Naechster & Unten;
            if ((Naechster & ~Unten) != Nummer || b >= Bloecke) {
                return;
            }
        } while (!NaechsterBlock.compare_exchange_weak(Naechster, Naechster + 1,
                                                       std::memory_order_acq_rel));
        Tabelle.JedesPlatzpaar(
            Alt, b * Wachsblock, std::min(Alt, (b + 1) * Wachsblock),
            [&](std::uint32_t* v, std::uint32_t* n) {
                const std::uint32_t Version = Lies(v + GenerationWort, std::memory_order_acquire);
                if (!HatEintrag(Version) || !Sperre(v + GenerationWort, Version)) {
                    return;
                }
                for (std::size_t k = 0; k < Tabelle.Breite; ++k) {
                    Schluessel.Worte[k] = Lies(v + SchluesselWort + k);
                }
                if ((Schluessel.Hash() & Alt) == 0) {
                    Schreibe(v + GenerationWort, Danach(Version, true), std::memory_order_release);
                    return;
                }
                // Nobody looks at the new half before the count of slots grows.
                for (std::size_t k = 1; k < w; ++k) {
                    Schreibe(n + k, Lies(v + k));
                }
                Schreibe(n + GenerationWort, Danach(Lies(n + GenerationWort), true),
                         std::memory_order_release);
                Schreibe(v + GenerationWort, Danach(Version, false), std::memory_order_release);
            });
        // Whoever moves the last block makes the new count seen. No block of this doubling is
        // still being moved then, so the next one may begin.
        if (FertigeBloecke.fetch_add(1, std::memory_order_acq_rel) + 1 == Bloecke) {
            Faecher.store(2 * Alt, std::memory_order_release);
            Wachsen.store(0, std::memory_order_relaxed);
            Waechst.store(false, std::memory_order_release);
        }
    }
}

void TStellungstabelle::Leeren() {
    if (VieleFaeden) {
        VieleFaeden->Leeren(Fachspeicher);
    } else {
        EinFaden.Leeren(Fachspeicher);
    }
}

void TStellungstabelle::TVieleFaeden::Leeren(const TFaecher& Tabelle) {
    // No thread uses it now: only the slots the last run used hold anything.
    std::memset(static_cast<void*>(Tabelle.Speicher.get()), 0,
                Faecher.load() * Plaetze * Tabelle.Platzworte() * sizeof(std::uint32_t));
    Faecher.store(StartFaecher);
    Belegt.store(0);
    Wachsen.store(0);
    Waechst.store(false);
}

void TStellungstabelle::TEinFaden::Leeren(const TFaecher& Tabelle) {
    Faecher = StartFaecher;
    Eintraege = 0;
    if (++Generation == 0) {
        // Every generation is taken: entries of each may be anywhere. Only the slots in use
        // from now on are cleared; growth clears each slot that it takes up.
        std::memset(static_cast<void*>(Tabelle.Speicher.get()), 0,
                    Faecher * Plaetze * Tabelle.Platzworte() * sizeof(std::uint32_t));
        Generation = 1;
    }
}

void TStellungstabelle::LeereBis(std::uint32_t Bis) {
    if (VieleFaeden || Bis <= EinFaden.Generation) {
        throw std::invalid_argument("Stellungstabelle: Generation " + std::to_string(Bis));
    }
    EinFaden.Generation = Bis - 1;
    Leeren();
}

std::uint32_t* TStellungstabelle::TFaecher::Fach(std::size_t i) const {
    return Speicher.get() + i * Plaetze * Platzworte();
}

bool TStellungstabelle::TEinFaden::Gleich(const TFaecher& Tabelle, const std::uint32_t* Platz,
                                          const TSchluessel& Schluessel) const {
    // Word 0 (roles, mode, first groups) differs most often: it goes first.
    const std::uint32_t* k = Platz + SchluesselWort;
    for (std::size_t i = 0; i < Tabelle.Breite; ++i) {
        if (k[i] != Schluessel.Worte[i]) {
            return false;
        }
    }
    return true;
}

// Doubles the slots in use. An entry of slot i moves to slot i + Faecher or stays; what the new
// half held is stale, from earlier runs, or zero.
void TStellungstabelle::TEinFaden::Wachse(const TFaecher& Tabelle) {
    const std::size_t Alt = Faecher;
    const std::size_t w = Tabelle.Platzworte();
    Faecher = 2 * Alt;
    TSchluessel Schluessel;
    Tabelle.JedesPlatzpaar(Alt, [&](std::uint32_t* v, std::uint32_t* n) {
        n[GenerationWort] = 0;
        if (v[GenerationWort] != Generation) {
            return;
        }
        std::memcpy(Schluessel.Worte.data(), v + SchluesselWort,
                    Tabelle.Breite * sizeof(std::uint32_t));
        if ((Schluessel.Hash() & Alt) != 0) {
            std::memcpy(n, v, w * sizeof(std::uint32_t));
            v[GenerationWort] = 0;
        }
    });
}

std::optional<std::uint32_t> TStellungstabelle::Schranke(const TSchluessel& Schluessel,
                                                         std::uint64_t Hash) const {
    if (VieleFaeden) {
        return VieleFaeden->Schranke(Fachspeicher, Schluessel, Hash);
    }
    return EinFaden.Schranke(Fachspeicher, Schluessel, Hash);
}

void TStellungstabelle::Speichere(const TSchluessel& Schluessel, std::uint64_t Hash,
                                  std::uint32_t Schranke, std::uint64_t Arbeit,
                                  TNeueEintraege& Neue) {
    const auto Aufwand = static_cast<std::uint32_t>(std::min<std::uint64_t>(Arbeit, UINT32_MAX));
    if (VieleFaeden) {
        VieleFaeden->Speichere(Fachspeicher, Schluessel, Hash, Schranke, Aufwand, Neue);
    } else {
        EinFaden.Speichere(Fachspeicher, Schluessel, Hash, Schranke, Aufwand);
    }
}

std::optional<std::uint32_t> TStellungstabelle::TEinFaden::Schranke(const TFaecher& Tabelle,
                                                                    const TSchluessel& Schluessel,
                                                                    std::uint64_t Hash) const {
    const std::uint32_t* f = Tabelle.Fach(Hash & (Faecher - 1));
    const std::size_t w = Tabelle.Platzworte();
    for (std::size_t p = 0; p < Plaetze; ++p, f += w) {
        if (f[GenerationWort] == Generation && Gleich(Tabelle, f, Schluessel)) {
            return f[SchrankeWort];
        }
    }
    return std::nullopt;
}

void TStellungstabelle::TEinFaden::Speichere(const TFaecher& Tabelle, const TSchluessel& Schluessel,
                                             std::uint64_t Hash, std::uint32_t Schranke,
                                             std::uint32_t Aufwand) {
    std::uint32_t* f = Tabelle.Fach(Hash & (Faecher - 1));
    const std::size_t w = Tabelle.Platzworte();
    const auto Platz = [f, w](std::size_t p) { return f + p * w; };
    // Replacement: the same state first, then a free or stale place, else the entry whose
    // exploration was cheapest to repeat.
    std::size_t Ziel = Plaetze;
    for (std::size_t p = 0; p < Plaetze; ++p) {
        std::uint32_t* e = Platz(p);
        const bool Lebt = e[GenerationWort] == Generation;
        if (Lebt && Gleich(Tabelle, e, Schluessel)) {
            e[SchrankeWort] = std::max(e[SchrankeWort], Schranke);
            e[ArbeitWort] = std::max(e[ArbeitWort], Aufwand);
            return;
        }
        const bool ZielLebt = Ziel != Plaetze && Platz(Ziel)[GenerationWort] == Generation;
        if (!Lebt) {
            if (Ziel == Plaetze || ZielLebt) {
                Ziel = p;
            }
        } else if (Ziel == Plaetze || (ZielLebt && e[ArbeitWort] < Platz(Ziel)[ArbeitWort])) {
            Ziel = p;
        }
    }
    std::uint32_t* e = Platz(Ziel);
    if (e[GenerationWort] != Generation) {
        // A new entry: keep the table at most half full while the budget allows.
        if (++Eintraege > Faecher * Plaetze / 2 && Faecher < Tabelle.MaxFaecher) {
            Wachse(Tabelle);
            Speichere(Tabelle, Schluessel, Hash, Schranke, Aufwand);
            --Eintraege;
            return;
        }
    }
    e[GenerationWort] = Generation;
    e[SchrankeWort] = Schranke;
    e[ArbeitWort] = Aufwand;
    std::memcpy(e + SchluesselWort, Schluessel.Worte.data(),
                Tabelle.Breite * sizeof(std::uint32_t));
}
