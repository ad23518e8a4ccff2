#include "planner/plan.h"

#include <initializer_list>
#include <string_view>

namespace {
TPlanAnzeige* PlanAnzeige = nullptr;
}

namespace {

// Joins the parts with one allocation; lines are built for every take of the literal search.
std::string Verbinde(std::initializer_list<std::string_view> Teile) {
    std::size_t Laenge = 0;
    for (std::string_view t : Teile) {
        Laenge += t.size();
    }
    std::string Text;
    Text.reserve(Laenge);
    for (std::string_view t : Teile) {
        Text.append(t);
    }
    return Text;
}

std::string_view Name(TStation Station) {
    static const std::array<std::string, StationenAnzahl> Namen = {
        StationsName(Produdorf), StationsName(Herstaellen), StationsName(Konsuweiler),
        StationsName(Verberau)};
    assert(Station < StationenAnzahl);
    return Namen[Station];
}

} // namespace

std::string GruppenToken(char Typ, std::uint32_t Anzahl) {
    std::string Token(1, Typ);
    Token += std::to_string(Anzahl);
    return Token;
}

std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel) {
    return Verbinde({Token, " von ", Name(Quelle), " nach ", Name(Ziel)});
}

std::string AnkoppelZeile(TStation Quelle, TStation Ziel) {
    return Verbinde({"ankoppeln des Zugs aus ", Name(Quelle), " an den Zug nach ", Name(Ziel)});
}

std::string AbkoppelZeile(TStation Quelle, TStation Ziel) {
    return Verbinde({"abkoppeln des Zugs aus ", Name(Quelle), " vom Zug nach ", Name(Ziel)});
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
