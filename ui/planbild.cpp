/*
 * Keeps the picture window in step with the main window's list and the document, and prints or
 * exports the same plan. A selected row reaches the picture through ZeileGewaehlt(), and a state
 * chosen there goes back as ZeileWaehlen. A change of the document marks the model outdated;
 * ModellSetzen() rebuilds it at once if the window is visible, otherwise at the next
 * GleisbildZeigen(). Both outputs share DruckenMoeglich(), DruckInhalt() and WarumNichtDrucken(),
 * and a Strg+P during a run is remembered until LaufBeendet().
 */
#include "ui/planbild.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "planner/zugtabelle.h"
#include "ui/dateidialog.h"
#include "ui/dateiname.h"
#include "ui/dokument.h"
#include "ui/fensterlage.h"
#include "ui/gleisortform.h"
#include "ui/plandruck.h"

// With 5 steps, rows 0 and 1 give state 0, row 2 state 1, row 6 state 5, and the closing rows from
// 7 on are clamped to 5. Schritte must not be negative, as std::clamp needs its bounds in order.
int ZustandDerZeile(int Zeile, int Schritte) {
    return std::clamp(Zeile - 1, 0, Schritte);
}

// State 0 goes to row 0, not to the second locomotive line; state 3 goes to row 4, which
// ZustandDerZeile() turns back into 3.
int ZeileDesZustands(int Zustand) {
    return Zustand == 0 ? 0 : Zustand + 1;
}

// Unlike ZustandDerZeile(), closing rows are not clamped: with 5 steps, row 6 gives step 5 but row
// 7 gives 0.
int SchrittDerZeile(int Zeile, int Schritte) {
    return Zeile >= 2 && Zeile < Schritte + 2 ? Zeile - 1 : 0;
}

namespace {

const QString KeinPlanHinweis =
    QStringLiteral("Noch kein Plan. Zugdaten laden (Strg+O) und „Kopplungen berechnen“ (F5) "
                   "wählen; das Gleisbild zeigt dann den Bahnhof nach jedem Schritt.");
const QString NeueDatenHinweis =
    QStringLiteral("Zu den geladenen Zugdaten zeigt die Liste keinen Plan. „Kopplungen "
                   "berechnen“ (F5) sucht einen.");

} // namespace

TPlanbild::TPlanbild(TGleisortForm& Form, const TDokument& Dokument)
    : QObject(&Form), Form(Form), Dokument(Dokument), Hinweis(KeinPlanHinweis) {
    GleisbildAction = new QAction(QStringLiteral("&Gleisbild"), this);
    GleisbildAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    GleisbildAction->setStatusTip(
        QStringLiteral("Den Bahnhof nach jedem Schritt des Plans in einem eigenen Fenster zeigen"));
    connect(GleisbildAction, &QAction::triggered, this, &TPlanbild::GleisbildZeigen);

    DruckenAction = new QAction(QStringLiteral("Plan &drucken..."), this);
    DruckenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    DruckenAction->setStatusTip(QStringLiteral("Den Plan mit dem Gleisbild drucken"));
    DruckenAction->setEnabled(false);
    connect(DruckenAction, &QAction::triggered, this, &TPlanbild::Drucken);

    // Strg+P while printing is not possible says why, or, during a run, prints at its end.
    ErsatzDrucken = new QShortcut(DruckenAction->shortcut(), &Form);
    // The request is noted before Drucken(), which during a run only reports why it must wait;
    // LaufBeendet() picks the request up.
    connect(ErsatzDrucken, &QShortcut::activated, this, [this] {
        if (this->Form.Rechnet()) {
            DruckenNachLauf = true;
        }
        Drucken();
    });
    // The action and its substitute share one key sequence, so just one of them may be enabled; Qt
    // triggers neither when a shortcut is ambiguous. The action is already off here and the new
    // shortcut on, so the pair starts out opposite.
    connect(DruckenAction, &QAction::enabledChanged, this,
            [this](bool Frei) { ErsatzDrucken->setEnabled(!Frei); });

    PdfAction = new QAction(QStringLiteral("Plan als &PDF speichern..."), this);
    PdfAction->setStatusTip(
        QStringLiteral("Den Plan mit dem Gleisbild als PDF-Datei (A4) speichern"));
    PdfAction->setEnabled(false);
    connect(PdfAction, &QAction::triggered, this, &TPlanbild::PdfSpeichern);

    PdfPfadFragen = [this](const QString& Vorschlag) {
        return DateinameVonQt(
            SpeicherortErfragen(&this->Form, QStringLiteral("Plan als PDF speichern"), Vorschlag,
                                QStringLiteral("PDF-Dateien (*.pdf)")));
    };

    // A window of its own beside the main window, closed with it.
    Fenster = new TGleisbildFenster(&Form);
    // A QShortcut works by default only in its parent's window, hence a second one here. It passes
    // its signal on to ErsatzDrucken, so the handling exists once.
    ErsatzDruckenBild = new QShortcut(DruckenAction->shortcut(), Fenster);
    connect(ErsatzDruckenBild, &QShortcut::activated, ErsatzDrucken, &QShortcut::activated);
    connect(DruckenAction, &QAction::enabledChanged, this,
            [this](bool Frei) { ErsatzDruckenBild->setEnabled(!Frei); });
    Fenster->SetzeModell(LeeresGleisbild(Hinweis));
    // Printing works from the Gleisbild as well.
    Fenster->addActions({DruckenAction, PdfAction});
    connect(Fenster, &TGleisbildFenster::ZustandGewaehlt, this, &TPlanbild::ZustandGewaehlt);
    connect(&Dokument, &TDokument::PlanGeaendert, this, &TPlanbild::PlanGeaendert);
    connect(&Dokument, &TDokument::AufgabeGeaendert, this, &TPlanbild::AufgabeGeaendert);
}

