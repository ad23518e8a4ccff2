// Fixtures shared by the window's tests: the example and what the window shows of it, answering
// the modal dialogs that a command opens, and typing as a user types.
#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStringList>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "planner/zugtabelle.h"
#include "ui/anwendung.h"
#include "ui/gleisortform.h"
#include "ui/hintergrund.h"
#include "ui/klientbereich.h"
#include "ui/planbild.h"
#include "ui/titelbreite.h"
#include "ui/zugdatenbearbeitung.h"
#include "ui/zugdatendialog.h"

// A part of the main window, found by its object name as Qt's own tests find widgets; a name
// that finds nothing ends the test at once, with the name.
// Whether the status bar says Text: whole in its tip, and shown whole or, where a long path does
// not fit beside the file's name, cut with "…" after a beginning of Text.
inline bool MeldetKurz(const QStatusBar& Leiste, const QString& Text) {
    const QString Gezeigt = Leiste.currentMessage();
    const bool Gekuerzt = Gezeigt.endsWith(QStringLiteral("…")) && Gezeigt.size() > 1 &&
                          Text.startsWith(Gezeigt.chopped(1));
    return Leiste.toolTip() == Text && (Gezeigt == Text || Gekuerzt);
}

template <class T> T* Teil(const QObject& Form, const char* Name) {
    T* Gefunden = Form.findChild<T*>(QLatin1String(Name));
    if (Gefunden == nullptr) {
        qFatal("Das Hauptfenster hat kein %s", Name);
    }
    return Gefunden;
}
inline QListWidget* AnweisungListBox(const QObject& Form) {
    return Teil<QListWidget>(Form, "AnweisungListBox");
}
inline QPushButton* DatenLadenButton(const QObject& Form) {
    return Teil<QPushButton>(Form, "DatenLadenButton");
}
inline QPushButton* KopplungsButton(const QObject& Form) {
    return Teil<QPushButton>(Form, "KopplungsButton");
}
inline QFileDialog* ZugdatenOpenDialog(const QObject& Form) {
    return Teil<QFileDialog>(Form, "ZugdatenOpenDialog");
}
inline TKlientbereich* Klientbereich(const QObject& Form) {
    return Teil<TKlientbereich>(Form, "Klientbereich");
}
inline TZugdatenBearbeitung* Bearbeitung(const QObject& Form) {
    return Teil<TZugdatenBearbeitung>(Form, "Bearbeitung");
}
inline TPlanbild* Planbild(const QObject& Form) {
    return Teil<TPlanbild>(Form, "Planbild");
}
inline THintergrund* Hintergrund(const QObject& Form) {
    return Teil<THintergrund>(Form, "Hintergrund");
}
inline QLabel* ProdudorfBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "ProdudorfBeschriftung");
}
inline QLabel* HerstaellenBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "HerstaellenBeschriftung");
}
inline QLabel* KonsuweilerBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "KonsuweilerBeschriftung");
}
inline QLabel* VerberauBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "VerberauBeschriftung");
}
inline QLabel* KonsuweilerLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "KonsuweilerLabel");
}
inline QLabel* HerstaellenLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "HerstaellenLabel");
}
inline QLabel* ProdudorfLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "ProdudorfLabel");
}
inline QLabel* VerberauLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "VerberauLabel");
}
inline QLabel* KonsuZugfolgeLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "KonsuZugfolgeLabel");
}
inline QLabel* VerbeZugfolgeLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "VerbeZugfolgeLabel");
}
inline QLabel* KonsuweilerFolgeBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "KonsuweilerFolgeBeschriftung");
}
inline QLabel* VerberauFolgeBeschriftung(const QObject& Form) {
    return Teil<QLabel>(Form, "VerberauFolgeBeschriftung");
}
inline QLabel* StatusLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "StatusLabel");
}
inline QLabel* DateiLabel(const QObject& Form) {
    return Teil<QLabel>(Form, "DateiLabel");
}
inline QAction* DatenLadenAction(const QObject& Form) {
    return Teil<QAction>(Form, "DatenLadenAction");
}
inline QAction* BeendenAction(const QObject& Form) {
    return Teil<QAction>(Form, "BeendenAction");
}
inline QAction* KopplungenAction(const QObject& Form) {
    return Teil<QAction>(Form, "KopplungenAction");
}
inline QAction* PlanKopierenAction(const QObject& Form) {
    return Teil<QAction>(Form, "PlanKopierenAction");
}
inline QAction* DateiformatAction(const QObject& Form) {
    return Teil<QAction>(Form, "DateiformatAction");
}
inline QAction* UeberAction(const QObject& Form) {
    return Teil<QAction>(Form, "UeberAction");
}
inline QMenu* DateiMenu(const QObject& Form) {
    return Teil<QMenu>(Form, "DateiMenu");
}
inline QMenu* ZuletztMenu(const QObject& Form) {
    return Teil<QMenu>(Form, "ZuletztMenu");
}
inline QMenu* PlanMenu(const QObject& Form) {
    return Teil<QMenu>(Form, "PlanMenu");
}
inline QMenu* HilfeMenu(const QObject& Form) {
    return Teil<QMenu>(Form, "HilfeMenu");
}

