#include "ui/gleisortform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <utility>

#include "planner/plantext.h"
#include "planner/planungslauf.h"
#include "planner/programm.h"
#include "planner/warnungen.h"
#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "ui/dateidialog.h"
#include "ui/dateiname.h"
#include "ui/dokument.h"
#include "ui/fehlerbox.h"
#include "ui/fensterlage.h"
#include "ui/fensterschrift.h"
#include "ui/hilfetexte.h"
#include "ui/hintergrund.h"
#include "ui/klientbereich.h"
#include "ui/kurzlabel.h"
#include "ui/planbild.h"
#include "ui/programmname.h"
#include "ui/zeilendelegate.h"
#include "ui/zugdatenbearbeitung.h"
#include "ui/zuletztmenue.h"

namespace {

constexpr int Knopfbreite = 121;
constexpr int Textzeile = 13; // text row height at 96 dpi

// Settings kept between starts.
// Earlier versions kept Qt's saveGeometry() here; read where nothing newer is kept.
const QString GeometrieSchluessel = QStringLiteral("Fenster/Geometrie");
// The frame's top left corner, the client area's size and whether the window was maximised:
// what move() and resize() take back as they were given, at any scale.
const QString LageSchluessel = QStringLiteral("Fenster/Lage");
const QString GroesseSchluessel = QStringLiteral("Fenster/Groesse");
const QString MaximiertSchluessel = QStringLiteral("Fenster/Maximiert");
const QString OrdnerSchluessel = QStringLiteral("Dialog/Ordner");
const QString GewaehltSchluessel = QStringLiteral("Dialog/Datei");

QLabel* NeuesLabel(QWidget* Eltern, const QString& Text, int Links, int Oben, const QString& Name) {
    auto* Label = new QLabel(Text, Eltern);
    Label->setTextFormat(Qt::PlainText);
    Label->move(Links, Oben);
    const QFontMetrics Masse(Label->font());
    Label->resize(std::max(3, Masse.horizontalAdvance(Text)), std::max(Textzeile, Masse.height()));
    Label->setAccessibleName(Name);
    return Label;
}

} // namespace

namespace {

// The file meant by a name chosen in the dialog: the name as it is where anything is there (a
// dangling link included, which the loader then reports), else the name with ".txt" where only
// that exists, as a user who typed "beispiel" for beispiel.txt means it.
QString Zugdatei(const QString& Gewaehlt) {
    if (NameVorhanden(Gewaehlt) || !QFileInfo(Gewaehlt).suffix().isEmpty()) {
        return Gewaehlt;
    }
    const QString MitEndung = Gewaehlt + QStringLiteral(".txt");
    return DateiVorhanden(MitEndung) ? MitEndung : Gewaehlt;
}

QString NurEineLokaleDatei(const QMimeData* Daten) {
    if (Daten == nullptr || !Daten->hasUrls() || Daten->urls().size() != 1 ||
        !Daten->urls().first().isLocalFile()) {
        return {};
    }
    return DateinameAusUrl(Daten->urls().first());
}

} // namespace

TKern StandardKern() {
    return {[](TLadevorgang& Vorgang, const std::string& Pfad) { Vorgang.Lade(Pfad); },
            [](TPlanungslauf& Lauf) { Lauf.Berechne(); }};
}

