// Builds a table from arbitrary bytes and writes it. A table that no load can produce is
// refused; every other one loads back from what was written to the same groups and counts,
// whatever the table held before the load, and writing the loaded table gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pruefhilfen/speicherquelle.h"
#include "trainfile/zugdaten_schreiben.h"

namespace {

void Pruefe(bool Bedingung) {
    if (!Bedingung) {
        std::abort();
    }
}

class TEingabe {
public:
    TEingabe(const std::uint8_t* Daten, std::size_t Groesse) : Daten(Daten), Groesse(Groesse) {}
    std::uint8_t Byte() { return Pos < Groesse ? Daten[Pos++] : 0; }

private:
    const std::uint8_t* Daten;
    std::size_t Groesse;
    std::size_t Pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Daten, std::size_t Groesse) {
    TEingabe Eingabe(Daten, Groesse);
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    bool Ladbar = true;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        // One more than the limit now and then, which must be refused.
        Anzahl[s] = Eingabe.Byte() % (MaxGruppen + 2);
        Ladbar = Ladbar && Anzahl[s] <= MaxGruppen;
        for (std::size_t g = 0; g < MaxGruppen; ++g) {
            // Mostly letters; after the byte 255 any byte, mostly one that is no type.
            const std::uint8_t b = Eingabe.Byte();
            const char Typ =
                b == 255 ? static_cast<char>(Eingabe.Byte()) : static_cast<char>('A' + b % 26);
            std::uint32_t n = 0;
            for (int i = 0; i < 4; ++i) {
                n = (n << 8) | Eingabe.Byte();
            }
            Tabelle[s][g] = {Typ, n};
            if (g < Anzahl[s]) {
                Ladbar = Ladbar && Typ >= 'A' && Typ <= 'Z';
            }
        }
    }

    std::string Datei;
    try {
        Datei = SchreibeZugdaten(Tabelle, Anzahl);
    } catch (const TEAFehler& Fehler) {
        Pruefe(!Ladbar && Fehler.Code == FehlerUngueltigeTabelle);
        return 0;
    }
    Pruefe(Ladbar);
    Pruefe(Datei.find('\x1a') == std::string::npos);

    // Loaded over a table that holds something else everywhere.
    TZugTabelle Geladen{};
    TGruppenAnzahl GeladenAnzahl{};
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        GeladenAnzahl[s] = static_cast<std::uint32_t>(MaxGruppen - s);
        for (auto& Gruppe : Geladen[s]) {
            Gruppe = {'?', 12345};
        }
    }
    TSpeicherQuelle Quelle(Datei);
    LeseZugdaten(Quelle, Geladen, GeladenAnzahl);
    Pruefe(GeladenAnzahl == Anzahl);
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
            Pruefe(Geladen[s][g] == Tabelle[s][g]);
        }
    }
    Pruefe(SchreibeZugdaten(Geladen, GeladenAnzahl) == Datei);
    return 0;
}
