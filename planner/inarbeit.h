// The states that the threads of one run are searching at this moment, by hash. A thread that
// comes to a state another one is searching puts it off and searches its other ways first: by the
// time it comes back, the other thread has often stored the state's bound in the shared table of
// explored states, and what one thread proved the other does not search again.
//
// A guess, never a rule: two states may meet at one place, and then the later is not marked.
// Only the order in which a thread searches depends on it, never what a search proves.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Suchkern {

class TInArbeit {
public:
    // Held by the level that searches a marked state; the mark goes when it returns, in any way.
    class TMarke {
    public:
        TMarke() = default;
        ~TMarke() {
            if (Platz) {
                Platz->store(0, std::memory_order_relaxed);
            }
        }
        TMarke(const TMarke&) = delete;
        TMarke& operator=(const TMarke&) = delete;

    private:
        friend class TInArbeit;
        std::atomic<std::uint64_t>* Platz = nullptr;
    };

    // False when another thread is searching the state with this hash now; else the state is
    // marked as the caller's where its place is free, until Marke goes.
    bool Betritt(std::uint64_t Hash, TMarke& Marke) {
        const std::uint64_t Wert = Hash | 1; // never 0, the free place
        std::atomic<std::uint64_t>& Platz = Plaetze[(Hash >> 40) & (Anzahl - 1)];
        std::uint64_t Jetzt = Platz.load(std::memory_order_relaxed);
        if (Jetzt == Wert) {
            return false;
        }
        if (Jetzt == 0 && Platz.compare_exchange_strong(Jetzt, Wert, std::memory_order_relaxed)) {
            Marke.Platz = &Platz;
        }
        return true;
    }

private:
    // Some thousand times the levels that all threads have open at once.
    static constexpr std::size_t Anzahl = std::size_t{1} << 14;
    std::array<std::atomic<std::uint64_t>, Anzahl> Plaetze{};
};

} // namespace Suchkern
