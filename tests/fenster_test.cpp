// The window through its real widgets and the real file dialog, headless. A timer finds the open
// modal dialog and answers it as a user would. Settings live in a folder of the test's own.
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "planner/planungslauf.h"
#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"
#include "ui/aufruf.h"
#include "ui/dateiname.h"
#include "ui/fensterlage.h"
#include "ui/gleisortform.h"
#include "ui/klientbereich.h"
#include "ui/kurzlabel.h"
#include "ui/planbild.h"
#include "ui/planstand.h"
#include "ui/zugdatenbearbeitung.h"

#include "fenster_hilfen.h"

namespace {

// A train data file of four blocks, each given as (type, count) groups.
QByteArray Zugdaten(const std::vector<std::vector<std::pair<char, QByteArray>>>& Bloecke) {
    // Each block becomes a heading line, two lines per group and a closing empty line, so
    // {Gruppen("AB", "1")} gives "Bahnhof", "A", "1", "B", "1" and an empty line, each ended by CR
    // LF. The heading is the same in every block; only the order tells the four stations apart. A
    // block without groups still writes its heading and its empty line, which keeps the blocks
    // after it in their places.
    QByteArray Inhalt;
    for (const auto& Block : Bloecke) {
        Inhalt += "Bahnhof\r\n";
        for (const auto& [Typ, Anzahl] : Block) {
            // QByteArray(1, Typ) turns the letter into a one-byte string first. A bare char added
            // to the literal would be pointer arithmetic, not text.
            Inhalt += QByteArray(1, Typ) + "\r\n" + Anzahl + "\r\n";
        }
        Inhalt += "\r\n";
    }
    return Inhalt;
}

// One group per character of Typen, all with the same count. A repeated letter gives separate
// groups and is not summed: "WW" with "5" is two groups of five. An empty Typen gives an empty
// block, and the count is then unused.
std::vector<std::pair<char, QByteArray>> Gruppen(const char* Typen, const QByteArray& Anzahl) {
    std::vector<std::pair<char, QByteArray>> Block;
    for (const char* t = Typen; *t != 0; ++t) {
        Block.emplace_back(*t, Anzahl);
    }
    return Block;
}

// The part of gleisort-plan's output after the summaries: the plan and both wagon orders.
QString PlanVonGleisortPlan(const QString& Datei) {
    // waitForFinished also returns false when the program could not be started, so both cases give
    // the text in brackets. It is no plan, so a comparison with the window's plan fails and shows
    // this text as the reason.
    QProcess Prozess;
    Prozess.start(QStringLiteral(GLEISORT_PLAN), {Datei});
    if (!Prozess.waitForFinished(60000)) {
        return QStringLiteral("(gleisort-plan endete nicht)");
    }
    const QString Ausgabe = QString::fromUtf8(Prozess.readAllStandardOutput());
    // Fields of section count from 0, so this drops the first five lines and keeps everything
    // after them, inner and final line ends included. Callers compare the result character by
    // character with the window's own text.
    return Ausgabe.section('\n', 5);
}

// What one run of the program left behind. Code stays -1 when there was no normal end (a timeout,
// a failed start, a crash); an exit code the system reports is never negative, so -1 cannot be
// mistaken for one.
struct TLauf {
    int Code = -1;
    QString Ausgabe;
    QString Fehler;
};

TLauf Starte(const QString& Programm, const QStringList& Argumente) {
    QProcess Prozess;
    QProcessEnvironment Umgebung = QProcessEnvironment::systemEnvironment();
    Umgebung.remove(QStringLiteral("DISPLAY"));
    Umgebung.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Prozess.setProcessEnvironment(Umgebung);
    Prozess.start(Programm, Argumente);
    if (!Prozess.waitForFinished(60000)) {
        Prozess.kill();
        Prozess.waitForFinished();
        return {};
    }
    return {Prozess.exitStatus() == QProcess::NormalExit ? Prozess.exitCode() : -1,
            QString::fromUtf8(Prozess.readAllStandardOutput()),
            QString::fromUtf8(Prozess.readAllStandardError())};
}

TLauf StarteGleisort(const QStringList& Argumente) {
    return Starte(QStringLiteral(GLEISORT_PROGRAMM), Argumente);
}

// The entries from top to bottom with "-" for a separator, so that one comparison covers texts,
// mnemonics, order and grouping of a menu.
QStringList Eintraege(const QMenu* Menue) {
    QStringList Texte;
    for (const QAction* Aktion : Menue->actions()) {
        Texte << (Aktion->isSeparator() ? QStringLiteral("-") : Aktion->text());
    }
    return Texte;
}

} // namespace

class TFensterTest : public QObject {
    Q_OBJECT

private:
    // Owned by the test and replaced by NeuesFenster. A widget pointer taken from it before that
    // call must not be used afterwards, as the widgets go with their window.
    TGleisortForm* Form = nullptr;
    // Lives as long as the test object, so files written by one case are still there in the next.
    // Cases that depend on a file being absent use a name of their own or a folder of their own.
    QTemporaryDir Ordner;

    QString Schreibe(const QString& Name, const QByteArray& Inhalt) {
        return SchreibeTestdatei(Ordner.filePath(Name), Inhalt);
    }

    // The rows without step numbers. AngezeigteZeilen gives the same rows with the numbers as they
    // are shown, so the two differ in the step rows only.
    QStringList Liste() const { return ListenZeilen(*Form); }

    QStringList Zusammenfassungen() const { return ZusammenfassungenDes(*Form); }

    // Whether "Plan kopieren", "Plan drucken..." and "Plan als PDF speichern..." are enabled.
    QList<bool> PlanBefehle() const {
        return {PlanKopierenAction(*Form)->isEnabled(), Planbild(*Form)->DruckenAction->isEnabled(),
                Planbild(*Form)->PdfAction->isEnabled()};
    }

    // The list's rows as they show, each step with its number.
    QStringList AngezeigteZeilen() const {
        QStringList Zeilen;
        for (int i = 0; i < AnweisungListBox(*Form)->count(); ++i) {
            Zeilen << Form->AngezeigteZeile(i);
        }
        return Zeilen;
    }

    QList<QLabel*> WertLabels() const {
        return {ProdudorfLabel(*Form),     HerstaellenLabel(*Form), KonsuweilerLabel(*Form),
                KonsuZugfolgeLabel(*Form), VerberauLabel(*Form),    VerbeZugfolgeLabel(*Form)};
    }

    // Until the run or load that a command started has ended and its results are shown.
    void WarteBisFrei() { QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); }

    void KlickeLaden() {
        QTest::mouseClick(DatenLadenButton(*Form), Qt::LeftButton);
        WarteBisFrei();
    }

    // For files that load. Where an error box is expected, the test spells out the steps instead,
    // because MerkeFehler must be armed between the choice of the file and the click.
    void Lade(const QString& Pfad) {
        WaehleDatei(Pfad);
        KlickeLaden();
    }

    void Berechne() {
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        WarteBisFrei();
    }

    // Plays a restart of the program. The old window is gone before the new one is built, so the
    // new one can know the earlier session only through the stored settings.
    void NeuesFenster() {
        delete Form;
        Form = new TGleisortForm;
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
    }

    // Needed before a test sends keys or reads the focus: QApplication::focusWidget() and window
    // shortcuts work only while the window is the active one.
    void Aktiviere() {
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

    // Every control of the client area as the start layout places it.
    void PruefeStartLayout() {
        QCOMPARE(Klientbereich(*Form)->size(), QSize(404, 427));
        QCOMPARE(AnweisungListBox(*Form)->geometry(), QRect(14, 120, 387, 305));
        QCOMPARE(DatenLadenButton(*Form)->geometry(), QRect(16, 16, 121, 25));
        QCOMPARE(KopplungsButton(*Form)->geometry(), QRect(16, 48, 121, 25));
        const QList<QLabel*> Beschriftungen = {
            ProdudorfBeschriftung(*Form),   HerstaellenBeschriftung(*Form),
            KonsuweilerBeschriftung(*Form), KonsuweilerFolgeBeschriftung(*Form),
            VerberauBeschriftung(*Form),    VerberauFolgeBeschriftung(*Form)};
        const QList<QLabel*> Werte = WertLabels();
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(Beschriftungen[i]->pos(), QPoint(150, 8 + 17 * i));
            QCOMPARE(Werte[i]->pos(), QPoint(i == 5 ? 226 : 225, 8 + 17 * i));
            QVERIFY(!Werte[i]->wordWrap());
        }
    }

    // Each value label shows its whole text inside the visible client area, no row overlaps
    // the next, and the list below them keeps room for a plan.
    void PruefeAllesSichtbar() {
        const QRect Bereich = Klientbereich(*Form)->rect();
        const QRect Bildschirm = Form->screen()->availableGeometry();
        QVERIFY2(Bildschirm.contains(Form->frameGeometry()), "the window leaves the screen");
        int VorigesUnten = 0;
        for (QLabel* Wert : WertLabels()) {
            const QRect Stelle = Wert->geometry();
            QVERIFY2(Bereich.contains(Stelle), qPrintable(Wert->accessibleName()));
            const QFontMetrics Masse(Wert->font());
            // One line: the text's advance; wrapped: the box the label draws it in.
            const QSize Noetig =
                Wert->wordWrap()
                    ? Masse
                          .boundingRect(QRect(0, 0, Stelle.width(), 100000),
                                        int(Wert->alignment()) | Qt::TextWordWrap, Wert->text())
                          .size()
                    : QSize(Masse.horizontalAdvance(Wert->text()), Masse.height());
            QVERIFY2(Noetig.width() <= Stelle.width() && Noetig.height() <= Stelle.height(),
                     qPrintable(Wert->accessibleName() + ": " + Wert->text()));
            QVERIFY(Stelle.top() >= VorigesUnten);
            VorigesUnten = Stelle.bottom() + 1;
        }
        const QRect Liste = AnweisungListBox(*Form)->geometry();
        QVERIFY(Liste.top() > VorigesUnten);
        QVERIFY(Bereich.contains(Liste));
        QVERIFY(Liste.height() >= TKlientbereich::ListeMindestZeilen * 13);
    }