TGleisortForm::TGleisortForm(QWidget* Eltern)
    : QMainWindow(Eltern), Kern(StandardKern()), Dokument(new TDokument(this)) {
    setWindowTitle(ProgrammTitel);
    QPalette Farben = palette();
    Farben.setColor(QPalette::Window, Farben.color(QPalette::Button));
    setPalette(Farben);
    setAutoFillBackground(true);
    setFont(Fensterschrift(QStringLiteral("Kopplungen berechnen"), Knopfbreite));
    setAcceptDrops(true);

    Hintergrund = new THintergrund(this);
    connect(Hintergrund, &THintergrund::BeschaeftigtGeaendert, this,
            &TGleisortForm::BefehleFreigeben);
    KlientbereichAnlegen();
    DialogAnlegen();
    AktionenAnlegen();
    Bearbeitung = new TZugdatenBearbeitung(
        *this, *Dokument, [this] { return ZugdatenOpenDialog->directory().absolutePath(); });
    Planbild = new TPlanbild(*this, *Dokument);
    // The Gleisbild follows the list's selection, and the list the Gleisbild's state.
    connect(AnweisungListBox, &QListWidget::currentRowChanged, Planbild, &TPlanbild::ZeileGewaehlt);
    connect(AnweisungListBox, &QListWidget::itemDoubleClicked, Planbild,
            [this](QListWidgetItem* Eintrag) {
                Planbild->ZeileAufgerufen(AnweisungListBox->row(Eintrag));
            });
    connect(Planbild, &TPlanbild::ZeileWaehlen, AnweisungListBox,
            [this](int Zeile) { AnweisungListBox->setCurrentRow(Zeile); });
    // A double click on a station's summary edits its groups.
    for (QLabel* Label :
         {ProdudorfBeschriftung, ProdudorfLabel, HerstaellenBeschriftung, HerstaellenLabel,
          KonsuweilerBeschriftung, KonsuweilerLabel, VerberauBeschriftung, VerberauLabel}) {
        Label->installEventFilter(this);
    }
    // The mark shows once the title has its place for it: from the first task on.
    const auto MarkeSetzen = [this] {
        if (windowTitle().contains(QLatin1String("[*]"))) {
            setWindowModified(Dokument->IstGeaendert());
        }
    };
    connect(Dokument, &TDokument::AufgabeGeaendert, this, MarkeSetzen);
    connect(Dokument, &TDokument::DateiGeaendert, this, MarkeSetzen);
    connect(Dokument, &TDokument::PlanGeaendert, this, &TGleisortForm::BefehleFreigeben);
    MenuesAnlegen();
    StatusleisteAnlegen();
    // Each part by its member's name, so that tests and tools find it as Qt's own tests do.
    const std::pair<QObject*, const char*> Teile[] = {
        {AnweisungListBox, "AnweisungListBox"},
        {DatenLadenButton, "DatenLadenButton"},
        {ProdudorfBeschriftung, "ProdudorfBeschriftung"},
        {HerstaellenBeschriftung, "HerstaellenBeschriftung"},
        {KonsuweilerBeschriftung, "KonsuweilerBeschriftung"},
        {VerberauBeschriftung, "VerberauBeschriftung"},
        {KopplungsButton, "KopplungsButton"},
        {KonsuweilerLabel, "KonsuweilerLabel"},
        {HerstaellenLabel, "HerstaellenLabel"},
        {ProdudorfLabel, "ProdudorfLabel"},
        {VerberauLabel, "VerberauLabel"},
        {KonsuZugfolgeLabel, "KonsuZugfolgeLabel"},
        {VerbeZugfolgeLabel, "VerbeZugfolgeLabel"},
        {KonsuweilerFolgeBeschriftung, "KonsuweilerFolgeBeschriftung"},
        {VerberauFolgeBeschriftung, "VerberauFolgeBeschriftung"},
        {ZugdatenOpenDialog, "ZugdatenOpenDialog"},
        {Klientbereich, "Klientbereich"},
        {StatusLabel, "StatusLabel"},
        {DateiLabel, "DateiLabel"},
        {DatenLadenAction, "DatenLadenAction"},
        {BeendenAction, "BeendenAction"},
        {KopplungenAction, "KopplungenAction"},
        {PlanKopierenAction, "PlanKopierenAction"},
        {DateiformatAction, "DateiformatAction"},
        {UeberAction, "UeberAction"},
        {DateiMenu, "DateiMenu"},
        {ZuletztMenu, "ZuletztMenu"},
        {PlanMenu, "PlanMenu"},
        {HilfeMenu, "HilfeMenu"},
        {Bearbeitung, "Bearbeitung"},
        {Planbild, "Planbild"},
        {Hintergrund, "Hintergrund"},
    };
    for (const auto& [Teil, Name] : Teile) {
        Teil->setObjectName(QLatin1String(Name));
    }
    EinstellungenLesen();
}

TGleisortForm::~TGleisortForm() {
    // A job that still runs is cancelled before anything it reports to goes.
    delete Hintergrund;
    Hintergrund = nullptr;
}

// The client area of the start layout, every control at its place, created in the order in
// which the header declares them.
void TGleisortForm::KlientbereichAnlegen() {
    Klientbereich = new TKlientbereich(this);
    Klientbereich->setMinimumSize(TKlientbereich::StartGroesse);
    setCentralWidget(Klientbereich);
    QWidget* Bereich = Klientbereich;

    ProdudorfBeschriftung =
        NeuesLabel(Bereich, QStringLiteral("Produdorf:"), 150, 8, QStringLiteral("Produdorf"));
    HerstaellenBeschriftung =
        NeuesLabel(Bereich, QStringLiteral("Herställen:"), 150, 25, QStringLiteral("Herställen"));
    KonsuweilerBeschriftung =
        NeuesLabel(Bereich, QStringLiteral("Konsuweiler:"), 150, 42, QStringLiteral("Konsuweiler"));
    VerberauBeschriftung =
        NeuesLabel(Bereich, QStringLiteral("Verberau:"), 150, 76, QStringLiteral("Verberau"));
    KonsuweilerLabel =
        NeuesLabel(Bereich, QString(), 225, 42, QStringLiteral("Bedarf nach Konsuweiler"));
    HerstaellenLabel =
        NeuesLabel(Bereich, QString(), 225, 25, QStringLiteral("Zug aus Herställen"));
    ProdudorfLabel = NeuesLabel(Bereich, QString(), 225, 8, QStringLiteral("Zug aus Produdorf"));
    VerberauLabel = NeuesLabel(Bereich, QString(), 225, 76, QStringLiteral("Bedarf nach Verberau"));
    KonsuZugfolgeLabel =
        NeuesLabel(Bereich, QString(), 225, 59, QStringLiteral("Waggonfolge nach Konsuweiler"));
    VerbeZugfolgeLabel =
        NeuesLabel(Bereich, QString(), 226, 93, QStringLiteral("Waggonfolge nach Verberau"));
    KonsuweilerFolgeBeschriftung = NeuesLabel(Bereich, QStringLiteral("Waggonfolge:"), 150, 59,
                                              QStringLiteral("Waggonfolge Konsuweiler"));
    VerberauFolgeBeschriftung = NeuesLabel(Bereich, QStringLiteral("Waggonfolge:"), 150, 93,
                                           QStringLiteral("Waggonfolge Verberau"));

    AnweisungListBox = new QListWidget(Bereich);
    AnweisungListBox->setGeometry(14, 120, 387, 305);
    AnweisungListBox->setSortingEnabled(false);
    AnweisungListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    AnweisungListBox->setUniformItemSizes(true);
    Nummerierung = new TZeilenDelegate(*AnweisungListBox, *Dokument);
    AnweisungListBox->setItemDelegate(Nummerierung);
    AnweisungListBox->setAccessibleName(QStringLiteral("Anweisungen des Plans"));

    DatenLadenButton = new QPushButton(QStringLiteral("Daten laden"), Bereich);
    DatenLadenButton->setGeometry(16, 16, Knopfbreite, 25);
    KopplungsButton = new QPushButton(QStringLiteral("Kopplungen berechnen"), Bereich);
    KopplungsButton->setGeometry(16, 48, Knopfbreite, 25);
    KopplungsButton->setEnabled(false);
    for (QPushButton* Knopf : {DatenLadenButton, KopplungsButton}) {
        Knopf->setAccessibleName(Knopf->text());
        Knopf->setAutoDefault(true); // Return clicks the button that has the focus
    }
    // Mnemonics without an ampersand, so that the captions stay exactly as they are.
    DatenLadenButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    KopplungsButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
    setTabOrder(AnweisungListBox, DatenLadenButton);
    setTabOrder(DatenLadenButton, KopplungsButton);

    Klientbereich->SetzeInhalt({{{ProdudorfBeschriftung, ProdudorfLabel},
                                 {HerstaellenBeschriftung, HerstaellenLabel},
                                 {KonsuweilerBeschriftung, KonsuweilerLabel},
                                 {KonsuweilerFolgeBeschriftung, KonsuZugfolgeLabel},
                                 {VerberauBeschriftung, VerberauLabel},
                                 {VerberauFolgeBeschriftung, VerbeZugfolgeLabel}}},
                               AnweisungListBox, ListenZeilenHoehe(AnweisungListBox));
}