// examples/beispiel.txt as a table, and what the window shows after planning it.
inline TZugTabelle BeispielTabelle() {
    TZugTabelle T{};
    T[0][0] = {'A', 3};
    T[0][1] = {'B', 2};
    T[1][0] = {'C', 4};
    T[2][0] = {'A', 3};
    T[2][1] = {'C', 1};
    T[3][0] = {'B', 2};
    T[3][1] = {'C', 3};
    return T;
}
inline constexpr TGruppenAnzahl BeispielAnzahl = {2, 1, 2, 2};

inline const QStringList BeispielListe = {
    "Lok von Produdorf fährt nach Konsuweiler",
    "Lok von Herställen fährt nach Verberau",
    "A3 von Produdorf nach Konsuweiler",
    "C3 von Herställen nach Verberau",
    "beide Züge abkoppeln",
    "ankoppeln des Zugs aus Produdorf an den Zug nach Verberau",
    "B2 von Produdorf nach Verberau",
    "ankoppeln des Zugs aus Herställen an den Zug nach Konsuweiler",
    "C1 von Herställen nach Konsuweiler",
    "",
    "Koppelvorgänge abgeschlossen",
    "Anzahl der Koppelvorgänge: 4",
};

inline const QStringList BeispielZusammenfassungen = {"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "};

// The status bar after a complete run over the example.
inline const QString BeispielZustand =
    QStringLiteral("Plan mit 4 Koppelvorgängen, nachweislich der beste");

// A new main window on an empty task with no saved settings, shown; the caller waits for it to
// be exposed.
inline TGleisortForm* ZeigeNeuesFenster() {
    QSettings().clear();
    auto* Form = new TGleisortForm;
    Form->show();
    return Form;
}

// The instruction list's lines, in order.
inline QStringList ListenZeilen(const TGleisortForm& Form) {
    QStringList Zeilen;
    for (int i = 0; i < AnweisungListBox(Form)->count(); ++i) {
        Zeilen << AnweisungListBox(Form)->item(i)->text();
    }
    return Zeilen;
}

// The four station summaries in station order.
inline QStringList ZusammenfassungenDes(const TGleisortForm& Form) {
    return {ProdudorfLabel(Form)->text(), HerstaellenLabel(Form)->text(),
            KonsuweilerLabel(Form)->text(), VerberauLabel(Form)->text()};
}

// Writes a test file whole or ends the test program: a test must not go on with half a fixture.
inline QString SchreibeTestdatei(const QString& Pfad, const QByteArray& Inhalt) {
    QFile Datei(Pfad);
    if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Inhalt) != Inhalt.size()) {
        qFatal("cannot write the test file");
    }
    return Datei.fileName();
}

inline QByteArray LiesDatei(const QString& Pfad) {
    QFile Datei(Pfad);
    return Datei.open(QIODevice::ReadOnly) ? Datei.readAll() : QByteArray("(fehlt)");
}

