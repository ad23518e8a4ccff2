// The Gleisbild and the printed plan as parts of the main window, and how the list's rows and
// the Gleisbild's states correspond.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "planner/plandaten.h"
#include "ui/gleisbild.h"

class QAction;
class QShortcut;
class TDokument;
class TGleisortForm;
struct TPlanDruck;

// Rows of the main window's list and states of the Gleisbild, for a plan of Schritte steps: the
// two locomotive lines show the start, step line k + 2 the state after step k, the closing lines
// the end. A state is shown at the first row that shows it.
int ZustandDerZeile(int Zeile, int Schritte);
int ZeileDesZustands(int Zustand);
// The number of the step that row Zeile gives, 1 to Schritte, the same in the list, the
// Gleisbild and on paper; 0 for the locomotive lines and the closing lines.
int SchrittDerZeile(int Zeile, int Schritte);

// The Gleisbild and the printed plan as parts of the main window: their menu entries, the
// window that follows the list's selection (which the main window reports), each publication and
// each load of the document.
class TPlanbild : public QObject {
    Q_OBJECT

public:
    TPlanbild(TGleisortForm& Form, const TDokument& Dokument);

    QAction* GleisbildAction; // "Plan → Gleisbild"
    QAction* DruckenAction;   // "Datei → Plan drucken..."
    QAction* PdfAction;       // "Datei → Plan als PDF speichern..."
    TGleisbildFenster* Fenster;

    // Whether printing and the PDF take the plan now: once no run or load goes on any more, as a
    // run's plans are the best so far until it ends. The window's BefehleFreigeben follows it.
    bool DruckenMoeglich() const;

    // The plan shown, or nothing when none is, or when it belongs to the earlier data.
    const std::optional<TVeroeffentlichung>& Plan() const;
    // What the printed sheet shows, from the document and the loaded task.
    TPlanDruck DruckInhalt();

    // Asks for the PDF's path (Vorschlag proposed); empty when the user cancels. Tests hand in
    // their own.
    std::function<QString(const QString& Vorschlag)> PdfPfadFragen;

    void GleisbildZeigen();
    // The main window moved or grew: a Gleisbild it now covers moves beside it again.
    void HauptfensterGeaendert();
    void Drucken();
    void PdfSpeichern();
    // Why printing and the PDF do not take the plan now.
    QString WarumNichtDrucken() const;
    // A run ended and its outcome is shown: a Strg+P during it prints now, or says why not.
    void LaufBeendet();

    // The list's selection moved to row Zeile (-1: none).
    void ZeileGewaehlt(int Zeile);
    // Row Zeile of the list was double-clicked: the Gleisbild shows at its state.
    void ZeileAufgerufen(int Zeile);

signals:
    // The Gleisbild moved to a state the selected row does not show: the list selects Zeile.
    void ZeileWaehlen(int Zeile);

private:
    void ZustandGewaehlt(int Zustand);
    // The document holds a new publication, or none after a new task.
    void PlanGeaendert();
    void AufgabeGeaendert();
    void ModellSetzen();
    void NebenDasHauptfenster();

    TGleisortForm& Form;
    const TDokument& Dokument;
    int Zeile = -1; // the list's selected row
    QString Hinweis;
    // Strg+P in either window while the action is off.
    QShortcut* ErsatzDrucken;
    QShortcut* ErsatzDruckenBild;
    bool DruckenNachLauf = false;
    // The window's model is built from the plan when the window shows, not at every
    // publication of a run.
    bool ModellVeraltet = true;
    bool Platziert = false;
};
