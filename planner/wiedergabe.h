// Replay of a published plan on its table: the station after every step, and the first step that
// does not hold. An independent check of the search, and the model of the picture of the station.
//
// Coupling model. Each departing train is coupled to at most one arriving train. The locomotive
// lines couple each locomotive's arriving train to the departing train that the locomotive
// heads. A take moves wagons only between a coupled pair. "beide Züge abkoppeln" needs both
// departing trains coupled and leaves none; an uncoupling line needs its pair coupled and
// parts it; a coupling line needs the arriving train coupled to nothing and the departing train
// free, or coupled to an arriving train that has no wagons left (nothing is left to part, so the
// new coupling takes its place). Every plan that the search publishes keeps to this: its active
// pairing is always coupled, both pairings are while a change of pairing is free, and a
// regrouping starts by parting what the active pairing holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "planner/plandaten.h"
#include "planner/zugtabelle.h"

struct TGleisZustand {
    // What each arriving train still holds, its groups with wagons from the front; index by
    // station (Produdorf, Herstaellen).
    std::array<std::vector<TWaggonGruppe>, 2> Ankunft;
    // What each departing train has received, one group per take, in order; index by station
    // minus Konsuweiler.
    std::array<std::vector<TWaggonGruppe>, 2> Abfahrt;
    // The arriving train coupled to each departing train, or KeineStation; index as Abfahrt.
    std::array<TStation, 2> Gekoppelt{KeineStation, KeineStation};
    // Coupling operations so far.
    std::uint32_t Kopplungen = 0;

    friend bool operator==(const TGleisZustand&, const TGleisZustand&) = default;
};

enum class TBefundArt : std::uint8_t {
    Lokzuordnung,    // the locomotive lines are not one locomotive to each departing train
    Zeile,           // a line is not the text of its record, or the list is not of plan form
    NichtVorn,       // a take that is not (part of) the front group of its source
    UeberBedarf,     // a take of more wagons than the destination still needs of the type
    Kopplung,        // a take or a manoeuvre that does not fit the coupling state
    QuelleNichtLeer, // an arriving train still holds wagons at the end
    Waggonfolge,     // the wagon orders received differ from the published texts
    Kopplungszahl,   // the coupling operations differ from the count line
};

struct TBefund {
    TBefundArt Art;
    // The index of the step in TPlanDaten::Schritte that does not hold; Schritte.size() for
    // what only the end shows, 0 for the locomotive lines.
    std::size_t Schritt;
    std::string Meldung; // German, for a person
};

struct TWiedergabe {
    // Zustaende[0] is the start, Zustaende[k] the state after step k - 1; up to the last state
    // that holds (all Schritte.size() + 1 when there is no finding).
    std::vector<TGleisZustand> Zustaende;
    std::optional<TBefund> Befund;
};

// Replays Plan on the task in Tabelle (the counts of groups in Anzahl).
TWiedergabe SpieleAb(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                     const TVeroeffentlichung& Plan);

// A wagon order as the published text: every group's token followed by one blank.
std::string FolgeText(const std::vector<TWaggonGruppe>& Gruppen);