void TGleisortForm::DialogAnlegen() {
    ZugdatenOpenDialog = new QFileDialog(this, QStringLiteral("Zugdaten laden"));
    ZugdatenOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed; a file that does not exist fails in the loader, with its message.
    ZugdatenOpenDialog->setFileMode(QFileDialog::AnyFile);
    ZugdatenOpenDialog->setNameFilters(
        {QStringLiteral("Zugdaten (*.txt)"), QStringLiteral("Alle Dateien (*)")});
    // No default suffix: Qt would add it to a typed name that exists as it is (a file without
    // one, a FIFO, /dev/zero). Zugdatei adds ".txt" only where that finds a file.
    ZugdatenOpenDialog->setDirectory(QDir::currentPath()); // "." as the folder it names now
    DeutscheDateiangaben(*ZugdatenOpenDialog);
    // Qt's dialog leaves the name completion's popup open when Return accepts a typed name;
    // the popup then swallows the next click on the window.
    connect(ZugdatenOpenDialog, &QDialog::finished, this, [this] {
        for (QCompleter* Ergaenzung : ZugdatenOpenDialog->findChildren<QCompleter*>()) {
            if (Ergaenzung->popup() != nullptr) {
                Ergaenzung->popup()->hide();
            }
        }
    });
}

void TGleisortForm::AktionenAnlegen() {
    DatenLadenAction = new QAction(QStringLiteral("&Öffnen..."), this);
    DatenLadenAction->setShortcut(QKeySequence::Open);
    DatenLadenAction->setStatusTip(QStringLiteral("Zugdaten aus einer Datei laden"));
    connect(DatenLadenAction, &QAction::triggered, this, &TGleisortForm::ZugdatenOeffnen);
    connect(DatenLadenButton, &QPushButton::clicked, DatenLadenAction, &QAction::trigger);
    connect(DatenLadenAction, &QAction::enabledChanged, DatenLadenButton, &QWidget::setEnabled);

    BeendenAction = new QAction(QStringLiteral("&Beenden"), this);
    // Where the platform knows no standard key to quit (Windows), Ctrl+Q all the same.
    const QList<QKeySequence> Beenden = QKeySequence::keyBindings(QKeySequence::Quit);
    BeendenAction->setShortcuts(Beenden.isEmpty() ? QList{QKeySequence(Qt::CTRL | Qt::Key_Q)}
                                                  : Beenden);
    BeendenAction->setStatusTip(QStringLiteral("Gleisort beenden"));
    connect(BeendenAction, &QAction::triggered, this, &QWidget::close);

    KopplungenAction = new QAction(QStringLiteral("&Kopplungen berechnen"), this);
    KopplungenAction->setShortcut(QKeySequence(Qt::Key_F5));
    KopplungenAction->setStatusTip(
        QStringLiteral("Den Plan mit den wenigsten Koppelvorgängen suchen"));
    KopplungenAction->setEnabled(false);
    connect(KopplungenAction, &QAction::triggered, this, &TGleisortForm::KopplungenBerechnen);
    connect(KopplungsButton, &QPushButton::clicked, KopplungenAction, &QAction::trigger);
    connect(KopplungenAction, &QAction::enabledChanged, KopplungsButton, &QWidget::setEnabled);

    PlanKopierenAction = new QAction(QStringLiteral("Plan &kopieren"), this);
    PlanKopierenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    PlanKopierenAction->setStatusTip(
        QStringLiteral("Den ganzen Plan mit beiden Waggonfolgen als Text kopieren"));
    PlanKopierenAction->setEnabled(false);
    connect(PlanKopierenAction, &QAction::triggered, this, &TGleisortForm::PlanKopieren);

    DateiformatAction = new QAction(QStringLiteral("&Dateiformat"), this);
    DateiformatAction->setShortcut(QKeySequence::HelpContents);
    DateiformatAction->setStatusTip(QStringLiteral("Den Aufbau einer Zugdaten-Datei erklären"));
    connect(DateiformatAction, &QAction::triggered, this, &TGleisortForm::DateiformatZeigen);

    UeberAction = new QAction(QStringLiteral("Ü&ber Gleisort"), this);
    UeberAction->setMenuRole(QAction::AboutRole);
    connect(UeberAction, &QAction::triggered, this, &TGleisortForm::UeberZeigen);

    const QString Taste = QStringLiteral(" (%1, %2)");
    DatenLadenButton->setToolTip(
        QStringLiteral("Zugdaten laden") +
        Taste.arg(DatenLadenButton->shortcut().toString(QKeySequence::NativeText),
                  DatenLadenAction->shortcut().toString(QKeySequence::NativeText)));
    KopplungsButton->setToolTip(
        QStringLiteral("Kopplungen berechnen") +
        Taste.arg(KopplungsButton->shortcut().toString(QKeySequence::NativeText),
                  KopplungenAction->shortcut().toString(QKeySequence::NativeText)));
}

