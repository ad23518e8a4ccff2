// Threads kept from run to run: a run over long trains takes as many as it needs and gives them
// back when it ends, so that the next run starts none. The search memory that whoever keeps runs
// holds (planner/suchspeicher.h) owns one pool; there is no pool of the whole program.
#pragma once

#include <functional>
#include <memory>

class TFadenpool {
public:
    TFadenpool();
    // Ends and joins the pool's threads; none may have a job then.
    ~TFadenpool();
    TFadenpool(const TFadenpool&) = delete;
    TFadenpool& operator=(const TFadenpool&) = delete;

    // Runs Auftrag on a thread of the pool, started if none is free. Auftrag must not throw; it
    // reports its end itself. One caller at a time: the run that holds the memory.
    void Ausfuehren(std::function<void()> Auftrag);

    // Threads the pool has started in this process; for tests.
    std::size_t Threads() const;

private:
    struct TInnen;
    // In a process forked from the one that started the threads: leaves them behind.
    void VergissGeerbte();
    std::unique_ptr<TInnen> Innen;
};