// Runs Handlung on the next modal dialog of type TDialog once it is shown and active, as only
// then can a user type into it. Before activation the name field has no focus, and the file
// dialog then keeps the proposed file selected beside a typed path. Waiting for the type keeps
// two pending answers (a file to choose, then the error that follows) apart, whichever timer
// fires first. When the dialog does not come, a wrong one is closed and the test fails instead
// of waiting forever.
template <typename TDialog>
inline void BeimNaechstenDialog(std::function<void(TDialog*)> Handlung) {
    auto* Uhr = new QTimer;
    Uhr->setInterval(10);
    QElapsedTimer Seit;
    Seit.start();
    QObject::connect(Uhr, &QTimer::timeout, [Uhr, Handlung, Seit] {
        QWidget* Offen = QApplication::activeModalWidget();
        auto* Dialog = qobject_cast<TDialog*>(Offen);
        const bool Bereit = Dialog != nullptr && Dialog->isVisible() && Dialog->isActiveWindow();
        if (!Bereit && Seit.elapsed() <= 30000) {
            return;
        }
        Uhr->stop();
        Uhr->deleteLater();
        if (Bereit) {
            Handlung(Dialog);
            // A check that failed inside Handlung left it early: the dialog must not stay open
            // and hold up the test.
            if (QTest::currentTestFailed() && Dialog->isVisible()) {
                Dialog->reject();
            }
            return;
        }
        if (auto* Falsch = qobject_cast<QDialog*>(Offen)) {
            Falsch->reject();
        }
        QFAIL("the expected dialog did not open");
    });
    Uhr->start();
}

inline QPushButton* Knopf(QWidget* Dialog, QDialogButtonBox::StandardButton Art) {
    auto* Knoepfe = Dialog->findChild<QDialogButtonBox*>();
    return Knoepfe ? Knoepfe->button(Art) : nullptr;
}

// Types Pfad into the file dialog and opens it; an optional check sees the dialog first.
inline void WaehleDatei(const QString& Pfad, std::function<void(QFileDialog*)> Pruefe = {}) {
    BeimNaechstenDialog<QFileDialog>([Pfad, Pruefe](QFileDialog* Dialog) {
        if (Pruefe) {
            Pruefe(Dialog);
        }
        auto* Feld = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(Feld != nullptr);
        if (!Feld->hasFocus()) {
            Dialog->reject();
            QFAIL("the name field has no focus in the active dialog");
        }
        Feld->setText(Pfad);
        QPushButton* Oeffnen = Knopf(Dialog, QDialogButtonBox::Open);
        QVERIFY(Oeffnen != nullptr);
        QCOMPARE(QString(Oeffnen->text()).remove('&'), QStringLiteral("Öffnen"));
        Oeffnen->click();
    });
}

inline void BrichDialogAb(std::function<void(QFileDialog*)> Pruefe = {}) {
    BeimNaechstenDialog<QFileDialog>([Pruefe](QFileDialog* Dialog) {
        if (Pruefe) {
            Pruefe(Dialog);
        }
        QPushButton* Abbrechen = Knopf(Dialog, QDialogButtonBox::Cancel);
        QVERIFY(Abbrechen != nullptr);
        QCOMPARE(QString(Abbrechen->text()).remove('&'), QStringLiteral("Abbrechen"));
        Abbrechen->click();
    });
}