// Every menu in one place. "Datei" has no mnemonic D: Alt+D belongs to "Daten laden".
void TGleisortForm::MenuesAnlegen() {
    DateiMenu = menuBar()->addMenu(QStringLiteral("D&atei"));
    DateiMenu->addAction(Bearbeitung->NeuAction);
    DateiMenu->addAction(DatenLadenAction);
    Zuletzt = new TZuletztMenue(*DateiMenu);
    ZuletztMenu = Zuletzt->Menue();
    connect(Zuletzt, &TZuletztMenue::Gefuellt, this, &TGleisortForm::BefehleFreigeben);
    connect(Zuletzt, &TZuletztMenue::Gewaehlt, this, [this](const QString& Pfad) {
        if (Bearbeitung->DarfVerwerfen()) {
            LadeDatei(Pfad);
        }
    });
    DateiMenu->addSeparator();
    DateiMenu->addAction(Bearbeitung->BearbeitenAction);
    DateiMenu->addAction(Bearbeitung->SpeichernAction);
    DateiMenu->addAction(Bearbeitung->SpeichernUnterAction);
    DateiMenu->addSeparator();
    DateiMenu->addAction(Planbild->DruckenAction);
    DateiMenu->addAction(Planbild->PdfAction);
    DateiMenu->addSeparator();
    DateiMenu->addAction(BeendenAction);

    PlanMenu = menuBar()->addMenu(QStringLiteral("&Plan"));
    PlanMenu->addAction(KopplungenAction);
    PlanMenu->addAction(PlanKopierenAction);
    PlanMenu->addAction(Planbild->GleisbildAction);

    HilfeMenu = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    HilfeMenu->addAction(DateiformatAction);
    HilfeMenu->addSeparator();
    HilfeMenu->addAction(UeberAction);
}

void TGleisortForm::StatusleisteAnlegen() {
    // One line, whatever the status: a long one is shortened at its end and shows whole in the
    // tool tip, so that a status never makes the bar taller or the window move.
    auto* Zustand = new TKurzLabel(Qt::ElideRight, this);
    Zustand->SetzeGanzImTipp(true);
    StatusLabel = Zustand;
    StatusLabel->setAccessibleName(QStringLiteral("Zustand"));
    // A long name is cut in its middle, where the folder and the end of the name stay; the
    // whole path is in the tool tip.
    DateiLabel = new TKurzLabel(Qt::ElideMiddle, this);
    DateiLabel->setAccessibleName(QStringLiteral("Geladene Datei"));
    statusBar()->addWidget(StatusLabel, 1);
    statusBar()->addPermanentWidget(DateiLabel);
    statusBar()->setAccessibleName(QStringLiteral("Statusleiste"));
    menuBar()->setAccessibleName(QStringLiteral("Menüleiste"));
}

// Read once at start; the geometry is written once at close, the rest when it changes.
void TGleisortForm::EinstellungenLesen() {
    const QSettings Einstellungen;
    BefehleFreigeben();
    const QString Ordner = Einstellungen.value(OrdnerSchluessel).toString();
    if (!Ordner.isEmpty() && QFileInfo(Ordner).isDir()) {
        ZugdatenOpenDialog->setDirectory(Ordner);
        // The file chosen last, proposed again after a restart where it is still there.
        const QString Gewaehlt = Einstellungen.value(GewaehltSchluessel).toString();
        if (!Gewaehlt.isEmpty() && QFileInfo(Gewaehlt).absolutePath() == Ordner &&
            QFileInfo::exists(Gewaehlt)) {
            ZuletztGewaehlt = Gewaehlt;
        }
    }
    // The client area keeps the start layout's size where the screen has room for it; the bars
    // come on top of it. The start position holds where the window fits there, and so does a
    // kept geometry; otherwise the window moves into the screen's free area.
    layout()->activate();
    MindestgroesseAnpassen();
    resize(minimumSize());
    move(358, 166);
    const QPoint Lage = Einstellungen.value(LageSchluessel).toPoint();
    const QSize Groesse = Einstellungen.value(GroesseSchluessel).toSize();
    if (Einstellungen.contains(LageSchluessel) && Groesse.isValid()) {
        resize(Groesse.expandedTo(minimumSize()));
        move(Lage);
    } else if (const QByteArray Geometrie = Einstellungen.value(GeometrieSchluessel).toByteArray();
               !Geometrie.isEmpty()) {
        restoreGeometry(Geometrie);
    }
    InDenBildschirm();
    NormaleLage = QRect(pos(), size());
    if (Einstellungen.value(MaximiertSchluessel).toBool()) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TGleisortForm::moveEvent(QMoveEvent* Ereignis) {
    QMainWindow::moveEvent(Ereignis);
    if (isVisible() && windowState() == Qt::WindowNoState) {
        NormaleLage = QRect(pos(), size());
    }
}

void TGleisortForm::resizeEvent(QResizeEvent* Ereignis) {
    QMainWindow::resizeEvent(Ereignis);
    if (isVisible() && windowState() == Qt::WindowNoState) {
        NormaleLage = QRect(pos(), size());
    }
    // Grown past the screen's free area, by a taller status bar or menu bar: the list gives the
    // room back, once the layout has settled.
    const QSize Frei = screen()->availableGeometry().size();
    const QSize Aussen = size().grownBy(Fensterrahmen(*this));
    if (isVisible() && (Aussen.width() > Frei.width() || Aussen.height() > Frei.height())) {
        QTimer::singleShot(0, this, [this] {
            MindestgroesseAnpassen();
            InDenBildschirm();
        });
    }
}

void TGleisortForm::showEvent(QShowEvent* Ereignis) {
    QMainWindow::showEvent(Ereignis);
    // Once the window manager has framed the window its real frame is known.
    if (!Eingerahmt && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);
    }
}

