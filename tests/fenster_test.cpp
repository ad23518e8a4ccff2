// The window through its real widgets and the real file dialog, headless. A timer finds the open
// modal dialog and answers it as a user would.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "planner/zugtabelle.h"
#include "ui/gleisortform.h"

namespace {

// Runs Handlung on the next modal dialog of type TDialog once it is shown and active, as only
// then can a user type into it. Before activation the name field has no focus, and the file
// dialog then keeps the proposed file selected beside a typed path. Waiting for the type keeps
// two pending answers (a file to choose, then the error that follows) apart, whichever timer
// fires first. When the dialog does not come, a wrong one is closed and the test fails instead
// of waiting forever.
template <typename TDialog> void BeimNaechstenDialog(std::function<void(TDialog*)> Handlung) {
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
            return;
        }
        if (auto* Falsch = qobject_cast<QDialog*>(Offen)) {
            Falsch->reject();
        }
        QFAIL("the expected dialog did not open");
    });
    Uhr->start();
}

QPushButton* Knopf(QWidget* Dialog, QDialogButtonBox::StandardButton Art) {
    auto* Knoepfe = Dialog->findChild<QDialogButtonBox*>();
    return Knoepfe ? Knoepfe->button(Art) : nullptr;
}

// Types Pfad into the file dialog and opens it; an optional check sees the dialog first.
void WaehleDatei(const QString& Pfad, std::function<void(QFileDialog*)> Pruefe = {}) {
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

void BrichDialogAb() {
    BeimNaechstenDialog<QFileDialog>([](QFileDialog* Dialog) {
        QPushButton* Abbrechen = Knopf(Dialog, QDialogButtonBox::Cancel);
        QVERIFY(Abbrechen != nullptr);
        QCOMPARE(QString(Abbrechen->text()).remove('&'), QStringLiteral("Abbrechen"));
        Abbrechen->click();
    });
}

// Answers the error box that follows and keeps its text.
void MerkeFehler(QString* Text) {
    BeimNaechstenDialog<QMessageBox>([Text](QMessageBox* Box) {
        *Text = Box->text();
        QCOMPARE(Box->icon(), QMessageBox::Critical);
        QAbstractButton* Ok = Box->button(QMessageBox::Ok);
        QVERIFY(Ok != nullptr);
        QCOMPARE(QString(Ok->text()).remove('&'), QStringLiteral("OK"));
        Ok->click();
    });
}

const QStringList BeispielListe = {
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

} // namespace

class TFensterTest : public QObject {
    Q_OBJECT

private:
    TGleisortForm* Form = nullptr;
    QTemporaryDir Ordner;

    QString Schreibe(const QString& Name, const QByteArray& Inhalt) {
        QFile Datei(Ordner.filePath(Name));
        if (!Datei.open(QIODevice::WriteOnly) || Datei.write(Inhalt) != Inhalt.size()) {
            qFatal("cannot write the test file");
        }
        return Datei.fileName();
    }

    QStringList Liste() const {
        QStringList Eintraege;
        for (int i = 0; i < Form->AnweisungListBox->count(); ++i) {
            Eintraege << Form->AnweisungListBox->item(i)->text();
        }
        return Eintraege;
    }

    QStringList Zusammenfassungen() const {
        return {Form->ProdudorfLabel->text(), Form->HerstaellenLabel->text(),
                Form->KonsuweilerLabel->text(), Form->VerberauLabel->text()};
    }

    void Lade(const QString& Pfad) {
        WaehleDatei(Pfad);
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
    }

    void Berechne() { QTest::mouseClick(Form->KopplungsButton, Qt::LeftButton); }

private slots:
    void init() {
        ZugTabelle = {};
        GruppenAnzahl = {};
        Form = new TGleisortForm;
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
    }

    void cleanup() {
        delete Form;
        Form = nullptr;
    }

    void startState() {
        QCOMPARE(GleisortForm, Form);
        QCOMPARE(Form->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        QCOMPARE(Form->size(), QSize(404, 427));
        for (QLabel* Wert :
             {Form->ProdudorfLabel, Form->HerstaellenLabel, Form->KonsuweilerLabel,
              Form->VerberauLabel, Form->KonsuZugfolgeLabel, Form->VerbeZugfolgeLabel}) {
            QCOMPARE(Wert->text(), QString());
            QCOMPARE(Wert->width(), 3);
        }
        QCOMPARE(Form->AnweisungListBox->count(), 0);
        QVERIFY(Form->DatenLadenButton->isEnabled());
        QVERIFY(!Form->KopplungsButton->isEnabled());
        QCOMPARE(Form->AnweisungListBox->geometry(), QRect(14, 120, 387, 305));
        QCOMPARE(Form->KopplungsButton->geometry(), QRect(16, 48, 121, 25));
        QCOMPARE(Form->ZugdatenOpenDialog->nameFilters(), QStringList{"Zugdaten (*.txt)"});
        QCOMPARE(Form->ZugdatenOpenDialog->defaultSuffix(), QStringLiteral("txt"));
        QCOMPARE(Form->ZugdatenOpenDialog->directory(), QDir::current());
    }

    void tabOrder() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(Form->KopplungsButton->isEnabled());
        QApplication::setActiveWindow(Form);
        Form->AnweisungListBox->setFocus();
        QCOMPARE(QApplication::focusWidget(), Form->AnweisungListBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form->DatenLadenButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form->KopplungsButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form->AnweisungListBox);
    }

    void loadAndPlanTheExample() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        QCOMPARE(Form->KonsuZugfolgeLabel->text(), QString());
        QCOMPARE(Form->VerbeZugfolgeLabel->text(), QString());
        QVERIFY(Form->KopplungsButton->isEnabled());
        QCOMPARE(Form->AnweisungListBox->count(), 0); // a load does not touch the list

        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        QCOMPARE(Form->KonsuZugfolgeLabel->text(), QStringLiteral("A3 C1 "));
        QCOMPARE(Form->VerbeZugfolgeLabel->text(), QStringLiteral("C3 B2 "));
    }

    void cancellingChangesNothing() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const TZugTabelle Vorher = ZugTabelle;
        BrichDialogAb();
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QVERIFY(ZugTabelle == Vorher);
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        QCOMPARE(Form->KonsuZugfolgeLabel->text(), QStringLiteral("A3 C1 "));
        QCOMPARE(Liste(), BeispielListe);
        QVERIFY(Form->KopplungsButton->isEnabled());
    }

    void missingFileShowsTheLoadersError() {
        QString Meldung;
        WaehleDatei(Ordner.filePath("fehlt.txt"));
        MerkeFehler(&Meldung);
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QCOMPARE(Meldung, QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""}));
        QVERIFY(!Form->KopplungsButton->isEnabled());

        // After a good load, a failed one keeps the summaries, the table and the button.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const TZugTabelle Vorher = ZugTabelle;
        WaehleDatei(Schreibe("kaputt.txt", "P\nQ\n1\n\nH\nA\nviele\n"));
        MerkeFehler(&Meldung);
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QCOMPARE(Meldung, QStringLiteral("Ungültige numerische Eingabe."));
        QVERIFY(ZugTabelle == Vorher);
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        QVERIFY(Form->KopplungsButton->isEnabled());
    }

    void fileRemovedBetweenChoosingAndLoading() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const QString Pfad = Schreibe("gleich_weg.txt", "P\nA\n1\n");
        QString Meldung;
        WaehleDatei(Pfad, [Pfad](QFileDialog*) { QFile::remove(Pfad); });
        MerkeFehler(&Meldung);
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QCOMPARE(Meldung, QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
    }

    void secondLoadKeepsTheListAndAFruitlessRunLeavesIt() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        Lade(Schreibe("ohne_plan.txt", "P\r\nA\r\n1\r\n\r\nH\r\nA\r\n1\r\n\r\nK\r\nA\r\n1\r\n"
                                       "\r\nV\r\nB\r\n1\r\n"));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A1 ", "A1 ", "A1 ", "B1 "}));
        QCOMPARE(Form->KonsuZugfolgeLabel->text(), QString());
        QCOMPARE(Form->VerbeZugfolgeLabel->text(), QString());
        QCOMPARE(Liste(), BeispielListe);
        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        QCOMPARE(Form->KonsuZugfolgeLabel->text(), QString());
        QCOMPARE(MinKopplungen, KeinPlan);
    }

    void dialogProposesTheFileChosenLast() {
        const QString Pfad = QFINDTESTDATA("../examples/beispiel.txt");
        QString Vorschlag = QStringLiteral("(nicht geprüft)");
        WaehleDatei(Pfad, [&Vorschlag](QFileDialog* Dialog) {
            Vorschlag = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        });
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QCOMPARE(Vorschlag, QString()); // nothing chosen yet
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        WaehleDatei(Pfad, [&Vorschlag](QFileDialog* Dialog) {
            Vorschlag = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        });
        QTest::mouseClick(Form->DatenLadenButton, Qt::LeftButton);
        QCOMPARE(Vorschlag, QFileInfo(Pfad).fileName());
    }

    void valueLabelWidthFollowsItsText() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        const QFontMetrics Masse(Form->ProdudorfLabel->font());
        QCOMPARE(Form->ProdudorfLabel->width(), Masse.horizontalAdvance("A3 B2 "));
        QVERIFY(Form->ProdudorfLabel->width() > Masse.horizontalAdvance("A3 B2"));
        QVERIFY(Form->ProdudorfLabel->width() > Form->HerstaellenLabel->width());
        Berechne();
        QCOMPARE(Form->VerbeZugfolgeLabel->width(), Masse.horizontalAdvance("C3 B2 "));
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(Form->VerbeZugfolgeLabel->width(), 3);
    }
};

int main(int argc, char** argv) {
    // Headless, whoever runs the test.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    TFensterTest Test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&Test, argc, argv);
}

#include "fenster_test.moc"
