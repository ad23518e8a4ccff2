// A plan display that keeps every publication of a run, for gleisort-plan and for tests.
#pragma once

#include <string>
#include <vector>

#include "planner/anzeige.h"
#include "planner/plandaten.h"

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
