#include "planner/plan.h"

namespace {
TPlanAnzeige* PlanAnzeige = nullptr;
}

std::string GruppenToken(char Typ, std::uint32_t Anzahl) {
    return Typ + std::to_string(Anzahl);
}

std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel) {
    return Token + " von " + StationsName(Quelle) + " nach " + StationsName(Ziel);
}

std::string AnkoppelZeile(TStation Quelle, TStation Ziel) {
    return "ankoppeln des Zugs aus " + StationsName(Quelle) + " an den Zug nach " +
           StationsName(Ziel);
}

std::string AbkoppelZeile(TStation Quelle, TStation Ziel) {
    return "abkoppeln des Zugs aus " + StationsName(Quelle) + " vom Zug nach " + StationsName(Ziel);
}

std::string AnzahlZeile(std::uint32_t Kopplungen) {
    return "Anzahl der Koppelvorgänge: " + std::to_string(Kopplungen);
}

void SetzePlanAnzeige(TPlanAnzeige* Anzeige) {
    PlanAnzeige = Anzeige;
}

TPlanAnzeige* AktuellePlanAnzeige() {
    return PlanAnzeige;
}

void VeroeffentlichePlan(const TAnweisungen& Anweisungen, std::uint32_t Schritt,
                         const TZugfolgen& Zugfolge) {
    assert(Schritt <= MaxAnweisungen);
    if (PlanAnzeige == nullptr) {
        return;
    }
    PlanAnzeige->AnweisungenLeeren();
    for (std::uint32_t i = 0; i < Schritt; ++i) {
        PlanAnzeige->AnweisungAnhaengen(Anweisungen[i]);
    }
    PlanAnzeige->AnweisungAnhaengen("");
    PlanAnzeige->AnweisungAnhaengen(AbschlussZeile);
    PlanAnzeige->AnweisungAnhaengen(AnzahlZeile(MinKopplungen));
    PlanAnzeige->KonsuweilerFolgeSetzen(Zugfolge[Konsuweiler]);
    PlanAnzeige->VerberauFolgeSetzen(Zugfolge[Verberau]);
}
