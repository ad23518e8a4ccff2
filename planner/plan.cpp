#include "planner/plan.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Sets Text to the parts joined, keeping its buffer when it is long enough.
void Setze(std::string& Text, std::initializer_list<std::string_view> Teile) {
    std::size_t Laenge = 0;
    for (std::string_view t : Teile) {
        Laenge += t.size();
    }
    Text.clear();
    Text.reserve(Laenge);
    for (std::string_view t : Teile) {
        Text.append(t);
    }
}

std::string_view Name(TStation Station) {
    static const std::array<std::string, StationenAnzahl> Namen = {
        StationsName(Produdorf), StationsName(Herstaellen), StationsName(Konsuweiler),
        StationsName(Verberau)};
    if (Station >= StationenAnzahl) [[unlikely]] {
        throw std::invalid_argument("Zeile: Station " + std::to_string(Station) + " gibt es nicht");
    }
    return Namen[Station];
}

} // namespace

std::string GruppenToken(char Typ, std::uint32_t Anzahl) {
    std::string Token;
    GruppenTokenAnhaengen(Token, Typ, Anzahl);
    return Token;
}

void GruppenTokenAnhaengen(std::string& Text, char Typ, std::uint32_t Anzahl) {
    std::array<char, 1 + std::numeric_limits<std::uint32_t>::digits10 + 1> Puffer;
    Puffer[0] = Typ;
    const auto Ende = std::to_chars(Puffer.data() + 1, Puffer.data() + Puffer.size(), Anzahl).ptr;
    Text.append(Puffer.data(), Ende);
}

std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel) {
    std::string Zeile;
    SetzeUebergabeZeile(Zeile, Token, Quelle, Ziel);
    return Zeile;
}

void SetzeUebergabeZeile(std::string& Zeile, std::string_view Token, TStation Quelle,
                         TStation Ziel) {
    Setze(Zeile, {Token, " von ", Name(Quelle), " nach ", Name(Ziel)});
}

std::string AnkoppelZeile(TStation Quelle, TStation Ziel) {
    std::string Zeile;
    SetzeAnkoppelZeile(Zeile, Quelle, Ziel);
    return Zeile;
}

void SetzeAnkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel) {
    Setze(Zeile, {"ankoppeln des Zugs aus ", Name(Quelle), " an den Zug nach ", Name(Ziel)});
}

std::string AbkoppelZeile(TStation Quelle, TStation Ziel) {
    std::string Zeile;
    SetzeAbkoppelZeile(Zeile, Quelle, Ziel);
    return Zeile;
}

void SetzeAbkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel) {
    Setze(Zeile, {"abkoppeln des Zugs aus ", Name(Quelle), " vom Zug nach ", Name(Ziel)});
}

std::string AnzahlZeile(std::uint32_t Kopplungen) {
    return "Anzahl der Koppelvorgänge: " + std::to_string(Kopplungen);
}

void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         std::uint32_t Kopplungen) {
    TPlanDaten Daten;
    if (Schritt <= MaxAnweisungen) {
        if (auto Gelesen = LiesPlanDaten(Anweisungen.data(), Schritt)) {
            Daten = std::move(*Gelesen);
            Daten.Kopplungen = Kopplungen;
        }
    }
    VeroeffentlichePlan(Anzeige, Anweisungen, Schritt, Zugfolge, Kopplungen, Daten);
}

void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         std::uint32_t Kopplungen, const TPlanDaten& Daten) {
    if (Schritt > MaxAnweisungen) {
        throw std::out_of_range("VeroeffentlichePlan: " + std::to_string(Schritt) +
                                " Zeilen, Platz für " + std::to_string(MaxAnweisungen));
    }
    Anzeige.AnweisungenLeeren();
    for (std::uint32_t i = 0; i < Schritt; ++i) {
        Anzeige.AnweisungAnhaengen(Anweisungen[i]);
    }
    Anzeige.AnweisungAnhaengen("");
    Anzeige.AnweisungAnhaengen(std::string(AbschlussZeile));
    Anzeige.AnweisungAnhaengen(AnzahlZeile(Kopplungen));
    Anzeige.KonsuweilerFolgeSetzen(Zugfolge[Konsuweiler]);
    Anzeige.VerberauFolgeSetzen(Zugfolge[Verberau]);
    Anzeige.PlanDatenSetzen(Daten);
}
