#include "planner/phasen.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "planner/kosten.h"
#include "planner/plan.h"

namespace {

constexpr std::uint32_t Unendlich = 1u << 20;

// After a regrouping: the cheapest rest of a schedule, by the runs left to each source and
// whether each one's next run must wait a phase (its destination is the other one now). A
// phase after a regrouping starts with one train coupled.
class TRestkosten {
public:
    TRestkosten() {
        for (auto& a : Kosten) {
            for (auto& b : a) {
                for (auto& c : b) {
                    c.fill(Unendlich);
                }
            }
        }
        Kosten[0][0] = {{{0, 0}, {0, 0}}};
        // Every way on delivers a run or waits a phase. Waiting leads to the same runs with the
        // waits exchanged, so each pair of run counts is settled by repeating until nothing
        // falls (waiting twice is never cheaper, so few rounds suffice).
        for (std::uint32_t Summe = 1; Summe <= 2 * MaxAbschnitte; ++Summe) {
            for (std::uint32_t q = 0; q <= std::min(Summe, MaxAbschnitte); ++q) {
                const std::uint32_t a = Summe - q;
                if (a > MaxAbschnitte) {
                    continue;
                }
                for (bool Geaendert = true; Geaendert;) {
                    Geaendert = false;
                    for (int wq = 0; wq < 2; ++wq) {
                        for (int wa = 0; wa < 2; ++wa) {
                            const std::uint32_t k = Phase(q, a, wq, wa);
                            if (k < Kosten[q][a][wq][wa]) {
                                Kosten[q][a][wq][wa] = k;
                                Geaendert = true;
                            }
                        }
                    }
                }
            }
        }
    }

    // Runs left q and a; wq, wa: that source's next run waits for the next phase.
    std::uint32_t operator()(std::uint32_t q, std::uint32_t a, int wq, int wa) const {
        return Kosten[q][a][q == 0 ? 0 : wq][a == 0 ? 0 : wa];
    }

private:
    // The cheapest way through one phase and the rest: each source that may deliver does or
    // waits. Delivering from both costs the coupling of the second train; both stay coupled
    // when both have runs left (whoever finishes here delivers first otherwise).
    std::uint32_t Phase(std::uint32_t q, std::uint32_t a, int wq, int wa) const {
        std::uint32_t Beste = Unendlich;
        for (int lq = 0; lq < 2; ++lq) {
            for (int la = 0; la < 2; ++la) {
                if ((lq && (q == 0 || wq)) || (la && (a == 0 || wa))) {
                    continue;
                }
                const std::uint32_t nq = q - lq;
                const std::uint32_t na = a - la;
                const std::uint32_t Beide = lq && la ? KostenKoppelzeile : 0;
                if (nq == 0 && na == 0) {
                    Beste = std::min(Beste, Beide);
                    continue;
                }
                const bool BeideGekoppelt = lq && la && nq > 0 && na > 0;
                Beste = std::min(Beste,
                                 Beide + (BeideGekoppelt ? KostenUmgruppieren : KostenUmkoppeln) +
                                     (*this)(nq, na, lq ? 0 : 1 - wq, la ? 0 : 1 - wa));
            }
        }
        return Beste;
    }

    // [q][a][wq][wa]
    std::array<std::array<std::array<std::array<std::uint32_t, 2>, 2>, MaxAbschnitte + 1>,
               MaxAbschnitte + 1>
        Kosten;
};

const TRestkosten& Restkosten() {
    static const TRestkosten Tabelle;
    return Tabelle;
}

} // namespace

std::uint32_t Phasenkosten(std::uint32_t AbschnitteQuelle, std::uint32_t AbschnitteAndere,
                           bool AndereJetzt, bool WechselFrei) {
    assert(AbschnitteQuelle >= 1 && AbschnitteQuelle <= MaxAbschnitte &&
           AbschnitteAndere <= MaxAbschnitte);
    const TRestkosten& Rest = Restkosten();
    // The current phase: the active source delivers (this level's take); the other one may
    // deliver too if its first run goes where it is coupled now.
    std::uint32_t Beste = Unendlich;
    for (int la = 0; la < 2; ++la) {
        if (la && (AbschnitteAndere == 0 || !AndereJetzt)) {
            continue;
        }
        const std::uint32_t nq = AbschnitteQuelle - 1;
        const std::uint32_t na = AbschnitteAndere - la;
        const std::uint32_t Beide = la && !WechselFrei ? KostenKoppelzeile : 0;
        if (nq == 0 && na == 0) {
            Beste = std::min(Beste, Beide);
            continue;
        }
        // With both coupled the mode stays; otherwise the second coupling keeps both coupled
        // while the active source, which delivered first, still has wagons.
        const bool BeideGekoppelt = WechselFrei || (la && nq > 0);
        Beste = std::min(Beste, Beide + (BeideGekoppelt ? KostenUmgruppieren : KostenUmkoppeln) +
                                    Rest(nq, na, 0, la ? 0 : (AndereJetzt ? 1 : 0)));
    }
    return Beste;
}