void TGleisortForm::closeEvent(QCloseEvent* Ereignis) {
    if (!Bearbeitung->DarfVerwerfen()) {
        Ereignis->ignore();
        return;
    }
    Hintergrund->Abbrechen(); // the worker ends with the window
    // The frame's corner as the window system has it now, not as Qt's saveGeometry() guesses
    // it from the client area: that crept down by a title bar, or aside by a rounded border,
    // on every start.
    QSettings Einstellungen;
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        NormaleLage = QRect(pos(), size());
    }
    Einstellungen.setValue(LageSchluessel, NormaleLage.topLeft());
    Einstellungen.setValue(GroesseSchluessel, NormaleLage.size());
    Einstellungen.setValue(MaximiertSchluessel, bool(windowState() & Qt::WindowMaximized));
    Einstellungen.remove(GeometrieSchluessel);
    QMainWindow::closeEvent(Ereignis);
}

void TGleisortForm::PlanZeigen(const TVeroeffentlichung& Plan) {
    AnweisungListBox->clear();
    for (const std::string& Zeile : Plan.Anweisungen) {
        AnweisungListBox->addItem(QString::fromStdString(Zeile));
    }
    // A new plan starts at its first line, wherever the list stood before.
    AnweisungListBox->scrollToTop();
    AnweisungListBox->horizontalScrollBar()->setValue(0);
    LaufVeroeffentlicht = true;
    SetzeText(KonsuZugfolgeLabel, Plan.KonsuweilerFolge);
    SetzeText(VerbeZugfolgeLabel, Plan.VerberauFolge);
    Dokument->SetzePlan(Plan);
    // Until the run ends the list shows its best plan so far, not that of the earlier data.
    SetzeStand({TPlanStand::TArt::Laufend, Plan.Daten.Kopplungen, 0, {}});
}

void TGleisortForm::SetzeText(QLabel* Label, const std::string& Text) {
    Label->setText(QString::fromStdString(Text));
    TexteGeaendert();
}

void TGleisortForm::TexteGeaendert() {
    Klientbereich->Anordnen();
    if (!MindestgroesseAnpassen()) {
        return;
    }
    InDenBildschirm();
    Planbild->HauptfensterGeaendert();
}

bool TGleisortForm::MindestgroesseAnpassen() {
    // The largest client area that the screen leaves room for, beside frame, menu and status bar.
    const QRect Frei = screen()->availableGeometry();
    const QMargins Rahmen = Fensterrahmen(*this);
    const QSize Leisten = size() - Klientbereich->size();
    const QSize Mindest = Klientbereich->Mindestgroesse(Frei.size().shrunkBy(Rahmen) - Leisten);
    if (Mindest == Klientbereich->minimumSize()) {
        return false;
    }
    Klientbereich->setMinimumSize(Mindest);
    layout()->activate(); // grows the window now where it is smaller
    return true;
}

void TGleisortForm::InDenBildschirm() {
    const QRect Frei = screen()->availableGeometry();
    const QMargins Rahmen = Fensterrahmen(*this);
    const QRect Aussen(pos(), size().grownBy(Rahmen));
    const QRect Drinnen = InDenBereich(Aussen, Frei);
    if (Drinnen.size() != Aussen.size()) {
        resize(Drinnen.size().shrunkBy(Rahmen));
    }
    if (Drinnen.topLeft() != Aussen.topLeft()) {
        move(Drinnen.topLeft());
    }
}

