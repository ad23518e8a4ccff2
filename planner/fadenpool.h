// Threads kept for the runs of the whole program: a run over long trains takes as many as it
// needs and gives them back when it ends, so that the next run neither starts threads nor
// touches fresh memory (each thread keeps its search memory from run to run).
#pragma once

#include <functional>

// Runs Auftrag on a thread of the pool, started if none is free. Auftrag must not throw; it
// reports its end itself. The pool's threads end when the program ends.
void AufFadenAusfuehren(std::function<void()> Auftrag);
