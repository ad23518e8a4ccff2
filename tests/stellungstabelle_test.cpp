// The table of explored states on its own: it grows without losing an entry, replaces the entry
// that was cheapest to explore when a slot is full, forgets a run's entries at once, and keeps
// them forgotten when its count of generations wraps.
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "planner/inarbeit.h"
#include "planner/stellungstabelle.h"

namespace {

constexpr std::size_t Worte = 3;

TSchluessel Schluessel(std::uint32_t i) {
    TSchluessel z;
    z.Worte[0] = i;
    z.Worte[1] = i * 7 + 1;
    z.Worte[2] = i % 13;
    return z;
}

std::uint32_t SchrankeVon(std::uint32_t i) {
    return 1 + i % 50;
}

// Every key in [Erster, Erster + n): how many are found, and whether each found one has its own
// bound.
std::size_t Gefunden(const TStellungstabelle& t, std::uint32_t n, std::uint32_t Erster = 0) {
    std::size_t Anzahl = 0;
    for (std::uint32_t i = Erster; i < Erster + n; ++i) {
        const TSchluessel z = Schluessel(i);
        if (const auto s = t.Schranke(z, z.Hash())) {
            EXPECT_EQ(*s, SchrankeVon(i)) << "key " << i;
            ++Anzahl;
        }
    }
    return Anzahl;
}

// Stores keys [Erster, Erster + n) as one thread in one use of the table.
void Fuelle(TStellungstabelle& t, std::uint32_t n, std::uint32_t Erster = 0) {
    TStellungstabelle::TNeueEintraege Neue;
    for (std::uint32_t i = Erster; i < Erster + n; ++i) {
        const TSchluessel z = Schluessel(i);
        t.Speichere(z, z.Hash(), SchrankeVon(i), 1 + i % 5, Neue);
    }
}

TEST(StellungstabelleTest, GrowsWithoutLosingAnEntry) {
    // Far more entries than the slots a run starts with hold (1024 slots of four places): every
    // entry that the table counts is found after each doubling, under its own bound.
    TStellungstabelle t(Worte, 64u * 1024 * 1024);
    constexpr std::uint32_t n = 40000;
    Fuelle(t, n);
    const std::size_t Da = Gefunden(t, n);
    EXPECT_EQ(Da, t.Belegt());
    EXPECT_GT(Da, n * 9 / 10);
    EXPECT_GT(Da, 4096u) << "more than the first slots can hold: the table grew";
}

TEST(StellungstabelleTest, AFullSlotGivesUpTheCheapestEntry) {
    // Five keys in one slot (the hash is the caller's): the fifth takes the place of the entry
    // whose exploration cost least; the same state again only raises its bound.
    TStellungstabelle t(Worte, 1024 * 1024);
    TStellungstabelle::TNeueEintraege Neue;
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

TEST(StellungstabelleTest, EmptyingForgetsEveryRunBefore) {
    // After a grown run, each emptying forgets everything at once, and the table fills and grows
    // again as if new, run after run.
    TStellungstabelle t(Worte, 64u * 1024 * 1024);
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

TEST(StellungstabelleTest, NoEntryOfAnEarlierGenerationLivesOnAfterTheGenerationWraps) {
    // The generation counts the emptyings and wraps after 2^32 - 1 of them; the table then
    // clears what it uses, so that the first generation's entries, still in the memory, do not
    // come back when generation 1 is taken again.
    TStellungstabelle t(Worte, 64u * 1024 * 1024);
    constexpr std::uint32_t n = 12000; // grows the table eightfold
    Fuelle(t, n);                      // generation 1
    const std::size_t Erster = Gefunden(t, n);
    ASSERT_GT(Erster, 4096u);
    t.LeereBis(UINT32_MAX - 1);
    EXPECT_EQ(Gefunden(t, n), 0u);
    Fuelle(t, n, n); // generation 2^32 - 2
    t.Leeren();
    EXPECT_EQ(Gefunden(t, n, n), 0u);
    Fuelle(t, n, 2 * n); // generation 2^32 - 1, the last
    t.Leeren();          // wraps to generation 1
    EXPECT_EQ(t.Belegt(), 0u);
    for (std::uint32_t Erste : {0u, n, 2 * n}) {
        EXPECT_EQ(Gefunden(t, n, Erste), 0u) << "keys from " << Erste;
    }
    // An emptied place holds zeros, the all-zero key among them: it is no entry either.
    const TSchluessel Null;
    EXPECT_EQ(t.Schranke(Null, Null.Hash()), std::nullopt);

    // Filled and grown again, it holds what a new table holds, and nothing of before, also in
    // the slots that growth takes up.
    TStellungstabelle Neu(Worte, 64u * 1024 * 1024);
    Fuelle(Neu, n, 3 * n);
    Fuelle(t, n, 3 * n);
    EXPECT_EQ(Gefunden(t, n, 3 * n), Gefunden(Neu, n, 3 * n));
    EXPECT_EQ(t.Belegt(), Neu.Belegt());
    for (std::uint32_t Erste : {0u, n, 2 * n}) {
        EXPECT_EQ(Gefunden(t, n, Erste), 0u) << "keys from " << Erste;
    }
    // It goes on from there, generation after generation.
    t.Leeren();
    EXPECT_EQ(Gefunden(t, n, 3 * n), 0u);
    Fuelle(t, n);
    EXPECT_EQ(Gefunden(t, n), Erster);

    // The hook only goes forward, as emptying does.
    EXPECT_THROW(t.LeereBis(2), std::invalid_argument);
    TStellungstabelle Geteilt(Worte, 1024 * 1024, TStellungstabelle::TGeteilt{});
    EXPECT_THROW(Geteilt.LeereBis(5), std::invalid_argument);
}

TEST(StellungstabelleTest, SharedTableGrowsAndEmpties) {
    TStellungstabelle t(Worte, 64u * 1024 * 1024, TStellungstabelle::TGeteilt{});
    constexpr std::uint32_t n = 40000;
    Fuelle(t, n);
    const std::size_t Da = Gefunden(t, n);
    EXPECT_GT(Da, 4096u);
    t.Leeren();
    EXPECT_EQ(Gefunden(t, n), 0u);
    Fuelle(t, n);
    EXPECT_EQ(Gefunden(t, n), Da);
}

// Threads that store while the shared table doubles move its slots with the one that started
// the doubling: through many doublings no entry ever comes back under another key's bound, and
// the table only grows. A thread that comes late to a doubling, one that has ended meanwhile,
// must not end a later one or set the slots back to an old count (then a thread alone, storing
// after all doublings, found only half of its entries). What was stored into a block already
// moved during a doubling is only missed.
TEST(StellungstabelleTest, ThreadsStoringWhileTheSharedTableGrowsKeepEveryBound) {
    TStellungstabelle t(Worte, 64u * 1024 * 1024, TStellungstabelle::TGeteilt{});
    constexpr std::uint32_t JeFaden = 20000;
    constexpr std::uint32_t Faeden = 8;
    std::vector<std::thread> Schreiber;
    for (std::uint32_t k = 0; k < Faeden; ++k) {
        Schreiber.emplace_back([&t, k] { Fuelle(t, JeFaden, k * JeFaden); });
    }
    for (std::thread& f : Schreiber) {
        f.join();
    }
    EXPECT_GT(Gefunden(t, Faeden * JeFaden), Faeden * JeFaden / 4);
    // After the doublings, a thread alone finds what it stores, but for the few that meet a full
    // slot of four places.
    Fuelle(t, JeFaden, Faeden * JeFaden);
    EXPECT_GT(Gefunden(t, JeFaden, Faeden * JeFaden), JeFaden * 95 / 100);
}

} // namespace

// The states that a run's threads search at the moment: one that another thread holds is
// refused until its holder returns in any way, and two states at one place never block each
// other (the later just goes unmarked).
TEST(InArbeitTest, AStateIsRefusedWhileItsHolderSearchesIt) {
    using Suchkern::TInArbeit;
    auto InArbeit = std::make_unique<TInArbeit>();
    const std::uint64_t Zustand = 0x1234'5678'9abc'def0;
    const std::uint64_t Nachbar = Zustand + 2; // the same place, another state
    {
        TInArbeit::TMarke Halter;
        ASSERT_TRUE(InArbeit->Betritt(Zustand, Halter));
        TInArbeit::TMarke Anderer;
        EXPECT_FALSE(InArbeit->Betritt(Zustand, Anderer)) << "held by the first";
        TInArbeit::TMarke Dritter;
        EXPECT_TRUE(InArbeit->Betritt(Nachbar, Dritter)) << "a state at a taken place is searched";
        TInArbeit::TMarke Vierter;
        EXPECT_TRUE(InArbeit->Betritt(Nachbar, Vierter)) << "and was not marked";
    }
    TInArbeit::TMarke Spaeter;
    EXPECT_TRUE(InArbeit->Betritt(Zustand, Spaeter)) << "free once its holder returned";
    // A search that ends by an exception gives its marks back as well.
    const std::uint64_t Woanders = Zustand ^ (std::uint64_t{1} << 45); // another place
    try {
        TInArbeit::TMarke Halter;
        ASSERT_TRUE(InArbeit->Betritt(Woanders, Halter));
        TInArbeit::TMarke Anderer;
        ASSERT_FALSE(InArbeit->Betritt(Woanders, Anderer));
        throw std::runtime_error("Ende der Suche");
    } catch (const std::runtime_error&) {
    }
    TInArbeit::TMarke Danach;
    EXPECT_TRUE(InArbeit->Betritt(Woanders, Danach));
    TInArbeit::TMarke Wieder;
    EXPECT_FALSE(InArbeit->Betritt(Woanders, Wieder)) << "marked again by Danach";
}