void TGleisortForm::PlatzFuerDenPlan() {
    if (GewachsenFuerAufgabe || !isVisible() || windowState() != Qt::WindowNoState) {
        return;
    }
    QListWidget* Liste = AnweisungListBox;
    const auto& Plan = Dokument->GezeigterPlan();
    const int Zeilen = Plan ? static_cast<int>(Plan->Anweisungen.size()) : 0;
    int Noetig = Zeilen * ListenZeilenHoehe(Liste);
    if (Liste->sizeHintForColumn(0) > Liste->viewport()->width()) {
        Noetig += Liste->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Liste);
    }
    const int Sichtbar = Liste->viewport()->height();
    if (Noetig <= Sichtbar) {
        return;
    }
    // Once for each task: a height the user gives the window afterwards stays.
    GewachsenFuerAufgabe = true;
    const QMargins Rahmen = Fensterrahmen(*this);
    const int Hoechstens = screen()->availableGeometry().height() - Rahmen.top() - Rahmen.bottom();
    const int Hoehe = std::min(Hoechstens, height() + Noetig - Sichtbar);
    if (Hoehe <= height()) {
        return;
    }
    resize(width(), Hoehe);
    InDenBildschirm(); // upwards where the bottom would leave the screen
    Planbild->HauptfensterGeaendert();
}

void TGleisortForm::SetzeStand(const TPlanStand& Neu) {
    Dokument->SetzeStand(Neu);
    const TPlanStand& Stand = Dokument->Stand();
    const bool Veraltet = Stand.Art == TPlanStand::TArt::Veraltet;
    // Greyed like disabled text, but the list stays usable: it can still be scrolled and read.
    QPalette Farben = palette();
    if (Veraltet) {
        // The selection greyed as well: a plan of the earlier data shows no line as current.
        const QColor Auswahl = Farben.color(QPalette::Active, QPalette::Midlight);
        const QColor AuswahlText = Farben.color(QPalette::Active, QPalette::Dark);
        for (QPalette::ColorGroup Gruppe : {QPalette::Active, QPalette::Inactive}) {
            Farben.setColor(Gruppe, QPalette::Text,
                            Farben.color(QPalette::Disabled, QPalette::Text));
            Farben.setColor(Gruppe, QPalette::Highlight, Auswahl);
            Farben.setColor(Gruppe, QPalette::HighlightedText, AuswahlText);
        }
    }
    AnweisungListBox->setPalette(Farben);
    AnweisungListBox->setAccessibleDescription(Veraltet ? ZustandText(Stand) : QString());
    SetzeZustand(ZustandText(Stand));
    BefehleFreigeben();
}

void TGleisortForm::SetzeZustand(const QString& Text, const QString& Einzelheiten) {
    StatusLabel->setText(Text);
    StatusLabel->setToolTip(Einzelheiten);
    StatusLabel->setAccessibleDescription(Einzelheiten);
}

void TGleisortForm::NeueAufgabeZeigen(const QString& Datei) {
    SetzeText(ProdudorfLabel, Dokument->Aufgabe().ZugText(Produdorf));
    SetzeText(HerstaellenLabel, Dokument->Aufgabe().ZugText(Herstaellen));
    SetzeText(KonsuweilerLabel, Dokument->Aufgabe().ZugText(Konsuweiler));
    SetzeText(VerberauLabel, Dokument->Aufgabe().ZugText(Verberau));
    SetzeText(KonsuZugfolgeLabel, "");
    SetzeText(VerbeZugfolgeLabel, "");
    AufgabeGeladen = true;
    GewachsenFuerAufgabe = false;
    BefehleFreigeben();
    // The list keeps a plan shown so far, marked as belonging to the earlier data.
    TPlanStand Neu{TPlanStand::TArt::Keiner, KeinPlan, 0, {}};
    if (PlanIstVeraltet()) {
        Neu = Dokument->Stand(); // still the data it was named for
    } else if (Dokument->Stand().Art != TPlanStand::TArt::Keiner) {
        const QString& PlanDatei = Dokument->PlanDatei();
        const QString Name = DateinameZumZeigen(QFileInfo(PlanDatei).fileName());
        Neu.Art = TPlanStand::TArt::Veraltet;
        Neu.Herkunft = PlanDatei.isEmpty()  ? QStringLiteral("früheren Zugdaten ohne Datei")
                       : PlanDatei == Datei ? QStringLiteral("dem früheren Stand von %1").arg(Name)
                                            : Name;
    }
    SetzeStand(Neu);
    DateiZeigen(Datei);
}

void TGleisortForm::DateiGespeichert(const QString& Datei) {
    MerkeGewaehlt(Datei);
    MerkeGeladen(Datei);
    DateiZeigen(Datei);
    KurzMelden(
        QStringLiteral("Gespeichert: %1").arg(DateinameZumZeigen(QDir::toNativeSeparators(Datei))));
}

void TGleisortForm::DateiZeigen(const QString& Datei) {
    const QString Name = DateinameZumZeigen(QFileInfo(Datei).fileName());
    setWindowFilePath(Datei);
    // File first, then the program: Qt's order for a document window. [*] is where Qt shows
    // that the table has unsaved changes.
    setWindowTitle(QStringLiteral("%1[*] — %2")
                       .arg(Datei.isEmpty() ? QStringLiteral("Unbenannt") : Name, ProgrammTitel));
    DateiLabel->setText(Name);
    DateiLabel->setToolTip(DateinameZumZeigen(QDir::toNativeSeparators(Datei)));
    Dokument->SetzeDatei(Datei);
}

void TGleisortForm::ZugdatenOeffnen() {
    if (Beschaeftigt()) {
        return;
    }
    Ausfuehren([this] {
        if (!Bearbeitung->DarfVerwerfen()) {
            return;
        }
        if (!ZuletztGewaehlt.isEmpty()) {
            ZugdatenOpenDialog->selectFile(ZuletztGewaehlt); // proposes the file chosen last
        }
        if (ZugdatenOpenDialog->exec() != QDialog::Accepted) {
            return;
        }
        const QStringList Dateien = ZugdatenOpenDialog->selectedFiles();
        if (!Dateien.isEmpty()) {
            LadeDatei(Zugdatei(DateinameVonQt(Dateien.first())));
        }
    });
}

