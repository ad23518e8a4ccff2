/*
 * Turns the lines a search has written into one complete publication and hands it to the display.
 * Setze copies the first Schritt lines, adds the three closing ones, then the wagon orders and the
 * records, reusing the strings of the previous plan. VeroeffentlichePlan does the same once, with
 * a buffer that ends with the call.
 */
#include "planner/plan.h"

#include <stdexcept>
#include <utility>

void SetzeLokZeilen(TAnweisungen& Anweisungen, const std::array<TLokfahrt, 2>& Loks) {
    Anweisungen[0] = LokZeileVon(Loks[0]);
    Anweisungen[1] = LokZeileVon(Loks[1]);
}

const TVeroeffentlichung& TPlanPuffer::Setze(const TAnweisungen& Anweisungen, std::uint32_t Schritt,
                                             const TZugfolgen& Zugfolge, const TPlanDaten& Daten) {
    // Checked before anything changes, so a refused call leaves the previous plan whole.
    if (Schritt > MaxAnweisungen) {
        throw std::out_of_range("VeroeffentlichePlan: " + std::to_string(Schritt) +
                                " Zeilen, Platz für " + std::to_string(MaxAnweisungen));
    }
    // The line count changes by moving strings between the list and the leftovers, never by
    // destroying one, so that no plan after the longest so far allocates a line.
    std::vector<std::string>& Zeilen = Plan.Anweisungen;
    const std::size_t n = Schritt + 3;
    if (Zeilen.capacity() < MaxAnweisungen + 3) {
        Zeilen.reserve(MaxAnweisungen + 3);
        Uebrig.reserve(MaxAnweisungen + 3);
    }
    // After a plan of 40 lines, one of 30 parks ten strings in Uebrig, and one of 35 takes five of
    // them back.
    while (Zeilen.size() > n) {
        Uebrig.push_back(std::move(Zeilen.back()));
        Zeilen.pop_back();
    }
    while (Zeilen.size() < n) {
        if (Uebrig.empty()) {
            Zeilen.emplace_back();
        } else {
            Zeilen.push_back(std::move(Uebrig.back()));
            Uebrig.pop_back();
        }
    }
    for (std::uint32_t i = 0; i < Schritt; ++i) {
        Zeilen[i] = Anweisungen[i];
    }
    // A reused string may still hold a line of an earlier plan.
    Zeilen[Schritt].clear();
    Zeilen[Schritt + 1] = AbschlussZeile;
    SetzeAnzahlZeile(Zeilen[Schritt + 2], Daten.Kopplungen);
    Plan.KonsuweilerFolge = Zugfolge[Konsuweiler];
    Plan.VerberauFolge = Zugfolge[Verberau];
    Plan.Daten = Daten;
    // The next call overwrites what this reference shows.
    return Plan;
}

void VeroeffentlichePlan(TPlanAnzeige& Anzeige, const TAnweisungen& Anweisungen,
                         std::uint32_t Schritt, const TZugfolgen& Zugfolge,
                         const TPlanDaten& Daten) {
    TPlanPuffer Puffer;
    Anzeige.PlanZeigen(Puffer.Setze(Anweisungen, Schritt, Zugfolge, Daten));
}
