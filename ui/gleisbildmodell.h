// What the Gleisbild shows of a plan: the replay's states of the station, each with its title.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <vector>

#include "planner/plandaten.h"
#include "planner/wiedergabe.h"

// What the picture shows: the states of one plan (the start, then one after each step), each with
// its title line. Without states it shows Hinweis.
struct TGleisbildModell {
    std::array<TLokfahrt, 2> Loks{};
    std::vector<TGleisZustand> Zustaende;
    std::vector<QString> Titel; // one per state
    QString Hinweis;
    // The types of the task in alphabetical order; a type's place here picks its colour.
    std::string Typen;

    bool Leer() const { return Zustaende.empty(); }
};

// The model of a publication on the task it was planned on. Should the replay find a fault, the
// states up to it are shown and the hint names the fault.
TGleisbildModell GleisbildModell(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                                 const TVeroeffentlichung& Plan);
// The model of no plan, with a hint for the reader.
TGleisbildModell LeeresGleisbild(const QString& Hinweis);
