#include "planner/suche_literal.h"

#include <cassert>

#include "planner/kosten.h"

namespace {

using A = TPlanschritt::TArt;

constexpr TPlanschritt Manoever(A Art, TStation Quelle, TStation Ziel) {
    return {Art, Quelle, Ziel, 0, 0};
}
constexpr TPlanschritt BeideAbkoppeln = Manoever(A::BeideAbkoppeln, 0, 0);

// What every level of one search reads: the run and the root's lines and locomotives.
struct TWurzel {
    TLaufdaten& Lauf;
    const TAnweisungen& Anweisungen;
    std::uint32_t Schritt;
    std::array<TLokfahrt, 2> Loks;
};

void Stufe(const TWurzel& Wurzel, TZugTabelle Tabelle, TStation Ziel, TStation Quelle,
           TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
           TZugfolgen Zugfolge, TPfad Pfad, std::uint32_t Schritt);

// The branches of a level after its take, cheapest first; a later branch overwrites the
// records of an earlier one.
void Zweige(const TWurzel& Wurzel, const TZugTabelle& Tabelle, TStation Ziel, TStation Quelle,
            TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
            const TZugfolgen& Zugfolge, TPfad& Pfad, std::uint32_t Schritt) {
    const TGruppenAnzahl& Anzahl = Wurzel.Lauf.Anzahl;
    const bool AndereHatWagen = !IstLeer(Tabelle, AndereQuelle, Anzahl);
    const bool QuelleHatWagen = !IstLeer(Tabelle, Quelle, Anzahl);
    if (WechselFrei) {
        if (AndereHatWagen) { // 1: exchange both pairings, free of cost
            Stufe(Wurzel, Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen,
                  Zugfolge, Pfad, Schritt);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Pfad[Schritt] = BeideAbkoppeln;
            Pfad[Schritt + 1] = Manoever(A::Ankoppeln, AndereQuelle, Ziel);
            Stufe(Wurzel, Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                  Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge, Pfad,
                  Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Pfad[Schritt] = BeideAbkoppeln;
            Pfad[Schritt + 1] = Manoever(A::Ankoppeln, Quelle, AnderesZiel);
            Stufe(Wurzel, Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                  Kopplungen + KostenBeideAbkoppeln + KostenKoppelzeile, Zugfolge, Pfad,
                  Schritt + 2);
        }
    } else {
        if (AndereHatWagen) { // 1: exchange both pairings
            Pfad[Schritt] = Manoever(A::Ankoppeln, AndereQuelle, AnderesZiel);
            Stufe(Wurzel, Tabelle, AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                  Kopplungen + KostenKoppelzeile, Zugfolge, Pfad, Schritt + 1);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Pfad[Schritt] = Manoever(A::Abkoppeln, Quelle, Ziel);
            Pfad[Schritt + 1] = Manoever(A::Ankoppeln, AndereQuelle, Ziel);
            Stufe(Wurzel, Tabelle, Ziel, AndereQuelle, AnderesZiel, Quelle, false,
                  Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Pfad, Schritt + 2);
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Pfad[Schritt] = Manoever(A::Abkoppeln, Quelle, Ziel);
            Pfad[Schritt + 1] = Manoever(A::Ankoppeln, Quelle, AnderesZiel);
            Stufe(Wurzel, Tabelle, AnderesZiel, Quelle, Ziel, AndereQuelle, false,
                  Kopplungen + 2 * KostenKoppelzeile, Zugfolge, Pfad, Schritt + 2);
        }
    }
}

// One level, entered with its own copies of the table, the wagon sequences and the path, and
// the index of the next free line (Schritt). The table operations take the group counts from the
// run's task.
void Stufe(const TWurzel& Wurzel, TZugTabelle Tabelle, TStation Ziel, TStation Quelle,
           TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
           TZugfolgen Zugfolge, TPfad Pfad, std::uint32_t Schritt) {
    assert(Quelle <= Herstaellen && AndereQuelle <= Herstaellen && Quelle != AndereQuelle);
    assert(Ziel >= Konsuweiler && AnderesZiel >= Konsuweiler && Ziel != AnderesZiel);
    assert(Schritt + 3 <= MaxAnweisungen);
    TLaufdaten& Lauf = Wurzel.Lauf;
    Lauf.ZaehleSuchschritt();
    const TGruppenAnzahl& Anzahl = Lauf.Anzahl;
    std::uint32_t& MinKopplungen = Lauf.MinKopplungen;

    // The first group of the active source that still has wagons.
    const std::uint32_t g = ErsteGruppe(Tabelle, Quelle, Anzahl);

    // Step 1. Bound: a path that costs as much as the best plan so far is cut as well.
    if (Kopplungen >= MinKopplungen) {
        return;
    }

    // Step 2. The active source has no wagons left.
    if (g >= Anzahl[Quelle]) {
        return;
    }

    // Step 3. The active destination needs no wagons of this type: the path ends here.
    const char Typ = Tabelle[Quelle][g].Typ;
    const std::uint32_t Bedarf = AnzahlVon(Tabelle, Typ, Ziel, Anzahl);
    if (Bedarf == 0) {
        return;
    }

    // Step 4. Take: all of the group, or the part that the destination still needs. The same
    // pairing goes on at once, at no cost.
    const TNahme Nahme = NimmGruppe(Tabelle, Anzahl, Zugfolge, Quelle, g, Ziel, Bedarf);
    Pfad[Schritt] = Nahme.Planschritt;
    ++Schritt;
    if (Nahme.Ganz && !IstLeer(Tabelle, Quelle, Anzahl)) {
        Stufe(Wurzel, Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen,
              Zugfolge, Pfad, Schritt);
    }

    // Step 5. Completion: both sources empty, whatever the destinations still need.
    if (IstLeer(Tabelle, Quelle, Anzahl) && IstLeer(Tabelle, AndereQuelle, Anzahl)) {
        if (Kopplungen < MinKopplungen) {
            MinKopplungen = Kopplungen;
            VeroeffentlichePfad(Lauf, Wurzel.Anweisungen, Wurzel.Schritt, Wurzel.Loks, Pfad,
                                Schritt, Zugfolge);
        }
        return;
    }

    // Step 6. Branches.
    Zweige(Wurzel, Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen,
           Zugfolge, Pfad, Schritt);
}

} // namespace

TNahme NimmGruppe(TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TZugfolgen& Zugfolge,
                  TStation Quelle, std::uint32_t g, TStation Ziel, std::uint32_t Bedarf) {
    assert(Bedarf > 0);
    TWaggonGruppe& Gruppe = Tabelle[Quelle][g];
    const char Typ = Gruppe.Typ;
    const bool Teil = Bedarf < Gruppe.Anzahl;
    const TNahme Nahme{{A::Uebergabe, Quelle, Ziel, Typ, Teil ? Bedarf : Gruppe.Anzahl}, !Teil};
    GruppenTokenAnhaengen(Zugfolge[Ziel], Typ, Nahme.Planschritt.Anzahl);
    Zugfolge[Ziel] += ' ';
    if (Teil) {
        Gruppe.Anzahl -= Bedarf;
        BedarfNullen(Typ, Ziel, Tabelle, Anzahl);
    } else {
        BedarfMindern(Ziel, Gruppe, Tabelle, Anzahl);
        Gruppe.Anzahl = 0;
    }
    return Nahme;
}

void VeroeffentlichePfad(TLaufdaten& Lauf, const TAnweisungen& StartAnweisungen,
                         std::uint32_t StartSchritt, const std::array<TLokfahrt, 2>& Loks,
                         const TPfad& Pfad, std::uint32_t Schritt, const TZugfolgen& Zugfolge) {
    TAnweisungen Anweisungen;
    for (std::uint32_t i = 0; i < Schritt; ++i) {
        if (i < StartSchritt) {
            Anweisungen[i] = StartAnweisungen[i];
        } else {
            SetzeZeileVon(Anweisungen[i], Pfad[i]);
        }
    }
    const TPlanDaten Daten{
        Loks, {Pfad.begin() + StartSchritt, Pfad.begin() + Schritt}, Lauf.MinKopplungen};
    TPlanPuffer Puffer;
    Lauf.Veroeffentliche(Puffer.Setze(Anweisungen, Schritt, Zugfolge, Daten));
}

void SucheKopplungenLiteral(TLaufdaten& Lauf, TStation Ziel, TStation Quelle, TStation AnderesZiel,
                            TStation AndereQuelle, bool WechselFrei, std::uint32_t Kopplungen,
                            const TZugfolgen& Zugfolge, const TAnweisungen& Anweisungen,
                            std::uint32_t Schritt) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, Schritt);
    // The root call's active pairing is line 0's locomotive, as in the fast search.
    const TWurzel Wurzel{Lauf,
                         Anweisungen,
                         Schritt,
                         {TLokfahrt{Quelle, Ziel}, TLokfahrt{AndereQuelle, AnderesZiel}}};
    Stufe(Wurzel, Lauf.Tabelle, Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen,
          Zugfolge, TPfad{}, Schritt);
}
