// The plan on paper: printed and as PDF, drawn by one routine onto any paged device.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "planner/plandaten.h"
#include "ui/gleisbildmodell.h"

class QPagedPaintDevice;
class QWidget;
class TSpeicherSystem;

// What the sheet shows, taken from the document as it stands.
struct TPlanDruck {
    QString Datei;   // the loaded file's name
    QString Vermerk; // what the plan is not: proven the best; empty for a plan that is
    QDateTime Zeitpunkt;
    std::array<QString, 4> Uebersichten; // of the stations 0 to 3
    // The plan: its lines as the list shows them, its steps, both wagon orders; nothing: a sheet
    // without instructions.
    std::optional<TVeroeffentlichung> Plan;
    TGleisbildModell Modell; // the Gleisbild of the start and of the end
};

// Draws the sheet on as many pages as it needs: file name and date, the mark of a plan not proven
// the best (again beside its count), the four summaries, the
// numbered instruction lines, the count, both wagon orders, the Gleisbild of the start and of
// the final state. Black text on white, so that it reads in black and white. False when the
// device cannot be painted on (a file that cannot be written, a printer that failed).
bool DruckePlan(QPagedPaintDevice& Geraet, const TPlanDruck& Inhalt);

// The same as an A4 PDF file, drawn in memory first and then saved as train data are: the file
// at Pfad is replaced whole or stays as it was. False when the file cannot be written, with the
// reason (German, with its full stop) in Grund.
bool SpeicherePlanAlsPdf(const QString& Pfad, const TPlanDruck& Inhalt, QString* Grund = nullptr);
bool SpeicherePlanAlsPdf(const QString& Pfad, const TPlanDruck& Inhalt, TSpeicherSystem& System,
                         QString* Grund = nullptr);

// The commands: "Plan drucken..." asks for the printer, then prints Inhalt(); "Plan als PDF
// speichern..." asks PfadFragen for the path (proposing one beside Datei, the loaded file),
// adds ".pdf" to a name without an ending, then saves Inhalt(). Each says so over Eltern when it
// fails; a cancelled question does nothing.
// Each gives back what it did for the status bar ("Plan gedruckt", the PDF's path), empty when
// cancelled or failed.
// Printing to a file proposes the same name and folder as the PDF (PlanVorschlag).
QString PlanDrucken(QWidget& Eltern, const QString& Datei,
                    const std::function<TPlanDruck()>& Inhalt);
QString PlanAlsPdfSpeichern(QWidget& Eltern, const QString& Datei,
                            const std::function<QString(const QString& Vorschlag)>& PfadFragen,
                            const std::function<TPlanDruck()>& Inhalt);

// The PDF's proposed path for the plan of the train data in Datei: NAME-Plan.pdf beside it, or
// Plan.pdf in the current folder for data from no file.
QString PlanVorschlag(const QString& Datei);
