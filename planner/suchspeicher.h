// The fast search's memory: its explored states, its output buffers, what it learnt of the task,
// and the threads of runs over long trains. A run owns it and keeps it from one run to the next,
// so that a later run reuses the pages, buffers and threads an earlier one touched.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "planner/fadenpool.h"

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

public:
    // The helper threads; declared last, so that they are joined before the memory they search
    // in goes.
    TFadenpool Faeden;
};
