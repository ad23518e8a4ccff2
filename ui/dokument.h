// What the window shows, held in one place: the file of the loaded task and the last plan with
// what it is worth, and what the file held. The main window and the commands that load, edit and
// save write it; the Gleisbild, the print, the PDF and the copy read it. Widgets only show it;
// nothing is read back from them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "planner/aufgabe.h"
#include "planner/plandaten.h"
#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "ui/planstand.h"

// The figures of a run that ended.
struct TLaufZahlen {
    bool Vollstaendig = false;                // its search was complete and did not fail
    std::uint32_t BesteKopplungen = KeinPlan; // of its best plan
    std::uint32_t UntereSchranke = 0;         // proven fewest coupling operations; 0: none
    std::uint64_t Schritte = 0;
};

struct TDokument {
    // The loaded task; only TGleisortForm::UebernimmZugdaten changes it.
    TAufgabe Aufgabe;
    // Where the loaded task came from or was saved to; empty when from no file.
    QString Datei;
    // The table as its file holds it (after "Neu": the empty table); the loaded task differs
    // from it when it has unsaved changes.
    TZugTabelle Referenz;
    TGruppenAnzahl ReferenzAnzahl;
    // What the file held when it was read or saved last, and what a save would not give back
    // of it (empty: nothing).
    TDateiStand DateiStand;
    std::string Abweichend;
    // The plan shown, whole: nothing when none is, or when it belongs to the earlier data.
    std::optional<TVeroeffentlichung> Plan;
    // What the plan shown in the list is worth: the run's end, its bound, or why none was found.
    TPlanStand Stand;
    // The last run that ended; nothing before the first.
    std::optional<TLaufZahlen> Lauf;
};
