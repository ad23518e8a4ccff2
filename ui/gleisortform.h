// The main window: two commands, the four station summaries, the wagon orders and the
// instruction list of the best plan, with menus, a status bar and settings kept between starts.
// A thin layer over the core; while it lives it is the core's plan display.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>

#include "planner/plan.h"
#include "planner/plandaten.h"
#include "ui/dokument.h"
#include "ui/planstand.h"

class QAction;
class QFileDialog;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TKlientbereich;
class THintergrund;
class TLadevorgang;
class TZugdatenBearbeitung;
class TPlanbild;
class TPlanungslauf;
class TDokument;
class TZeilenDelegate;
class TZuletztMenue;

// What the window's commands call in the core, in the worker's thread. Tests hand in their own to
// reach failures that no train data file can cause, or runs that take long.
struct TKern {
    std::function<void(TLadevorgang& Vorgang, const std::string& Pfad)> Laden;
    std::function<void(TPlanungslauf& Lauf)> Berechnen;
};
TKern StandardKern();

class TGleisortForm : public QMainWindow, public TPlanAnzeige {
    Q_OBJECT

public:
    explicit TGleisortForm(QWidget* Eltern = nullptr);
    ~TGleisortForm() override;

    // The plan display: each publication replaces the list, both wagon orders and the document's
    // plan.
    void PlanZeigen(const TVeroeffentlichung& Plan) override;

    // Loads the file as if it had been chosen in the dialog, in the worker; a failure goes to the
    // error box. Does nothing while a run or a load goes on.
    void LadeDatei(const QString& Pfad);
    // Loads the file once the window is shown and the event loop runs; for the command line and
    // for a drop, which must not wait for an error box.
    void LadeSobaldGezeigt(const QString& Pfad);

    // The loaded task: the table the summaries show, the editor starts from and a run plans.
    const TAufgabe& Aufgabe() const { return Dokument->Aufgabe(); }
    // The one way in which a table becomes the loaded task, for a load and for an edit alike.
    // Throws TUngueltigeAufgabe and changes nothing when the table lies outside the limits.
    void UebernimmZugdaten(const TAufgabe& Neu);
    // A new table became the loaded task (Aufgabe): shows its summaries,
    // empties the wagon orders, enables planning and marks a plan still shown as belonging to
    // the earlier data. Datei names where the table came from; empty when it came from no file.
    void NeueAufgabeZeigen(const QString& Datei);
    // The loaded table was saved to Datei, which it belongs to from now on.
    void DateiGespeichert(const QString& Datei);

    // Runs a command; whatever it raises ends the command and is shown in the error box, so no
    // exception ever reaches Qt's event loop.
    void Ausfuehren(const std::function<void()>& Befehl);
    // For as long as it lives, the error box names Datei: the file that a command works on.
    class TDateiImFehler {
    public:
        TDateiImFehler(TGleisortForm& Form, const QString& Datei)
            : Form(Form), Vorher(std::exchange(Form.FehlerDatei, Datei)) {}
        ~TDateiImFehler() { Form.FehlerDatei = Vorher; }
        TDateiImFehler(const TDateiImFehler&) = delete;
        TDateiImFehler& operator=(const TDateiImFehler&) = delete;

    private:
        TGleisortForm& Form;
        QString Vorher;
    };

    // A short message in the status bar after a command, for a few seconds; empty: none.
    void KurzMelden(const QString& Text);
    // Whether a planning run goes on (not a load).
    bool Rechnet() const { return LaufGeht; }

