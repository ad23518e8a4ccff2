// What the plan that the window shows is worth: the one value that the status bar, the copied
// text, the printout and the PDF all take it from, so that none of them passes off a plan as
// better proven than it is.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/zugtabelle.h"

struct TPlanStand {
    enum class TArt {
        Keiner,      // no plan shown
        Veraltet,    // the plan belongs to the data loaded before
        Laufend,     // the best plan so far of the run that goes on
        Bewiesen,    // no plan of the task has fewer coupling operations
        Abgebrochen, // the best plan of a run that stopped before it had proven it
    };
    TArt Art = TArt::Keiner;
    std::uint32_t Kopplungen = KeinPlan; // of the plan shown
    // The fewest coupling operations that the run proved any plan needs; 0 when it proved none.
    std::uint32_t UntereSchranke = 0;
    // For a plan of the earlier data: which data it belongs to, as it reads after "gehört zu"
    // ("beispiel.txt", "dem früheren Stand von beispiel.txt"), so that it is never taken for the
    // loaded file's.
    QString Herkunft;

    // The state at the end of a run that published: proven once the bound has reached the count,
    // whether the run ended complete or not.
    static TPlanStand NachLauf(bool Vollstaendig, std::uint32_t Kopplungen,
                               std::uint32_t UntereSchranke);
};

// The status bar's text for a plan shown; empty for none.
QString ZustandText(const TPlanStand& Stand);
// The mark that goes with a plan which is not proven the best, wherever the plan goes (the
// copied text, the printout, the PDF); empty for a proven one.
QString Vermerk(const TPlanStand& Stand);
// The status bar's text after a complete run without a plan, with its reasons (the first few; all
// of them in Alle).
// Veraltet: the stale plan that the list still shows, which the text then names.
QString KeinPlanText(const std::vector<std::string>& Gruende, QStringList* Alle = nullptr,
                     const TPlanStand& Veraltet = {});
// "bester Plan bisher: 28 Koppelvorgänge, mindestens 24 nötig" for the progress dialog; the
// bound only where one is proven.
QString BesterPlanBisherText(std::uint32_t Kopplungen, std::uint32_t UntereSchranke);
