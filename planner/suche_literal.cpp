#include "planner/suche_literal.h"

#include <cassert>

std::uint64_t LiteralSchrittgrenze = UINT64_MAX;

void SucheKopplungenLiteral(TZugTabelle Tabelle, TStation Ziel, TStation Quelle,
                            TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                            std::uint32_t Kopplungen, TZugfolgen Zugfolge, TAnweisungen Anweisungen,
                            std::uint32_t Schritt) {
    assert(Quelle <= Herstaellen && AndereQuelle <= Herstaellen && Quelle != AndereQuelle);
    assert(Ziel >= Konsuweiler && AnderesZiel >= Konsuweiler && Ziel != AnderesZiel);
    assert(Schritt + 3 <= MaxAnweisungen);
    if (++Suchschritte > LiteralSchrittgrenze) {
        throw TSchrittgrenzeErreicht{};
    }

    // Step 1. The parameters passed by value are this level's own copies.

    // Step 2. The first group of the active source that still has wagons.
    const std::uint32_t g = ErsteGruppe(Tabelle, Quelle);

    // Step 3. Bound: a path that costs as much as the best plan so far is cut as well.
    if (Kopplungen >= MinKopplungen) {
        return;
    }

    // Step 4. The active source has no wagons left.
    if (g >= GruppenAnzahl[Quelle]) {
        return;
    }

    // Step 5. The active destination needs no wagons of this type: the path ends here.
    const char Typ = Tabelle[Quelle][g].Typ;
    const std::uint32_t Bedarf = AnzahlVon(Tabelle, Typ, Ziel);
    if (Bedarf == 0) {
        return;
    }

    // Step 6. Take step: all of the group, or the part that the destination still needs.
    const std::uint32_t Vorrat = Tabelle[Quelle][g].Anzahl;
    const bool Teil = Bedarf < Vorrat;
    const std::string Token = GruppenToken(Typ, Teil ? Bedarf : Vorrat);
    Anweisungen[Schritt] = UebergabeZeile(Token, Quelle, Ziel);
    ++Schritt;
    Zugfolge[Ziel] += Token + " ";
    if (Teil) {
        Tabelle[Quelle][g].Anzahl -= Bedarf;
        BedarfNullen(Typ, Ziel, Tabelle);
    } else {
        BedarfMindern(Ziel, Tabelle[Quelle][g], Tabelle);
        Tabelle[Quelle][g].Anzahl = 0;
        // The same pairing goes on at once, at no cost.
        if (!IstLeer(Tabelle, Quelle)) {
            SucheKopplungenLiteral(Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei,
                                   Kopplungen, Zugfolge, Anweisungen, Schritt);
        }
    }

    // Step 7. Completion: both sources empty, whatever the destinations still need.
    if (IstLeer(Tabelle, Quelle) && IstLeer(Tabelle, AndereQuelle)) {
        if (Kopplungen < MinKopplungen) {
            MinKopplungen = Kopplungen;
            VeroeffentlichePlan(Anweisungen, Schritt, Zugfolge);
        }
        return;
    }

    // Step 8. Branches, cheapest first; a later branch overwrites the lines of an earlier one.
    const bool AndereHatWagen = !IstLeer(Tabelle, AndereQuelle);
    const bool QuelleHatWagen = !IstLeer(Tabelle, Quelle);
    if (WechselFrei) {
        if (AndereHatWagen) { // 1: exchange both pairings, free of cost
            SucheKopplungenLiteral(Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, true,
                                   Kopplungen, Zugfolge, Anweisungen, Schritt);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Anweisungen[Schritt] = BeideAbkoppelnZeile;
            Anweisungen[Schritt + 1] = AnkoppelZeile(AndereQuelle, Ziel);
            SucheKopplungenLiteral(Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                                   Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge,
                                   Anweisungen, Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Anweisungen[Schritt] = BeideAbkoppelnZeile;
            Anweisungen[Schritt + 1] = AnkoppelZeile(Quelle, AnderesZiel);
            SucheKopplungenLiteral(Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                                   Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge,
                                   Anweisungen, Schritt + 2);
        }
    } else {
        if (AndereHatWagen) { // 1: exchange both pairings
            Anweisungen[Schritt] = AnkoppelZeile(AndereQuelle, AnderesZiel);
            SucheKopplungenLiteral(Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                                   Kopplungen + KostenKoppelzeile, Zugfolge, Anweisungen,
                                   Schritt + 1);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Anweisungen[Schritt] = AbkoppelZeile(Quelle, Ziel);
            Anweisungen[Schritt + 1] = AnkoppelZeile(AndereQuelle, Ziel);
            SucheKopplungenLiteral(Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                                   Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Anweisungen,
                                   Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Anweisungen[Schritt] = AbkoppelZeile(Quelle, Ziel);
            Anweisungen[Schritt + 1] = AnkoppelZeile(Quelle, AnderesZiel);
            SucheKopplungenLiteral(Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                                   Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Anweisungen,
                                   Schritt + 2);
        }
    }
}
