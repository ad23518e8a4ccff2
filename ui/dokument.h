// What the window works on, held in one place: the loaded task, its file and what the file held,
// the plan of the task and what it is worth, the last run's figures. The main window and the
// commands that load, edit and save change it; the list, the Gleisbild, the print, the PDF and
// the copy read it and follow its signals. Nothing is read back from a widget.
#pragma once

#include <QObject>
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

class TDokument : public QObject {
    Q_OBJECT

public:
    explicit TDokument(QObject* Eltern = nullptr);

    // The loaded task: the table the summaries show, the editor starts from and a run plans.
    const TAufgabe& Aufgabe() const { return DieAufgabe; }
    // The one way in which a table becomes the loaded task, for a load and for an edit alike.
    // Throws TUngueltigeAufgabe and changes nothing when the table lies outside the limits. A
    // plan of the task before is no plan of the new one: Plan() holds none afterwards, while
    // GezeigterPlan() keeps it for the list, which shows it greyed.
    void SetzeAufgabe(const TAufgabe& Neu);

    // Where the loaded task came from or was saved to; empty when from no file.
    const QString& Datei() const { return DieDatei; }
    void SetzeDatei(const QString& Datei);
    // What the file held when it was read or saved last.
    const TDateiStand& DateiStand() const { return Stand_; }
    // What a save would not give back of the file (empty: nothing).
    const std::string& Abweichend() const { return Abweichung_; }
    // The loaded task differs from its file (after "Neu": from the empty table).
    bool IstGeaendert() const;
    // A load has read the loaded task from its file, which held Gelesen.
    void DateiGelesen(const TDateiStand& Gelesen);
    // The loaded task was written; its file holds Geschrieben now.
    void Gespeichert(const TDateiStand& Geschrieben);
    // The loaded task is a new table: it belongs to no file, and its changes are those against
    // the empty table.
    void OhneDatei();

    // The plan of the loaded task, whole; nothing when there is none yet.
    const std::optional<TVeroeffentlichung>& Plan() const { return DerPlan; }
    // The plan the list shows: the loaded task's, or, greyed, the one of the task before.
    const std::optional<TVeroeffentlichung>& GezeigterPlan() const { return Gezeigt; }
    // The file of the task whose plan GezeigterPlan is.
    const QString& PlanDatei() const { return DiePlanDatei; }
    // A new publication of the run on the loaded task.
    void SetzePlan(const TVeroeffentlichung& Neu);
    // What the plan shown is worth: the run's end, its bound, or why none was found.
    const TPlanStand& Stand() const { return DerStand; }
    void SetzeStand(const TPlanStand& Neu);
    bool PlanIstVeraltet() const { return DerStand.Art == TPlanStand::TArt::Veraltet; }

    // The last run that ended; nothing before the first.
    const std::optional<TLaufZahlen>& Lauf() const { return DerLauf; }
    void SetzeLauf(const TLaufZahlen& Zahlen) { DerLauf = Zahlen; }

signals:
    // The loaded task was replaced (and with it the plan).
    void AufgabeGeaendert();
    // The file, or what it held, changed: a load, a save, "Neu".
    void DateiGeaendert();
    // A new plan, or none after a new task.
    void PlanGeaendert();
    // What the plan shown is worth changed.
    void StandGeaendert();

private:
    TAufgabe DieAufgabe;
    QString DieDatei;
    // The table as its file holds it (after "Neu": the empty table).
    TZugTabelle Referenz{};
    TGruppenAnzahl ReferenzAnzahl{};
    TDateiStand Stand_;
    std::string Abweichung_;
    std::optional<TVeroeffentlichung> DerPlan;
    std::optional<TVeroeffentlichung> Gezeigt;
    QString DiePlanDatei;
    TPlanStand DerStand;
    std::optional<TLaufZahlen> DerLauf;
};
