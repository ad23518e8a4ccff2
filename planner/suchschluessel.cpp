// The key of a level in the table of explored states.
#include "planner/suchstufe.h"

namespace Suchkern {

// The key words that all children of a level share.
void TSuche::Bereite(TLage& Lage) const {
    TSchluessel& z = Lage.Schluessel;
    z.Worte[0] = 0;
    std::size_t w = 1;
    for (TStation q : {Produdorf, Herstaellen}) {
        z.Worte[w++] = Leer(q) ? 0 : Tabelle[q][Erste[q]].Anzahl;
    }
    for (TStation d : {Konsuweiler, Verberau}) {
        for (std::uint32_t i = 0; i < SchluesselslotAnzahl[d - Konsuweiler]; ++i) {
            // A need that no group left in either source reads decides nothing any more: states
            // that differ only there have the same completions, and share one entry.
            const int s = Schluesselslots[d - Konsuweiler][i];
            const bool Gelesen =
                (Bezug[Produdorf][d - Konsuweiler][s] >> Erste[Produdorf]) != 0 ||
                (Bezug[Herstaellen][d - Konsuweiler][s] >> Erste[Herstaellen]) != 0;
            z.Worte[w++] = Gelesen ? Tabelle[d][s].Anzahl : 0;
        }
    }
    assert(w == Schluesselworte);
    const std::size_t Genutzt = w;
    // The table compares its whole key width; what this task leaves unused is 0.
    for (const std::size_t Breite = Stellungen->Schluesselworte(); w < Breite;) {
        z.Worte[w++] = 0;
    }
    Lage.Rumpf = z.Rumpfsumme(Genutzt);
    Lage.Bereit = true;
}

// The level's key: what its children share, and its roles, mode and first groups.
TSchluessel TSuche::SchluesselFuer(const TKnoten& a, const TLage& Lage) const {
    TSchluessel Schluessel{TSchluessel::TUngefuellt{}};
    std::copy_n(Lage.Schluessel.Worte.begin(), Stellungen->Schluesselworte(),
                Schluessel.Worte.begin());
    // The first groups' low four bits where tables of ten groups have always had them, the rest
    // above the roles: their keys and steps stay as they were.
    Schluessel.Worte[0] = (Erste[Produdorf] & 15) | (Erste[Herstaellen] & 15) << 4 |
                          static_cast<std::uint32_t>(a.Ziel - Konsuweiler) << 8 |
                          static_cast<std::uint32_t>(a.Quelle) << 9 |
                          static_cast<std::uint32_t>(a.WechselFrei) << 10 |
                          (Erste[Produdorf] >> 4) << 11 | (Erste[Herstaellen] >> 4) << 14;
    return Schluessel;
}

} // namespace Suchkern
