// A plan display that keeps every publication of a run, for gleisort-plan and for tests.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "planner/plan.h"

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

class TPlanAufzeichnung : public TPlanAnzeige {
public:
    // Emptying the list starts a new publication; the other three operations fill the latest.
    void AnweisungenLeeren() override {
        // Room for the lines of most plans at once.
        Veroeffentlichungen.emplace_back().Anweisungen.reserve(32);
    }
    void AnweisungAnhaengen(const std::string& Zeile) override {
        Letzte().Anweisungen.push_back(Zeile);
    }
    void KonsuweilerFolgeSetzen(const std::string& Folge) override {
        Letzte().KonsuweilerFolge = Folge;
    }
    void VerberauFolgeSetzen(const std::string& Folge) override { Letzte().VerberauFolge = Folge; }
    void PlanDatenSetzen(const TPlanDaten& Daten) override { Letzte().Daten = Daten; }

    std::vector<TVeroeffentlichung> Veroeffentlichungen;

private:
    TVeroeffentlichung& Letzte() {
        if (Veroeffentlichungen.empty()) {
            Veroeffentlichungen.emplace_back();
        }
        return Veroeffentlichungen.back();
    }
};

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