private slots:
    // Runs once before all cases. If the folder could not be made, Qt Test runs none of them,
    // which is better than a row of failures about missing files.
    void initTestCase() { QVERIFY(Ordner.isValid()); }

    void init() {
        Form = ZeigeNeuesFenster();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
    }

    void cleanup() {
        // Runs after a failed case too. The pointer is cleared so that nothing can reach the
        // deleted window, and deleting it once more as nullptr would do nothing.
        delete Form;
        Form = nullptr;
    }

    void startState() {
        QCOMPARE(Form->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        QCOMPARE(Form->pos(), QPoint(358, 166));
        QCOMPARE(Form->centralWidget(), Klientbereich(*Form));
        PruefeStartLayout();
        for (QLabel* Wert : WertLabels()) {
            QCOMPARE(Wert->text(), QString());
            QCOMPARE(Wert->width(), 3);
        }
        QCOMPARE(AnweisungListBox(*Form)->count(), 0);
        QVERIFY(DatenLadenButton(*Form)->isEnabled());
        QVERIFY(!KopplungsButton(*Form)->isEnabled());
        QVERIFY(!KopplungenAction(*Form)->isEnabled());
        QVERIFY(!PlanKopierenAction(*Form)->isEnabled());
        QVERIFY(!ZuletztMenu(*Form)->isEnabled());
        QCOMPARE(StatusLabel(*Form)->text(), QString());
        QCOMPARE(DateiLabel(*Form)->text(), QString());
        QCOMPARE(ZugdatenOpenDialog(*Form)->nameFilters(),
                 (QStringList{"Zugdaten (*.txt)", "Alle Dateien (*)"}));
        // No suffix added to a name that exists as typed; see dialogOpensWhatIsTyped.
        QCOMPARE(ZugdatenOpenDialog(*Form)->defaultSuffix(), QString());
        QCOMPARE(ZugdatenOpenDialog(*Form)->directory(), QDir::current());
        QCOMPARE(ZugdatenOpenDialog(*Form)->windowTitle(), QStringLiteral("Zugdaten laden"));
        QVERIFY(!ZugdatenOpenDialog(*Form)->testOption(QFileDialog::DontUseNativeDialog));
        // The captions stay as the start layout has them; the mnemonics are shortcuts.
        QCOMPARE(DatenLadenButton(*Form)->text(), QStringLiteral("Daten laden"));
        QCOMPARE(KopplungsButton(*Form)->text(), QStringLiteral("Kopplungen berechnen"));
        QCOMPARE(DatenLadenButton(*Form)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
        QCOMPARE(KopplungsButton(*Form)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_K));
    }

    void menus() {
        QStringList Titel;
        for (const QAction* Menue : Form->menuBar()->actions()) {
            Titel << Menue->text();
        }
        QCOMPARE(Titel, (QStringList{"D&atei", "&Plan", "&Hilfe"}));
        QCOMPARE(Eintraege(DateiMenu(*Form)),
                 (QStringList{"&Neu", "&Öffnen...", "&Zuletzt geöffnet", "-",
                              "Zugdaten b&earbeiten...", "&Speichern", "Speichern &unter...", "-",
                              "Plan &drucken...", "Plan als &PDF speichern...", "-", "&Beenden"}));
        QCOMPARE(Eintraege(PlanMenu(*Form)),
                 (QStringList{"&Kopplungen berechnen", "Plan &kopieren", "&Gleisbild"}));
        QCOMPARE(Eintraege(HilfeMenu(*Form)), (QStringList{"&Dateiformat", "-", "Ü&ber Gleisort"}));
        QCOMPARE(DatenLadenAction(*Form)->shortcut(), QKeySequence(QKeySequence::Open));
        QVERIFY(BeendenAction(*Form)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
        QCOMPARE(KopplungenAction(*Form)->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(PlanKopierenAction(*Form)->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        QCOMPARE(DateiformatAction(*Form)->shortcut(), QKeySequence(QKeySequence::HelpContents));
    }

    void accessibleNamesAndRowHeight() {
        const QList<QWidget*> Bedienelemente =
            Klientbereich(*Form)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(Bedienelemente.size(), 15);
        QSet<QString> Namen;
        for (QWidget* Element : Bedienelemente) {
            QVERIFY2(!Element->accessibleName().isEmpty(), Element->metaObject()->className());
            Namen.insert(Element->accessibleName());
        }
        QCOMPARE(Namen.size(), Bedienelemente.size());
        QVERIFY(!StatusLabel(*Form)->accessibleName().isEmpty());
        QVERIFY(!DateiLabel(*Form)->accessibleName().isEmpty());

        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const int Erwartet = std::max(13, QFontMetrics(AnweisungListBox(*Form)->font()).height());
        QCOMPARE(AnweisungListBox(*Form)->visualItemRect(AnweisungListBox(*Form)->item(0)).height(),
                 Erwartet);
        QCOMPARE(AnweisungListBox(*Form)->visualItemRect(AnweisungListBox(*Form)->item(1)).top(),
                 Erwartet);
    }

    void tabOrder() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        Aktiviere();
        AnweisungListBox(*Form)->setFocus();
        QCOMPARE(QApplication::focusWidget(), AnweisungListBox(*Form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), DatenLadenButton(*Form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), KopplungsButton(*Form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), AnweisungListBox(*Form));
    }

    // Each key reaches its command: the dialog opens (and is cancelled), or the run happens.
    void keyboardReachesEveryCommand_data() {
        // Key and modifier travel as int and are cast back when the key is sent. QFETCH has to
        // name the same type and column as here, or Qt Test stops with an error.
        QTest::addColumn<int>("Taste");
        QTest::addColumn<int>("Zusatz");
        QTest::addColumn<QString>("Fokus"); // the control that has the focus, if any
        QTest::addColumn<bool>("OeffnetDialog");
        QTest::newRow("Strg+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << "" << true;
        QTest::newRow("Alt+D") << int(Qt::Key_D) << int(Qt::AltModifier) << "" << true;
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "" << false;
        QTest::newRow("Alt+K") << int(Qt::Key_K) << int(Qt::AltModifier) << "" << false;
        QTest::newRow("Leertaste auf Daten laden")
            << int(Qt::Key_Space) << int(Qt::NoModifier) << "laden" << true;
        QTest::newRow("Return auf Daten laden")
            << int(Qt::Key_Return) << int(Qt::NoModifier) << "laden" << true;
        QTest::newRow("Leertaste auf Kopplungen berechnen")
            << int(Qt::Key_Space) << int(Qt::NoModifier) << "berechnen" << false;
        QTest::newRow("Return auf Kopplungen berechnen")
            << int(Qt::Key_Return) << int(Qt::NoModifier) << "berechnen" << false;
    }

    void keyboardReachesEveryCommand() {
        QFETCH(int, Taste);
        QFETCH(int, Zusatz);
        QFETCH(QString, Fokus);
        QFETCH(bool, OeffnetDialog);
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(AnweisungListBox(*Form)->count(), 0);
        Aktiviere();
        QWidget* Ziel = Form;
        if (!Fokus.isEmpty()) {
            Ziel = Fokus == "laden" ? DatenLadenButton(*Form) : KopplungsButton(*Form);
            Ziel->setFocus();
            QCOMPARE(QApplication::focusWidget(), Ziel);
        }
        bool DialogKam = false;
        if (OeffnetDialog) {
            BrichDialogAb([&DialogKam](QFileDialog*) { DialogKam = true; });
        }
        QTest::keyClick(Ziel, Qt::Key(Taste), Qt::KeyboardModifiers(Zusatz));
        // A button's mnemonic clicks it the way Qt animates a click: a moment later.
        if (OeffnetDialog) {
            QTRY_VERIFY(DialogKam);
            QCOMPARE(AnweisungListBox(*Form)->count(), 0);
        } else {
            QTRY_COMPARE(Liste(), BeispielListe);
        }
    }

    void loadAndPlanTheExample() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QString());
        QCOMPARE(VerbeZugfolgeLabel(*Form)->text(), QString());
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        QVERIFY(KopplungenAction(*Form)->isEnabled());
        QCOMPARE(AnweisungListBox(*Form)->count(), 0); // a load does not touch the list
        QCOMPARE(DateiLabel(*Form)->text(), QStringLiteral("beispiel.txt"));
        QCOMPARE(Form->windowHandle()->title(),
                 QStringLiteral("beispiel.txt — Gleisort Mittelstadt"));
        QCOMPARE(StatusLabel(*Form)->text(), QString());
        QVERIFY(!PlanKopierenAction(*Form)->isEnabled());

        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QStringLiteral("A3 C1 "));
        QCOMPARE(VerbeZugfolgeLabel(*Form)->text(), QStringLiteral("C3 B2 "));
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
        QVERIFY(!Form->PlanIstVeraltet());
        QVERIFY(PlanKopierenAction(*Form)->isEnabled());
        PruefeStartLayout(); // texts that fit keep the start layout exactly
    }

    void cancellingChangesNothing() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const TZugTabelle Vorher = Form->Aufgabe().ZugTabelle;
        BrichDialogAb();
        KlickeLaden();
        QVERIFY(Form->Aufgabe().ZugTabelle == Vorher);
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QStringLiteral("A3 C1 "));
        QCOMPARE(Liste(), BeispielListe);
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        QVERIFY(!Form->PlanIstVeraltet());
    }

    void missingFileShowsTheLoadersError() {
        QString Meldung;
        QString Datei;
        WaehleDatei(Ordner.filePath("fehlt.txt"));
        MerkeFehler(&Meldung, &Datei);
        KlickeLaden();
        QCOMPARE(Meldung, QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(Datei, QStringLiteral("Datei: ") +
                            QDir::toNativeSeparators(Ordner.filePath("fehlt.txt")));
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""}));
        QVERIFY(!KopplungsButton(*Form)->isEnabled());
        QVERIFY(Form->ZuletztGeoeffnet().isEmpty());

        // After a good load, a failed one keeps the summaries, the table and the button.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const TZugTabelle Vorher = Form->Aufgabe().ZugTabelle;
        const QString Kaputt = Schreibe("kaputt.txt", "P\nQ\n1\n\nH\nA\nviele\n");
        WaehleDatei(Kaputt);
        MerkeFehler(&Meldung, &Datei);
        KlickeLaden();
        QCOMPARE(Meldung, QStringLiteral("Ungültige numerische Eingabe."));
        // Under the message where the file stopped making sense, then the file.
        QCOMPARE(Datei, QStringLiteral("Zeile 7, Block 2 (Herställen).\nDatei: ") +
                            QDir::toNativeSeparators(Kaputt));
        QVERIFY(Form->Aufgabe().ZugTabelle == Vorher);
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        QCOMPARE(DateiLabel(*Form)->text(), QStringLiteral("beispiel.txt"));
    }

    void fileRemovedBetweenChoosingAndLoading() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const QString Pfad = Schreibe("gleich_weg.txt", "P\nA\n1\n");
        QString Meldung;
        // The path is captured by value, so the lambda does not depend on the local. The file
        // exists when the test starts and is gone when the loader asks for it, so the message has
        // to come from the load; the dialog's own check cannot cover this case.
        WaehleDatei(Pfad, [Pfad](QFileDialog*) { QFile::remove(Pfad); });
        MerkeFehler(&Meldung);
        KlickeLaden();
        QCOMPARE(Meldung, QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
    }

    // A name typed into the dialog is opened as it is where it exists, whatever its suffix, and
    // gets ".txt" only where it does not and the name with ".txt" does.
    void dialogOpensWhatIsTyped_data() {
        QTest::addColumn<QString>("Getippt"); // in the test folder unless absolute
        QTest::addColumn<QString>("Geladen");
        // The rows cover the combinations of a name with and without ".txt": where both exist, the
        // name as typed wins ("doppelt", not "doppelt.txt"); where only the longer one exists,
        // "nur" becomes "nur.txt"; where neither does, "fehlt" is passed on unchanged.
        QTest::newRow("ohne Endung") << "zugdaten-ohne-endung"
                                     << "zugdaten-ohne-endung";
        QTest::newRow("mit und ohne Endung da") << "doppelt"
                                                << "doppelt";
        QTest::newRow("nur mit Endung da") << "nur"
                                           << "nur.txt";
        QTest::newRow("andere Endung") << "zug.dat"
                                       << "zug.dat";
        // Neither a FIFO nor a device is a regular file, yet both exist under the name typed, so
        // no suffix may be tried on them.
        QTest::newRow("FIFO") << "fifo"
                              << "fifo";
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "/dev/zero";
        QTest::newRow("gibt es nicht") << "fehlt"
                                       << "fehlt";
    }

    // Qt's file dialog in German whatever the system's locale (the test runs with LANG=C or
    // whatever the machine has): its buttons, its sizes and its dates.
    void theFileDialogIsGermanWhateverTheSystem() {
        QCOMPARE(QLocale().language(), QLocale::German);
        const QString Pfad = Schreibe("gross.txt", QByteArray(1536, 'x'));
        {
            QFile Datei(Pfad);
            QVERIFY(Datei.open(QIODevice::ReadWrite));
            QVERIFY(Datei.setFileTime(QDateTime(QDate(2026, 1, 5), QTime(7, 30)),
                                      QFileDevice::FileModificationTime));
        }
        ZugdatenOpenDialog(*Form)->setDirectory(Ordner.path());
        QString Groesse;
        QString Datum;
        QString Abbrechen;
        BeimNaechstenDialog<QFileDialog>([&](QFileDialog* Dialog) {
            auto* Modell = Dialog->proxyModel();
            QVERIFY(Modell != nullptr);
            auto* Dateien = qobject_cast<QFileSystemModel*>(Modell->sourceModel());
            QVERIFY(Dateien != nullptr);
            QTRY_VERIFY(Dateien->index(Pfad).isValid());
            const QModelIndex Zeile = Modell->mapFromSource(Dateien->index(Pfad));
            QTRY_VERIFY(!Modell->index(Zeile.row(), 3, Zeile.parent()).data().toString().isEmpty());
            Groesse = Modell->index(Zeile.row(), 1, Zeile.parent()).data().toString();
            Datum = Modell->index(Zeile.row(), 3, Zeile.parent()).data().toString();
            Abbrechen = Knopf(Dialog, QDialogButtonBox::Cancel)->text().remove('&');
            Dialog->reject();
        });
        QTest::mouseClick(DatenLadenButton(*Form), Qt::LeftButton);
        QCOMPARE(Groesse, QStringLiteral("1,50 KiB"));
        QCOMPARE(Datum, QStringLiteral("05.01.26 07:30"));
        QCOMPARE(Abbrechen, QStringLiteral("Abbrechen"));
    }

    void dialogOpensWhatIsTyped() {
        QFETCH(QString, Getippt);
        QFETCH(QString, Geladen);
        QTemporaryDir Hier;
        QVERIFY(Hier.isValid());
        for (const char* Name :
             {"zugdaten-ohne-endung", "doppelt", "doppelt.txt", "nur.txt", "zug.dat"}) {
            SchreibeTestdatei(Hier.filePath(Name), "P\nA\n1\n");
        }
        QCOMPARE(mkfifo(QFile::encodeName(Hier.filePath("fifo")).constData(), 0600), 0);
        // The loader is handed the path; it reads nothing, so that the FIFO and the device
        // need no writer and no end.
        QString Erhalten;
        Form->SetzeKern({[&Erhalten](TLadevorgang&, const std::string& Pfad) {
                             Erhalten = QFile::decodeName(QByteArray::fromStdString(Pfad));
                         },
                         StandardKern().Berechnen});
        const auto Voll = [&Hier](const QString& Name) {
            return Name.startsWith('/') ? Name : Hier.filePath(Name);
        };
        WaehleDatei(Voll(Getippt), [](QFileDialog* Dialog) {
            QCOMPARE(Dialog->nameFilters(), (QStringList{"Zugdaten (*.txt)", "Alle Dateien (*)"}));
        });
        KlickeLaden();
        QCOMPARE(Erhalten, Voll(Geladen));
        QCOMPARE(DateiLabel(*Form)->text(), QFileInfo(Geladen).fileName());
    }

    // After a complete run without a plan the status bar says why; all reasons are in its tooltip.
    void aRunWithoutAPlanSaysWhy_data() {
        QTest::addColumn<QByteArray>("Inhalt");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Gruende");
        // A block without groups, for a station that gets or sends nothing. The "0" goes nowhere,
        // as there is no letter to pair it with.
        const auto Leer = Gruppen("", "0");
        // The first two blocks are arriving trains, the last two departing ones. Here one wagon of
        // type A arrives in each of the first two, 2 in all, and only the third block asks for A,
        // for 1; so one wagon is left over.
        QTest::newRow("Überschuss")
            << Zugdaten(
                   {Gruppen("A", "1"), Gruppen("A", "1"), Gruppen("A", "1"), Gruppen("B", "1")})
            << "Kein Kopplungsplan gefunden. Typ A: 2 Wagen kommen an, gebraucht wird nur 1; so "
               "gibt es keinen vollständigen Plan."
            << 1;
        // The numbers of A and B add up here, as the fourth block takes one of each. What fails is
        // the order: the first transfer goes to Konsuweiler, which takes only C, while A and B
        // stand at the front of the trains.
        QTest::newRow("Reihenfolge")
            << Zugdaten(
                   {Gruppen("A", "1"), Gruppen("B", "1"), Gruppen("C", "1"), Gruppen("AB", "1")})
            << "Kein Kopplungsplan gefunden. Jeder Plan beginnt mit einer Übergabe nach "
               "Konsuweiler, aber Konsuweiler braucht weder Typ A (vorn am Zug aus Produdorf) "
               "noch Typ B (vorn am Zug aus Herställen); so lässt die Reihenfolge der Gruppen "
               "keinen Plan zu."
            << 1;
        // Five types arrive and nobody needs them. The status line names two reasons, those of A
        // and B, and counts the rest: 6 reasons in all less 2 named leaves the 4 of "Dazu 4
        // weitere Gründe." The loop builds the two sentences that are spelled out.
        QString Viele = QStringLiteral("Kein Kopplungsplan gefunden.");
        for (const char* Typ : {"A", "B"}) {
            Viele += QStringLiteral(" Typ %1: 1 Wagen kommt an, aber kein abfahrender Zug braucht "
                                    "ihn; so gibt es keinen vollständigen Plan.")
                         .arg(Typ);
        }
        QTest::newRow("mehr Gründe, als die Zeile nennt")
            << Zugdaten({Gruppen("ABCDE", "1"), Leer, Leer, Leer})
            << Viele + QStringLiteral(" Dazu 4 weitere Gründe.") << 6;
    }

    void aRunWithoutAPlanSaysWhy() {
        QFETCH(QByteArray, Inhalt);
        QFETCH(QString, Text);
        QFETCH(int, Gruende);
        Lade(Schreibe("ohne_plan.txt", Inhalt));
        Berechne();
        QCOMPARE(AnweisungListBox(*Form)->count(), 0);
        QCOMPARE(StatusLabel(*Form)->text(), Text);
        const QStringList Alle = StatusLabel(*Form)->toolTip().split('\n');
        QCOMPARE(Alle.size(), Gruende);
        QVERIFY(Text.contains(Alle.first()));
        QCOMPARE(StatusLabel(*Form)->accessibleDescription(), StatusLabel(*Form)->toolTip());
        // The next run that plans leaves no reason behind.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
        QCOMPARE(StatusLabel(*Form)->toolTip(), QString());
    }

    // What the status bar, the copy and the printout say of a plan, beside the window's own
    // runs: a bound proven before the end, which a run reports once its search proves one.
    void planStandTexts_data() {
        QTest::addColumn<int>("Art");
        QTest::addColumn<uint>("Kopplungen");
        QTest::addColumn<uint>("Schranke");
        QTest::addColumn<QString>("Zustand");
        QTest::addColumn<QString>("Marke");
        using A = TPlanStand::TArt;
        // The shown plan's count and the bound come first, where a short line still shows them.
        const auto Abbruch = [](const QString& Plan, const QString& Schranke) {
            return QStringLiteral("Berechnung abgebrochen: Plan mit %1%2, der beste bis dahin "
                                  "gefundene, nicht unbedingt der beste")
                .arg(Plan, Schranke);
        };
        QTest::newRow("abgebrochen, nichts bewiesen")
            << int(A::Abgebrochen) << 36u << 0u << Abbruch("36 Koppelvorgängen", "")
            << "Berechnung abgebrochen: nicht unbedingt der beste Plan";
        QTest::newRow("abgebrochen, Schranke bewiesen")
            << int(A::Abgebrochen) << 36u << 24u
            << Abbruch("36 Koppelvorgängen", " (mindestens 24 Koppelvorgänge nötig)")
            << "Berechnung abgebrochen: nicht unbedingt der beste Plan (mindestens 24 "
               "Koppelvorgänge nötig)";
        QTest::newRow("abgebrochen, Schranke eins")
            << int(A::Abgebrochen) << 2u << 1u
            << Abbruch("2 Koppelvorgängen", " (mindestens 1 Koppelvorgang nötig)")
            << "Berechnung abgebrochen: nicht unbedingt der beste Plan (mindestens 1 "
               "Koppelvorgang nötig)";
        QTest::newRow("abgebrochen, ein Koppelvorgang")
            << int(A::Abgebrochen) << 1u << 0u << Abbruch("1 Koppelvorgang", "")
            << "Berechnung abgebrochen: nicht unbedingt der beste Plan";
        QTest::newRow("bewiesen") << int(A::Bewiesen) << 1u << 1u
                                  << "Plan mit 1 Koppelvorgang, nachweislich der beste"
                                  << "";
        // Every figure the window shows has its thousands marked, the bound as the count.
        QTest::newRow("abgebrochen, Schranke über tausend")
            << int(A::Abgebrochen) << 1500u << 1234u
            << Abbruch("1.500 Koppelvorgängen", " (mindestens 1.234 Koppelvorgänge nötig)")
            << "Berechnung abgebrochen: nicht unbedingt der beste Plan (mindestens 1.234 "
               "Koppelvorgänge nötig)";
        QTest::newRow("bewiesen, über tausend")
            << int(A::Bewiesen) << 12345u << 12345u
            << "Plan mit 12.345 Koppelvorgängen, nachweislich der beste"
            << "";
    }

    void planStandTexts() {
        QFETCH(int, Art);
        QFETCH(uint, Kopplungen);
        QFETCH(uint, Schranke);
        QFETCH(QString, Zustand);
        QFETCH(QString, Marke);
        const TPlanStand Stand{TPlanStand::TArt(Art), Kopplungen, Schranke, {}};
        QCOMPARE(ZustandText(Stand), Zustand);
        QCOMPARE(Vermerk(Stand), Marke);
        // A run stopped once its bound had reached its best count has proven it all the same.
        if (Schranke > 0 && Schranke < Kopplungen) {
            QCOMPARE(int(TPlanStand::NachLauf(false, Kopplungen, Schranke).Art), Art);
            QCOMPARE(int(TPlanStand::NachLauf(false, Schranke, Schranke).Art),
                     int(TPlanStand::TArt::Bewiesen));
        }
    }

    // The progress dialog's line of the best plan: the bound beside it once one is proven.
    void bestPlanSoFarNamesTheBound() {
        // First the best count, then the bound, with 0 for no bound and KeinPlan for no plan. With
        // a plan the noun follows the count and the bound goes without it; without a plan the noun
        // moves to the bound, so that the sentence still says what is counted.
        QCOMPARE(BesterPlanBisherText(28, 24),
                 QStringLiteral("Bester Plan bisher: 28 Koppelvorgänge, mindestens 24 nötig"));
        QCOMPARE(BesterPlanBisherText(28, 0),
                 QStringLiteral("Bester Plan bisher: 28 Koppelvorgänge"));
        QCOMPARE(BesterPlanBisherText(1, 1),
                 QStringLiteral("Bester Plan bisher: 1 Koppelvorgang, mindestens 1 nötig"));
        QCOMPARE(BesterPlanBisherText(KeinPlan, 0),
                 QStringLiteral("Bester Plan bisher: noch keiner"));
        QCOMPARE(
            BesterPlanBisherText(KeinPlan, 24),
            QStringLiteral("Bester Plan bisher: noch keiner, mindestens 24 Koppelvorgänge nötig"));
        QCOMPARE(
            BesterPlanBisherText(12345, 1234),
            QStringLiteral("Bester Plan bisher: 12.345 Koppelvorgänge, mindestens 1.234 nötig"));
        QCOMPARE(BesterPlanBisherText(KeinPlan, 1234),
                 QStringLiteral(
                     "Bester Plan bisher: noch keiner, mindestens 1.234 Koppelvorgänge nötig"));
        // And the count of reasons beyond those the status bar names.
        const std::vector<std::string> Gruende(1236, "Ein Grund.");
        // 1236 reasons less the 2 that the text names leave 1234, which is written with the
        // thousands mark.
        QVERIFY(KeinPlanText(Gruende).endsWith(QStringLiteral(" Dazu 1.234 weitere Gründe.")));
    }

    // The list numbers the steps of the plan it shows, counted anew whenever its lines change:
    // after a plan with fewer steps than the one before, with more, and while a plan of the
    // earlier data stays in it, grey. The commands that take the plan (copy, print, PDF)
    // follow it alike: off for the earlier data's plan, on for a new one.
    void stepNumbersAndPlanCommandsFollowEachPlanShown() {
        const QString Klein = Schreibe(
            "klein.txt",
            Zugdaten({Gruppen("A", "1"), Gruppen("B", "1"), Gruppen("A", "1"), Gruppen("B", "1")}));
        const QString Zehn = QFINDTESTDATA("../examples/zehn_gruppen.txt");
        QStringList Vorher;
        for (const QString& Datei :
             {QFINDTESTDATA("../examples/beispiel.txt"), Klein, Zehn, Klein}) {
            Lade(Datei);
            // The plan of the earlier data keeps its numbers.
            QCOMPARE(AngezeigteZeilen(), Vorher);
            QCOMPARE(PlanBefehle(), QList<bool>(3, false));
            Berechne();
            QVERIFY(!Form->PlanIstVeraltet());
            QCOMPARE(PlanBefehle(), QList<bool>(3, true));
            const std::size_t Schritte = Form->DasDokument().Plan().value().Daten.Schritte.size();
            const QStringList Zeilen = Liste();
            QCOMPARE(Zeilen.indexOf(QString()), static_cast<int>(Schritte) + 2);
            QStringList Erwartet;
            for (int i = 0; i < Zeilen.size(); ++i) {
                const bool Schritt = i >= 2 && i < static_cast<int>(Schritte) + 2;
                Erwartet << (Schritt ? QStringLiteral("%1. %2").arg(i - 1).arg(Zeilen[i])
                                     : Zeilen[i]);
            }
            QCOMPARE(AngezeigteZeilen(), Erwartet);
            // Painted through the same numbers.
            QVERIFY(!AnweisungListBox(*Form)->grab().isNull());
            Vorher = Erwartet;
        }
    }

    void secondLoadMarksThePlanStaleAndAFruitlessRunSaysSo() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const QColor Normal = AnweisungListBox(*Form)->palette().color(QPalette::Text);
        Lade(Schreibe("ohne_plan.txt", "P\r\nA\r\n1\r\n\r\nH\r\nA\r\n1\r\n\r\nK\r\nA\r\n1\r\n"
                                       "\r\nV\r\nB\r\n1\r\n"));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A1 ", "A1 ", "A1 ", "B1 "}));
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QString());
        QCOMPARE(VerbeZugfolgeLabel(*Form)->text(), QString());
        QCOMPARE(Liste(), BeispielListe); // kept, but marked
        QVERIFY(Form->PlanIstVeraltet());
        // The status names the data the plan belongs to.
        QCOMPARE(
            StatusLabel(*Form)->text(),
            QStringLiteral("Der Plan gehört zu beispiel.txt, nicht zu den geladenen Zugdaten"));
        const QPalette Farben = AnweisungListBox(*Form)->palette();
        QCOMPARE(Farben.color(QPalette::Active, QPalette::Text),
                 Farben.color(QPalette::Disabled, QPalette::Text));
        QVERIFY(Farben.color(QPalette::Active, QPalette::Text) != Normal);
        QVERIFY(!PlanKopierenAction(*Form)->isEnabled());

        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QString());
        QCOMPARE(Form->DasDokument().Lauf().value().BesteKopplungen, KeinPlan);
        // No line that contradicts the list: the plan it still shows is named as another's.
        QCOMPARE(StatusLabel(*Form)->text(),
                 QStringLiteral(
                     "Kein Kopplungsplan gefunden; der graue Plan gehört zu beispiel.txt. Typ "
                     "A: 2 Wagen kommen an, gebraucht wird nur 1; so gibt es keinen "
                     "vollständigen Plan."));
        // Still the earlier data's plan, so still greyed and not offered for copying.
        QVERIFY(Form->PlanIstVeraltet());
        QVERIFY(!PlanKopierenAction(*Form)->isEnabled());
        // However many files come after it, the plan keeps the name of its own.
        Lade(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        QCOMPARE(
            StatusLabel(*Form)->text(),
            QStringLiteral("Der Plan gehört zu beispiel.txt, nicht zu den geladenen Zugdaten"));
        QCOMPARE(AnweisungListBox(*Form)->accessibleDescription(), StatusLabel(*Form)->text());

        // A run that publishes clears the mark.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(Form->PlanIstVeraltet());
        Berechne();
        QVERIFY(!Form->PlanIstVeraltet());
        QCOMPARE(AnweisungListBox(*Form)->palette().color(QPalette::Text), Normal);
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
    }

    // Each load starts from the empty table, after a file with groups everywhere: the window
    // shows what gleisort-plan reads from the same file, and says so when there is no group.
    void everyLoadShowsOnlyItsOwnFile_data() {
        QTest::addColumn<QByteArray>("Inhalt");
        QTest::addColumn<QStringList>("Texte");
        QByteArray Beispiel = LiesDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTest::newRow("Beispiel") << Beispiel << BeispielZusammenfassungen;
        // An additional empty line after the minus costs the blocks behind it their groups: "A3 B2
        // " and "C4 " are left, the last two summaries are empty. The replacement works on a copy,
        // so the row above keeps the unchanged example.
        QTest::newRow("Leerzeile zu viel nach dem Minus")
            << QByteArray(Beispiel).replace("-\r\n", "-\r\n\r\n")
            << QStringList{"A3 B2 ", "C4 ", "", ""};
        QTest::newRow("ein Block")
            << QByteArray("P\r\nZ\r\n9\r\n") << QStringList{"Z9 ", "", "", ""};
        // Plain text without a single group is no error for the loader. The load succeeds with
        // four empty summaries, and the status line is what tells the user.
        QTest::newRow("Notizen") << QByteArray("Notizen\n\nzum Rangieren\n")
                                 << QStringList{"", "", "", ""};
        QTest::newRow("leer") << QByteArray() << QStringList{"", "", "", ""};
    }

    void everyLoadShowsOnlyItsOwnFile() {
        QFETCH(QByteArray, Inhalt);
        QFETCH(QStringList, Texte);
        Lade(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        QVERIFY(!Zusammenfassungen().contains(QString()));
        const QString Datei = Schreibe(QStringLiteral("zweite.txt"), Inhalt);
        Lade(Datei);
        QCOMPARE(Zusammenfassungen(), Texte);
        QProcess Pruefen;
        Pruefen.start(QStringLiteral(GLEISORT_PLAN), {QStringLiteral("--pruefen"), Datei});
        QVERIFY(Pruefen.waitForFinished(60000));
        QStringList Gelesen;
        for (const QString& Zeile :
             QString::fromUtf8(Pruefen.readAllStandardOutput()).split('\n').mid(0, 4)) {
            Gelesen << Zeile.section(QStringLiteral(": "), 1);
        }
        QCOMPARE(Gelesen, Texte);
        const bool OhneGruppe = Texte == QStringList{"", "", "", ""};
        QCOMPARE(StatusLabel(*Form)->text(),
                 OhneGruppe ? QStringLiteral("Die Datei enthält keine einzige Wagengruppe")
                            : QString());
    }

    void dialogProposesTheFileChosenLast() {
        const QString Pfad = QFINDTESTDATA("../examples/beispiel.txt");
        // A text that no dialog would propose. If the hook never ran, the comparison with the
        // empty name below would fail, where an empty start value would pass unnoticed.
        QString Vorschlag = QStringLiteral("(nicht geprüft)");
        WaehleDatei(Pfad, [&Vorschlag](QFileDialog* Dialog) {
            // fileNameEdit is the object name of the input field in Qt's own widget dialog. The
            // hook must read it before the test's path is typed in, as it is the proposal that
            // counts here.
            Vorschlag = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        });
        KlickeLaden();
        QCOMPARE(Vorschlag, QString()); // nothing chosen yet
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        WaehleDatei(Pfad, [this, &Vorschlag](QFileDialog* Dialog) {
            Vorschlag = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            QCOMPARE(Dialog->windowTitle(), QStringLiteral("Zugdaten laden"));
            QCOMPARE(Dialog->parentWidget(), Form);
            QVERIFY(Dialog->isModal());
        });
        KlickeLaden();
        // The field proposes the bare name. The folder is not part of it, as the dialog itself
        // stands in that folder.
        QCOMPARE(Vorschlag, QFileInfo(Pfad).fileName());
    }

    void lastFolderIsKeptBetweenStarts() {
        const QString Pfad = Schreibe("ordner_merken.txt", "P\r\nA\r\n1\r\n");
        Lade(Pfad);
        QCOMPARE(Zusammenfassungen()[0], QStringLiteral("A1 "));
        NeuesFenster();
        QCOMPARE(ZugdatenOpenDialog(*Form)->directory(), QDir(Ordner.path()));
    }

    void valueLabelWidthFollowsItsText() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const QFontMetrics Masse(ProdudorfLabel(*Form)->font());
        QCOMPARE(ProdudorfLabel(*Form)->width(), Masse.horizontalAdvance("A3 B2 "));
        QVERIFY(ProdudorfLabel(*Form)->width() > Masse.horizontalAdvance("A3 B2"));
        QVERIFY(ProdudorfLabel(*Form)->width() > HerstaellenLabel(*Form)->width());
        Berechne();
        QCOMPARE(VerbeZugfolgeLabel(*Form)->width(), Masse.horizontalAdvance("C3 B2 "));
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(VerbeZugfolgeLabel(*Form)->width(), 3);
    }

    // The widest summaries (ten groups of the widest letter, each of the highest count) and the
    // longest wagon orders (twenty groups in one train) are whole at the start size.
    void longestTextsAreWholeAtTheStartSize_data() {
        QTest::addColumn<QByteArray>("Inhalt");
        QTest::addColumn<bool>("MitPlan");
        // 4294967295 is the largest unsigned 32-bit number. Each group then takes 12 characters
        // with its letter and its space, so ten groups make 120, above the 100 that the test asks
        // for.
        const auto Breit = Gruppen("WWWWWWWWWW", "4294967295");
        QTest::newRow("breiteste Zusammenfassungen")
            << Zugdaten({Breit, Breit, Breit, Breit}) << false;
        QTest::newRow("zehn Gruppen, beide Waggonfolgen voll")
            << Zugdaten({Gruppen("ABCDEFGHIJ", "4294967295"), Gruppen("KLMNOPQRST", "4294967295"),
                         Gruppen("ABCDEFGHIJ", "4294967295"), Gruppen("KLMNOPQRST", "4294967295")})
            << true;
        // Twenty arriving groups of W go to one station: 20 × 214748364 = 4294967280, which is 15
        // below the 4294967295 that Konsuweiler asks for, so it can take them all. A larger count
        // per group would exceed the demand and there would be no plan. The B that Verberau wants
        // arrives nowhere, and a plan is expected all the same.
        QTest::newRow("zwanzig Gruppen in einer Waggonfolge")
            << Zugdaten({Gruppen("WWWWWWWWWW", "214748364"), Gruppen("WWWWWWWWWW", "214748364"),
                         Gruppen("W", "4294967295"), Gruppen("B", "1")})
            << true;
    }

    void longestTextsAreWholeAtTheStartSize() {
        QFETCH(QByteArray, Inhalt);
        QFETCH(bool, MitPlan);
        const QString Pfad = Schreibe("lang.txt", Inhalt);
        Lade(Pfad);
        QVERIFY(ProdudorfLabel(*Form)->text().size() >= 100);
        PruefeAllesSichtbar();
        Berechne();
        QCOMPARE(AnweisungListBox(*Form)->count() > 0, MitPlan);
        if (MitPlan) {
            QVERIFY(std::max(KonsuZugfolgeLabel(*Form)->text().size(),
                             VerbeZugfolgeLabel(*Form)->text().size()) >= 100);
        }
        PruefeAllesSichtbar();

        // Back to short texts: the start layout's positions again, in the window as it is now.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(ProdudorfLabel(*Form)->pos(), QPoint(225, 8));
        QCOMPARE(VerbeZugfolgeLabel(*Form)->pos(), QPoint(226, 93));
        QCOMPARE(AnweisungListBox(*Form)->pos(), QPoint(14, 120));
        QCOMPARE(Klientbereich(*Form)->minimumSize(), QSize(404, 427));
    }

    void listGrowsWithTheWindow() {
        Lade(Schreibe(
            "lang.txt",
            Zugdaten({Gruppen("ABCDEFGHIJ", "4294967295"), Gruppen("KLMNOPQRST", "4294967295"),
                      Gruppen("ABCDEFGHIJ", "4294967295"), Gruppen("KLMNOPQRST", "4294967295")})));
        Berechne();
        const QRect ListeVorher = AnweisungListBox(*Form)->geometry();
        QVERIFY(ProdudorfLabel(*Form)->wordWrap());
        const int BreiteVorher = ProdudorfLabel(*Form)->width();
        Form->move(0, 0);
        Form->resize(Form->width() + 150, Form->height() + 100);
        // The layout settles over more than one event (the window's resize, then the client
        // area's, then the wrapped labels' heights); a loaded machine delivers them late.
        QTRY_COMPARE(AnweisungListBox(*Form)->width(), ListeVorher.width() + 150);
        QTRY_COMPARE(AnweisungListBox(*Form)->height(), ListeVorher.height() + 100);
        QTRY_COMPARE(ProdudorfLabel(*Form)->width(), BreiteVorher + 150); // the labels get it too
        PruefeAllesSichtbar();
    }

    // Strg+P where there is nothing to print says why in the status bar; a copy says it is done.
    void ctrlPWithoutAPlanSaysWhyAndACopySaysItIsDone() {
        Aktiviere();
        QTest::keyClick(Form, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("Nicht gedruckt: Noch kein Plan (F5 sucht einen)."));
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        PlanKopierenAction(*Form)->trigger();
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("Plan in die Zwischenablage kopiert"));
        Lade(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        Aktiviere();
        QTest::keyClick(Form, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("Nicht gedruckt: Der graue Plan ist veraltet."));
        // A message longer than the room ends in "…" before the file's name, whole in the tip.
        const QString Lang = QStringLiteral("Plan als PDF gespeichert: /ein/sehr/langer/Ordner/"
                                            "mit/vielen/Teilen/beispiel-Plan.pdf");
        Form->KurzMelden(Lang);
        const QString Gezeigt = Form->statusBar()->currentMessage();
        QVERIFY2(Gezeigt.endsWith(QStringLiteral("…")), qPrintable(Gezeigt));
        QVERIFY(Form->statusBar()->fontMetrics().horizontalAdvance(Gezeigt) <
                DateiLabel(*Form)->x() - Form->statusBar()->contentsRect().left());
        QCOMPARE(Form->statusBar()->toolTip(), Lang);
        // The status itself comes back after the message.
        Form->statusBar()->clearMessage();
        QVERIFY(StatusLabel(*Form)->isVisible());
    }

    void copyPlanPutsTheWholePlanOnTheClipboard() {
        const QString Beispiel = QFINDTESTDATA("../examples/beispiel.txt");
        Lade(Beispiel);
        Berechne();
        // Cleared first, so that a text from an earlier copy cannot pass for the result of this
        // one.
        QGuiApplication::clipboard()->clear();
        Aktiviere();
        QTest::keyClick(Form, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString Erwartet = PlanVonGleisortPlan(Beispiel);
        // Checks the expected text itself: should gleisort-plan not have ended, its replacement
        // text would be compared below, and this line says earlier what went wrong.
        QVERIFY(Erwartet.startsWith(BeispielListe.first()));
        QCOMPARE(QGuiApplication::clipboard()->text(), Erwartet);
        QCOMPARE(Form->PlanText(), Erwartet);
    }

    void recentFilesSurviveARestart() {
        QStringList Geladen;
        for (int i = 0; i < 9; ++i) {
            Geladen.prepend(
                Schreibe(QStringLiteral("zuletzt%1.txt").arg(i),
                         QByteArray("P\r\nA\r\n") + QByteArray::number(i + 1) + "\r\n"));
            Form->LadeDatei(Geladen.first());
            WarteBisFrei();
        }
        Form->LadeDatei(Geladen[3]); // again: moves to the front, not twice in the list
        WarteBisFrei();
        Geladen.move(3, 0);
        NeuesFenster();
        QCOMPARE(Form->ZuletztGeoeffnet(), Geladen.mid(0, 8));
        QVERIFY(ZuletztMenu(*Form)->isEnabled());
        const QList<QAction*> Eintraege = ZuletztMenu(*Form)->actions();
        QCOMPARE(Eintraege.size(), 8);
        QCOMPARE(Eintraege[0]->text(), QStringLiteral("&1 zuletzt5.txt"));
        QCOMPARE(Eintraege[7]->text(), QStringLiteral("&8 zuletzt1.txt"));
        Eintraege[1]->trigger();
        WarteBisFrei();
        QCOMPARE(Zusammenfassungen()[0], QStringLiteral("A9 "));
        QCOMPARE(Form->ZuletztGeoeffnet().first(), Geladen[1]);
    }

    void geometryIsKeptBetweenStarts() {
        // Inside the screen's free area, frame included.
        const QRect Frei = Form->screen()->availableGeometry();
        const QPoint Stelle = Frei.topLeft() + QPoint(60, 20);
        const QSize Groesse(Frei.width() * 2 / 3, Frei.height() - 120);
        // The size has to be above the least size of the window, with something added for what
        // surrounds the client area; otherwise the window would not take it and the comparison
        // after the restart would test another size.
        QVERIFY(Groesse.width() >= 404 + 10 && Groesse.height() >= 427 + 20);
        Form->move(Stelle);
        Form->resize(Groesse);
        QTRY_COMPARE(Form->size(), Groesse);
        // Closing is what stores the geometry, so it comes before the restart; NeuesFenster by
        // itself only deletes the window.
        QVERIFY(Form->close());
        NeuesFenster();
        QCOMPARE(Form->pos(), Stelle);
        QCOMPARE(Form->size(), Groesse);
    }

    // Kept by the frame's corner and the client's size, which come back exactly, start after
    // start; a maximised window comes back maximised, and its size before that stays.
    void placeAndSizeHoldOverManyStarts() {
        const QRect Frei = Form->screen()->availableGeometry();
        const QPoint Stelle = Frei.topLeft() + QPoint(37, 23);
        const QSize Groesse(450, 500);
        Form->move(Stelle);
        Form->resize(Groesse);
        QTRY_COMPARE(Form->size(), Groesse);
        for (int Start = 0; Start < 4; ++Start) {
            QVERIFY(Form->close());
            NeuesFenster();
            QCOMPARE(Form->pos(), Stelle);
            QCOMPARE(Form->frameGeometry().topLeft(), Stelle);
            QCOMPARE(Form->size(), Groesse);
        }
        Form->showMaximized();
        QTRY_VERIFY(Form->isMaximized());
        QVERIFY(Form->close());
        NeuesFenster();
        QTRY_VERIFY(Form->isMaximized());
        Form->showNormal();
        QTRY_COMPARE(Form->size(), Groesse);
        QCOMPARE(Form->pos(), Stelle);
    }

    // A plan longer than the list grows the window, as far as the screen lets it, once for a
    // loaded task: a height the user gives it afterwards stays for the next runs of that task.
    void aLongPlanGetsTheRoomOfTheScreen() {
        const QRect Frei = Form->screen()->availableGeometry();
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const QSize Klein = Form->size();
        QCOMPARE(Klein, Form->minimumSize()); // the example fits the start layout
        Lade(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        Berechne();
        QListWidget* Liste = AnweisungListBox(*Form);
        QVERIFY(Liste->count() > 40);
        QTRY_VERIFY(Form->height() > Klein.height());
        QVERIFY2(Frei.contains(Form->frameGeometry()), "the window leaves the screen");
        const bool Ganz = Liste->visualItemRect(Liste->item(Liste->count() - 1)).bottom() <
                          Liste->viewport()->height();
        QVERIFY2(Ganz || Form->frameGeometry().height() == Frei.height(),
                 "neither the whole plan shows nor does the window take the screen's height");
        Form->resize(Form->width(), Klein.height() + 40);
        QTRY_COMPARE(Form->height(), Klein.height() + 40);
        Berechne();
        QCOMPARE(Form->height(), Klein.height() + 40);
        // A new load, a long plan again: the room once more.
        Lade(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        Berechne();
        QTRY_VERIFY(Form->height() > Klein.height() + 40);
    }

    // A kept geometry that no longer fits the screen (a smaller one now, or another place)
    // comes back inside its free area, whole.
    void aKeptGeometryOffTheScreenMovesIn_data() {
        QTest::addColumn<QPoint>("Versatz"); // from the free area's bottom right corner
        QTest::addColumn<QSize>("Mehr");     // than the free area
        QTest::newRow("rechts unten halb draußen") << QPoint(-200, -150) << QSize(-300, -200);
        QTest::newRow("ganz draußen") << QPoint(500, 400) << QSize(-300, -200);
        QTest::newRow("größer als der Bildschirm") << QPoint(-100, -100) << QSize(300, 200);
    }

    void aKeptGeometryOffTheScreenMovesIn() {
        QFETCH(QPoint, Versatz);
        QFETCH(QSize, Mehr);
        const QRect Frei = Form->screen()->availableGeometry();
        // The offset places the window's top left corner. With a free area of 800 x 800 from 0, 0
        // its bottom right is 799, 799, and the first row puts the window at 599, 649, where a
        // size of 500 x 600 reaches far beyond the edge. Positive offsets put it wholly outside.
        Form->move(Frei.bottomRight() + Versatz);
        Form->resize(Frei.size() + Mehr);
        QVERIFY(Form->close());
        NeuesFenster();
        // The frame is checked, not just the inside, so the title bar stays in reach. In the last
        // row the kept size is larger than the screen, so moving alone cannot satisfy this and the
        // window has to shrink too.
        QVERIFY2(Frei.contains(Form->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(Form->frameGeometry().x())
                                .arg(Form->frameGeometry().y())
                                .arg(Form->frameGeometry().width())
                                .arg(Form->frameGeometry().height())));
    }

    // The first start: at 358, 166 with the start layout, where the screen has room for it.
    void firstStartAtTheStartPosition() {
        const QRect Frei = Form->screen()->availableGeometry();
        QVERIFY(Frei.contains(Form->frameGeometry()));
        if (Frei.contains(QRect(QPoint(358, 166), Form->frameGeometry().size()))) {
            QCOMPARE(Form->pos(), QPoint(358, 166));
        }
        QCOMPARE(Klientbereich(*Form)->size(), QSize(404, 427));
    }

    // Where the Gleisbild goes beside a main window of 420 x 510, on screens from wide to tiny:
    // inside the screen always, clear of the main window wherever the screen has room for both,
    // and the main window keeps its size.
    void gleisbildPlaceOnEveryScreen_data() {
        QTest::addColumn<QRect>("Frei");
        QTest::addColumn<QPoint>("Haupt");
        QTest::addColumn<bool>("Nebeneinander");
        QTest::addColumn<bool>("HauptBleibt");
        const QRect Breit(0, 0, 1920, 1050);
        // The main window ends at x = 358 + 420 = 778, which leaves 1142 pixels to the right for
        // the 816 wanted. In the next row it ends at 1820 with 100 left over there, but there are
        // 1400 free on its left.
        QTest::newRow("breit, Platz rechts") << Breit << QPoint(358, 166) << true << true;
        QTest::newRow("breit, Platz nur links") << Breit << QPoint(1400, 166) << true << true;
        // Room beside it for a narrowed picture only, but for the whole one once the main
        // window moves: it moves.
        QTest::newRow("1280 x 1024: das Hauptfenster rückt für das ganze Bild")
            << QRect(0, 0, 1280, 996) << QPoint(358, 166) << true << false;
        QTest::newRow("1024 x 768: das Hauptfenster rückt zur Seite")
            << QRect(0, 0, 1024, 740) << QPoint(358, 166) << true << false;
        QTest::newRow("1024 x 768, Leiste links")
            << QRect(64, 0, 960, 768) << QPoint(358, 166) << true << false;
        QTest::newRow("schmal und hoch: übereinander")
            << QRect(0, 0, 600, 1200) << QPoint(100, 166) << false << false;
        QTest::newRow("schmal und hoch, unten Platz")
            << QRect(0, 0, 600, 1200) << QPoint(100, 20) << false << true;
        QTest::newRow("winzig: darüber") << QRect(0, 0, 512, 384) << QPoint(50, 0) << false << true;
    }

    void gleisbildPlaceOnEveryScreen() {
        QFETCH(QRect, Frei);
        QFETCH(QPoint, Haupt);
        QFETCH(bool, Nebeneinander);
        QFETCH(bool, HauptBleibt);
        // The height is cut to the free area, as on the tiny screen, where 510 becomes 384.
        // Otherwise the main window could not lie inside the screen and keep its size at once.
        const QRect Vorher(Haupt, QSize(420, std::min(510, Frei.height())));
        const QSize Wunsch(816, 540);
        const TGleisbildLage Lage = GleisbildLage(Vorher, Wunsch, Frei);
        QVERIFY(Frei.contains(Lage.Haupt));
        QVERIFY(Frei.contains(Lage.Gleisbild));
        QCOMPARE(Lage.Haupt.size(), Vorher.size());
        QCOMPARE(Lage.Haupt == Vorher, HauptBleibt);
        // There is room for both when either direction holds the main window, the gap and a
        // picture that can still be read. Without that the two must overlap, so the comparison
        // below asks for an overlap as firmly as for its absence.
        const bool Platz = Frei.width() >= Vorher.width() + FensterLuecke + GleisbildLesbar ||
                           Frei.height() >= Vorher.height() + FensterLuecke + GleisbildLesbarHoch;
        QCOMPARE(!Lage.Haupt.intersects(Lage.Gleisbild), Platz);
        if (Nebeneinander) {
            QVERIFY(Lage.Gleisbild.width() >= GleisbildLesbar);
            // Where the whole picture fits beside the main window a merely readable width is not
            // enough. This catches a placement that narrows the picture instead of moving the main
            // window.
            if (Frei.width() >= Vorher.width() + FensterLuecke + GleisbildGanz) {
                QVERIFY(Lage.Gleisbild.width() >= GleisbildGanz);
            }
            QCOMPARE(Lage.Gleisbild.height(), Wunsch.height());
            // right() is the last column inside the rectangle, so a plain less-than means that the
            // two share no column, whichever side the picture is on.
            QVERIFY(Lage.Gleisbild.right() < Lage.Haupt.left() ||
                    Lage.Gleisbild.left() > Lage.Haupt.right());
        } else if (Platz) {
            QVERIFY(Lage.Gleisbild.height() >= GleisbildLesbarHoch);
            QVERIFY(Lage.Gleisbild.bottom() < Lage.Haupt.top() ||
                    Lage.Gleisbild.top() > Lage.Haupt.bottom());
        }
    }

    // A new plan starts at its first line, wherever the list stood before.
    void aNewPlanStartsAtItsFirstLine() {
        const QString Zehn = QFINDTESTDATA("../examples/zehn_gruppen.txt");
        Form->LadeDatei(Zehn);
        WarteBisFrei();
        Berechne();
        QVERIFY(AnweisungListBox(*Form)->count() > 40);
        // The last line selected, the list scrolled to it.
        AnweisungListBox(*Form)->setCurrentRow(AnweisungListBox(*Form)->count() - 1);
        AnweisungListBox(*Form)->scrollToBottom();
        QTRY_VERIFY(AnweisungListBox(*Form)->verticalScrollBar()->value() > 0);
        Form->LadeDatei(Zehn);
        WarteBisFrei();
        Berechne();
        QCOMPARE(AnweisungListBox(*Form)->verticalScrollBar()->value(), 0);
        QCOMPARE(AnweisungListBox(*Form)->indexAt(QPoint(2, 2)).row(), 0);
    }

    // A long file name: cut in its middle with an ellipsis, the whole path in the tool tip, and
    // the status beside it stays in its row of the status bar, over nothing.
    void aLongFileNameIsCutInTheMiddle() {
        const QString Name = QStringLiteral("ein_sehr_langer_name_fuer_zugdaten_aus_dem_stellwerk_"
                                            "mittelstadt_nord_mit_allen_gleisen_und_weichen_"
                                            "der_fruehschicht_am_montag.txt");
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const QString Pfad = Schreibe(Name, "P\r\nA\r\n1\r\n");
        Form->LadeDatei(Pfad);
        WarteBisFrei();
        auto* Datei = qobject_cast<TKurzLabel*>(DateiLabel(*Form));
        QVERIFY(Datei != nullptr);
        QCOMPARE(Datei->text(), Name);
        QCOMPARE(Datei->toolTip(), QDir::toNativeSeparators(Pfad));
        QTRY_VERIFY(Datei->Angezeigt().contains(QStringLiteral("…")));
        const QString Gezeigt = Datei->Angezeigt();
        QVERIFY2(Gezeigt.startsWith(QStringLiteral("ein_")) &&
                     Gezeigt.endsWith(QStringLiteral(".txt")),
                 qPrintable(Gezeigt));
        QVERIFY(Datei->fontMetrics().horizontalAdvance(Gezeigt) <= Datei->contentsRect().width());
        QLabel* Zustand = StatusLabel(*Form);
        QCOMPARE(
            Zustand->text(),
            QStringLiteral("Der Plan gehört zu beispiel.txt, nicht zu den geladenen Zugdaten"));
        // The file name leaves the status the larger part.
        QTRY_VERIFY(Zustand->width() > Datei->width());
        // Once the status bar's layout has settled (it asks for the lines at its new width).
        QTRY_VERIFY(Zustand->height() < 2 * Zustand->fontMetrics().height());
        QTRY_VERIFY(Form->centralWidget()->geometry().bottom() < Form->statusBar()->y());
        const QRect Leiste = Form->statusBar()->geometry();
        QVERIFY(Leiste.contains(Zustand->geometry().translated(Leiste.topLeft())));
    }

    // However long a status, it keeps to one line: shortened at its end, whole in the tool tip
    // with its reasons, and the window keeps its place and size.
    void aLongStatusKeepsToOneLineAndTheWindowStill() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        QTRY_VERIFY(Form->windowHandle()->isExposed());
        QTest::qWait(50);
        const QRect Vorher = Form->geometry();
        auto* Zustand = qobject_cast<TKurzLabel*>(StatusLabel(*Form));
        QVERIFY(Zustand != nullptr);
        const int Zeile = Zustand->height();
        QVERIFY(Zeile < 2 * Zustand->fontMetrics().height());
        const auto Leer = Gruppen("", "0");
        Lade(Schreibe("viele_gruende.txt", Zugdaten({Gruppen("ABCDE", "1"), Leer, Leer, Leer})));
        Berechne();
        const QString Text = Zustand->text();
        QVERIFY2(
            Text.startsWith(QStringLiteral("Kein Kopplungsplan gefunden; der graue Plan gehört "
                                           "zu beispiel.txt. ")),
            qPrintable(Text));
        QTest::qWait(50);
        QCOMPARE(Zustand->height(), Zeile);
        QCOMPARE(Form->geometry(), Vorher);
        QVERIFY(Zustand->Angezeigt().endsWith(QStringLiteral("…")));
        QVERIFY(Zustand->fontMetrics().horizontalAdvance(Zustand->Angezeigt()) <=
                Zustand->contentsRect().width());
        // The tip: the whole line, then every reason.
        const QString Tipp = Zustand->Tipp();
        QVERIFY(Tipp.startsWith(Text + QStringLiteral("\n\n")));
        QCOMPARE(Tipp.mid(Text.size() + 2).split('\n').size(), 6);
        QCOMPARE(Zustand->toolTip().split('\n').size(), 6);
        // A short one shows whole, and its tip is only its reasons (here none).
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        QCOMPARE(Zustand->Angezeigt(), BeispielZustand);
        QCOMPARE(Zustand->Tipp(), QString());
        QCOMPARE(Form->geometry(), Vorher);
    }

    // Two files of one name from two folders tell their folders; one that is gone is greyed.
    void recentFilesNameTheirFolderAndGreyWhatIsGone() {
        QTemporaryDir Andere;
        QVERIFY(Andere.isValid());
        const QString Hier = Schreibe(QStringLiteral("gleich.txt"), "P\r\nA\r\n1\r\n");
        const QString Dort =
            SchreibeTestdatei(Andere.filePath(QStringLiteral("gleich.txt")), "P\r\nA\r\n2\r\n");
        const QString Einzeln = Schreibe(QStringLiteral("einzeln.txt"), "P\r\nA\r\n3\r\n");
        for (const QString& Pfad : {Hier, Dort, Einzeln}) {
            Form->LadeDatei(Pfad);
            WarteBisFrei();
        }
        QVERIFY(QFile::remove(Dort));
        NeuesFenster();
        emit ZuletztMenu(*Form)->aboutToShow();
        const QList<QAction*> Eintraege = ZuletztMenu(*Form)->actions();
        QCOMPARE(Eintraege.size(), 3);
        QCOMPARE(Eintraege[0]->text(), QStringLiteral("&1 einzeln.txt"));
        QCOMPARE(Eintraege[1]->text(),
                 QStringLiteral("&2 gleich.txt (%1)").arg(QDir::toNativeSeparators(Andere.path())));
        QCOMPARE(Eintraege[2]->text(),
                 QStringLiteral("&3 gleich.txt (%1)").arg(QDir::toNativeSeparators(Ordner.path())));
        QVERIFY(Eintraege[0]->isEnabled());
        QVERIFY(!Eintraege[1]->isEnabled()); // gone
        QVERIFY(Eintraege[1]->statusTip().contains(QStringLiteral("nicht mehr vorhanden")));
        QVERIFY(Eintraege[2]->isEnabled());
        // A file removed while the window runs is greyed when the menu opens next.
        QVERIFY(QFile::remove(Einzeln));
        emit ZuletztMenu(*Form)->aboutToShow();
        QVERIFY(!ZuletztMenu(*Form)->actions()[0]->isEnabled());
    }

    // A long name is cut in the middle to a menu that fits the screen; an & stays a letter.
    void recentFilesShortenLongNamesAndKeepTheirAmpersands() {
        const QString Lang = QString(200, QLatin1Char('x')) + QStringLiteral("-ende.txt");
        Lade(Schreibe(Lang, "P\r\nA\r\n1\r\n"));
        Lade(Schreibe(QStringLiteral("a&b.txt"), "P\r\nA\r\n2\r\n"));
        emit ZuletztMenu(*Form)->aboutToShow();
        const QList<QAction*> Eintraege = ZuletztMenu(*Form)->actions();
        QCOMPARE(Eintraege.size(), 2);
        QCOMPARE(Eintraege[0]->text(), QStringLiteral("&1 a&&b.txt"));
        const QString Gekuerzt = Eintraege[1]->text();
        QVERIFY2(Gekuerzt.startsWith(QStringLiteral("&2 xxx")) &&
                     Gekuerzt.endsWith(QStringLiteral("-ende.txt")) &&
                     Gekuerzt.contains(QChar(0x2026)),
                 qPrintable(Gekuerzt));
        const QFontMetrics Schrift = ZuletztMenu(*Form)->fontMetrics();
        QVERIFY(Schrift.horizontalAdvance(Gekuerzt) <
                Form->screen()->availableGeometry().width() / 2);
        QCOMPARE(Eintraege[1]->statusTip(), QDir::toNativeSeparators(Ordner.filePath(Lang)));
    }

    // After a restart the dialog proposes the file chosen last.
    void dialogProposesTheLastFileAfterARestart() {
        const QString Pfad = Schreibe(QStringLiteral("vorschlag.txt"), "P\r\nA\r\n1\r\n");
        Lade(Pfad);
        NeuesFenster();
        QString Vorschlag = QStringLiteral("(nicht geprüft)");
        // The dialog is only looked at and then cancelled, so the proposal can come from nowhere
        // but the settings of the session before.
        BrichDialogAb([&Vorschlag](QFileDialog* Dialog) {
            Vorschlag = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        });
        KlickeLaden();
        QCOMPARE(Vorschlag, QStringLiteral("vorschlag.txt"));
    }

    // A greyed plan of the earlier data shows its selection greyed too, not in the highlight.
    void aStalePlansSelectionIsGrey() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        AnweisungListBox(*Form)->setCurrentRow(3);
        const QColor Frisch =
            AnweisungListBox(*Form)->palette().color(QPalette::Active, QPalette::Highlight);
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(Form->PlanIstVeraltet());
        // The same file again may hold other data now.
        QCOMPARE(
            StatusLabel(*Form)->text(),
            QStringLiteral("Der Plan gehört zu dem früheren Stand von beispiel.txt, nicht zu den "
                           "geladenen Zugdaten"));
        for (QPalette::ColorGroup Gruppe : {QPalette::Active, QPalette::Inactive}) {
            const QColor Grau =
                AnweisungListBox(*Form)->palette().color(Gruppe, QPalette::Highlight);
            QVERIFY2(Grau.hslSaturation() < 40 && Grau != Frisch, qPrintable(Grau.name()));
        }
        Berechne();
        QCOMPARE(AnweisungListBox(*Form)->palette().color(QPalette::Active, QPalette::Highlight),
                 Frisch);
    }

    void fileOnTheCommandLine() {
        Form->LadeSobaldGezeigt(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""})); // not before the loop runs
        QTRY_COMPARE(Zusammenfassungen(), BeispielZusammenfassungen);

        QString Meldung;
        MerkeFehler(&Meldung);
        // The answer to the error box is armed before, as the load starts by itself once the event
        // loop runs and no click stands in between.
        Form->LadeSobaldGezeigt(Ordner.filePath("gibt_es_nicht.txt"));
        QTRY_COMPARE(Meldung, QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
    }

    void commandLineArguments_data() {
        QTest::addColumn<QStringList>("Argumente");
        QTest::addColumn<int>("Art");
        QTest::addColumn<QString>("Datei");
        using A = TBefehlszeile::TArt;
        QTest::newRow("ohne") << QStringList{} << int(A::Fenster) << "";
        QTest::newRow("Datei") << QStringList{"zug.txt"} << int(A::Fenster) << "zug.txt";
        // After "--" every argument is a file, even one that looks like an option, so "--help"
        // names a file here and does not ask for help.
        QTest::newRow("Datei nach --")
            << QStringList{"--", "--help"} << int(A::Fenster) << "--help";
        QTest::newRow("Hilfe") << QStringList{"--help"} << int(A::Hilfe) << "";
        // A request for help wins over an argument that would otherwise be refused, here an option
        // that the program does not know itself. The version row likewise has a file beside it
        // that is not passed on.
        QTest::newRow("Hilfe neben fremder Option")
            << QStringList{"-platform", "offscreen", "--help"} << int(A::Hilfe) << "";
        QTest::newRow("Version") << QStringList{"zug.txt", "--version"} << int(A::Version) << "";
        QTest::newRow("zwei Dateien") << QStringList{"a.txt", "b.txt"} << int(A::Falsch) << "";
        QTest::newRow("unbekannte Option") << QStringList{"--alle"} << int(A::Falsch) << "";
        QTest::newRow("Minus allein ist eine Datei") << QStringList{"-"} << int(A::Fenster) << "-";
    }

    void commandLineArguments() {
        QFETCH(QStringList, Argumente);
        QFETCH(int, Art);
        QFETCH(QString, Datei);
        std::vector<std::string> Liste;
        for (const QString& Argument : Argumente) {
            Liste.push_back(Argument.toStdString());
        }
        const TBefehlszeile Aufruf = LiesBefehlszeile(Liste);
        QCOMPARE(int(Aufruf.Art), Art);
        QCOMPARE(QString::fromStdString(Aufruf.Datei), Datei);
        // A reason is given exactly when the arguments are refused, so both directions are
        // checked: no refusal without an explanation, and no explanation left in a good result.
        QCOMPARE(Aufruf.Grund.empty(), Art != int(TBefehlszeile::TArt::Falsch));
    }

    void helpAndVersionOfTheProgram() {
        const TLauf Hilfe = StarteGleisort({"--help"});
        QCOMPARE(Hilfe.Code, 0);
        QVERIFY(Hilfe.Ausgabe.startsWith(QStringLiteral("Aufruf: gleisort [DATEI]\n")));
        QCOMPARE(Hilfe.Ausgabe, QString::fromUtf8(AufrufHilfe.data(), AufrufHilfe.size()));
        QCOMPARE(Hilfe.Fehler, QString());
        const TLauf Version = StarteGleisort({"--version"});
        QCOMPARE(Version.Code, 0);
        QCOMPARE(Version.Ausgabe, QStringLiteral("gleisort %1\n").arg(PROJEKT_VERSION));
        const TLauf Falsch = StarteGleisort({"--alle"});
        QCOMPARE(Falsch.Code, 64);
        QVERIFY(Falsch.Fehler.contains(QStringLiteral("gleisort: unbekannte Option --alle\n")));
        QCOMPARE(Falsch.Ausgabe, QString());
    }

    // Both programs read their command line with one reader: the same wrong calls give the same
    // reason behind the program's name, with 64 and the program's help.
    void bothProgramsReadTheirCommandLineAlike_data() {
        QTest::addColumn<QStringList>("Argumente");
        QTest::addColumn<QString>("Grund");
        QTest::newRow("unbekannte Option")
            << QStringList{"--unbekannt"} << QStringLiteral("unbekannte Option --unbekannt");
        QTest::newRow("kurze Option")
            << QStringList{"-x"} << QStringLiteral("unbekannte Option -x");
        QTest::newRow("Option ohne Wert mit =")
            << QStringList{"--version=1"} << QStringLiteral("unbekannte Option --version=1");
        QTest::newRow("zwei Dateien")
            << QStringList{"a.txt", "b.txt"} << QStringLiteral("nur eine DATEI ist erlaubt");
        QTest::newRow("--help nach -- ist eine Datei")
            << QStringList{"--", "--help", "b.txt"} << QStringLiteral("nur eine DATEI ist erlaubt");
        QTest::newRow("-- nach -- ist eine Datei")
            << QStringList{"--", "--", "b.txt"} << QStringLiteral("nur eine DATEI ist erlaubt");
        QTest::newRow("Minus allein ist eine Datei")
            << QStringList{"-", "b.txt"} << QStringLiteral("nur eine DATEI ist erlaubt");
    }

    void bothProgramsReadTheirCommandLineAlike() {
        QFETCH(QStringList, Argumente);
        QFETCH(QString, Grund);
        for (const auto& [Name, Programm] :
             {std::pair{QStringLiteral("gleisort"), QStringLiteral(GLEISORT_PROGRAMM)},
              std::pair{QStringLiteral("gleisort-plan"), QStringLiteral(GLEISORT_PLAN)}}) {
            const TLauf Lauf = Starte(Programm, Argumente);
            const QString Hilfe = Starte(Programm, {QStringLiteral("--help")}).Ausgabe;
            QVERIFY(Hilfe.startsWith(QStringLiteral("Aufruf: ") + Name));
            QCOMPARE(Lauf.Code, 64);
            QCOMPARE(Lauf.Ausgabe, QString());
            QCOMPARE(Lauf.Fehler, Name + QStringLiteral(": ") + Grund + QLatin1Char('\n') + Hilfe);
        }
    }

    // Under ulimit -f an output or a save beyond the limit fails as a write instead of ending
    // the program by SIGXFSZ: --help into a file beyond the limit ends with 74.
    void fileSizeLimitEndsNoProgram() {
        const QString Datei = Ordner.filePath(QStringLiteral("hilfe.txt"));
        const std::string Befehl = "QT_QPA_PLATFORM=offscreen '" GLEISORT_PROGRAMM "' --help >'" +
                                   QFile::encodeName(Datei).toStdString() + "' 2>/dev/null";
        const pid_t Kind = ::fork();
        if (Kind == 0) {
            const rlimit Grenze{100, 100}; // less than the help text
            ::signal(SIGXFSZ, SIG_DFL);
            if (::setrlimit(RLIMIT_FSIZE, &Grenze) == 0) {
                ::execl("/bin/sh", "sh", "-c", Befehl.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(99);
        }
        int Status = 0;
        QCOMPARE(::waitpid(Kind, &Status, 0), Kind);
        QVERIFY2(WIFEXITED(Status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(Status), 74);
    }

    void droppedFileLoads() {
        const QString Beispiel = QFINDTESTDATA("../examples/beispiel.txt");
        auto Ziehe = [this](const QList<QUrl>& Urls) {
            QMimeData Daten;
            Daten.setUrls(Urls);
            // Onto the list, as a user drops it; the window takes it from there.
            QWidget* Ziel = AnweisungListBox(*Form)->viewport();
            const QPoint Stelle = Ziel->rect().center();
            QDragEnterEvent Betreten(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton,
                                     Qt::NoModifier);
            QApplication::sendEvent(Ziel, &Betreten);
            if (!Betreten.isAccepted()) {
                return false;
            }
            QDropEvent Ablegen(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Ziel, &Ablegen);
            return Ablegen.isAccepted();
        };
        const QUrl Datei = QUrl::fromLocalFile(Beispiel);
        QVERIFY(!Ziehe({Datei, Datei}));
        QVERIFY(!Ziehe({QUrl(QStringLiteral("https://example.org/zug.txt"))}));
        QVERIFY(Ziehe({Datei}));
        QTRY_COMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(Form->ZuletztGeoeffnet(), QStringList{QFileInfo(Beispiel).absoluteFilePath()});
        Berechne();
        QCOMPARE(Liste(), BeispielListe);
    }

    // A name that is not UTF-8 (Latin-1 bytes of an older system) opens as gleisort-plan opens
    // it: from the command line, the open dialog, the recent files after a restart and a drop;
    // a save goes to the same bytes, and the window shows the name with U+FFFD for its bytes.
    void aNameThatIsNotUtf8OpensFromEveryWayIn() {
        QTemporaryDir Hier;
        QVERIFY(Hier.isValid());
        const QByteArray Roh = QFile::encodeName(Hier.path()) + "/Zug\xe4ge-\xff.txt";
        const QByteArray Inhalt = QByteArray::fromStdString(
            SchreibeZugdaten(BeispielTabelle(), TGruppenAnzahl{2, 1, 2, 2}));
        const auto SchreibeRoh = [&](const QByteArray& Name) {
            const int Fd = ::open(Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(Fd >= 0);
            QCOMPARE(::write(Fd, Inhalt.constData(), Inhalt.size()), Inhalt.size());
            ::close(Fd);
        };
        SchreibeRoh(Roh);
        // QTemporaryDir cannot remove a name that Qt cannot give back.
        struct TWeg {
            QByteArray Name;
            ~TWeg() { ::unlink(Name.constData()); }
        } Weg{Roh};
        const QString Anders = SchreibeTestdatei(Hier.filePath("anders.txt"), "P\r\nA\r\n1\r\n");
        const QStringList AndereZusammenfassungen = {"A1 ", "", "", ""};
        const QString Gezeigt = QStringLiteral("Zug\uFFFDge-\uFFFD.txt");
        const QString Name = DateinameAlsText(Roh);
        QCOMPARE(DateinameAlsBytes(Name), Roh);
        QCOMPARE(DateinameAlsText("Herst\xc3\xa4llen.txt"), QStringLiteral("Herställen.txt"));
        QCOMPARE(DateinameZumZeigen(Name), DateinameZumZeigen(QString::fromUtf8(Roh)));

        // The command line: the program hands on the bytes of its argument as this text.
        Form->LadeSobaldGezeigt(DateinameAlsText(Roh));
        QTRY_COMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(DateiLabel(*Form)->text(), Gezeigt);
        QVERIFY(Form->windowTitle().startsWith(Gezeigt + QStringLiteral("[*]")));

        // The open dialog, which shows the name as Qt reads it.
        Form->LadeDatei(Anders);
        WarteBisFrei();
        QCOMPARE(Zusammenfassungen(), AndereZusammenfassungen);
        Lade(QString::fromUtf8(Roh));
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(Form->ZuletztGeoeffnet().first(), Name);

        // The recent files, after a restart.
        Form->LadeDatei(Anders);
        WarteBisFrei();
        NeuesFenster();
        QCOMPARE(Form->ZuletztGeoeffnet(), (QStringList{AbsoluterDateiname(Anders), Name}));
        QAction* Eintrag = ZuletztMenu(*Form)->actions().value(1);
        QVERIFY(Eintrag != nullptr);
        QVERIFY(Eintrag->isEnabled());
        QCOMPARE(Eintrag->text(), QStringLiteral("&2 ") + Gezeigt);
        Eintrag->trigger();
        WarteBisFrei();
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);

        // A drop, whose URL holds the bytes percent-encoded.
        Form->LadeDatei(Anders);
        WarteBisFrei();
        QMimeData Daten;
        Daten.setData(QStringLiteral("text/uri-list"),
                      "file://" + Roh.toPercentEncoding("/") + "\r\n");
        QWidget* Ziel = AnweisungListBox(*Form)->viewport();
        const QPoint Stelle = Ziel->rect().center();
        QDragEnterEvent Betreten(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Ziel, &Betreten);
        QVERIFY(Betreten.isAccepted());
        QDropEvent Ablegen(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Ziel, &Ablegen);
        QTRY_COMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        WarteBisFrei();

        // A save into it replaces the file of those bytes and makes no other.
        struct stat Vorher {};
        QCOMPARE(::stat(Roh.constData(), &Vorher), 0);
        QVERIFY(Bearbeitung(*Form)->Speichern());
        struct stat Nachher {};
        QCOMPARE(::stat(Roh.constData(), &Nachher), 0);
        QVERIFY(Nachher.st_ino != Vorher.st_ino);
        QStringList Namen;
        DIR* Liste = ::opendir(QFile::encodeName(Hier.path()).constData());
        QVERIFY(Liste != nullptr);
        while (const dirent* e = ::readdir(Liste)) {
            Namen << DateinameAlsText(e->d_name);
        }
        ::closedir(Liste);
        Namen.sort();
        QCOMPARE(Namen, (QStringList{".", "..", DateinameAlsText(Roh.mid(Roh.lastIndexOf('/') + 1)),
                                     "anders.txt"}));
    }

    void unexpectedExceptionShowsTheBoxAndTheWindowGoesOn() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        // Only planning is replaced, and it throws in place of the run. The exception must end up
        // as a message box and leave the window free again, since Berechne waits for that.
        Form->SetzeKern(
            {StandardKern().Laden, [](TPlanungslauf&) { throw std::logic_error("kaputt"); }});
        QString Meldung;
        MerkeFehler(&Meldung);
        Berechne();
        QCOMPARE(Meldung,
                 QStringLiteral("Der Befehl wurde wegen eines unerwarteten Fehlers abgebrochen."));
        Form->SetzeKern({StandardKern().Laden, [](TPlanungslauf&) { throw std::bad_alloc(); }});
        // Armed anew before each command, since each armed answer serves one box. The lack of
        // memory has a text of its own, unlike other exceptions.
        MerkeFehler(&Meldung);
        Berechne();
        QCOMPARE(Meldung, QStringLiteral("Zu wenig Arbeitsspeicher."));
        // An int is no std::exception, so a handler for that class alone would let it through. It
        // is thrown from loading, so that both halves of the core are covered.
        Form->SetzeKern(
            {[](TLadevorgang&, const std::string&) { throw 42; }, StandardKern().Berechnen});
        MerkeFehler(&Meldung);
        Form->LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        WarteBisFrei();
        QCOMPARE(Meldung,
                 QStringLiteral("Der Befehl wurde wegen eines unerwarteten Fehlers abgebrochen."));

        // With the standard core back, the run works on the data loaded at the start: neither the
        // failed runs nor the failed load have changed it.
        Form->SetzeKern(StandardKern());
        QVERIFY(Form->isVisible());
        Berechne();
        QCOMPARE(Liste(), BeispielListe);
    }

    void helpMenu() {
        Aktiviere();
        QTest::keyClick(Form, Qt::Key_F1);
        auto* Text = Form->findChild<QTextBrowser*>();
        QVERIFY(Text != nullptr);
        QVERIFY(Text->window()->isVisible());
        QCOMPARE(Text->window()->windowTitle(), QStringLiteral("Dateiformat"));
        const QString Inhalt = Text->toPlainText();
        QVERIFY(Inhalt.contains(QStringLiteral("Herställen\nC\n4\n-\nKonsuweiler")));
        QVERIFY(Inhalt.contains(QStringLiteral("4294967295")));
        // Plain words for a crew: the bytes and the arithmetic stay in the man page.
        for (const char* Fachwort : {"CR LF", " LF", "modulo", "Byte 26", "Strg-Z", "2³²"}) {
            QVERIFY2(!Inhalt.contains(QString::fromUtf8(Fachwort)), Fachwort);
        }
        Text->window()->close();

        QString Ueber;
        BeimNaechstenDialog<QMessageBox>([&Ueber](QMessageBox* Box) {
            Ueber = Box->text();
            QCOMPARE(Box->windowTitle(), QStringLiteral("Über Gleisort"));
            Box->accept();
        });
        UeberAction(*Form)->trigger();
        QVERIFY(Ueber.contains(QStringLiteral(PROJEKT_VERSION)));
        QVERIFY(Ueber.contains(QStringLiteral("Lizenz")));
    }

    void quitClosesTheWindow() {
        Aktiviere();
        QTest::keyClick(Form, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!Form->isVisible());
        QCOMPARE(QSettings().value(QStringLiteral("Fenster/Lage")).toPoint(), Form->pos());
        QCOMPARE(QSettings().value(QStringLiteral("Fenster/Groesse")).toSize(), Form->size());
    }

    // What an earlier version kept comes back once, and goes for the new keys.
    void anEarlierVersionsGeometryIsRead() {
        const QRect Frei = Form->screen()->availableGeometry();
        Form->move(Frei.topLeft() + QPoint(50, 40));
        const QByteArray Alt = Form->saveGeometry();
        delete Form;
        Form = nullptr;
        QSettings().setValue(QStringLiteral("Fenster/Geometrie"), Alt);
        Form = new TGleisortForm;
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        QCOMPARE(Form->pos(), Frei.topLeft() + QPoint(50, 40));
        QVERIFY(Form->close());
        QVERIFY(!QSettings().contains(QStringLiteral("Fenster/Geometrie")));
    }
};

int main(int argc, char** argv) {
    // The value returned becomes the exit status of the test program, by which a test runner tells
    // success from failure.
    return FuehreFensterTestAus<TFensterTest>(argc, argv, __FILE__);
}

#include "fenster_test.moc"
