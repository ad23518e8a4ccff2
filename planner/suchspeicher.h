// The fast search's memory: its explored states, its output buffers and what it learnt of the
// task. A run owns it and keeps it from one run to the next, so that a later run reuses the
// pages and buffers an earlier one touched.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class TSuchspeicher {
public:
    TSuchspeicher();
    ~TSuchspeicher();
    TSuchspeicher(const TSuchspeicher&) = delete;
    TSuchspeicher& operator=(const TSuchspeicher&) = delete;

    struct TInhalt;
    // The memory of the run's own searches.
    std::unique_ptr<TInhalt> Inhalt;

    // Makes the memory ready for a new run: each run starts empty.
    void Beginne();
    // The memory of helper thread i of a run over long trains; Helfer(n - 1) makes all n on the
    // calling thread, so that the helpers only ever reach their own.
    TInhalt& Helfer(std::size_t i);

private:
    std::vector<std::unique_ptr<TInhalt>> Helfende;
};