    bool PlanIstVeraltet() const { return Dokument->PlanIstVeraltet(); }
    // What the plan shown is worth; what the status bar, the copy and the printout say of it.
    const TPlanStand& PlanStand() const { return Dokument->Stand(); }
    // The task, its file, the plan and its worth, as the window shows them.
    const TDokument& DasDokument() const { return *Dokument; }
    // Whether a run or a load goes on; meanwhile every command that loads, plans or changes the
    // table is disabled.
    bool Beschaeftigt() const;
    // Enables each command as the document and a job going on allow: the one place that decides,
    // called whenever either changes.
    void BefehleFreigeben();
    QStringList ZuletztGeoeffnet() const;
    // Row Zeile of the list as it shows, a step with its number.
    QString AngezeigteZeile(int Zeile) const;
    // The whole plan as plain text, as gleisort-plan prints it; a plan not proven the best has
    // its mark as the first line.
    QString PlanText() const;
    void SetzeKern(TKern NeuerKern) { Kern = std::move(NeuerKern); }

public slots:
    // "Öffnen...": asks before unsaved changes are lost, then for the file, and loads it.
    void ZugdatenOeffnen();
    // "Kopplungen berechnen": plans the loaded task in the worker.
    void KopplungenBerechnen();
    void PlanKopieren();
    void DateiformatZeigen();
    void UeberZeigen();

protected:
    void closeEvent(QCloseEvent* Ereignis) override;
    void showEvent(QShowEvent* Ereignis) override;
    void resizeEvent(QResizeEvent* Ereignis) override;
    void moveEvent(QMoveEvent* Ereignis) override;
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override;
    void dragEnterEvent(QDragEnterEvent* Ereignis) override;
    void dropEvent(QDropEvent* Ereignis) override;

private:
    // The parts, each with its name as its object name, by which tests and tools find it.
    // The controls of the client area and the file dialog; the window owns every component.
    QListWidget* AnweisungListBox;
    QPushButton* DatenLadenButton;
    // The captions before the four summaries ("Produdorf:" ...) and the two wagon orders
    // ("Waggonfolge:").
    QLabel* ProdudorfBeschriftung;
    QLabel* HerstaellenBeschriftung;
    QLabel* KonsuweilerBeschriftung;
    QLabel* VerberauBeschriftung;
    QPushButton* KopplungsButton;
    QLabel* KonsuweilerLabel;
    QLabel* HerstaellenLabel;
    QLabel* ProdudorfLabel;
    QLabel* VerberauLabel;
    QLabel* KonsuZugfolgeLabel;
    QLabel* VerbeZugfolgeLabel;
    QLabel* KonsuweilerFolgeBeschriftung;
    QLabel* VerberauFolgeBeschriftung;
    QFileDialog* ZugdatenOpenDialog;

    // Around the client area.
    TKlientbereich* Klientbereich;
    QLabel* StatusLabel; // status bar: what the list shows
    QLabel* DateiLabel;  // status bar: the loaded file, a TKurzLabel

    // One action per command; buttons, menu entries and shortcuts trigger the same one.
    QAction* DatenLadenAction;
    QAction* BeendenAction;
    QAction* KopplungenAction;
    QAction* PlanKopierenAction;
    QAction* DateiformatAction;
    QAction* UeberAction;
    QMenu* DateiMenu;
    QMenu* ZuletztMenu;
    QMenu* PlanMenu;
    QMenu* HilfeMenu;
    // "Neu", "Zugdaten bearbeiten...", "Speichern", "Speichern unter..." and the question
    // before unsaved changes are lost.
    TZugdatenBearbeitung* Bearbeitung;
    // The Gleisbild window and the printed plan, with their actions.
    TPlanbild* Planbild = nullptr;

    // Runs and loads off the window's thread, with their progress dialog.
    THintergrund* Hintergrund;

    void KlientbereichAnlegen();
    void DialogAnlegen();
    void AktionenAnlegen();
    void MenuesAnlegen();
    void StatusleisteAnlegen();

    void SetzeText(QLabel* Label, const std::string& Text);
    // After a text changed: lays the client area out again and widens the window where a
    // text no longer fits.
    void TexteGeaendert();
    // The client area's smallest size for its texts and the screen; true when it changed.
    bool MindestgroesseAnpassen();
    // Moves the window, and where it is larger cuts it, into the screen's free area.
    void InDenBildschirm();
    // The plan shown became worth this: the list's colour, the status bar and the commands that
    // take the plan follow.
    void SetzeStand(const TPlanStand& Neu);
    // After a run: a plan longer than the list grows the window as far as the screen lets it,
    // once for each loaded task.
    void PlatzFuerDenPlan();
    void SetzeZustand(const QString& Text, const QString& Einzelheiten = {});
    void DateiZeigen(const QString& Datei);
    void MerkeGewaehlt(const QString& Pfad);
    void MerkeGeladen(const QString& Pfad);
    void EinstellungenLesen();

    TKern Kern;
    TZeilenDelegate* Nummerierung; // the list's rows with their steps' numbers
    QString ZuletztGewaehlt;       // proposed when the dialog opens again
    TZuletztMenue* Zuletzt;        // recently loaded files, newest first
    TDokument* Dokument;
    bool LaufVeroeffentlicht = false;
    bool LaufGeht = false;
    QString FehlerDatei; // named by the error box; see TDateiImFehler
    bool AufgabeGeladen = false;
    QWidget* DateiformatFenster = nullptr;
    QStringList WartendeDateien; // to load once the window is exposed
    bool Eingerahmt = false;     // exposed once: the frame is the window manager's
    // The frame's corner and the client size outside of maximised and full screen: what the
    // next start takes back.
    QRect NormaleLage;
    bool GewachsenFuerAufgabe = false; // the window grew for a plan of the loaded task
};
