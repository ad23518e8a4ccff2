/*
 * Checks and edits a table of wagon groups per station, where the caller keeps the number of
 * groups in a separate array. Every access to a row first passes through one bounds check, which
 * throws instead of reading past the row. Lookups and changes by type share one search, so they
 * agree on which group stands for a type that occurs twice. Nothing is kept between calls; changes
 * go straight into the caller's table, and the group counts are only read.
 */
#include "planner/zugtabelle.h"

#include <string>

namespace {

std::string StationsText(TStation Station) {
    const std::string Name = StationsName(Station);
    // An unknown station yields an empty name, so the message falls back to its number.
    return Name.empty() ? "Station " + std::to_string(Station) : Name;
}

[[noreturn]] void ZuVieleGruppen(TStation Station, std::uint32_t n) {
    throw TUngueltigeAufgabe(std::to_string(n) + " Wagengruppen an " + StationsText(Station) +
                             ", höchstens " + std::to_string(MaxGruppen) + " haben Platz");
}

// Every scan stays within the station's groups, whoever set the count.
std::uint32_t Gruppen(TStation Station, const TGruppenAnzahl& Anzahl) {
    // This has to come before Anzahl is indexed, because operator[] of std::array does not check
    // its index.
    if (Station >= StationenAnzahl) [[unlikely]] {
        throw TUngueltigeAufgabe("Station " + std::to_string(Station) + " gibt es nicht");
    }
    // A count of exactly 40 passes: the last slot is then 39.
    if (Anzahl[Station] > MaxGruppen) [[unlikely]] {
        ZuVieleGruppen(Station, Anzahl[Station]);
    }
    return Anzahl[Station];
}

// Slot of the last group with this type, or -1. A later match replaces an earlier one whatever
// either's count.
int LetzterSlot(const TZugTabelle& Tabelle, char Typ, TStation Station,
                const TGruppenAnzahl& Anzahl) {
    // With groups A3 B2 A5, type A ends at slot 2 and type C stays at -1.
    int Slot = -1;
    const std::uint32_t n = Gruppen(Station, Anzahl);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (Tabelle[Station][i].Typ == Typ) {
            Slot = static_cast<int>(i);
        }
    }
    return Slot;
}

} // namespace

void PruefeAufgabe(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    for (TStation Station = 0; Station < StationenAnzahl; ++Station) {
        const std::uint32_t n = Gruppen(Station, Anzahl);
        for (std::uint32_t g = 0; g < n; ++g) {
            const char Typ = Tabelle[Station][g].Typ;
            // A slot still at its default type 0 is rejected here too.
            if (Typ < 'A' || Typ > 'Z') {
                throw TUngueltigeAufgabe("Wagengruppe " + std::to_string(g + 1) + " an " +
                                         StationsText(Station) +
                                         " hat keinen Wagentyp von A bis Z");
            }
        }
    }
}

// Counts of repeated types are not added up: A3 B2 A5 gives 5 for A.
std::uint32_t AnzahlVon(const TZugTabelle& Tabelle, char Typ, TStation Station,
                        const TGruppenAnzahl& Anzahl) {
    const int Slot = LetzterSlot(Tabelle, Typ, Station, Anzahl);
    return Slot < 0 ? 0 : Tabelle[Station][Slot].Anzahl;
}

std::uint32_t ErsteGruppe(const TZugTabelle& Tabelle, TStation Station,
                          const TGruppenAnzahl& Anzahl) {
    const std::uint32_t n = Gruppen(Station, Anzahl);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (Tabelle[Station][i].Anzahl != 0) {
            return i;
        }
    }
    // The result can equal n, so a caller must compare it with the count before using it as a
    // slot.
    return n;
}

// A station without groups is empty as well, since both sides are then 0.
bool IstLeer(const TZugTabelle& Tabelle, TStation Station, const TGruppenAnzahl& Anzahl) {
    return ErsteGruppe(Tabelle, Station, Anzahl) == Anzahl[Station];
}

// Earlier groups of the type keep their counts: A3 B2 A5 becomes A3 B2 A0, and ErsteGruppe still
// returns 0.
void BedarfNullen(char Typ, TStation Station, TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    const int Slot = LetzterSlot(Tabelle, Typ, Station, Anzahl);
    if (Slot >= 0) {
        Tabelle[Station][Slot].Anzahl = 0;
    }
}

void BedarfMindern(TStation Station, TWaggonGruppe Gruppe, TZugTabelle& Tabelle,
                   const TGruppenAnzahl& Anzahl) {
    const int Slot = LetzterSlot(Tabelle, Gruppe.Typ, Station, Anzahl);
    // A type the station lacks leaves the table unchanged, without an error.
    if (Slot >= 0) {
        Tabelle[Station][Slot].Anzahl -= Gruppe.Anzahl;
    }
}

void StationsName(TStation Station, std::string& Name) {
    switch (Station) {
    case Produdorf:
        Name = "Produdorf";
        break;
    case Herstaellen:
        Name = "Herställen";
        break;
    case Konsuweiler:
        Name = "Konsuweiler";
        break;
    case Verberau:
        Name = "Verberau";
        break;
    default:
        break;
    }
}

std::string StationsName(TStation Station) {
    // Starts empty, so a station outside the switch returns an empty string, which StationsText
    // relies on.
    std::string Name;
    StationsName(Station, Name);
    return Name;
}

std::string ZugText(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Station) {
    std::string Text;
    const std::uint32_t n = Gruppen(Station, Anzahl);
    // Groups with count 0 are printed too, so A3 B0 gives "A3 B0 " with the blank at the end.
    for (std::uint32_t i = 0; i < n; ++i) {
        const TWaggonGruppe& Gruppe = Tabelle[Station][i];
        Text += Gruppe.Typ;
        Text += std::to_string(Gruppe.Anzahl);
        Text += ' ';
    }
    return Text;
}
