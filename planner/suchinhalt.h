// What a run's memory (TSuchspeicher) holds for one thread's searches.
#pragma once

#include <optional>
#include <vector>

#include "planner/stellungstabellen.h"
#include "planner/suchausgabe.h"
#include "planner/suchspeicher.h"
#include "planner/suchwerte.h"

// A run's memory: the main search's and one for each helper thread of a run over long trains.
struct TSuchspeicher::TInhalt {
    Suchkern::TStellungstabellen Stellungen;
    std::vector<Suchkern::TWagen> Zaehlungen;
    Suchkern::TAusgabe Ausgabe;
    // Whether the run's task has a surplus, once its first search has looked.
    std::optional<bool> Ueberschuss;
    // Makes it ready for the next run: what it learnt of the last run's task is forgotten, the
    // memory it touched is kept.
    void Beginne();
};
