// The plan display: the receiver of published plans, and the planner's only way out. The main
// window, gleisort-plan's recorder (planner/aufzeichnung.h) and the tests each provide their
// own; the planning run hands it each plan as one value (TPlanPuffer, planner/plan.h).
#pragma once

#include "planner/plandaten.h"

class TPlanAnzeige {
public:
    virtual ~TPlanAnzeige() = default;
    // One publication, whole: it replaces the plan shown before. A display receives the call on
    // the thread that runs the planning run; Plan lives only for the call, so a display that
    // keeps it copies it.
    virtual void PlanZeigen(const TVeroeffentlichung& Plan) = 0;
};
