// The published plan as data: its steps as records beside the text lines, so that a reader (the
// replay, the picture of the station, gleisort-plan --json) needs no parsing of German texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/zugtabelle.h"

// No station: a departing train that no arriving train is coupled to, a record's unused field.
inline constexpr TStation KeineStation = 255;

// One instruction line after the two locomotive lines.
struct TPlanschritt {
    enum class TArt : std::uint8_t { Uebergabe, BeideAbkoppeln, Ankoppeln, Abkoppeln };
    TArt Art = TArt::Uebergabe;
    // A take: from the arriving train Quelle to the departing train Ziel. A coupling or an
    // uncoupling line: the two trains it names. "beide Züge abkoppeln" names none (both 0).
    TStation Quelle = 0;
    TStation Ziel = 0;
    // A take: the type and how many wagons it moves; 0 for the manoeuvre lines.
    char Typ = 0;
    std::uint32_t Anzahl = 0;

    friend bool operator==(const TPlanschritt&, const TPlanschritt&) = default;
};

// A locomotive line: the locomotive of the arriving train Lok heads the departing train Ziel.
struct TLokfahrt {
    TStation Lok = KeineStation;
    TStation Ziel = KeineStation;

    friend bool operator==(const TLokfahrt&, const TLokfahrt&) = default;
};

struct TPlanDaten {
    // Lines 0 and 1; the first one's locomotive is the active one when the search starts.
    std::array<TLokfahrt, 2> Loks{};
    // Schritte[i] is instruction line i + 2.
    std::vector<TPlanschritt> Schritte;
    // The count that the count line states.
    std::uint32_t Kopplungen = 0;

    friend bool operator==(const TPlanDaten&, const TPlanDaten&) = default;
};

// The locomotive assignments of the planning run, in its order; each one's first locomotive heads
// the active pairing when its search starts.
inline constexpr std::array<TLokfahrt, 2> ErsteZuordnung{TLokfahrt{Herstaellen, Konsuweiler},
                                                         TLokfahrt{Produdorf, Verberau}};
inline constexpr std::array<TLokfahrt, 2> ZweiteZuordnung{TLokfahrt{Produdorf, Konsuweiler},
                                                          TLokfahrt{Herstaellen, Verberau}};

// One publication, handed to the plan display whole: every line of the list (the closing three
// included), both wagon orders, and the records with the plan's count (Daten.Kopplungen).
struct TVeroeffentlichung {
    std::vector<std::string> Anweisungen;
    std::string KonsuweilerFolge;
    std::string VerberauFolge;
    TPlanDaten Daten;

    friend bool operator==(const TVeroeffentlichung&, const TVeroeffentlichung&) = default;
};
