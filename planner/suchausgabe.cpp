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
        const TZug& Zug = Pfad[i];
        // Unknown while it is rebuilt: a failed allocation must not leave a text that claims
        // to be made from this entry.
        const bool Neu = Ausgabe.Gemacht[i] != Zug;
        if (Neu) {
            Ausgabe.Gemacht[i].reset();
        }
        switch (Zug.Art) {
        case TZug::TArt::Uebergabe: {
            std::string& Folge = Zugfolge[Zug.Ziel];
            const std::size_t Anfang = Folge.size();
            GruppenTokenAnhaengen(Folge, Zug.Typ, Zug.Anzahl);
            if (Neu) {
                SetzeUebergabeZeile(Anweisungen[i], std::string_view(Folge).substr(Anfang),
                                    Zug.Quelle, Zug.Ziel);
            }
            Folge.push_back(' ');
            break;
        }
        case TZug::TArt::BeideAbkoppeln:
            if (Neu) {
                Anweisungen[i] = BeideAbkoppelnZeile;
            }
            break;
        case TZug::TArt::Ankoppeln:
            if (Neu) {
                SetzeAnkoppelZeile(Anweisungen[i], Zug.Quelle, Zug.Ziel);
            }
            break;
        case TZug::TArt::Abkoppeln:
            if (Neu) {
                SetzeAbkoppelZeile(Anweisungen[i], Zug.Quelle, Zug.Ziel);
            }
            break;
        }
        Ausgabe.Gemacht[i] = Zug;
    }
    TPlanDaten& Daten = Ausgabe.Daten;
    Daten.Loks = Loks;
    Daten.Schritte.assign(Pfad.begin() + StartZeilen, Pfad.begin() + Zeilen);
    Daten.Kopplungen = Lauf.MinKopplungen;
    Lauf.Veroeffentliche(Anweisungen, Zeilen, Zugfolge, Daten);
}

} // namespace Suchkern
