// The tests' help with publications: readable failures, and the publications of one planning
// run.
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

// The publications that one planning run (BerechneKopplungen or BerechneKopplungenLiteral) makes
// over Aufgabe, in order; Ergebnis, where given, receives the run's figures.
inline std::vector<TVeroeffentlichung>
ZeichneAuf(TLaufErgebnis (*Berechne)(const TAufgabe&, TPlanAnzeige&), const TAufgabe& Aufgabe,
           TLaufErgebnis* Ergebnis = nullptr) {
    TPlanAufzeichnung Aufzeichnung;
    const TLaufErgebnis Zahlen = Berechne(Aufgabe, Aufzeichnung);
    if (Ergebnis != nullptr) {
        *Ergebnis = Zahlen;
    }
    return std::move(Aufzeichnung.Veroeffentlichungen);
}
