// A plan display that keeps every publication of a run, for gleisort-plan and for tests.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "planner/plan.h"

struct TVeroeffentlichung {
    std::vector<std::string> Anweisungen;
    std::string KonsuweilerFolge;
    std::string VerberauFolge;

    friend bool operator==(const TVeroeffentlichung&, const TVeroeffentlichung&) = default;
};

// Readable test failures: the plan as gleisort-plan prints it.
inline void PrintTo(const TVeroeffentlichung& Plan, std::ostream* os) {
    *os << "\n";
    for (const std::string& Zeile : Plan.Anweisungen) {
        *os << "    " << Zeile << "\n";
    }
    *os << "    Waggonfolge Konsuweiler: " << Plan.KonsuweilerFolge << "\n"
        << "    Waggonfolge Verberau: " << Plan.VerberauFolge << "\n";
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
