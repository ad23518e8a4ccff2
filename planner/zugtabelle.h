// The train table: the task that the planner solves, and the table operations of the search.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// Station numbers: 0 and 1 are the arriving trains (sources), 2 and 3 the departing ones
// (destinations).
using TStation = std::uint8_t;

inline constexpr TStation Produdorf = 0;
inline constexpr TStation Herstaellen = 1;
inline constexpr TStation Konsuweiler = 2;
inline constexpr TStation Verberau = 3;

inline constexpr std::size_t StationenAnzahl = 4;
// The table's room per station, for long goods trains; the loader refuses files with more groups.
inline constexpr std::size_t MaxGruppen = 40;

// In a source row: wagons of one type in one group. In a destination row: wagons still needed.
struct TWaggonGruppe {
    char Typ = 0; // a capital letter A to Z once loaded, compared as a raw byte
    std::uint32_t Anzahl = 0;

    friend bool operator==(const TWaggonGruppe&, const TWaggonGruppe&) = default;
};

using TZugTabelle = std::array<std::array<TWaggonGruppe, MaxGruppen>, StationenAnzahl>;
using TGruppenAnzahl = std::array<std::uint32_t, StationenAnzahl>;

// All 32 bits set: no plan has been completed yet in the current planning run.
inline constexpr std::uint32_t KeinPlan = 4294967295u;

// A task outside the table's limits, handed to the core by a caller other than the loader.
class TUngueltigeAufgabe : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws TUngueltigeAufgabe unless every station holds at most MaxGruppen groups and every group
// it holds has a type letter A to Z: what every table the loader fills satisfies, and what the
// planner relies on.
void PruefeAufgabe(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);

// The table operations take a station's group count from Anzahl. Each throws
// TUngueltigeAufgabe for a station other than 0 to 3 or a count above MaxGruppen, so that no scan
// leaves the row.
// Count of the last group of the station with this type (0 if none has it).
std::uint32_t AnzahlVon(const TZugTabelle& Tabelle, char Typ, TStation Station,
                        const TGruppenAnzahl& Anzahl);
// Lowest slot whose count is not 0, or the station's group count if there is none.
std::uint32_t ErsteGruppe(const TZugTabelle& Tabelle, TStation Station,
                          const TGruppenAnzahl& Anzahl);
bool IstLeer(const TZugTabelle& Tabelle, TStation Station, const TGruppenAnzahl& Anzahl);
// Sets the count of the last group with this type to 0.
void BedarfNullen(char Typ, TStation Station, TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);
// Lowers the count of the last group with Gruppe's type by Gruppe's count.
void BedarfMindern(TStation Station, TWaggonGruppe Gruppe, TZugTabelle& Tabelle,
                   const TGruppenAnzahl& Anzahl);
// Sets Name to the station's display name; any other value leaves Name as it was.
void StationsName(TStation Station, std::string& Name);
// Convenience form of StationsName for the stations 0 to 3.
std::string StationsName(TStation Station);
// Summary of a station: every group as letter, count and one blank.
std::string ZugText(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Station);
