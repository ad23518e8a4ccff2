/*
 * Turns a published plan into what the Gleisbild shows, by replaying it and pairing each state
 * with a title from the plan's instructions. The states come from SpieleAb; a fault it reports
 * becomes the hint and leaves the states it returned in place.
 */
#include "ui/gleisbildmodell.h"

#include <algorithm>

#include "planner/plan.h"
#include "planner/zugtabelle.h"

TGleisbildModell LeeresGleisbild(const QString& Hinweis) {
    TGleisbildModell m;
    m.Hinweis = Hinweis;
    return m;
}

TGleisbildModell GleisbildModell(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                                 const TVeroeffentlichung& Plan) {
    TWiedergabe W = SpieleAb(Tabelle, Anzahl, Plan);
    TGleisbildModell m;
    m.Loks = Plan.Daten.Loks;
    for (TStation s = Produdorf; s <= Verberau; ++s) {
        for (std::size_t g = 0; g < Anzahl[s]; ++g) {
            m.Typen += Tabelle[s][g].Typ;
        }
    }
    // std::unique removes only neighbouring duplicates, so the letters are sorted first; groups of
    // types B, A, B give AB.
    std::sort(m.Typen.begin(), m.Typen.end());
    m.Typen.erase(std::unique(m.Typen.begin(), m.Typen.end()), m.Typen.end());
    m.Zustaende = std::move(W.Zustaende);
    const std::size_t n = Plan.Daten.Schritte.size();
    for (std::size_t k = 0; k < m.Zustaende.size(); ++k) {
        if (k == 0) {
            QString Loks;
            for (std::size_t i = 0; i < 2 && i < Plan.Anweisungen.size(); ++i) {
                Loks += (i ? QStringLiteral(", ") : QString()) +
                        QString::fromStdString(Plan.Anweisungen[i]);
            }
            m.Titel.push_back(QStringLiteral("Ausgangslage: ") + Loks);
        } else {
            // The first two instructions belong to the start, so step k has its text at k + 1:
            // step 1 reads Anweisungen[2]. If the list is too short, the text after the colon
            // stays empty.
            const std::size_t Zeile = k + 1;
            m.Titel.push_back(QStringLiteral("Schritt %1 von %2: %3")
                                  .arg(k)
                                  .arg(n)
                                  .arg(Zeile < Plan.Anweisungen.size()
                                           ? QString::fromStdString(Plan.Anweisungen[Zeile])
                                           : QString()));
        }
    }
    if (W.Befund) {
        m.Hinweis = QStringLiteral("Der Plan stimmt ab Schritt %1 nicht: %2")
                        .arg(W.Befund->Schritt + 1)
                        .arg(QString::fromStdString(W.Befund->Meldung));
    }
    return m;
}
