// The cost of the cheapest schedule of phases, on which the search's lower bound rests.
#include <gtest/gtest.h>

#include "planner/phasen.h"

namespace {

struct TPhasenfall {
    const char* Name;
    std::uint32_t AbschnitteQuelle;
    std::uint32_t AbschnitteAndere;
    bool AndereJetzt;
    bool WechselFrei;
    std::uint32_t Kosten;
};

void PrintTo(const TPhasenfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

// Each worked out by hand; the comment gives the cheapest schedule.
const TPhasenfall Phasenfaelle[] = {
    // One run each, both delivered in the current phase.
    {"BothNowCoupled", 1, 1, true, true, 0},
    {"BothNowCouplingTheSecond", 1, 1, true, false, 1},
    // The other source's run goes where the active one is coupled: one regrouping.
    {"OtherNextCoupled", 1, 1, false, true, 3},
    {"OtherNextOneCoupled", 1, 1, false, false, 2},
    // Two phases with both delivering. Coupled: free now, 3 to regroup with both coupled, 1 to
    // couple the second. Not coupled: 1 now, then the same.
    {"TwoAndTwoCoupled", 2, 2, true, true, 4},
    {"TwoAndTwoOneCoupled", 2, 2, true, false, 5},
    // Phases 0 to 3: the active source in 0 to 2, the other in 1 to 3. Regroupings 3, 3, 2 (in
    // phase 2 the active source finishes first) and two second couplings.
    {"ThreeAndThreeStaggered", 3, 3, false, true, 10},
    // The other source waits for phase 2 rather than delivering now and keeping both trains
    // coupled: regroupings 2 and 2, one second coupling.
    {"WaitingIsCheaper", 3, 1, true, false, 5},
};

class PhasenTest : public ::testing::TestWithParam<TPhasenfall> {};

TEST_P(PhasenTest, CheapestSchedule) {
    const TPhasenfall& Fall = GetParam();
    EXPECT_EQ(Phasenkosten(Fall.AbschnitteQuelle, Fall.AbschnitteAndere, Fall.AndereJetzt,
                           Fall.WechselFrei),
              Fall.Kosten);
}

INSTANTIATE_TEST_SUITE_P(Phasen, PhasenTest, ::testing::ValuesIn(Phasenfaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// With the other source empty, only the regroupings between the active source's runs count:
// the first costs 3 while both trains are coupled, every other 2.
TEST(PhasenkostenTest, OneSourceLeftPaysItsRegroupingsOnly) {
    for (const bool Frei : {true, false}) {
        EXPECT_EQ(Phasenkosten(1, 0, false, Frei), 0u);
        for (std::uint32_t q = 2; q <= MaxAbschnitte; ++q) {
            EXPECT_EQ(Phasenkosten(q, 0, false, Frei), (Frei ? 3u : 2u) + 2 * (q - 2)) << q;
        }
    }
}

// More runs never make a schedule cheaper: dropping a source's last run from a schedule leaves
// one that costs no more.
TEST(PhasenkostenTest, MoreRunsNeverCostLess) {
    for (const bool Jetzt : {true, false}) {
        for (const bool Frei : {true, false}) {
            for (std::uint32_t q = 1; q <= MaxAbschnitte; ++q) {
                for (std::uint32_t a = 0; a <= MaxAbschnitte; ++a) {
                    const std::uint32_t k = Phasenkosten(q, a, Jetzt, Frei);
                    if (q < MaxAbschnitte) {
                        EXPECT_LE(k, Phasenkosten(q + 1, a, Jetzt, Frei)) << q << " " << a;
                    }
                    if (a < MaxAbschnitte) {
                        EXPECT_LE(k, Phasenkosten(q, a + 1, Jetzt, Frei)) << q << " " << a;
                    }
                }
            }
        }
    }
}

} // namespace
