// The instruction lines of a plan: their room, the wagon orders, the exact text of every line,
// and the publication of a better plan to the plan display.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "planner/anzeige.h"
#include "planner/plandaten.h"
#include "planner/zugtabelle.h"

// A search path has at most 3 * MaxGruppen takes, one level each, plus a last level that ends
// it, and every level writes at most three lines.
inline constexpr std::size_t MaxPfadzeilen = 3 * (3 * MaxGruppen + 1);
// Room for the two locomotive lines and the longest path behind them.
inline constexpr std::size_t MaxAnweisungen = 2 + MaxPfadzeilen;
using TAnweisungen = std::array<std::string, MaxAnweisungen>;

// Wagon order of each departing train, indexed by the destination station 2 or 3; any other
// index throws std::out_of_range.
struct TZugfolgen {
    std::array<std::string, 2> Folge;

    std::string& operator[](TStation Ziel) { return Folge.at(Ziel - std::size_t{Konsuweiler}); }
    const std::string& operator[](TStation Ziel) const {
        return Folge.at(Ziel - std::size_t{Konsuweiler});
    }
    friend bool operator==(const TZugfolgen&, const TZugfolgen&) = default;
};

// The type letter followed by the count, e.g. A3.
std::string GruppenToken(char Typ, std::uint32_t Anzahl);
// Token + " von " + source + " nach " + destination. The line texts throw std::invalid_argument
// for a station other than 0 to 3.
std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel);
std::string AnkoppelZeile(TStation Quelle, TStation Ziel);
std::string AbkoppelZeile(TStation Quelle, TStation Ziel);
// The same texts written into a string that keeps its buffer, for a caller that rebuilds lines
// often: the token appended, the lines replacing what Zeile held.
void GruppenTokenAnhaengen(std::string& Text, char Typ, std::uint32_t Anzahl);
void SetzeUebergabeZeile(std::string& Zeile, std::string_view Token, TStation Quelle,
                         TStation Ziel);
void SetzeAnkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
void SetzeAbkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
inline constexpr std::string_view BeideAbkoppelnZeile = "beide Züge abkoppeln";
inline constexpr std::string_view AbschlussZeile = "Koppelvorgänge abgeschlossen";
std::string AnzahlZeile(std::uint32_t Kopplungen);

// The two locomotive lines of a locomotive assignment, in the order of the planning run.
struct TLokZeilen {
    std::string_view Zeile0;
    std::string_view Zeile1;
};
inline constexpr TLokZeilen ErsteZuordnung{"Lok von Herställen fährt nach Konsuweiler",
                                           "Lok von Produdorf fährt nach Verberau"};
inline constexpr TLokZeilen ZweiteZuordnung{"Lok von Produdorf fährt nach Konsuweiler",
                                            "Lok von Herställen fährt nach Verberau"};

// Hands lines 0 to Schritt-1, an empty line, the completion line and the count line of
// Kopplungen, then both wagon orders and the records, to Anzeige. Throws std::out_of_range when
// Schritt exceeds the lines' room. The records are read back from the lines; a line of no
// planner form leaves them empty.
void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         std::uint32_t Kopplungen);
// The same with the records that the caller built alongside the lines.
void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         std::uint32_t Kopplungen, const TPlanDaten& Daten);