void TGleisortForm::LadeDatei(const QString& Pfad) {
    if (Beschaeftigt()) {
        return;
    }
    Ausfuehren([this, Pfad] {
        const QString Voll = AbsoluterDateiname(Pfad);
        MerkeGewaehlt(Voll);
        // The path as the system's bytes. The load reads into a table of its own; only a load
        // that was neither cancelled nor failed becomes the loaded task.
        Hintergrund->StarteLaden(DateinameFuerSystem(Voll), Kern.Laden,
                                 [this, Voll](const THintergrundErgebnis& Ergebnis) {
                                     const TDateiImFehler Fehlerdatei(*this, Voll);
                                     Ausfuehren([&] {
                                         if (Ergebnis.Fehler) {
                                             std::rethrow_exception(Ergebnis.Fehler);
                                         }
                                         if (Ergebnis.Ladevorgang == nullptr) {
                                             return; // cancelled: everything stays as before
                                         }
                                         const TLadevorgang& Geladen = *Ergebnis.Ladevorgang;
                                         UebernimmZugdaten(Geladen.Aufgabe());
                                         Dokument->DateiGelesen(Geladen.Stand());
                                         MerkeGeladen(Voll);
                                         NeueAufgabeZeigen(Voll);
                                         if (OhneGruppen(Dokument->Aufgabe().GruppenAnzahl)) {
                                             SetzeZustand(QString::fromUtf8(OhneGruppenText));
                                         }
                                     });
                                 });
    });
}

void TGleisortForm::LadeSobaldGezeigt(const QString& Pfad) {
    // Before the window is exposed the window manager may not have framed it yet; a window that
    // grew for long texts then would be placed by its client area instead of its frame.
    QWindow* Fenster = windowHandle();
    if (Fenster == nullptr || !Fenster->isExposed()) {
        WartendeDateien.append(Pfad);
        if (Fenster != nullptr) {
            Fenster->installEventFilter(this);
        }
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, Pfad] {
            if (Bearbeitung->DarfVerwerfen()) {
                LadeDatei(Pfad);
            }
        },
        Qt::QueuedConnection);
}

bool TGleisortForm::eventFilter(QObject* Objekt, QEvent* Ereignis) {
    if (Ereignis->type() == QEvent::MouseButtonDblClick) {
        const QLabel* Labels[StationenAnzahl][2] = {{ProdudorfBeschriftung, ProdudorfLabel},
                                                    {HerstaellenBeschriftung, HerstaellenLabel},
                                                    {KonsuweilerBeschriftung, KonsuweilerLabel},
                                                    {VerberauBeschriftung, VerberauLabel}};
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            if (Objekt == Labels[s][0] || Objekt == Labels[s][1]) {
                Bearbeitung->Bearbeiten(s);
                return true;
            }
        }
    }
    QWindow* Fenster = windowHandle();
    if (Objekt == Fenster && Ereignis->type() == QEvent::Expose && Fenster->isExposed()) {
        Fenster->removeEventFilter(this);
        if (!Eingerahmt) {
            Eingerahmt = true;
            MindestgroesseAnpassen();
            InDenBildschirm();
        }
        const QStringList Dateien = std::exchange(WartendeDateien, {});
        for (const QString& Pfad : Dateien) {
            LadeSobaldGezeigt(Pfad);
        }
    }
    return QMainWindow::eventFilter(Objekt, Ereignis);
}

void TGleisortForm::KopplungenBerechnen() {
    if (Beschaeftigt() || !AufgabeGeladen) {
        return;
    }
    Ausfuehren([this] {
        LaufVeroeffentlicht = false;
        LaufGeht = true;
        // The run plans on a copy of the loaded task; its plans come back to this window.
        Hintergrund->StarteLauf(
            Dokument->Aufgabe().ZugTabelle, Dokument->Aufgabe().GruppenAnzahl, *this,
            Kern.Berechnen, [this](const THintergrundErgebnis& Ergebnis) {
                // A run that failed has proven nothing beyond what it reported.
                LaufGeht = false;
                const bool Vollstaendig = !Ergebnis.LaufUnvollstaendig && !Ergebnis.Fehler;
                Dokument->SetzeLauf(TLaufZahlen{Vollstaendig, Ergebnis.BesteKopplungen,
                                                Ergebnis.UntereSchranke, Ergebnis.Schritte});
                Ausfuehren([&] {
                    if (LaufVeroeffentlicht) {
                        SetzeStand(TPlanStand::NachLauf(Vollstaendig, Ergebnis.BesteKopplungen,
                                                        Ergebnis.UntereSchranke));
                        PlatzFuerDenPlan();
                    }
                    if (Ergebnis.Fehler) {
                        std::rethrow_exception(Ergebnis.Fehler);
                    }
                    if (Vollstaendig && !LaufVeroeffentlicht) {
                        QStringList Alle;
                        const QString Text =
                            KeinPlanText(GruendeOhnePlan(Dokument->Aufgabe().ZugTabelle,
                                                         Dokument->Aufgabe().GruppenAnzahl),
                                         &Alle, Dokument->Stand());
                        SetzeZustand(Text, Alle.join(QLatin1Char('\n')));
                    }
                    // Cancelled before its first plan: the window keeps what it showed.
                });
                Planbild->LaufBeendet();
            });
    });
}

