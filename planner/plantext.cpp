/*
 * Turns a published plan into plain text: PlanText ends each stored instruction line with a
 * newline, then has WaggonfolgeZeile add the wagon orders of the two departing trains.
 */
#include "planner/plantext.h"

#include <stdexcept>

std::string WaggonfolgeZeile(TStation Ziel, std::string_view Folge) {
    if (Ziel != Konsuweiler && Ziel != Verberau) {
        throw std::invalid_argument("WaggonfolgeZeile: Station " + std::to_string(Ziel) +
                                    " ist kein abfahrender Zug");
    }
    // An empty Folge still gives a line, ending after the colon.
    std::string Zeile = "Waggonfolge " + StationsName(Ziel) + ": ";
    Zeile += Folge;
    return Zeile;
}

std::string PlanText(const TVeroeffentlichung& Plan) {
    std::string Text;
    for (const std::string& Zeile : Plan.Anweisungen) {
        Text += Zeile;
        Text += '\n';
    }
    Text += WaggonfolgeZeile(Konsuweiler, Plan.KonsuweilerFolge) + '\n';
    Text += WaggonfolgeZeile(Verberau, Plan.VerberauFolge) + '\n';
    return Text;
}
