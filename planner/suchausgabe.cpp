// What the search hands to the display when it finds a plan.
#include "planner/suchstufe.h"

namespace Suchkern {

void TSuche::Veroeffentliche() const {
    TAnweisungen& Anweisungen = Ausgabe.Anweisungen;
    if (!AusgabeBegonnen) {
        for (std::uint32_t i = 0; i < StartZeilen; ++i) {
            Anweisungen[i] = StartAnweisungen[i];
            Ausgabe.Gemacht[i].reset();
        }
        AusgabeBegonnen = true;
    }
    TZugfolgen& Zugfolge = Ausgabe.Zugfolge;
    for (TStation z : {Konsuweiler, Verberau}) {
        Zugfolge[z] = StartFolge[z];
    }
    for (std::uint32_t i = StartZeilen; i < Zeilen; ++i) {
        const TPlanschritt& Eintrag = Pfad[i];
        if (Eintrag.Art == TPlanschritt::TArt::Uebergabe) {
            std::string& Folge = Zugfolge[Eintrag.Ziel];
            GruppenTokenAnhaengen(Folge, Eintrag.Typ, Eintrag.Anzahl);
            Folge.push_back(' ');
        }
        if (Ausgabe.Gemacht[i] != Eintrag) {
            // Unknown while it is rebuilt: a failed allocation must not leave a text that
            // claims to be made from this entry.
            Ausgabe.Gemacht[i].reset();
            SetzeZeileVon(Anweisungen[i], Eintrag);
            Ausgabe.Gemacht[i] = Eintrag;
        }
    }
    TPlanDaten& Daten = Ausgabe.Daten;
    Daten.Loks = Loks;
    Daten.Schritte.assign(Pfad.begin() + StartZeilen, Pfad.begin() + Zeilen);
    Daten.Kopplungen = Lauf.MinKopplungen;
    Lauf.Veroeffentliche(Ausgabe.Plan.Setze(Anweisungen, Zeilen, Zugfolge, Daten));
}

} // namespace Suchkern
