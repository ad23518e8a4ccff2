// The window on a real X server (Xvfb, started by mit_xvfb.sh): what only a real window system
// shows. Keys and clicks go in through the window system's path, so popups take them as they
// would take a user's.
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "planner/zugtabelle.h"
#include "ui/fensterlage.h"
#include "ui/gleisortform.h"
#include "ui/klientbereich.h"
#include "ui/planbild.h"

#include "fenster_hilfen.h"

namespace {

// Runs Handlung inside the file dialog's own event loop once the dialog is shown and active.
void ImDialog(std::function<void(QFileDialog*)> Handlung) {
    auto* Uhr = new QTimer;
    Uhr->setInterval(10);
    QElapsedTimer Seit;
    Seit.start();
    QObject::connect(Uhr, &QTimer::timeout, [Uhr, Handlung, Seit] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const bool Bereit = Dialog != nullptr && Dialog->isVisible() && Dialog->isActiveWindow();
        if (!Bereit && Seit.elapsed() <= 30000) {
            return;
        }
        Uhr->stop();
        Uhr->deleteLater();
        if (!Bereit) {
            QFAIL("the file dialog did not open");
        }
        Handlung(Dialog);
    });
    Uhr->start();
}

void Tippe(QWindow* Fenster, const QString& Text) {
    for (const QChar Zeichen : Text) {
        QTest::keyClick(Fenster, Zeichen.toLatin1());
    }
}

// A click as the window system delivers it: to the window at the button's place.
void Klicke(QWidget* Knopf) {
    QWindow* Fenster = Knopf->window()->windowHandle();
    const QPoint Stelle = Fenster->mapFromGlobal(Knopf->mapToGlobal(Knopf->rect().center()));
    QTest::mouseClick(Fenster, Qt::LeftButton, Qt::NoModifier, Stelle);
}

QWidget* OffenesErgaenzungsPopup(QFileDialog* Dialog) {
    for (QCompleter* Ergaenzung : Dialog->findChildren<QCompleter*>()) {
        if (Ergaenzung->popup() != nullptr && Ergaenzung->popup()->isVisible()) {
            return Ergaenzung->popup();
        }
    }
    return nullptr;
}

} // namespace

class TFensterXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // A name typed into Qt's dialog and accepted with Return, while the name completion shows
    // its popup: the next click on the window must reach "Kopplungen berechnen".
    void firstClickAfterTheDialogCounts() {
        TGleisortForm Form;
        Form.show();
        Form.activateWindow(); // no window manager does it here
        QVERIFY(QTest::qWaitForWindowActive(&Form));
        const QString Beispiel = QFINDTESTDATA("../examples/beispiel.txt");
        ZugdatenOpenDialog(Form)->setDirectory(QFileInfo(Beispiel).absolutePath());
        ZugdatenOpenDialog(Form)->setOption(QFileDialog::DontUseNativeDialog);

        bool PopupGesehen = false;
        ImDialog([&PopupGesehen](QFileDialog* Dialog) {
            auto* Feld = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(Feld != nullptr);
            Tippe(Dialog->windowHandle(), QStringLiteral("beispiel.txt"));
            PopupGesehen =
                QTest::qWaitFor([Dialog] { return OffenesErgaenzungsPopup(Dialog) != nullptr; });
            QCOMPARE(Feld->text(), QStringLiteral("beispiel.txt"));
            QTest::keyClick(Dialog->windowHandle(), Qt::Key_Return);
        });
        Klicke(DatenLadenButton(Form));
        QVERIFY(PopupGesehen);             // else the test would not show the fault
        QTRY_VERIFY(!Form.Beschaeftigt()); // the load runs in the worker
        QVERIFY(KopplungsButton(Form)->isEnabled());
        QCOMPARE(QApplication::activePopupWidget(), nullptr);

        Klicke(KopplungsButton(Form));
        QTRY_COMPARE(AnweisungListBox(Form)->count(), 12);
        QCOMPARE(AnweisungListBox(Form)->item(11)->text(),
                 QStringLiteral("Anzahl der Koppelvorgänge: 4"));
    }

    // The list rows are 13 pixels high on a screen of 96 dpi and grow in proportion on one of
    // a higher resolution, by Qt's scaling (ctest runs this once more with QT_SCALE_FACTOR=2) or
    // by a higher logical resolution; never below the text.
    void rowHeightFollowsTheScreensResolution() {
        TGleisortForm Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTRY_VERIFY(!Form.Beschaeftigt() && KopplungsButton(Form)->isEnabled());
        KopplungsButton(Form)->click();
        QTRY_COMPARE(AnweisungListBox(Form)->count(), 12);
        const QListWidget& Liste = *AnweisungListBox(Form);
        const int Dpi = Liste.logicalDpiY();
        const qreal Faktor = Liste.devicePixelRatioF();
        const int Text = QFontMetrics(Liste.font()).height();
        const int Erwartet = std::max((13 * Dpi + 48) / 96, Text);
        QCOMPARE(Liste.visualItemRect(Liste.item(0)).height(), Erwartet);
        QCOMPARE(Liste.visualItemRect(Liste.item(5)).top(), 5 * Erwartet);
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
            // Twice the start layout's 13 pixels on the screen itself.
            QCOMPARE(Faktor, 2.0);
            QCOMPARE(qRound(Liste.visualItemRect(Liste.item(0)).height() * Faktor), 26);
        }
    }

    // The first start on any screen: inside its free area, at the start position where it fits
    // there, with the start layout where the screen is tall enough for it.
    void windowsOpenInsideTheScreen() {
        std::unique_ptr<TGleisortForm> Form(ZeigeNeuesFenster());
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        const QRect Frei = Form->screen()->availableGeometry();
        QTRY_VERIFY2(Frei.contains(Form->frameGeometry()), qPrintable(Lage(*Form)));
        const bool Passt = Frei.contains(QRect(QPoint(358, 166), Form->frameGeometry().size()));
        if (Passt) {
            QCOMPARE(Form->pos(), QPoint(358, 166));
        }
        if (Frei.height() >= 600) {
            QCOMPARE(Klientbereich(*Form)->size(), QSize(404, 427));
        }
        // The list and its buttons are on the screen, the status bar too.
        for (QWidget* Teil : {static_cast<QWidget*>(AnweisungListBox(*Form)),
                              static_cast<QWidget*>(KopplungsButton(*Form)),
                              static_cast<QWidget*>(Form->statusBar())}) {
            QVERIFY(Frei.contains(QRect(Teil->mapToGlobal(QPoint(0, 0)), Teil->size())));
        }
        // A kept geometry off this screen comes back onto it.
        Form->move(Frei.right() - 50, Frei.bottom() - 40);
        QVERIFY(Form->close());
        Form.reset(new TGleisortForm);
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        QTRY_VERIFY2(Frei.contains(Form->frameGeometry()), qPrintable(Lage(*Form)));
    }

    // The Gleisbild opens beside the main window wherever the screen has room for both, and
    // never over its list and buttons then; always inside the screen.
    void gleisbildBesideTheMainWindow() {
        std::unique_ptr<TGleisortForm> Form(ZeigeNeuesFenster());
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTRY_VERIFY(!Form->Beschaeftigt() && KopplungsButton(*Form)->isEnabled());
        KopplungsButton(*Form)->click();
        QTRY_COMPARE(AnweisungListBox(*Form)->count(), 12);
        Planbild(*Form)->GleisbildAction->trigger();
        TGleisbildFenster* Bild = Planbild(*Form)->Fenster;
        QVERIFY(QTest::qWaitForWindowExposed(Bild));
        PruefeNebeneinander(*Form, *Bild);
    }

    // The main window widening for long texts does not cover the Gleisbild.
    void aWideningMainWindowKeepsClearOfTheGleisbild() {
        std::unique_ptr<TGleisortForm> Form(ZeigeNeuesFenster());
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Planbild(*Form)->GleisbildAction->trigger();
        TGleisbildFenster* Bild = Planbild(*Form)->Fenster;
        QVERIFY(QTest::qWaitForWindowExposed(Bild));
        const int Vorher = Form->frameGeometry().width();
        Form->LadeDatei(QFINDTESTDATA("../examples/zehn_gruppen.txt"));
        QTRY_VERIFY(!Form->Beschaeftigt() && KopplungsButton(*Form)->isEnabled());
        KopplungsButton(*Form)->click();
        QTRY_VERIFY(AnweisungListBox(*Form)->count() > 40);
        QTRY_VERIFY(!Form->Beschaeftigt());
        QVERIFY(Form->frameGeometry().width() >= Vorher);
        PruefeNebeneinander(*Form, *Bild);
    }

    // With a window manager's frame around it, the window comes back where it was, start after
    // start: the frame's corner, not the client's, and at any scale.
    void placeHoldsOverManyStarts() {
        std::unique_ptr<TGleisortForm> Form(ZeigeNeuesFenster());
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        const QRect Frei = Form->screen()->availableGeometry();
        const QPoint Stelle = Frei.topLeft() + QPoint(31, 27);
        Form->move(Stelle);
        QTRY_COMPARE(Form->frameGeometry().topLeft(), Stelle);
        const QSize Groesse = Form->size();
        for (int Start = 0; Start < 4; ++Start) {
            QVERIFY(Form->close());
            Form.reset(new TGleisortForm);
            Form->show();
            QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
            QTest::qWait(200); // the window manager frames and places it
            QCOMPARE(Form->frameGeometry().topLeft(), Stelle);
            QCOMPARE(Form->size(), Groesse);
        }
    }

private:
    static QString Lage(const QWidget& w) {
        const QRect r = w.frameGeometry();
        const QRect f = w.screen()->availableGeometry();
        return QStringLiteral("%1,%2 %3x%4 in %5x%6")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(f.width())
            .arg(f.height());
    }

    static void PruefeNebeneinander(const TGleisortForm& Form, const TGleisbildFenster& Bild) {
        const QRect Frei = Form.screen()->availableGeometry();
        QTRY_VERIFY2(Frei.contains(Form.frameGeometry()), qPrintable(Lage(Form)));
        QTRY_VERIFY2(Frei.contains(Bild.frameGeometry()), qPrintable(Lage(Bild)));
        const bool Platz =
            Frei.width() >= Form.frameGeometry().width() + FensterLuecke + GleisbildLesbar ||
            Frei.height() >= Form.frameGeometry().height() + FensterLuecke + GleisbildLesbarHoch;
        if (Platz) {
            QTRY_VERIFY2(!Form.frameGeometry().intersects(Bild.frameGeometry()),
                         qPrintable(Lage(Form) + " / " + Lage(Bild)));
            QVERIFY(Bild.width() >= std::min(GleisbildLesbar, Frei.width()) - 40 ||
                    Bild.height() >= GleisbildLesbarHoch - 40);
        }
    }
};

int main(int argc, char** argv) {
    // On the X server that mit_xvfb.sh started.
    return FuehreFensterTestAus<TFensterXvfbTest>(argc, argv, __FILE__, "xcb");
}

#include "fenster_xvfb_test.moc"
