// The sentences of a plan: every text line the planner writes, each wording spelled once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "planner/plandaten.h"
#include "planner/zugtabelle.h"

// The type letter followed by the count, e.g. A3.
std::string GruppenToken(char Typ, std::uint32_t Anzahl);
void GruppenTokenAnhaengen(std::string& Text, char Typ, std::uint32_t Anzahl);

// Token + " von " + source + " nach " + destination, and the coupling and uncoupling lines of a
// pair. A station other than 0 to 3 throws std::invalid_argument.
std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel);
std::string AnkoppelZeile(TStation Quelle, TStation Ziel);
std::string AbkoppelZeile(TStation Quelle, TStation Ziel);
// The same texts written into a string that keeps its buffer, for a caller that rebuilds lines
// often: they replace what Zeile held.
void SetzeUebergabeZeile(std::string& Zeile, std::string_view Token, TStation Quelle,
                         TStation Ziel);
void SetzeAnkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
void SetzeAbkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
inline constexpr std::string_view BeideAbkoppelnZeile = "beide Züge abkoppeln";

// The three lines that close every plan: an empty one, the completion line, the count line.
inline constexpr std::string_view AbschlussZeile = "Koppelvorgänge abgeschlossen";
std::string AnzahlZeile(std::uint32_t Kopplungen);
void SetzeAnzahlZeile(std::string& Zeile, std::uint32_t Kopplungen);

// The text line of a record, exactly as the search writes it; a station other than 0 to 3
// throws std::invalid_argument. The Setze form keeps Zeile's buffer.
std::string ZeileVon(const TPlanschritt& Schritt);
void SetzeZeileVon(std::string& Zeile, const TPlanschritt& Schritt);
std::string LokZeileVon(const TLokfahrt& Fahrt);