void TGleisortForm::UebernimmZugdaten(const TAufgabe& Neu) {
    Dokument->SetzeAufgabe(Neu);
}

bool TGleisortForm::Beschaeftigt() const {
    return Hintergrund != nullptr && Hintergrund->Beschaeftigt();
}

void TGleisortForm::BefehleFreigeben() {
    const bool Frei = !Beschaeftigt();
    DatenLadenAction->setEnabled(Frei);
    KopplungenAction->setEnabled(Frei && AufgabeGeladen);
    // A plan is copied while its run goes on, with its mark; printed once the run has ended.
    PlanKopierenAction->setEnabled(Dokument->Stand().Art != TPlanStand::TArt::Keiner &&
                                   !PlanIstVeraltet());
    Planbild->DruckenAction->setEnabled(Planbild->DruckenMoeglich());
    Planbild->PdfAction->setEnabled(Planbild->DruckenMoeglich());
    ZuletztMenu->setEnabled(Frei && !Zuletzt->Dateien().isEmpty());
    Bearbeitung->NeuAction->setEnabled(Frei);
    Bearbeitung->BearbeitenAction->setEnabled(Frei);
    setAcceptDrops(Frei);
}

QString TGleisortForm::AngezeigteZeile(int Zeile) const {
    return Nummerierung->AngezeigteZeile(Zeile);
}

QString TGleisortForm::PlanText() const {
    const std::optional<TVeroeffentlichung>& Plan = Dokument->Plan();
    if (!Plan) {
        return {};
    }
    QString Text;
    if (const QString Marke = Vermerk(Dokument->Stand()); !Marke.isEmpty()) {
        Text += Marke + '\n';
    }
    Text += QString::fromStdString(::PlanText(*Plan));
    return Text;
}

void TGleisortForm::PlanKopieren() {
    Ausfuehren([this] {
        if (Dokument->Plan() && !PlanIstVeraltet()) {
            QGuiApplication::clipboard()->setText(PlanText());
            KurzMelden(QStringLiteral("Plan in die Zwischenablage kopiert"));
        }
    });
}

QStringList TGleisortForm::ZuletztGeoeffnet() const {
    return Zuletzt->Dateien();
}

void TGleisortForm::Ausfuehren(const std::function<void()>& Befehl) {
    FuehreAus(this, FehlerDatei, Befehl);
}

void TGleisortForm::KurzMelden(const QString& Text) {
    if (Text.isEmpty()) {
        return;
    }
    // Qt draws the message up to the file's name and cuts it there; shortened with "…" it
    // stays readable as far as it goes, and whole in the bar's tip.
    const int Platz =
        std::max(0, DateiLabel->geometry().left() - statusBar()->contentsRect().left() - 12);
    constexpr int Sekunden = 6;
    statusBar()->showMessage(statusBar()->fontMetrics().elidedText(Text, Qt::ElideRight, Platz),
                             Sekunden * 1000);
    statusBar()->setToolTip(Text);
    QTimer::singleShot(Sekunden * 1000, statusBar(), [Leiste = statusBar()] {
        if (Leiste->currentMessage().isEmpty()) {
            Leiste->setToolTip(QString());
        }
    });
}

void TGleisortForm::DateiformatZeigen() {
    Ausfuehren([this] {
        if (DateiformatFenster == nullptr) {
            auto* Fenster = new QDialog(this);
            Fenster->setWindowTitle(QStringLiteral("Dateiformat"));
            auto* Text = new QTextBrowser(Fenster);
            Text->setHtml(DateiformatText());
            Text->setAccessibleName(QStringLiteral("Dateiformat"));
            auto* Knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, Fenster);
            connect(Knoepfe, &QDialogButtonBox::rejected, Fenster, &QDialog::hide);
            auto* Anordnung = new QVBoxLayout(Fenster);
            Anordnung->addWidget(Text);
            Anordnung->addWidget(Knoepfe);
            Fenster->resize(520, 560);
            DateiformatFenster = Fenster;
        }
        DateiformatFenster->show();
        DateiformatFenster->raise();
        DateiformatFenster->activateWindow();
    });
}

void TGleisortForm::UeberZeigen() {
    Ausfuehren([this] { QMessageBox::about(this, QStringLiteral("Über Gleisort"), UeberText()); });
}

void TGleisortForm::dragEnterEvent(QDragEnterEvent* Ereignis) {
    if (!Beschaeftigt() && !NurEineLokaleDatei(Ereignis->mimeData()).isEmpty()) {
        Ereignis->acceptProposedAction();
    }
}

void TGleisortForm::dropEvent(QDropEvent* Ereignis) {
    const QString Pfad = NurEineLokaleDatei(Ereignis->mimeData());
    if (Pfad.isEmpty()) {
        return;
    }
    Ereignis->acceptProposedAction();
    // Loaded once the drop has finished, so that an error box does not hold up the source.
    LadeSobaldGezeigt(Pfad);
}

void TGleisortForm::MerkeGewaehlt(const QString& Pfad) {
    ZuletztGewaehlt = Pfad;
    const QString Ordner = QFileInfo(Pfad).absolutePath();
    ZugdatenOpenDialog->setDirectory(Ordner);
    QSettings Einstellungen;
    Einstellungen.setValue(OrdnerSchluessel, Ordner);
    Einstellungen.setValue(GewaehltSchluessel, Pfad);
}

void TGleisortForm::MerkeGeladen(const QString& Pfad) {
    Zuletzt->Merke(Pfad);
}
