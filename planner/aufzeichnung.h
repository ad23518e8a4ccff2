// A plan display that keeps every publication of a run, for gleisort-plan and for tests.
#pragma once

#include <vector>

#include "planner/anzeige.h"
#include "planner/plandaten.h"

class TPlanAufzeichnung : public TPlanAnzeige {
public:
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        Veroeffentlichungen.push_back(Plan);
    }

    std::vector<TVeroeffentlichung> Veroeffentlichungen;
};