const std::optional<TVeroeffentlichung>& TPlanbild::Plan() const {
    return Dokument.Plan();
}

// Showing comes first because it rebuilds an outdated model; ZeileGewaehlt() leaves the picture
// alone while ModellVeraltet is set.
void TPlanbild::ZeileAufgerufen(int Gewaehlt) {
    GleisbildZeigen();
    ZeileGewaehlt(Gewaehlt);
}

void TPlanbild::LaufBeendet() {
    // Reading the request also clears it, so one Strg+P prints at most once, whatever the outcome
    // of the run.
    if (!std::exchange(DruckenNachLauf, false)) {
        return;
    }
    if (DruckenMoeglich()) {
        Drucken();
    } else {
        Form.KurzMelden(QStringLiteral("Nicht gedruckt: Die Berechnung fand keinen Plan."));
    }
}

void TPlanbild::PlanGeaendert() {
    ModellVeraltet = true;
    if (Fenster->isVisible()) {
        ModellSetzen();
    }
}

void TPlanbild::AufgabeGeaendert() {
    // Set before PlanGeaendert(), which may build the empty picture with this text right away.
    Hinweis = NeueDatenHinweis;
    PlanGeaendert();
}

bool TPlanbild::DruckenMoeglich() const {
    return Plan().has_value() && !Form.Beschaeftigt();
}

// The model of the plan on the loaded table; the state at the list's selection, or the start.
void TPlanbild::ModellSetzen() {
    ModellVeraltet = false;
    if (!Plan()) {
        Fenster->SetzeModell(LeeresGleisbild(Hinweis));
        return;
    }
    Fenster->SetzeModell(
        GleisbildModell(Dokument.Aufgabe().ZugTabelle, Dokument.Aufgabe().GruppenAnzahl, *Plan()));
    // Zeile may still come from a longer plan: row 9 with only 5 steps shows state 5. Without a
    // selection the start shows.
    Fenster->ZeigeZustand(
        Zeile < 0 ? 0 : ZustandDerZeile(Zeile, static_cast<int>(Plan()->Daten.Schritte.size())));
}

void TPlanbild::GleisbildZeigen() {
    if (ModellVeraltet) {
        ModellSetzen();
    }
    // Placed on the first showing only; later ones leave the window where it is, unless
    // HauptfensterGeaendert() finds it covered.
    if (!Platziert) {
        NebenDasHauptfenster();
        Platziert = true;
    }
    Fenster->show();
    Fenster->raise();
    Fenster->activateWindow();
}

// Beside the main window where the screen has room for both, never over its list and buttons
// then; the main window moves aside where that makes the room.
void TPlanbild::NebenDasHauptfenster() {
    static_assert(GleisbildGanz >= TGleisbild::MindestGroesse.width() + 36,
                  "room beside the main window for the whole picture");
    const QRect Frei = Form.screen()->availableGeometry();
    // Before it shows, the Gleisbild's frame is taken to be the main window's.
    const QMargins Rahmen = Fenster->isVisible() ? Fensterrahmen(*Fenster) : Fensterrahmen(Form);
    // pos() of a window includes its frame but size() does not, so the frame is added to compare
    // outer rectangles, and taken off again before resize().
    const QRect Haupt(Form.pos(), Form.size().grownBy(Fensterrahmen(Form)));
    const TGleisbildLage Lage = GleisbildLage(Haupt, Fenster->size().grownBy(Rahmen), Frei);
    if (Lage.Haupt.topLeft() != Haupt.topLeft()) {
        Form.move(Lage.Haupt.topLeft());
    }
    Fenster->resize(Lage.Gleisbild.size().shrunkBy(Rahmen));
    Fenster->move(Lage.Gleisbild.topLeft());
}

