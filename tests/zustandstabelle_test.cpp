// The table of explored states on its own: it grows without losing an entry, replaces the entry
// that was cheapest to explore when a slot is full, and forgets a run's entries at once.
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "planner/zustandstabelle.h"

namespace {

constexpr std::size_t Worte = 3;

TZustand Schluessel(std::uint32_t i) {
    TZustand z;
    z.Worte[0] = i;
    z.Worte[1] = i * 7 + 1;
    z.Worte[2] = i % 13;
    return z;
}

std::uint32_t SchrankeVon(std::uint32_t i) {
    return 1 + i % 50;
}

// Every key in [0, n): how many are found, and whether each found one has its own bound.
std::size_t Gefunden(const TZustandstabelle& t, std::uint32_t n) {
    std::size_t Anzahl = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const TZustand z = Schluessel(i);
        if (const auto s = t.Schranke(z, z.Hash())) {
            EXPECT_EQ(*s, SchrankeVon(i)) << "key " << i;
            ++Anzahl;
        }
    }
    return Anzahl;
}

// Stores keys [0, n) as one thread in one use of the table.
void Fuelle(TZustandstabelle& t, std::uint32_t n) {
    TZustandstabelle::TNeueEintraege Neue;
    for (std::uint32_t i = 0; i < n; ++i) {
        const TZustand z = Schluessel(i);
        t.Speichere(z, z.Hash(), SchrankeVon(i), 1 + i % 5, Neue);
    }
}

TEST(ZustandstabelleTest, GrowsWithoutLosingAnEntry) {
    // Far more entries than the slots a run starts with hold (1024 slots of four places): every
    // entry that the table counts is found after each doubling, under its own bound.
    TZustandstabelle t(Worte, 64u * 1024 * 1024);
    constexpr std::uint32_t n = 40000;
    Fuelle(t, n);
    const std::size_t Da = Gefunden(t, n);
    EXPECT_EQ(Da, t.Belegt());
    EXPECT_GT(Da, n * 9 / 10);
    EXPECT_GT(Da, 4096u) << "more than the first slots can hold: the table grew";
}

TEST(ZustandstabelleTest, AFullSlotGivesUpTheCheapestEntry) {
    // Five keys in one slot (the hash is the caller's): the fifth takes the place of the entry
    // whose exploration cost least; the same state again only raises its bound.
    TZustandstabelle t(Worte, 1024 * 1024);
    TZustandstabelle::TNeueEintraege Neue;
    const std::uint64_t Hash = 7;
    const std::vector<std::uint64_t> Arbeit{10, 5, 20, 30};
    for (std::uint32_t i = 0; i < 4; ++i) {
        t.Speichere(Schluessel(i), Hash, 10 + i, Arbeit[i], Neue);
    }
    t.Speichere(Schluessel(0), Hash, 3, 1, Neue);
    EXPECT_EQ(t.Schranke(Schluessel(0), Hash), std::optional<std::uint32_t>(10));
    t.Speichere(Schluessel(0), Hash, 12, 1, Neue);
    EXPECT_EQ(t.Schranke(Schluessel(0), Hash), std::optional<std::uint32_t>(12));
    EXPECT_EQ(t.Belegt(), 4u);

    t.Speichere(Schluessel(4), Hash, 40, 1, Neue);
    EXPECT_EQ(t.Schranke(Schluessel(4), Hash), std::optional<std::uint32_t>(40));
    EXPECT_EQ(t.Schranke(Schluessel(1), Hash), std::nullopt) << "the cheapest was replaced";
    for (std::uint32_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(t.Schranke(Schluessel(i), Hash).has_value()) << "key " << i;
    }
    EXPECT_EQ(t.Belegt(), 4u);
    // Another slot is untouched by all this.
    EXPECT_EQ(t.Schranke(Schluessel(1), Hash + 1), std::nullopt);
}

TEST(ZustandstabelleTest, EmptyingForgetsEveryRunBefore) {
    // After a grown run, each emptying forgets everything at once, and the table fills and grows
    // again as if new, run after run.
    TZustandstabelle t(Worte, 64u * 1024 * 1024);
    constexpr std::uint32_t n = 12000;
    Fuelle(t, n);
    const std::size_t Erster = Gefunden(t, n);
    for (int Lauf = 0; Lauf < 300; ++Lauf) {
        t.Leeren();
        EXPECT_EQ(t.Belegt(), 0u);
        if (Lauf % 100 == 0) {
            EXPECT_EQ(Gefunden(t, n), 0u) << "run " << Lauf;
            Fuelle(t, n);
            EXPECT_EQ(Gefunden(t, n), Erster) << "run " << Lauf;
            EXPECT_EQ(t.Belegt(), Erster);
        }
    }
    EXPECT_EQ(Gefunden(t, n), 0u);
}

TEST(ZustandstabelleTest, SharedTableGrowsAndEmpties) {
    TZustandstabelle t(Worte, 64u * 1024 * 1024, TZustandstabelle::TGeteilt{});
    constexpr std::uint32_t n = 40000;
    Fuelle(t, n);
    const std::size_t Da = Gefunden(t, n);
    EXPECT_GT(Da, 4096u);
    t.Leeren();
    EXPECT_EQ(Gefunden(t, n), 0u);
    Fuelle(t, n);
    EXPECT_EQ(Gefunden(t, n), Da);
}

} // namespace
