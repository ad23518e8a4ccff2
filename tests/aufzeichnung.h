// The tests' help with publications: readable failures, a plan display installed for a scope,
// and the publications of one planning run over the loaded task.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"

// Readable test failures: the plan as gleisort-plan prints it, then its records in short (a take
// as type, count, source>destination; a manoeuvre as its kind and stations).
inline void PrintTo(const TVeroeffentlichung& Plan, std::ostream* os) {
    *os << "\n";
    for (const std::string& Zeile : Plan.Anweisungen) {
        *os << "    " << Zeile << "\n";
    }
    *os << "    Waggonfolge Konsuweiler: " << Plan.KonsuweilerFolge << "\n"
        << "    Waggonfolge Verberau: " << Plan.VerberauFolge << "\n";
    const TPlanDaten& d = Plan.Daten;
    *os << "    Loks " << int{d.Loks[0].Lok} << ">" << int{d.Loks[0].Ziel} << " "
        << int{d.Loks[1].Lok} << ">" << int{d.Loks[1].Ziel} << ", Kopplungen " << d.Kopplungen
        << ", Schritte";
    for (const TPlanschritt& s : d.Schritte) {
        *os << " " << static_cast<int>(s.Art) << ":";
        if (s.Art == TPlanschritt::TArt::Uebergabe) {
            *os << s.Typ << s.Anzahl;
        }
        *os << int{s.Quelle} << ">" << int{s.Ziel};
    }
    *os << "\n";
}

// Installs a plan display for as long as this object lives, and restores the previous one.
class TAnzeigeEinsatz {
public:
    explicit TAnzeigeEinsatz(TPlanAnzeige& Anzeige) : Vorher(AktuellePlanAnzeige()) {
        SetzePlanAnzeige(&Anzeige);
    }
    ~TAnzeigeEinsatz() { SetzePlanAnzeige(Vorher); }
    TAnzeigeEinsatz(const TAnzeigeEinsatz&) = delete;
    TAnzeigeEinsatz& operator=(const TAnzeigeEinsatz&) = delete;

private:
    TPlanAnzeige* Vorher;
};

// The publications that Berechne (a planning run) makes, in order.
template <typename TBerechnung> std::vector<TVeroeffentlichung> ZeichneAuf(TBerechnung&& Berechne) {
    TPlanAufzeichnung Aufzeichnung;
    TAnzeigeEinsatz Einsatz(Aufzeichnung);
    Berechne();
    return std::move(Aufzeichnung.Veroeffentlichungen);
}