// Answers the error box that follows and keeps its text, and the line below it that names the
// file.
inline void MerkeFehler(QString* Text, QString* Datei = nullptr) {
    BeimNaechstenDialog<QMessageBox>([Text, Datei](QMessageBox* Box) {
        *Text = Box->text();
        if (Datei != nullptr) {
            *Datei = Box->informativeText();
        }
        QCOMPARE(Box->icon(), QMessageBox::Critical);
        QCOMPARE(Box->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        // Wide enough that the window manager shows the title whole.
        QVERIFY(Box->width() >= MeldungsTitelBreite(Box->windowTitle()));
        QAbstractButton* Ok = Box->button(QMessageBox::Ok);
        QVERIFY(Ok != nullptr);
        QCOMPARE(QString(Ok->text()).remove('&'), QStringLiteral("OK"));
        Ok->click();
    });
}

// Answers the edit dialog's question before it drops its changes, after checking that it asks
// with its two buttons and keeps the table on Return and Esc. Antwort: "Verwerfen", "Weiter
// bearbeiten", or the key "Esc" or "Return" sent to the question's focus.
inline void BeantworteVerwerfen(const QString& Antwort, bool* Gefragt = nullptr) {
    BeimNaechstenDialog<QMessageBox>([Antwort, Gefragt](QMessageBox* Box) {
        if (Gefragt != nullptr) {
            *Gefragt = true;
        }
        QCOMPARE(Box->text(), TZugdatenDialog::VerwerfenFrage);
        QCOMPARE(Box->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        QStringList Knoepfe;
        QAbstractButton* Verwerfen = nullptr;
        QAbstractButton* Weiter = nullptr;
        for (QAbstractButton* Knopf : Box->buttons()) {
            Knoepfe << Knopf->text();
            (Knopf->text() == QStringLiteral("&Verwerfen") ? Verwerfen : Weiter) = Knopf;
        }
        Knoepfe.sort();
        QCOMPARE(Knoepfe, (QStringList{"&Verwerfen", "&Weiter bearbeiten"}));
        QCOMPARE(static_cast<QAbstractButton*>(Box->defaultButton()), Weiter);
        QCOMPARE(Box->escapeButton(), Weiter);
        if (Antwort == QStringLiteral("Esc") || Antwort == QStringLiteral("Return")) {
            QWidget* Fokus = QApplication::focusWidget();
            QTest::keyClick(Fokus != nullptr ? Fokus : Box,
                            Antwort == QStringLiteral("Esc") ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            (Antwort == QStringLiteral("Verwerfen") ? Verwerfen : Weiter)->click();
        }
    });
}

// Keys go where a user's keys go: to the widget with the focus.
inline void Tippe(const QString& Text) {
    for (QChar c : Text) {
        if (c.unicode() < 128) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            continue;
        }
        // Beyond ASCII the key code of a Latin-1 letter is its capital's code point.
        const auto Taste = static_cast<Qt::Key>(c.toUpper().unicode());
        for (auto Art : {QTest::Press, QTest::Release}) {
            QTest::sendKeyEvent(Art, QApplication::focusWidget(), Taste, QString(c),
                                Qt::NoModifier);
        }
    }
}

inline void Taste(int Taste, Qt::KeyboardModifiers Umschalter = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Taste), Umschalter);
}

// Makes a cell of a dialog's table the current one, as a click on it does.
inline void WaehleZelle(QTableView* Gruppen, int Zeile, int Spalte) {
    Gruppen->setCurrentIndex(Gruppen->model()->index(Zeile, Spalte));
}

// A cell's text as the table shows it.
inline QString Zellentext(const QTableView* Gruppen, int Zeile, int Spalte) {
    return Gruppen->model()->index(Zeile, Spalte).data().toString();
}

// A new group at the end of station s, typed in as a user types it: the add button, the type,
// Tab, the count, Return.
inline void TippeGruppe(TZugdatenDialog& Dialog, TStation s, const QString& Typ,
                        const QString& Anzahl) {
    QTableView* Gruppen = Dialog.Stationen[s].GruppenTabelle;
    WaehleZelle(Gruppen, Gruppen->model()->rowCount() - 1, 0);
    QTest::mouseClick(Dialog.Stationen[s].HinzufuegenButton, Qt::LeftButton);
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
    Tippe(Typ);
    Taste(Qt::Key_Tab);
    Tippe(Anzahl);
    Taste(Qt::Key_Return);
    // Return closes the field from the event loop, as it does between a user's keys.
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
}

// The text of a PDF as pdftotext reads it, its blanks made single.
inline QString PdfText(const QString& Pdf) {
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    if (!Text.waitForFinished(30000) || Text.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(Text.readAllStandardOutput()).simplified();
}

// The main of a window test: on the given platform (headless unless told otherwise), with the
// settings in a folder of the test's own, never the user's. Quelle is the test's source file,
// where QFINDTESTDATA looks.
template <typename TTest>
int FuehreFensterTestAus(int argc, char** argv, const char* Quelle,
                         const char* Plattform = "offscreen") {
    qputenv("QT_QPA_PLATFORM", Plattform);
    QTemporaryDir Einstellungen;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Einstellungen.path()));
    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    TTest Test;
#ifdef QT_TESTCASE_BUILDDIR
    QTest::setMainSourcePath(Quelle, QT_TESTCASE_BUILDDIR);
#else
    QTest::setMainSourcePath(Quelle);
#endif
    return QTest::qExec(&Test, argc, argv);
}
