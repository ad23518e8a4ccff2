// Feeds small tables to the fast and the literal planning run; any difference in what they
// publish, in order, lines, wagon orders and records included, is a finding, and so is a
// publication that does not replay on its table.
#include <cstdint>
#include <cstdlib>

#include "planner/planungslauf.h"
#include "planner/wiedergabe.h"
#include "planner/zugtabelle.h"
#include "pruefhilfen/aufzeichnung.h"

namespace {

// Small enough that the literal search stays quick: up to 4 groups at a source, 3 at a
// destination, types A to D, counts 0 to 7.
constexpr std::uint32_t MaxQuellgruppen = 4;
constexpr std::uint32_t MaxZielgruppen = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Daten, std::size_t Groesse) {
    std::size_t i = 0;
    const auto Naechstes = [&]() -> std::uint8_t { return i < Groesse ? Daten[i++] : 0; };
    TAufgabe Aufgabe;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        const std::uint32_t Grenze = s <= Herstaellen ? MaxQuellgruppen : MaxZielgruppen;
        Aufgabe.GruppenAnzahl[s] = 1 + Naechstes() % Grenze;
        for (std::uint32_t g = 0; g < Aufgabe.GruppenAnzahl[s]; ++g) {
            const std::uint8_t b = Naechstes();
            Aufgabe.ZugTabelle[s][g] = {static_cast<char>('A' + (b & 3)),
                                        static_cast<std::uint32_t>((b >> 2) & 7)};
        }
    }
    TLaufErgebnis ZahlenSchnell, ZahlenLiteral;
    const auto Schnell = ZeichneAuf(BerechneKopplungen, Aufgabe, &ZahlenSchnell);
    const auto Literal = ZeichneAuf(BerechneKopplungenLiteral, Aufgabe, &ZahlenLiteral);
    if (Schnell != Literal || ZahlenSchnell.MinKopplungen != ZahlenLiteral.MinKopplungen) {
        std::abort();
    }
    // Every publication replays on its table without a finding.
    for (const auto& Plan : Schnell) {
        if (SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan).Befund) {
            std::abort();
        }
    }
    return 0;
}
