// Feeds arbitrary bytes to the loader. A load either fails and leaves the table exactly as it
// was, or succeeds within the table's limits with letters A to Z in every loaded slot; the
// comparison with what a save writes then holds for the file and for the saved bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pruefhilfen/speicherquelle.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"

namespace {
void Pruefe(bool Bedingung) {
    if (!Bedingung) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Daten, std::size_t Groesse) {
    // A task that is not empty, so that a partial write would show.
    TAufgabe Aufgabe;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Aufgabe.GruppenAnzahl[s] = 1 + s;
        for (std::size_t g = 0; g < MaxGruppen; ++g) {
            Aufgabe.ZugTabelle[s][g] = {static_cast<char>('P' + s), static_cast<std::uint32_t>(g)};
        }
    }
    const TZugTabelle Vorher = Aufgabe.ZugTabelle;
    const TGruppenAnzahl AnzahlVorher = Aufgabe.GruppenAnzahl;
    try {
        Aufgabe = LadeZugdatenAusSpeicher(
            std::string_view(reinterpret_cast<const char*>(Daten), Groesse));
    } catch (const TEAFehler& Fehler) {
        Pruefe(Aufgabe.ZugTabelle == Vorher && Aufgabe.GruppenAnzahl == AnzahlVorher);
        Pruefe(Fehler.Code == FehlerUngueltigeZahl || Fehler.Code == FehlerZuVieleBloecke ||
               Fehler.Code == FehlerZuVieleGruppen);
        return 0;
    }
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Pruefe(Aufgabe.GruppenAnzahl[s] <= MaxGruppen);
        for (std::uint32_t g = 0; g < Aufgabe.GruppenAnzahl[s]; ++g) {
            Pruefe(Aufgabe.ZugTabelle[s][g].Typ >= 'A' && Aufgabe.ZugTabelle[s][g].Typ <= 'Z');
        }
        (void)Aufgabe.ZugText(s);
    }
    // What a save would not give back: nothing for the bytes a save writes, whatever the file.
    const std::string_view Bytes(reinterpret_cast<const char*>(Daten), Groesse);
    const std::string Grund = Abweichung(Bytes, true, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
    const std::string Gespeichert = SchreibeZugdaten(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
    Pruefe(Abweichung(Gespeichert, true, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl).empty());
    Pruefe(Bytes != Gespeichert || Grund.empty());
    return 0;
}