void TPlanbild::HauptfensterGeaendert() {
    if (!Fenster->isVisible()) {
        return;
    }
    const QRect Haupt(Form.pos(), Form.size().grownBy(Fensterrahmen(Form)));
    const QRect Bild(Fenster->pos(), Fenster->size().grownBy(Fensterrahmen(*Fenster)));
    if (Haupt.intersects(Bild)) {
        NebenDasHauptfenster();
    }
}

// The row is stored even when nothing can be shown yet, because ModellSetzen() reads it later.
// With -1 the picture keeps its state.
void TPlanbild::ZeileGewaehlt(int Gewaehlt) {
    Zeile = Gewaehlt;
    if (!Plan() || Zeile < 0 || ModellVeraltet) {
        return;
    }
    Fenster->ZeigeZustand(ZustandDerZeile(Zeile, static_cast<int>(Plan()->Daten.Schritte.size())));
}

// Selects the first line of the state, unless the selected one shows it already.
void TPlanbild::ZustandGewaehlt(int Zustand) {
    if (!Plan()) {
        return;
    }
    const int Schritte = static_cast<int>(Plan()->Daten.Schritte.size());
    // Several rows can share a state: with 5 steps and closing row 8 selected, state 5 leaves the
    // selection there instead of pulling it up to row 6.
    if (Zeile >= 0 && ZustandDerZeile(Zeile, Schritte) == Zustand) {
        return;
    }
    emit ZeileWaehlen(ZeileDesZustands(Zustand));
}

TPlanDruck TPlanbild::DruckInhalt() {
    TPlanDruck Inhalt;
    const QString& Pfad = Dokument.Datei();
    Inhalt.Datei = Pfad.isEmpty() ? QStringLiteral("(ohne Datei)")
                                  : DateinameZumZeigen(QFileInfo(Pfad).fileName());
    Inhalt.Zeitpunkt = QDateTime::currentDateTime();
    Inhalt.Vermerk = Vermerk(Dokument.Stand());
    for (TStation s = Produdorf; s <= Verberau; ++s) {
        Inhalt.Uebersichten[s] = QString::fromStdString(Dokument.Aufgabe().ZugText(s));
    }
    Inhalt.Plan = Plan();
    if (Plan()) {
        Inhalt.Modell = GleisbildModell(Dokument.Aufgabe().ZugTabelle,
                                        Dokument.Aufgabe().GruppenAnzahl, *Plan());
    }
    return Inhalt;
}

void TPlanbild::Drucken() {
    if (!DruckenMoeglich()) {
        Form.KurzMelden(WarumNichtDrucken());
        return;
    }
    // The content is handed over as a function and gathered only once the dialog is accepted, so
    // its time and plan are those of the printing. Cancelling returns an empty text.
    Form.KurzMelden(PlanDrucken(Form, Dokument.Datei(), [this] { return DruckInhalt(); }));
}

void TPlanbild::PdfSpeichern() {
    if (!DruckenMoeglich()) {
        Form.KurzMelden(WarumNichtDrucken());
        return;
    }
    Form.KurzMelden(PlanAlsPdfSpeichern(Form, Dokument.Datei(), PdfPfadFragen,
                                        [this] { return DruckInhalt(); }));
}

// The order matters: once a run is ruled out, being busy is reported as loading, and the last text
// is left for when no earlier reason applies.
QString TPlanbild::WarumNichtDrucken() const {
    // Short: the status bar of the start layout shows them whole.
    if (Form.Rechnet()) {
        return QStringLiteral("Gedruckt wird, sobald die Berechnung endet.");
    }
    if (Form.Beschaeftigt()) {
        return QStringLiteral("Nicht gedruckt: Die Zugdaten werden noch gelesen.");
    }
    if (Dokument.PlanIstVeraltet()) {
        return QStringLiteral("Nicht gedruckt: Der graue Plan ist veraltet.");
    }
    return QStringLiteral("Nicht gedruckt: Noch kein Plan (F5 sucht einen).");
}
