// The edit dialog through its real widgets, headless: typed keys, buttons and shortcuts.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "planner/zugtabelle.h"
#include "ui/gleisortform.h"
#include "ui/zugdatendialog.h"

#include "fenster_hilfen.h"

class TZugdatenDialogTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TZugdatenDialog> Dialog;

    void Oeffne(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
        Dialog = std::make_unique<TZugdatenDialog>(Tabelle, Anzahl);
        Dialog->show();
        QApplication::setActiveWindow(Dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(Dialog.get()));
    }

    QTableWidget* Gruppen(TStation s) const { return Dialog->Stationen[s].GruppenTabelle; }

    QStringList Zeilen(TStation s) const {
        QStringList Ergebnis;
        for (int z = 0; z < Gruppen(s)->rowCount(); ++z) {
            const auto* Typ = Gruppen(s)->item(z, TZugdatenDialog::TypSpalte);
            const auto* Zahl = Gruppen(s)->item(z, TZugdatenDialog::AnzahlSpalte);
            Ergebnis << (Typ ? Typ->text() : "") + "|" + (Zahl ? Zahl->text() : "");
        }
        return Ergebnis;
    }

    QStringList Zusammenfassungen() const {
        QStringList Texte;
        for (const auto& Feld : Dialog->Stationen) {
            Texte << Feld.ZugTextLabel->text();
        }
        return Texte;
    }

    QPushButton* Ok() const { return Dialog->Knoepfe->button(QDialogButtonBox::Ok); }

    void NeueGruppe(TStation s, const QString& Typ, const QString& Anzahl) {
        TippeGruppe(*Dialog, s, Typ, Anzahl);
    }

