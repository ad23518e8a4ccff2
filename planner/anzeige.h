// The plan display: the receiver of published plans, and the planner's only way out. The main
// window, gleisort-plan's recorder (planner/aufzeichnung.h) and the tests each provide their
// own; VeroeffentlichePlan (planner/plan.h) makes the calls.
#pragma once

#include <string>

#include "planner/plandaten.h"

// A publication arrives as one call of AnweisungenLeeren, the plan's lines one by one, then both
// wagon orders, then the records. A display receives the calls on the thread that runs the
// planning run.
class TPlanAnzeige {
public:
    virtual ~TPlanAnzeige() = default;
    virtual void AnweisungenLeeren() = 0;
    virtual void AnweisungAnhaengen(const std::string& Zeile) = 0;
    virtual void KonsuweilerFolgeSetzen(const std::string& Folge) = 0;
    virtual void VerberauFolgeSetzen(const std::string& Folge) = 0;
    // The same plan as records, handed last; a display that shows only texts ignores it.
    virtual void PlanDatenSetzen(const TPlanDaten& Daten) { static_cast<void>(Daten); }
};

// Hands a publication that was kept to Anzeige, in the calls a run makes for it.
inline void ZeigeVeroeffentlichung(TPlanAnzeige& Anzeige, const TVeroeffentlichung& Plan) {
    Anzeige.AnweisungenLeeren();
    for (const std::string& Zeile : Plan.Anweisungen) {
        Anzeige.AnweisungAnhaengen(Zeile);
    }
    Anzeige.KonsuweilerFolgeSetzen(Plan.KonsuweilerFolge);
    Anzeige.VerberauFolgeSetzen(Plan.VerberauFolge);
    Anzeige.PlanDatenSetzen(Plan.Daten);
}
