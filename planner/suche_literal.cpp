#include "planner/suche_literal.h"

#include <cassert>

#include "planner/kosten.h"

namespace {

// One level. The table operations take the group counts from the run's task.
void Stufe(TLaufZustand& Lauf, TZugTabelle Tabelle, TStation Ziel, TStation Quelle,
           TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
           TZugfolgen Zugfolge, TAnweisungen Anweisungen, std::uint32_t Schritt) {
    assert(Quelle <= Herstaellen && AndereQuelle <= Herstaellen && Quelle != AndereQuelle);
    assert(Ziel >= Konsuweiler && AnderesZiel >= Konsuweiler && Ziel != AnderesZiel);
    assert(Schritt + 3 <= MaxAnweisungen);
    Lauf.Schritt();
    const TGruppenAnzahl& Anzahl = Lauf.Anzahl;
    std::uint32_t& MinKopplungen = Lauf.MinKopplungen;

    // The parameters passed by value are this level's own copies.

    // The first group of the active source that still has wagons.
    const std::uint32_t g = ErsteGruppe(Tabelle, Quelle, Anzahl);

    // Bound: a path that costs as much as the best plan so far is cut as well.
    if (Kopplungen >= MinKopplungen) {
        return;
    }

    // The active source has no wagons left.
    if (g >= Anzahl[Quelle]) {
        return;
    }

    // The active destination needs no wagons of this type: the path ends here.
    const char Typ = Tabelle[Quelle][g].Typ;
    const std::uint32_t Bedarf = AnzahlVon(Tabelle, Typ, Ziel, Anzahl);
    if (Bedarf == 0) {
        return;
    }

    // Take step: all of the group, or the part that the destination still needs.
    const std::uint32_t Vorrat = Tabelle[Quelle][g].Anzahl;
    const bool Teil = Bedarf < Vorrat;
    const std::string Token = GruppenToken(Typ, Teil ? Bedarf : Vorrat);
    Anweisungen[Schritt] = UebergabeZeile(Token, Quelle, Ziel);
    ++Schritt;
    Zugfolge[Ziel] += Token + " ";
    if (Teil) {
        Tabelle[Quelle][g].Anzahl -= Bedarf;
        BedarfNullen(Typ, Ziel, Tabelle, Anzahl);
    } else {
        BedarfMindern(Ziel, Tabelle[Quelle][g], Tabelle, Anzahl);
        Tabelle[Quelle][g].Anzahl = 0;
        // The same pairing goes on at once, at no cost.
        if (!IstLeer(Tabelle, Quelle, Anzahl)) {
            Stufe(Lauf, Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen,
                  Zugfolge, Anweisungen, Schritt);
        }
    }

    // Completion: both sources empty, whatever the destinations still need.
    if (IstLeer(Tabelle, Quelle, Anzahl) && IstLeer(Tabelle, AndereQuelle, Anzahl)) {
        if (Kopplungen < MinKopplungen) {
            MinKopplungen = Kopplungen;
            Lauf.Veroeffentliche(Anweisungen, Schritt, Zugfolge);
        }
        return;
    }

    // Branches, cheapest first; a later branch overwrites the lines of an earlier one.
    const bool AndereHatWagen = !IstLeer(Tabelle, AndereQuelle, Anzahl);
    const bool QuelleHatWagen = !IstLeer(Tabelle, Quelle, Anzahl);
    if (WechselFrei) {
        if (AndereHatWagen) { // 1: exchange both pairings, free of cost
            Stufe(Lauf, Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen,
                  Zugfolge, Anweisungen, Schritt);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Anweisungen[Schritt] = BeideAbkoppelnZeile;
            Anweisungen[Schritt + 1] = AnkoppelZeile(AndereQuelle, Ziel);
            Stufe(Lauf, Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                  Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge, Anweisungen,
                  Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Anweisungen[Schritt] = BeideAbkoppelnZeile;
            Anweisungen[Schritt + 1] = AnkoppelZeile(Quelle, AnderesZiel);
            Stufe(Lauf, Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                  Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge, Anweisungen,
                  Schritt + 2);
        }
    } else {
        if (AndereHatWagen) { // 1: exchange both pairings
            Anweisungen[Schritt] = AnkoppelZeile(AndereQuelle, AnderesZiel);
            Stufe(Lauf, Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                  Kopplungen + KostenKoppelzeile, Zugfolge, Anweisungen, Schritt + 1);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Anweisungen[Schritt] = AbkoppelZeile(Quelle, Ziel);
            Anweisungen[Schritt + 1] = AnkoppelZeile(AndereQuelle, Ziel);
            Stufe(Lauf, Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                  Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Anweisungen, Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Anweisungen[Schritt] = AbkoppelZeile(Quelle, Ziel);
            Anweisungen[Schritt + 1] = AnkoppelZeile(Quelle, AnderesZiel);
            Stufe(Lauf, Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                  Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Anweisungen, Schritt + 2);
        }
    }
}

} // namespace

void SucheKopplungenLiteral(TLaufZustand& Lauf, TStation Ziel, TStation Quelle,
                            TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                            std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                            const TAnweisungen& Anweisungen, std::uint32_t Schritt) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, Schritt);
    Stufe(Lauf, Lauf.Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen,
          Zugfolge, Anweisungen, Schritt);
}
