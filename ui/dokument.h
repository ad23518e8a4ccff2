// What the window shows, held in one place: the file of the loaded task and the last plan with
// what it is worth. The main window writes it; the Gleisbild, the print, the PDF and the copy
// read it. Widgets only show it; nothing is read back from them.
#pragma once

#include <QString>
#include <optional>

#include "planner/plandaten.h"
#include "ui/planstand.h"

struct TDokument {
    // Where the loaded task came from or was saved to; empty when from no file.
    QString Datei;
    // The plan shown, whole: nothing when none is, or when it belongs to the earlier data.
    std::optional<TVeroeffentlichung> Plan;
    // What the plan shown in the list is worth: the run's end, its bound, or why none was found.
    TPlanStand Stand;
};