private slots:
    void init() {
        ZugTabelle = {};
        GruppenAnzahl = {};
    }

    void cleanup() { Dialog.reset(); }

    void showsTheTableItIsGiven() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Zugdaten bearbeiten"));
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "B|2"}));
        QCOMPARE(Zeilen(1), (QStringList{"C|4"}));
        QCOMPARE(Zeilen(3), (QStringList{"B|2", "C|3"}));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        QCOMPARE(Dialog->WarnungLabel->text(), QString());
        QVERIFY(Ok()->isEnabled());
        QVERIFY(Dialog->Tabelle() == BeispielTabelle());
        QCOMPARE(Dialog->Anzahl(), BeispielAnzahl);
        QCOMPARE(Dialog->Stationen[0].BelegungLabel->text(),
                 QStringLiteral("2 von %1 Gruppen").arg(MaxGruppen));
    }

    void typedGroupsWithSmallLettersAndLiveSummary() {
        Oeffne({}, {});
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""}));
        QTest::mouseClick(Dialog->Stationen[2].HinzufuegenButton, Qt::LeftButton);
        Tippe("d");
        // Each keystroke reaches the table at once, before the editor closes.
        QCOMPARE(Zeilen(2), (QStringList{"D|"}));
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D? "));
        QVERIFY(!Ok()->isEnabled());
        QVERIFY(Dialog->WarnungLabel->text().contains("Konsuweiler, Gruppe 1: die Anzahl fehlt."));
        Taste(Qt::Key_Tab);
        Tippe("4");
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D4 "));
        Tippe("2");
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(2), (QStringList{"D|42"}));
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D42 "));
        QVERIFY(Ok()->isEnabled());
        QCOMPARE(Dialog->WarnungLabel->text(),
                 QStringLiteral("Typ D: 42 Wagen werden gebraucht, aber keiner kommt an; die Züge "
                                "fahren ohne sie ab."));
    }

    void invalidInputCannotBeAccepted() {
        Oeffne({}, {});
        QTest::mouseClick(Dialog->Stationen[0].HinzufuegenButton, Qt::LeftButton);
        // No digit, umlaut, sign, blank or second letter gets into the type.
        Tippe("1ä- ");
        QCOMPARE(Zeilen(0), (QStringList{"|"}));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), TZugdatenDialog::TypHinweis);
        Tippe("qz");
        QCOMPARE(Zeilen(0), (QStringList{"Q|"}));
        Taste(Qt::Key_Tab);
        // Digits only, and no more than 4294967295; the refused last digit says why.
        QToolTip::hideText();
        Tippe("-+x 4294967296");
        QCOMPARE(Zeilen(0), (QStringList{"Q|429496729"}));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), TZugdatenDialog::AnzahlHinweis);
        Taste(Qt::Key_Backspace);
        Tippe("95");
        QCOMPARE(Zeilen(0), (QStringList{"Q|4294967295"}));
        Taste(Qt::Key_Return);

        // An emptied count cannot be accepted, by the button or by Return.
        Gruppen(0)->setCurrentCell(0, TZugdatenDialog::AnzahlSpalte);
        Taste(Qt::Key_F2);
        Taste(Qt::Key_A, Qt::ControlModifier);
        Taste(Qt::Key_Backspace);
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0), (QStringList{"Q|"}));
        QVERIFY(!Ok()->isEnabled());
        QTest::mouseClick(Ok(), Qt::LeftButton);
        Taste(Qt::Key_Return);
        QVERIFY(Dialog->isVisible());
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));

        Gruppen(0)->setCurrentCell(0, TZugdatenDialog::AnzahlSpalte);
        Tippe("007");
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0), (QStringList{"Q|7"}));
        QTest::mouseClick(Ok(), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Dialog->Anzahl(), (TGruppenAnzahl{1, 0, 0, 0}));
        QCOMPARE(Dialog->Tabelle()[0][0], (TWaggonGruppe{'Q', 7}));
    }

    // Keyboard only: Tab goes from each station's table on to its buttons and the next station,
    // and on to OK, instead of circling in the first table's cells.
    void tabReachesEveryStationAndTheButtons() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        Gruppen(0)->setFocus();
        QSet<QWidget*> Erreicht;
        for (int i = 0; i < 60; ++i) {
            Taste(Qt::Key_Tab);
            Erreicht.insert(QApplication::focusWidget());
        }
        for (TStation s : {Produdorf, Herstaellen, Konsuweiler, Verberau}) {
            QVERIFY2(Erreicht.contains(Gruppen(s)), qPrintable(QString::number(s)));
            QVERIFY(Erreicht.contains(Dialog->Stationen[s].HinzufuegenButton));
        }
        QVERIFY(Erreicht.contains(Ok()));
        QVERIFY(Erreicht.contains(Dialog->Knoepfe->button(QDialogButtonBox::Cancel)));
    }

    void aFullStationSaysWhy() {
        Oeffne({}, {});
        for (std::size_t g = 0; g < MaxGruppen; ++g) {
            NeueGruppe(1, QString(QChar(static_cast<char16_t>(u'A' + g % 26))), QString::number(g));
        }
        QCOMPARE(Gruppen(1)->rowCount(), int(MaxGruppen));
        const auto& Feld = Dialog->Stationen[1];
        QVERIFY(!Feld.HinzufuegenButton->isEnabled());
        const QString Grund =
            QStringLiteral("Höchstens %1 Wagengruppen je Bahnhof").arg(MaxGruppen);
        QVERIFY2(Feld.HinzufuegenButton->toolTip().contains(Grund),
                 qPrintable(Feld.HinzufuegenButton->toolTip()));
        QVERIFY2(Feld.BelegungLabel->text().contains(Grund),
                 qPrintable(Feld.BelegungLabel->text()));
        // Nor by the keyboard.
        Gruppen(1)->setFocus();
        Taste(Qt::Key_Insert);
        QCOMPARE(Gruppen(1)->rowCount(), int(MaxGruppen));
        // One fewer and it opens again.
        Taste(Qt::Key_Delete);
        QVERIFY(Feld.HinzufuegenButton->isEnabled());
        QCOMPARE(Dialog->Anzahl()[1], std::uint32_t(MaxGruppen - 1));
    }

    void removeAndMoveByButtonsAndKeys() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        const auto& Feld = Dialog->Stationen[0];
        NeueGruppe(0, "e", "5");
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "B|2", "E|5"}));
        QCOMPARE(Gruppen(0)->currentRow(), 2);

        QTest::mouseClick(Feld.NachObenButton, Qt::LeftButton);
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "E|5", "B|2"}));
        Gruppen(0)->setFocus();
        Taste(Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(Zeilen(0), (QStringList{"E|5", "A|3", "B|2"}));
        QVERIFY(!Feld.NachObenButton->isEnabled());
        Taste(Qt::Key_Up, Qt::ControlModifier); // at the top already
        QCOMPARE(Zeilen(0), (QStringList{"E|5", "A|3", "B|2"}));
        Taste(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "E|5", "B|2"}));
        QTest::mouseClick(Feld.NachUntenButton, Qt::LeftButton);
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "B|2", "E|5"}));
        QVERIFY(!Feld.NachUntenButton->isEnabled());
        QCOMPARE(Zusammenfassungen()[0], QStringLiteral("A3 B2 E5 "));

        Gruppen(0)->setCurrentCell(0, 0);
        Gruppen(0)->setFocus();
        Taste(Qt::Key_Delete);
        QCOMPARE(Zeilen(0), (QStringList{"B|2", "E|5"}));
        QTest::mouseClick(Feld.EntfernenButton, Qt::LeftButton);
        QCOMPARE(Zeilen(0), (QStringList{"E|5"}));
        QCOMPARE(Zusammenfassungen()[0], QStringLiteral("E5 "));
        // Insert adds behind the current group, with the type's editor open.
        Gruppen(0)->setFocus();
        Taste(Qt::Key_Insert);
        Tippe("a");
        Taste(Qt::Key_Tab);
        Tippe("1");
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0), (QStringList{"E|5", "A|1"}));
        // The other stations were not touched.
        QCOMPARE(Zeilen(2), (QStringList{"A|3", "C|1"}));
    }

    void warningsFollowTheTable() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        NeueGruppe(1, "X", "1");
        QCOMPARE(Dialog->WarnungLabel->text(),
                 QStringLiteral("Typ X: 1 Wagen kommt an, aber kein abfahrender Zug braucht ihn; "
                                "so gibt es keinen vollständigen Plan."));
        QVERIFY(Ok()->isEnabled()); // a warning, not a refusal
        Gruppen(1)->setFocus();
        Taste(Qt::Key_Delete);
        QCOMPARE(Dialog->WarnungLabel->text(), QString());
    }

    void cancelGivesNothing() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        NeueGruppe(0, "Z", "9");
        QTest::mouseClick(Dialog->Knoepfe->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));
        QVERIFY(!Dialog->isVisible());
    }
};

int main(int argc, char** argv) {
    return FuehreFensterTestAus<TZugdatenDialogTest>(argc, argv, __FILE__);
}

#include "zugdatendialog_test.moc"
