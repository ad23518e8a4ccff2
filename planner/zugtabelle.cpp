#include "planner/zugtabelle.h"

#include <cassert>

TZugTabelle ZugTabelle{};
TGruppenAnzahl GruppenAnzahl{};
std::uint32_t MinKopplungen = 0;
std::uint64_t Suchschritte = 0;

namespace {

// Every scan stays within the station's groups; the loader never stores more than the row holds.
std::uint32_t Gruppen(TStation Station) {
    assert(Station < StationenAnzahl);
    assert(GruppenAnzahl[Station] <= MaxGruppen);
    return GruppenAnzahl[Station];
}

// Slot of the last group with this type, or -1. A later match replaces an earlier one whatever
// either's count.
int LetzterSlot(const TZugTabelle& Tabelle, char Typ, TStation Station) {
    int Slot = -1;
    const std::uint32_t n = Gruppen(Station);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (Tabelle[Station][i].Typ == Typ) {
            Slot = static_cast<int>(i);
        }
    }
    return Slot;
}

} // namespace

std::uint32_t AnzahlVon(const TZugTabelle& Tabelle, char Typ, TStation Station) {
    const int Slot = LetzterSlot(Tabelle, Typ, Station);
    return Slot < 0 ? 0 : Tabelle[Station][Slot].Anzahl;
}

std::uint32_t ErsteGruppe(const TZugTabelle& Tabelle, TStation Station) {
    const std::uint32_t n = Gruppen(Station);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (Tabelle[Station][i].Anzahl != 0) {
            return i;
        }
    }
    return n;
}

bool IstLeer(const TZugTabelle& Tabelle, TStation Station) {
    return ErsteGruppe(Tabelle, Station) == Gruppen(Station);
}

void BedarfNullen(char Typ, TStation Station, TZugTabelle& Tabelle) {
    const int Slot = LetzterSlot(Tabelle, Typ, Station);
    if (Slot >= 0) {
        Tabelle[Station][Slot].Anzahl = 0;
    }
}

void BedarfMindern(TStation Station, TWaggonGruppe Gruppe, TZugTabelle& Tabelle) {
    const int Slot = LetzterSlot(Tabelle, Gruppe.Typ, Station);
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
    std::string Name;
    StationsName(Station, Name);
    return Name;
}

std::string ZugText(TStation Station) {
    return ZugText(ZugTabelle, GruppenAnzahl, Station);
}

std::string ZugText(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Station) {
    assert(Station < StationenAnzahl && Anzahl[Station] <= MaxGruppen);
    std::string Text;
    const std::uint32_t n = Anzahl[Station];
    for (std::uint32_t i = 0; i < n; ++i) {
        const TWaggonGruppe& Gruppe = Tabelle[Station][i];
        Text += Gruppe.Typ;
        Text += std::to_string(Gruppe.Anzahl);
        Text += ' ';
    }
    return Text;
}
