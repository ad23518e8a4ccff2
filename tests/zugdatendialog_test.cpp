// The edit dialog through its real widgets, headless: typed keys, buttons and shortcuts.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <functional>
#include <memory>

#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"
#include "ui/gleisortform.h"
#include "ui/zugdatendialog.h"

#include "fenster_hilfen.h"

// Drives the dialog for editing train data as a user would, through mouse clicks, typed keys and
// the clipboard, and compares cells, labels, buttons and the returned TAufgabe with expected
// values. A case opens a dialog through Oeffne, acts on it, reads the tables back as text such as
// "A|3", and leaves it by OK, Cancel, Esc or closing. The dialog is shared through one member,
// which init and cleanup keep from carrying over between cases, along with the stored settings.
// Larger checks are split into a _data slot that fills rows and a slot of the same name that runs
// once per row. The metatype declaration lets a whole TAufgabe be such a row's value.
Q_DECLARE_METATYPE(TAufgabe)

class TZugdatenDialogTest : public QObject {
    Q_OBJECT

private:
    // Owned here and replaced by the next Oeffne, so pointers taken from the old dialog (tables,
    // labels, models) must not be used after that call.
    std::unique_ptr<TZugdatenDialog> Dialog;

    // Aktiv: ready for keys. Without it only shown, as its size and place need no more, and a
    // real X server without a window manager activates no window.
    void Oeffne(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, bool Aktiv = true) {
        Dialog = std::make_unique<TZugdatenDialog>(TAufgabe{Tabelle, Anzahl});
        Dialog->show();
        // QVERIFY returns from the function it stands in, here Oeffne, and not from the test slot
        // that called it. The same holds for the checks in BearbeiteZelle, SchliesseFeld and
        // PruefeAnzahlEingabe.
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
        if (Aktiv) {
            QApplication::setActiveWindow(Dialog.get());
            QVERIFY(QTest::qWaitForWindowActive(Dialog.get()));
        }
    }

    // The pointer belongs to the dialog and stays good until Dialog is replaced or reset. Several
    // tests hide this name behind a local Gruppen and then have to write this->Gruppen.
    QTableView* Gruppen(TStation s) const { return Dialog->Stationen[s].GruppenTabelle; }

    // Reads the cells' displayed text, one "Typ|Anzahl" string per row. A missing value leaves its
    // side empty: "D|" is a type without a count, "|" a group with neither. Tests compare whole
    // lists, so a wrong order or an extra row fails as well as a wrong value.
    QStringList Zeilen(TStation s) const {
        QStringList Ergebnis;
        for (int z = 0; z < Gruppen(s)->model()->rowCount(); ++z) {
            Ergebnis << Zellentext(Gruppen(s), z, TZugdatenDialog::TypSpalte) + "|" +
                            Zellentext(Gruppen(s), z, TZugdatenDialog::AnzahlSpalte);
        }
        return Ergebnis;
    }

    // One text per station in station order. Each group in it ends with a blank, so two groups
    // read "A3 B2 ", and a missing count shows as a question mark, "D? ". Expected texts have to
    // carry that last blank.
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

    // Opens the editor of a cell as F2 does, with its text selected.
    void BearbeiteZelle(TStation s, int Zeile, int Spalte) {
        Gruppen(s)->setFocus();
        WaehleZelle(Gruppen(s), Zeile, Spalte);
        Taste(Qt::Key_F2);
        // An open editor is recognised by a QLineEdit holding the focus. If the cell had not
        // opened, the keys that follow would go to the table and act there as shortcuts or as
        // fresh typing.
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
        Taste(Qt::Key_A, Qt::ControlModifier);
    }

    // Return, and the field closes from the event loop, as between a user's keys.
    static void SchliesseFeld() {
        Taste(Qt::Key_Return);
        // QTRY_VERIFY keeps the event loop running until the focus has left the field. Without the
        // wait the old editor could still have the focus, and the check in the next BearbeiteZelle
        // would take it for the new one.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
    }

    // Any message box that opens is closed by its escape button and counted: where no question
    // may come, one that does must neither go unseen nor hold up the test.
    struct TUngefragt {
        // Counted before the box is closed, so a test that ends up with the dialog in the right
        // state still sees that a question came.
        int Fragen = 0;
        QTimer Uhr;
        TUngefragt() {
            // A modal box runs its own event loop inside the key press or click that caused it, so
            // the test's next statement is not reached until the box is gone. A timer still fires
            // in that inner loop, which is why the watch polls instead of checking afterwards.
            Uhr.setInterval(10);
            // The lambda holds this, so the object has to stay where it was built. The timer is a
            // member and dies with it, which ends the watch: the object's scope is exactly the
            // time in which questions are counted and closed.
            QObject::connect(&Uhr, &QTimer::timeout, [this] {
                if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++Fragen;
                    Box->escapeButton()->click();
                }
            });
            Uhr.start();
        }
    };

    // Every station's table from full-length cycles of types and counts.
    static TZugTabelle VolleTabelle(std::uint32_t Gruppen) {
        TZugTabelle T{};
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            for (std::uint32_t g = 0; g < Gruppen; ++g) {
                // Types run through A to H and counts through 1 to 30, both shifted by the
                // station, so neighbouring groups differ in type and in count. At station 1, group
                // 0 is 'B' with 1 + 1 = 2 and group 1 is 'C' with 1 + 8 = 9. Types repeat after 8
                // groups, counts after 30, as 7 and 30 share no factor.
                T[s][g] = {static_cast<char>('A' + (g + s) % 8), 1 + (7 * g + s) % 30};
            }
        }
        return T;
    }

    // Keys on the example, and what they make of its task.
    struct TTastenFall {
        const char* Name;
        std::function<void(TZugdatenDialogTest&)> Tasten;
        std::function<void(TAufgabe&)> Erwartet;
    };
    // Built once on first use. The data rows carry just an index into this list, so the slot that
    // names the rows and the slot that runs them must see the same list in the same order.
    static const std::vector<TTastenFall>& TastenFaelle() {
        static const std::vector<TTastenFall> Faelle = {
            {"Anzahl mit führenden Nullen überschrieben",
             [](TZugdatenDialogTest& T) {
                 T.BearbeiteZelle(Produdorf, 1, TZugdatenDialog::AnzahlSpalte);
                 // Leading zeros are dropped and the number is read as decimal, so the count
                 // becomes 12.
                 Tippe("0012");
                 SchliesseFeld();
             },
             [](TAufgabe& A) { A.ZugTabelle[Produdorf][1].Anzahl = 12; }},
            {"Typ klein überschrieben",
             [](TZugdatenDialogTest& T) {
                 T.BearbeiteZelle(Herstaellen, 0, TZugdatenDialog::TypSpalte);
                 Tippe("d");
                 SchliesseFeld();
             },
             [](TAufgabe& A) { A.ZugTabelle[Herstaellen][0].Typ = 'D'; }},
            {"größte Anzahl in der Mitte eingefügt",
             [](TZugdatenDialogTest& T) {
                 T.Gruppen(Verberau)->setFocus();
                 WaehleZelle(T.Gruppen(Verberau), 0, TZugdatenDialog::AnzahlSpalte);
                 // Insert adds behind the current row 0, so the new group takes row 1 and the old
                 // row 1 moves to row 2: B2 C3 becomes B2, A4294967295, C3.
                 Taste(Qt::Key_Insert);
                 Tippe("a");
                 Taste(Qt::Key_Tab);
                 Tippe("4294967295");
                 // Returns without waiting for the field to close; keyedEditsEndInTheirTask does
                 // that after the keys of whichever case it ran.
                 Taste(Qt::Key_Return);
             },
             [](TAufgabe& A) {
                 // The old second group has to be copied to slot 2 before slot 1 is overwritten,
                 // or it would be lost.
                 A.ZugTabelle[Verberau][2] = A.ZugTabelle[Verberau][1];
                 A.ZugTabelle[Verberau][1] = {'A', 4294967295u};
                 A.GruppenAnzahl[Verberau] = 3;
             }},
            {"abgelehnte Ziffer und Null",
             [](TZugdatenDialogTest& T) {
                 T.BearbeiteZelle(Konsuweiler, 0, TZugdatenDialog::AnzahlSpalte);
                 // The field refuses the x by itself and goes on taking digits, so 129 results. A
                 // pasted text with a letter in it is refused whole instead, as
                 // aRefusedCountKeepsTheCellAndSaysWhy expects.
                 Tippe("12x9");
                 SchliesseFeld();
                 T.BearbeiteZelle(Konsuweiler, 1, TZugdatenDialog::AnzahlSpalte);
                 // Zero is a count like others and leaves the group complete. A missing count is a
                 // different state and disables OK.
                 Tippe("00");
                 SchliesseFeld();
             },
             [](TAufgabe& A) {
                 A.ZugTabelle[Konsuweiler][0].Anzahl = 129;
                 A.ZugTabelle[Konsuweiler][1].Anzahl = 0;
             }},
            {"nach oben verschoben, dann entfernt",
             [](TZugdatenDialogTest& T) {
                 T.Gruppen(Konsuweiler)->setFocus();
                 WaehleZelle(T.Gruppen(Konsuweiler), 1, TZugdatenDialog::TypSpalte);
                 // Konsuweiler holds A3 C1. Moving C1 up gives C1 A3, and the current cell goes
                 // along to row 0. Down then stands on A3, and Delete leaves C1 alone.
                 Taste(Qt::Key_Up, Qt::ControlModifier);
                 Taste(Qt::Key_Down); // onto the group that moved down
                 Taste(Qt::Key_Delete);
             },
             [](TAufgabe& A) {
                 // The slot behind the new count keeps what it held.
                 A.ZugTabelle[Konsuweiler][0] = {'C', 1};
                 A.GruppenAnzahl[Konsuweiler] = 1;
             }},
            {"alle Gruppen eines Bahnhofs entfernt",
             [](TZugdatenDialogTest& T) {
                 T.Gruppen(Produdorf)->setFocus();
                 WaehleZelle(T.Gruppen(Produdorf), 1, TZugdatenDialog::TypSpalte);
                 Taste(Qt::Key_Delete);
                 Taste(Qt::Key_Delete);
                 Taste(Qt::Key_Delete); // nothing left to remove
             },
             [](TAufgabe& A) { A.GruppenAnzahl[Produdorf] = 0; }},
            {"Esc im Feld behält die Anzahl",
             [](TZugdatenDialogTest& T) {
                 T.BearbeiteZelle(Produdorf, 0, TZugdatenDialog::AnzahlSpalte);
                 Tippe("9");
                 // Keystrokes reach the model while the field is open, so Esc has no old value to
                 // go back to: the typed 9 replaces the 3 and stays.
                 Taste(Qt::Key_Escape);
             },
             [](TAufgabe& A) { A.ZugTabelle[Produdorf][0].Anzahl = 9; }},
            {"Gruppe an einem leeren Bahnhof",
             [](TZugdatenDialogTest& T) {
                 T.Gruppen(Herstaellen)->setFocus();
                 // No cell is chosen first, so Delete has to work on the row that is current when
                 // the dialog opens. C4 goes and X0 takes its slot. The expected group count stays
                 // 1 and would be 2 if Delete had done nothing.
                 Taste(Qt::Key_Delete);
                 T.NeueGruppe(Herstaellen, "x", "0");
             },
             [](TAufgabe& A) {
                 A.ZugTabelle[Herstaellen][0] = {'X', 0};
             }},
        };
        return Faelle;
    }

private slots:
    void init() {
        QSettings().clear(); // a size kept by an earlier case
    }

    // QtTest calls this after a failed case too, so a dialog left open by a check that returned
    // early does not keep the focus in the next one.
    void cleanup() { Dialog.reset(); }

    void showsTheTableItIsGiven() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Zugdaten bearbeiten"));
        // The list stands in parentheses because the preprocessor would otherwise split its braces
        // at the comma into further macro arguments.
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "B|2"}));
        QCOMPARE(Zeilen(1), (QStringList{"C|4"}));
        QCOMPARE(Zeilen(3), (QStringList{"B|2", "C|3"}));
        QCOMPARE(Zusammenfassungen(), (QStringList{"A3 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        // The example balances: A3, B2 and C4 at the first two stations meet A3, B2 and C1 + C3 =
        // 4 at the last two. A test that wants a warning has to upset this balance first.
        QCOMPARE(Dialog->WarnungLabel->text(), QString());
        QVERIFY(Ok()->isEnabled());
        QVERIFY(Dialog->Aufgabe().ZugTabelle == BeispielTabelle());
        QCOMPARE(Dialog->Aufgabe().GruppenAnzahl, BeispielAnzahl);
        QCOMPARE(Dialog->Stationen[0].BelegungLabel->text(),
                 QStringLiteral("2 von %1 Gruppen").arg(MaxGruppen));
    }

    void typedGroupsWithSmallLettersAndLiveSummary() {
        Oeffne({}, {});
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""}));
        // The click adds an empty group and puts the cursor into its type field, so the next key
        // needs no further click.
        QTest::mouseClick(Dialog->Stationen[2].HinzufuegenButton, Qt::LeftButton);
        Tippe("d");
        // Each keystroke reaches the table at once, before the editor closes.
        QCOMPARE(Zeilen(2), (QStringList{"D|"}));
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D? "));
        QVERIFY(!Ok()->isEnabled());
        QVERIFY(Dialog->WarnungLabel->text().contains("Konsuweiler, Gruppe 1: die Anzahl fehlt."));
        // From the type field Tab goes on to the count of the same group. Between tables, with no
        // field open, it goes to the next station instead.
        Taste(Qt::Key_Tab);
        Tippe("4");
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D4 "));
        Tippe("2");
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(2), (QStringList{"D|42"}));
        QCOMPARE(Zusammenfassungen()[2], QStringLiteral("D42 "));
        // Both cells are filled, and that is enough for OK. The warning about the missing wagons
        // does not hold it back.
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
        // The q is taken and raised to a capital. The z is refused because the type field already
        // holds its one letter.
        Tippe("qz");
        QCOMPARE(Zeilen(0), (QStringList{"Q|"}));
        Taste(Qt::Key_Tab);
        // Digits only, and no more than 4294967295; the refused last digit says why.
        QToolTip::hideText();
        // The signs, the x and the blank are refused one by one, then nine digits go in. The last
        // 6 would make 4294967296, one more than 32 bits hold, so 429496729 stays. Backspace then
        // leaves 42949672, and typing 95 gives 4294967295, the largest count.
        Tippe("-+x 4294967296");
        QCOMPARE(Zeilen(0), (QStringList{"Q|429496729"}));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), TZugdatenDialog::AnzahlHinweis);
        Taste(Qt::Key_Backspace);
        Tippe("95");
        QCOMPARE(Zeilen(0), (QStringList{"Q|4294967295"}));
        Taste(Qt::Key_Return);

        // An emptied count cannot be accepted, by the button or by Return.
        WaehleZelle(Gruppen(0), 0, TZugdatenDialog::AnzahlSpalte);
        Taste(Qt::Key_F2);
        Taste(Qt::Key_A, Qt::ControlModifier);
        Taste(Qt::Key_Backspace);
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0), (QStringList{"Q|"}));
        QVERIFY(!Ok()->isEnabled());
        QTest::mouseClick(Ok(), Qt::LeftButton);
        Taste(Qt::Key_Return);
        QVERIFY(Dialog->isVisible());
        // Rejected is 0, which is also the result of a dialog nobody has left yet. The visibility
        // check above is therefore what shows that neither the click nor Return closed it.
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));

        WaehleZelle(Gruppen(0), 0, TZugdatenDialog::AnzahlSpalte);
        // Typed on the selected cell without F2: the first key opens the field. The zeros are
        // dropped and the count becomes 7.
        Tippe("007");
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0), (QStringList{"Q|7"}));
        QTest::mouseClick(Ok(), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        QCOMPARE(Dialog->Aufgabe().GruppenAnzahl, (TGruppenAnzahl{1, 0, 0, 0}));
        QCOMPARE(Dialog->Aufgabe().ZugTabelle[0][0], (TWaggonGruppe{'Q', 7}));
    }

    // An edit that reaches the model other than through a field is checked there once: what is
    // no type or count is refused, the cell keeps its value and the hint line says why; the
    // value the cell holds already changes nothing.
    void theModelTakesOnlyTypesAndCounts_data() {
        QTest::addColumn<int>("Spalte");
        // A QVariant column, so that text, signed, unsigned and 64-bit numbers can stand in the
        // same place and reach setData with their own type.
        QTest::addColumn<QVariant>("Wert");
        QTest::addColumn<bool>("Angenommen");
        QTest::addColumn<QString>("Zelle"); // afterwards; group 1 of Produdorf holds A3
        // Typ and Zahl fix the column and leave value, verdict and the text shown afterwards. For
        // a refused value that text is what the cell held before, A or 3.
        const auto Typ = [](const char* Name, QVariant Wert, bool Angenommen, QString Zelle) {
            QTest::newRow(Name) << TZugdatenDialog::TypSpalte << Wert << Angenommen << Zelle;
        };
        const auto Zahl = [](const char* Name, QVariant Wert, bool Angenommen, QString Zelle) {
            QTest::newRow(Name) << TZugdatenDialog::AnzahlSpalte << Wert << Angenommen << Zelle;
        };
        Typ("Typ: kleiner Buchstabe", "q", true, "Q");
        Typ("Typ: Z", "Z", true, "Z");
        Typ("Typ: derselbe", "A", true, "A");
        // Clearing a cell is allowed, here and for the count. It leaves the group incomplete, and
        // the test then expects OK to be disabled.
        Typ("Typ: leer", "", true, "");
        Typ("Typ: Umlaut", QStringLiteral("Ä"), false, "A");
        Typ("Typ: zwei Buchstaben", "AB", false, "A");
        Typ("Typ: Ziffer", "1", false, "A");
        Typ("Typ: Leerzeichen", " ", false, "A");
        // 66 is the character code of B, but a number is not taken for a type.
        Typ("Typ: Zahl als Wert", 66, false, "A");
        Zahl("Anzahl: größte", "4294967295", true, "4294967295");
        Zahl("Anzahl: größte als Wert", 4294967295u, true, "4294967295");
        Zahl("Anzahl: null", "0", true, "0");
        Zahl("Anzahl: dieselbe mit Nullen", "0003", true, "3");
        // Far more digits than the largest count has, yet accepted: what matters is the value
        // without its leading zeros, not the length of the text.
        Zahl("Anzahl: führende Nullen", "000000000000000000000042", true, "42");
        Zahl("Anzahl: leer", "", true, "");
        Zahl("Anzahl: 2 hoch 32", "4294967296", false, "3");
        Zahl("Anzahl: 2 hoch 32 als Wert", qulonglong(4294967296ull), false, "3");
        // One more than 64 bits can tell from 1: cut down to 64 bits this number would be 1. It
        // has to be refused and not wrapped.
        Zahl("Anzahl: 2 hoch 64 plus 1", "18446744073709551617", false, "3");
        Zahl("Anzahl: negativ als Wert", -1, false, "3");
        Zahl("Anzahl: Plus", "+5", false, "3");
        Zahl("Anzahl: Leerzeichen davor", " 5", false, "3");
        Zahl("Anzahl: Bruch", "2.5", false, "3");
        // A digit three in another script, the same value the cell already holds. The cell reads 3
        // either way, so the return value and the hint are what tell a refusal from an accepted
        // edit.
        Zahl("Anzahl: arabische Ziffer", QStringLiteral("\u0663"), false, "3");
        Zahl("Anzahl: Buchstabe", "x", false, "3");
    }

    void theModelTakesOnlyTypesAndCounts() {
        QFETCH(int, Spalte);
        QFETCH(QVariant, Wert);
        QFETCH(bool, Angenommen);
        QFETCH(QString, Zelle);
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        TGruppenModell* Modell = Dialog->Stationen[Produdorf].Modell;
        const std::vector<TGruppenZeile> Vorher = Modell->Zeilen();
        // Set up after the dialog is open and before the edit, so it counts just the signals of
        // this one setData call.
        QSignalSpy Geaendert(Modell, &TGruppenModell::dataChanged);
        QCOMPARE(Modell->setData(Modell->index(0, Spalte), Wert), Angenommen);
        QCOMPARE(Zellentext(Gruppen(Produdorf), 0, Spalte), Zelle);
        QCOMPARE(Dialog->HinweisLabel->text(), Angenommen ? QString()
                                               : Spalte == TZugdatenDialog::TypSpalte
                                                   ? TZugdatenDialog::TypHinweis
                                                   : TZugdatenDialog::AnzahlHinweis);
        // The other cell and the other group are untouched, whatever happened to this one.
        QCOMPARE(Modell->Zeilen()[1], Vorher[1]);
        const TGruppenZeile& Gruppe = Modell->Zeilen()[0];
        if (Spalte == TZugdatenDialog::TypSpalte) {
            QCOMPARE(Gruppe.Anzahl, Vorher[0].Anzahl);
            QCOMPARE(Gruppe.Typ, Zelle.isEmpty() ? '\0' : char(Zelle[0].unicode()));
        } else {
            QCOMPARE(Gruppe.Typ, Vorher[0].Typ);
            // An empty cell must be a missing count and not zero, while the text "0" must be a
            // count that is there. Comparing the numbers alone would not tell them apart, since
            // both come out as 0 in the next line.
            QCOMPARE(Gruppe.Anzahl.has_value(), !Zelle.isEmpty());
            QCOMPARE(Gruppe.Anzahl.value_or(0), Zelle.toUInt());
        }
        // Changed is judged by content, not by whether an edit was accepted. Setting "A" on A or
        // "0003" on 3 is accepted, yet the dialog stays unchanged and no signal is sent.
        QCOMPARE(Dialog->IstGeaendert(), Modell->Zeilen() != Vorher);
        QCOMPARE(Geaendert.count(), Modell->Zeilen() != Vorher ? 1 : 0);
        // The other groups of the example are complete, so the edited one alone decides about OK.
        QCOMPARE(Ok()->isEnabled(), Gruppe.IstVollstaendig());
        // TWaggonGruppe has no state for a missing count here: the task reports it as 0. Code that
        // must tell the two apart has to ask the model.
        QCOMPARE(Dialog->Aufgabe().ZugTabelle[Produdorf][0].Anzahl, Gruppe.Anzahl.value_or(0));
    }

    // What OK hands back after edits by the keyboard: the whole task, slots behind the new group
    // counts as they were.
    void keyedEditsEndInTheirTask_data() {
        QTest::addColumn<int>("Fall");
        for (std::size_t i = 0; i < TastenFaelle().size(); ++i) {
            QTest::newRow(TastenFaelle()[i].Name) << int(i);
        }
    }

    void keyedEditsEndInTheirTask() {
        QFETCH(int, Fall);
        const TTastenFall& Eintrag = TastenFaelle()[std::size_t(Fall)];
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        Eintrag.Tasten(*this);
        // Some cases end with a Return or Esc in a field. Its closing is waited for, so that the
        // checks and the click on OK meet a settled dialog.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
        TAufgabe Erwartet{BeispielTabelle(), BeispielAnzahl};
        Eintrag.Erwartet(Erwartet);
        QVERIFY(Dialog->IstGeaendert());
        QVERIFY(Ok()->isEnabled());
        QTest::mouseClick(Ok(), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        const TAufgabe Ergebnis = Dialog->Aufgabe();
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            QCOMPARE(Ergebnis.GruppenAnzahl[s], Erwartet.GruppenAnzahl[s]);
            // Comparing texts first makes a failure print both trains. The comparison of the whole
            // tasks below says just true or false, but it also covers the slots behind the counts.
            QCOMPARE(QString::fromStdString(Ergebnis.ZugText(s)),
                     QString::fromStdString(Erwartet.ZugText(s)));
        }
        QVERIFY(Ergebnis == Erwartet);
    }

    // Strg+Z takes every keyed edit back, step by step, to the table the dialog opened with;
    // Strg+Y does it all again; the buttons do the same.
    void undoAndRedoEveryKeyedEdit_data() {
        QTest::addColumn<int>("Fall");
        QTest::addColumn<bool>("Knoepfe");
        for (std::size_t i = 0; i < TastenFaelle().size(); ++i) {
            QTest::newRow(TastenFaelle()[i].Name) << int(i) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, Knöpfe").arg(TastenFaelle()[i].Name)))
                << int(i) << true;
        }
    }

    void undoAndRedoEveryKeyedEdit() {
        QFETCH(int, Fall);
        QFETCH(bool, Knoepfe);
        const TTastenFall& Eintrag = TastenFaelle()[std::size_t(Fall)];
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        QVERIFY(!Dialog->RueckgaengigButton->isEnabled());
        Eintrag.Tasten(*this);
        TAufgabe Erwartet{BeispielTabelle(), BeispielAnzahl};
        Eintrag.Erwartet(Erwartet);
        const int Schritte = Dialog->Verlauf->count();
        QVERIFY(Schritte > 0);
        QVERIFY(Dialog->RueckgaengigButton->isEnabled());
        const auto Zurueck = [&] {
            if (Knoepfe) {
                QTest::mouseClick(Dialog->RueckgaengigButton, Qt::LeftButton);
            } else {
                Taste(Qt::Key_Z, Qt::ControlModifier);
            }
        };
        const auto Wieder = [&] {
            if (Knoepfe) {
                QTest::mouseClick(Dialog->WiederholenButton, Qt::LeftButton);
            } else {
                Taste(Qt::Key_Y, Qt::ControlModifier);
            }
        };
        for (int i = 0; i < Schritte; ++i) {
            QVERIFY(Dialog->IstGeaendert());
            Zurueck();
        }
        QVERIFY(!Dialog->IstGeaendert());
        QVERIFY(!Dialog->RueckgaengigButton->isEnabled());
        QVERIFY(Dialog->Aufgabe() == (TAufgabe{BeispielTabelle(), BeispielAnzahl}));
        for (int i = 0; i < Schritte; ++i) {
            Wieder();
        }
        QVERIFY(!Dialog->WiederholenButton->isEnabled());
        QVERIFY(Dialog->Aufgabe() == Erwartet);
    }

    // What is typed into one open field is one step; Strg+Z in the open field takes it back
    // whole, the field closed, and the cell keeps the focus.
    void oneFieldIsOneStep() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        BearbeiteZelle(Produdorf, 0, TZugdatenDialog::AnzahlSpalte);
        Tippe("1234");
        QCOMPARE(Zellentext(Gruppen(Produdorf), 0, TZugdatenDialog::AnzahlSpalte), "1234");
        Taste(Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
        QCOMPARE(Zellentext(Gruppen(Produdorf), 0, TZugdatenDialog::AnzahlSpalte), "3");
        QCOMPARE(QApplication::focusWidget(), Gruppen(Produdorf));
        QCOMPARE(Gruppen(Produdorf)->currentIndex(),
                 Gruppen(Produdorf)->model()->index(0, TZugdatenDialog::AnzahlSpalte));
        QCOMPARE(Zusammenfassungen()[Produdorf], "A3 B2 ");
        QVERIFY(!Dialog->IstGeaendert());
        Taste(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Zellentext(Gruppen(Produdorf), 0, TZugdatenDialog::AnzahlSpalte), "1234");
        QCOMPARE(Zusammenfassungen()[Produdorf], "A1234 B2 ");
    }

    // Opened and left with OK unchanged, the dialog gives back the very task it was given.
    void anUnchangedTaskComesBackAsItWas_data() {
        QTest::addColumn<TAufgabe>("Aufgabe");
        QTest::newRow("Beispiel") << TAufgabe{BeispielTabelle(), BeispielAnzahl};
        QTest::newRow("40 Gruppen")
            << TAufgabe{VolleTabelle(MaxGruppen), {MaxGruppen, MaxGruppen, MaxGruppen, MaxGruppen}};
        // Slots behind the counts hold groups: they stay for whoever reads the table later.
        QTest::newRow("Reste hinter den Gruppen")
            << TAufgabe{VolleTabelle(MaxGruppen), {1, 0, MaxGruppen - 1, 7}};
        TZugTabelle Rand{};
        const std::uint32_t Groesste = 4294967295u;
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            Rand[s][0] = {'A', Groesste};
            Rand[s][1] = {'Z', 0};
            Rand[s][2] = {'M', Groesste - 1};
            // 2147483648 is one more than a signed 32-bit number holds, so a count that passes
            // through int on its way would come back negative or changed.
            Rand[s][3] = {'B', 2147483648u};
            Rand[s][4] = {'C', 1};
        }
        QTest::newRow("Anzahlen am Rand von 32 Bit") << TAufgabe{Rand, {5, 5, 5, 5}};
        TZugTabelle Lang = VolleTabelle(MaxGruppen);
        // Every third group gets a count just under the limit, going down with its position: group
        // 0 has 4294967295, group 3 has 4294967292. The different values show up groups that were
        // swapped.
        for (std::size_t g = 0; g < MaxGruppen; g += 3) {
            Lang[Verberau][g].Anzahl = Groesste - std::uint32_t(g);
        }
        QTest::newRow("40 Gruppen am Rand von 32 Bit")
            << TAufgabe{Lang, {MaxGruppen, 3, MaxGruppen, MaxGruppen}};
    }

    void anUnchangedTaskComesBackAsItWas() {
        QFETCH(TAufgabe, Aufgabe);
        Oeffne(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
        QVERIFY(!Dialog->IstGeaendert());
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            QCOMPARE(Gruppen(s)->model()->rowCount(), int(Aufgabe.GruppenAnzahl[s]));
            for (std::uint32_t g = 0; g < Aufgabe.GruppenAnzahl[s]; ++g) {
                QCOMPARE(Zellentext(Gruppen(s), int(g), TZugdatenDialog::AnzahlSpalte),
                         QString::number(Aufgabe.ZugTabelle[s][g].Anzahl));
            }
            QCOMPARE(Dialog->Stationen[s].ZugTextLabel->text(),
                     QString::fromStdString(Aufgabe.ZugText(s)));
            // A full station's model takes no further row, however it is asked.
            if (Aufgabe.GruppenAnzahl[s] == MaxGruppen) {
                QVERIFY(!Dialog->Stationen[s].Modell->insertRow(0));
                QCOMPARE(Gruppen(s)->model()->rowCount(), int(MaxGruppen));
            }
        }
        // OK is enabled for each row of data, including the one with a station that has no groups
        // at all. An empty station is a complete one.
        QVERIFY(Ok()->isEnabled());
        QTest::mouseClick(Ok(), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        QVERIFY(Dialog->Aufgabe() == Aufgabe);
    }

    // Strg+C on a cell copies the text it shows; pasted on another cell that is only selected,
    // it becomes that group's count.
    void aCopiedCountPastesIntoAnotherCell() {
        TZugTabelle Tabelle = BeispielTabelle();
        Tabelle[Verberau][1].Anzahl = 4294967295u;
        Oeffne(Tabelle, BeispielAnzahl);
        // Cleared first, so that a text left from an earlier case cannot pass for the copied one.
        QApplication::clipboard()->clear();
        Gruppen(Verberau)->setFocus();
        WaehleZelle(Gruppen(Verberau), 1, TZugdatenDialog::AnzahlSpalte);
        Taste(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("4294967295"));
        Gruppen(Produdorf)->setFocus();
        WaehleZelle(Gruppen(Produdorf), 0, TZugdatenDialog::AnzahlSpalte);
        // The cell holds 3 and its field is not open. The pasted number has to replace that 3, not
        // be added to it.
        Taste(Qt::Key_V, Qt::ControlModifier);
        Taste(Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
        QCOMPARE(Zeilen(Produdorf), (QStringList{"A|4294967295", "B|2"}));
        QCOMPARE(Dialog->Aufgabe().ZugTabelle[Produdorf][0], (TWaggonGruppe{'A', 4294967295u}));
        QCOMPARE(Dialog->HinweisLabel->text(), QString());
    }

    // Keyboard only: Tab goes from each station's table on to its buttons and the next station,
    // and on to OK, instead of circling in the first table's cells.
    void tabReachesEveryStationAndTheButtons() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        Gruppen(0)->setFocus();
        // Records who received the focus, not in what order. The order from table to table is
        // checked in oneTabFromTableToTable.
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
        QCOMPARE(Gruppen(1)->model()->rowCount(), int(MaxGruppen));
        const auto& Feld = Dialog->Stationen[1];
        QVERIFY(!Feld.HinzufuegenButton->isEnabled());
        const QString Grund =
            QStringLiteral("Höchstens %1 Wagengruppen je Bahnhof").arg(MaxGruppen);
        QVERIFY2(Feld.HinzufuegenButton->toolTip().contains(Grund),
                 qPrintable(Feld.HinzufuegenButton->toolTip()));
        // One short line under the table, the reason in its tip.
        QCOMPARE(Feld.BelegungLabel->text(), QStringLiteral("40 von 40 Gruppen: voll"));
        QVERIFY2(Feld.BelegungLabel->toolTip().contains(Grund),
                 qPrintable(Feld.BelegungLabel->toolTip()));
        // Nor by the keyboard.
        Gruppen(1)->setFocus();
        Taste(Qt::Key_Insert);
        QCOMPARE(Gruppen(1)->model()->rowCount(), int(MaxGruppen));
        // One fewer and it opens again.
        Taste(Qt::Key_Delete);
        QVERIFY(Feld.HinzufuegenButton->isEnabled());
        QCOMPARE(Dialog->Aufgabe().GruppenAnzahl[1], std::uint32_t(MaxGruppen - 1));
    }

    void removeAndMoveByButtonsAndKeys() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        const auto& Feld = Dialog->Stationen[0];
        NeueGruppe(0, "e", "5");
        QCOMPARE(Zeilen(0), (QStringList{"A|3", "B|2", "E|5"}));
        QCOMPARE(Gruppen(0)->currentIndex().row(), 2);

        // The current row moves along with the group, so the Ctrl+Up that follows moves the same
        // E5 again: from row 2 to row 1 to row 0.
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

        WaehleZelle(Gruppen(0), 0, 0);
        Gruppen(0)->setFocus();
        Taste(Qt::Key_Delete);
        QCOMPARE(Zeilen(0), (QStringList{"B|2", "E|5"}));
        // No row is chosen again after Delete. The current row is still row 0, now holding B2, so
        // the button removes that one and E5 remains.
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
        // The group just added is still the current one, so X1 goes. Had C4 been removed instead,
        // X would still be unneeded and the label would not be empty.
        Taste(Qt::Key_Delete);
        QCOMPARE(Dialog->WarnungLabel->text(), QString());
    }

    void cancelGivesNothing() {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        NeueGruppe(0, "Z", "9");
        // Arranged before the click, because the question opens during the click and the test
        // cannot answer it from the next statement.
        BeantworteVerwerfen(QStringLiteral("Verwerfen"));
        QTest::mouseClick(Dialog->Knoepfe->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));
        QVERIFY(!Dialog->isVisible());
    }

    // Esc, the window's close button and Abbrechen drop a changed table only when the user says
    // so; Return and Esc in the question keep it. An unchanged table closes without a question.
    void leavingAChangedTableAsks_data() {
        QTest::addColumn<QString>("Aenderung");
        QTest::addColumn<QString>("Weg");
        QTest::addColumn<QString>("Antwort"); // empty: no question may come
        QTest::addColumn<bool>("Geschlossen");
        for (const char* Weg : {"Esc", "Schließen", "Abbrechen"}) {
            // Returns the row with its last column still open, so that each line below can add
            // whether the dialog closes. Every line makes one row for each of the three ways to
            // leave, and the way is part of the row's name.
            const auto Zeile = [Weg](const char* Aenderung, const char* Antwort) -> QTestData& {
                return QTest::newRow(
                           qPrintable(QStringLiteral("%1, %2, %3")
                                          .arg(QString::fromUtf8(Weg), QString::fromUtf8(Aenderung),
                                               QString::fromUtf8(Antwort))))
                       << QString::fromUtf8(Aenderung) << QString::fromUtf8(Weg)
                       << QString::fromUtf8(Antwort);
            };
            Zeile("keine", "") << true;
            // A count that was changed and set back leaves nothing to lose, so this row expects no
            // question, just like the untouched table.
            Zeile("geändert und zurück", "") << true;
            Zeile("getippt", "Verwerfen") << true;
            Zeile("getippt", "Weiter bearbeiten") << false;
            Zeile("getippt", "Esc") << false;
            Zeile("getippt", "Return") << false;
            Zeile("entfernt", "Weiter bearbeiten") << false;
            // The order of the groups belongs to the task, so moving one counts as a change even
            // though types and counts stay the same.
            Zeile("verschoben", "Weiter bearbeiten") << false;
            Zeile("Anzahl geändert", "Verwerfen") << true;
        }
    }

    void leavingAChangedTableAsks() {
        QFETCH(QString, Aenderung);
        QFETCH(QString, Weg);
        QFETCH(QString, Antwort);
        QFETCH(bool, Geschlossen);
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        if (Aenderung == QStringLiteral("getippt")) {
            NeueGruppe(0, "Z", "9");
        } else if (Aenderung == QStringLiteral("entfernt")) {
            Gruppen(1)->setFocus();
            WaehleZelle(Gruppen(1), 0, 0);
            Taste(Qt::Key_Delete);
        } else if (Aenderung == QStringLiteral("verschoben")) {
            Gruppen(3)->setFocus();
            WaehleZelle(Gruppen(3), 0, 0);
            Taste(Qt::Key_Down, Qt::ControlModifier);
        } else if (Aenderung != QStringLiteral("keine")) {
            BearbeiteZelle(2, 1, TZugdatenDialog::AnzahlSpalte);
            Tippe("7");
            SchliesseFeld();
            if (Aenderung == QStringLiteral("geändert und zurück")) {
                BearbeiteZelle(2, 1, TZugdatenDialog::AnzahlSpalte);
                Tippe("1");
                SchliesseFeld();
            }
        }
        // Checks the data against the dialog: a row names an answer exactly when its edit leaves a
        // change behind.
        QCOMPARE(Dialog->IstGeaendert(), !Antwort.isEmpty());
        const QList<QStringList> Vorher = {Zeilen(0), Zeilen(1), Zeilen(2), Zeilen(3)};

        bool Gefragt = false;
        // Exists just where no question may come, and lives to the end of the slot. It must not
        // run beside BeantworteVerwerfen, for it would close the expected question by its escape
        // button within milliseconds.
        std::unique_ptr<TUngefragt> Wache;
        if (Antwort.isEmpty()) {
            Wache = std::make_unique<TUngefragt>();
        } else {
            BeantworteVerwerfen(Antwort, &Gefragt);
        }
        if (Weg == QStringLiteral("Esc")) {
            // The focus is put on a table, so that Esc is meant for the dialog. In an open field
            // it would just leave the field.
            Gruppen(0)->setFocus();
            Taste(Qt::Key_Escape);
        } else if (Weg == QStringLiteral("Schließen")) {
            // What the window manager's close button and Alt+F4 deliver.
            QCOMPARE(Dialog->close(), Geschlossen);
        } else {
            QTest::mouseClick(Dialog->Knoepfe->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        QCOMPARE(Gefragt, !Antwort.isEmpty());
        if (Wache) {
            QCOMPARE(Wache->Fragen, 0);
        }
        QCOMPARE(Dialog->isVisible(), !Geschlossen);
        // Holds in both outcomes: a dialog left this way is rejected, and one that stays open
        // still has its initial result, which has the same value.
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));
        // Kept means kept whole, still to be edited.
        QCOMPARE((QList<QStringList>{Zeilen(0), Zeilen(1), Zeilen(2), Zeilen(3)}), Vorher);
    }

    // Esc in an open field leaves the field and keeps what was typed; only the next Esc is
    // meant for the dialog, and asks.
    void escInAFieldOnlyLeavesTheField_data() {
        QTest::addColumn<bool>("NeueGruppe"); // otherwise a count typed over
        QTest::addColumn<QString>("Getippt");
        QTest::addColumn<QStringList>("Danach");
        QTest::newRow("Typ einer neuen Gruppe") << true << "q" << QStringList{"A|3", "B|2", "Q|"};
        QTest::newRow("Anzahl überschrieben") << false << "12" << QStringList{"A|3", "B|12"};
    }

    void escInAFieldOnlyLeavesTheField() {
        QFETCH(bool, NeueGruppe);
        QFETCH(QString, Getippt);
        QFETCH(QStringList, Danach);
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        // Inside this slot NeueGruppe is the fetched flag and hides the method of that name, so
        // the group is added here by the button.
        if (NeueGruppe) {
            WaehleZelle(Gruppen(0), 1, 0);
            QTest::mouseClick(Dialog->Stationen[0].HinzufuegenButton, Qt::LeftButton);
            QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
        } else {
            BearbeiteZelle(0, 1, TZugdatenDialog::AnzahlSpalte);
        }
        Tippe(Getippt);
        {
            // The watch ends with this block. It has to be gone before the second Esc, whose
            // question is expected and must be answered by BeantworteVerwerfen.
            TUngefragt Wache;
            Taste(Qt::Key_Escape);
            QCOMPARE(Wache.Fragen, 0);
        }
        QVERIFY(Dialog->isVisible());
        // The focus has to return to the table, since the second Esc goes wherever the focus is.
        QCOMPARE(QApplication::focusWidget(), Gruppen(0));
        QCOMPARE(Zeilen(0), Danach);

        bool Gefragt = false;
        BeantworteVerwerfen(QStringLiteral("Weiter bearbeiten"), &Gefragt);
        Taste(Qt::Key_Escape);
        QVERIFY(Gefragt);
        QVERIFY(Dialog->isVisible());
        QCOMPARE(Zeilen(0), Danach);
    }

    // A count that is no count or too large for one is refused whole, pasted or typed: the cell
    // keeps what it held, and the hint line says why. What fits goes in.
    void aRefusedCountKeepsTheCellAndSaysWhy_data() {
        // The rows tell pasting from typing because the rules differ: a paste is taken or refused
        // as a whole, while typing is judged key by key.
        QTest::addColumn<bool>("Eingefuegt"); // from the clipboard, otherwise typed
        QTest::addColumn<QString>("Eingabe");
        QTest::addColumn<QString>("Zelle");
        QTest::addColumn<bool>("Abgelehnt");
        QTest::newRow("eingefügt: 20 Neunen") << true << "99999999999999999999"
                                              << "3" << true;
        QTest::newRow("eingefügt: 2 hoch 64") << true << "18446744073709551616"
                                              << "3" << true;
        QTest::newRow("eingefügt: 2 hoch 32") << true << "4294967296"
                                              << "3" << true;
        QTest::newRow("eingefügt: Ziffern und Buchstabe") << true << "12x"
                                                          << "3" << true;
        QTest::newRow("eingefügt: negativ") << true << "-1"
                                            << "3" << true;
        // Neither 1 nor 1000 may come of it: a blank inside the number refuses the whole text.
        QTest::newRow("eingefügt: mit Leerzeichen") << true << "1 000"
                                                    << "3" << true;
        QTest::newRow("eingefügt: größte Anzahl") << true << "4294967295"
                                                  << "4294967295" << false;
        QTest::newRow("eingefügt: führende Nullen") << true << "000000000000000000000042"
                                                    << "42" << false;
        QTest::newRow("getippt: Buchstabe") << false << "x"
                                            << "3" << true;
        QTest::newRow("getippt: Minus") << false << "-"
                                        << "3" << true;
        QTest::newRow("getippt: Leerzeichen") << false << " "
                                              << "3" << true;
        QTest::newRow("getippt: Umlaut") << false << "ä"
                                         << "3" << true;
        QTest::newRow("getippt: Ziffer") << false << "7"
                                         << "7" << false;
    }

    void aRefusedCountKeepsTheCellAndSaysWhy() {
        QFETCH(bool, Eingefuegt);
        QFETCH(QString, Eingabe);
        QFETCH(QString, Zelle);
        QFETCH(bool, Abgelehnt);
        // A paste goes into the open field, or into the cell that is only selected.
        for (const bool ZelleOffen : Eingefuegt ? QList<bool>{true, false} : QList<bool>{false}) {
            PruefeAnzahlEingabe(Eingefuegt, ZelleOffen, Eingabe, Zelle, Abgelehnt);
            // A failed check in the helper returns from the helper alone. Asking here stops the
            // loop, and the message tells which of the two ways failed, which the row's name does
            // not say.
            if (QTest::currentTestFailed()) {
                qWarning("%s", ZelleOffen ? "pasted into the open field" : "pasted on the cell");
                return;
            }
        }
    }

private:
    // Stands in a plain private section because QtTest runs private slots as test cases. A helper
    // placed among the slots would be taken for a test.
    void PruefeAnzahlEingabe(bool Eingefuegt, bool ZelleOffen, const QString& Eingabe,
                             const QString& Zelle, bool Abgelehnt) {
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        QCOMPARE(Dialog->HinweisLabel->text(), QString());
        if (Eingefuegt) {
            QApplication::clipboard()->setText(Eingabe);
            if (ZelleOffen) {
                BearbeiteZelle(0, 0, TZugdatenDialog::AnzahlSpalte);
            } else {
                Gruppen(0)->setFocus();
                WaehleZelle(Gruppen(0), 0, TZugdatenDialog::AnzahlSpalte);
            }
            Taste(Qt::Key_V, Qt::ControlModifier);
        } else {
            // Typed on the cell without opening it first: the key opens the field.
            Gruppen(0)->setFocus();
            WaehleZelle(Gruppen(0), 0, TZugdatenDialog::AnzahlSpalte);
            Tippe(Eingabe);
        }
        // Asked before Return: a refusal has to be explained at once, while the user is still in
        // the cell. The same check after Return makes sure that closing the field does not take
        // the hint away.
        QCOMPARE(Dialog->HinweisLabel->text(),
                 Abgelehnt ? TZugdatenDialog::AnzahlHinweis : QString());
        Taste(Qt::Key_Return);
        QCOMPARE(Zeilen(0)[0], "A|" + Zelle);
        QCOMPARE(Dialog->Aufgabe().ZugTabelle[0][0].Anzahl, Zelle.toUInt());
        QCOMPARE(Dialog->HinweisLabel->text(),
                 Abgelehnt ? TZugdatenDialog::AnzahlHinweis : QString());
        QVERIFY(Dialog->HinweisLabel->isVisible());
        // A refused input does not make the group incomplete, since the old count still stands.
        QVERIFY(Ok()->isEnabled());
    }

private slots:
    // Einfg on a full station says why, and the keys that follow do not overwrite the group in
    // the current cell; once the user moves on, typing works as before.
    void aFullStationRefusesInsertAndKeepsItsGroups_data() {
        QTest::addColumn<int>("Spalte");
        QTest::addColumn<QString>("Tasten");
        QTest::newRow("Typ, Buchstabe") << TZugdatenDialog::TypSpalte << "z";
        QTest::newRow("Typ, Buchstabe und Ziffern") << TZugdatenDialog::TypSpalte << "z17";
        QTest::newRow("Anzahl, Ziffern") << TZugdatenDialog::AnzahlSpalte << "17";
        QTest::newRow("Anzahl, Leerzeichen") << TZugdatenDialog::AnzahlSpalte << " ";
        // Umschalt alone is a key too; the capital after it is still held back.
        QTest::newRow("Typ, Umschalt und Großbuchstabe") << TZugdatenDialog::TypSpalte << "^X";
        QTest::newRow("Anzahl, Umschalt und Großbuchstabe")
            << TZugdatenDialog::AnzahlSpalte << "^Xy";
    }

    void aFullStationRefusesInsertAndKeepsItsGroups() {
        QFETCH(int, Spalte);
        QFETCH(QString, Tasten);
        TGruppenAnzahl Anzahl = {3, MaxGruppen, 3, 3};
        Oeffne(VolleTabelle(MaxGruppen), Anzahl);
        const QStringList Vorher = Zeilen(Herstaellen);
        Gruppen(Herstaellen)->setFocus();
        WaehleZelle(Gruppen(Herstaellen), 0, Spalte);
        Taste(Qt::Key_Insert);
        const QString Grund = Dialog->HinweisLabel->text();
        QVERIFY2(Grund.contains(QStringLiteral("Herställen ist voll")), qPrintable(Grund));
        QVERIFY2(
            Grund.contains(QStringLiteral("Höchstens %1 Wagengruppen je Bahnhof").arg(MaxGruppen)),
            qPrintable(Grund));
        QVERIFY(Dialog->HinweisLabel->isVisible());
        for (qsizetype i = 0; i < Tasten.size(); ++i) {
            if (Tasten[i] != '^') {
                Tippe(Tasten.mid(i, 1));
                continue;
            }
            // Umschalt pressed on its own, then the capital with it, as a keyboard sends them.
            ++i;
            QWidget* Fokus = QApplication::focusWidget();
            QTest::keyPress(Fokus, Qt::Key_Shift, Qt::ShiftModifier);
            const auto Gross = static_cast<Qt::Key>(Tasten[i].unicode());
            QTest::sendKeyEvent(QTest::Press, Fokus, Gross, Tasten.mid(i, 1), Qt::ShiftModifier);
            QTest::sendKeyEvent(QTest::Release, Fokus, Gross, Tasten.mid(i, 1), Qt::ShiftModifier);
            QTest::keyRelease(Fokus, Qt::Key_Shift);
        }
        QCOMPARE(Zeilen(Herstaellen), Vorher);
        Taste(Qt::Key_Z, Qt::ControlModifier); // there is nothing to take back
        Taste(Qt::Key_Tab);
        QCOMPARE(Zeilen(Herstaellen), Vorher);
        QCOMPARE(Dialog->HinweisLabel->text(), Grund);
        QVERIFY(!Dialog->IstGeaendert());
        QCOMPARE(Dialog->Verlauf->count(), 0);

        // Moved on: the next key edits the cell it is on.
        Gruppen(Herstaellen)->setFocus();
        WaehleZelle(Gruppen(Herstaellen), 0, Spalte);
        Taste(Qt::Key_Insert);
        Taste(Qt::Key_Down);
        const QString Neu = Spalte == TZugdatenDialog::TypSpalte ? "k" : "23";
        Tippe(Neu);
        Taste(Qt::Key_Return);
        QStringList Erwartet = Vorher;
        QStringList Teile = Erwartet[1].split('|');
        QVERIFY(Teile[Spalte] != Neu.toUpper());
        Teile[Spalte] = Neu.toUpper();
        Erwartet[1] = Teile.join('|');
        QCOMPARE(Zeilen(Herstaellen), Erwartet);
        QCOMPARE(Dialog->HinweisLabel->text(), QString());
    }

    // Tab goes cell by cell within a station and on to the next station's table after the last
    // cell, Umschalt+Tab back before the first; Strg+Tab leaves at once; Alt and a station's
    // first letter go to its table.
    void tabGoesCellByCellAndLeavesAfterTheLast_data() {
        QTest::addColumn<std::uint32_t>("Gruppen");
        QTest::newRow("leer") << 0u;
        QTest::newRow("eine Gruppe") << 1u;
        QTest::newRow("zehn Gruppen") << 10u;
        QTest::newRow("voll") << std::uint32_t(MaxGruppen);
    }

    void tabGoesCellByCellAndLeavesAfterTheLast() {
        QFETCH(std::uint32_t, Gruppen);
        Oeffne(VolleTabelle(Gruppen), {Gruppen, Gruppen, Gruppen, Gruppen});
        const int Letzte = int(Gruppen) - 1;
        for (TStation s = 0; s + 1u < StationenAnzahl; ++s) {
            QTableView* Hier = this->Gruppen(s);
            QTableView* Naechste = this->Gruppen(s + 1);
            Hier->setFocus();
            if (Gruppen > 0) {
                // Every cell in turn, the type before the count, then out.
                WaehleZelle(Hier, 0, TZugdatenDialog::TypSpalte);
                for (int Zelle = 1; Zelle < 2 * int(Gruppen); ++Zelle) {
                    Taste(Qt::Key_Tab);
                    QCOMPARE(QApplication::focusWidget(), Hier);
                    QCOMPARE(Hier->currentIndex().row(), Zelle / 2);
                    QCOMPARE(Hier->currentIndex().column(), Zelle % 2);
                }
                QCOMPARE(Hier->currentIndex().row(), Letzte);
            }
            Taste(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Naechste);
            if (Gruppen > 0) {
                WaehleZelle(Naechste, 0, TZugdatenDialog::AnzahlSpalte);
                Taste(Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), Naechste);
                QCOMPARE(Naechste->currentIndex().column(), TZugdatenDialog::TypSpalte);
            }
            Taste(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), Hier);
            // Strg+Tab from any cell.
            if (Gruppen > 0) {
                WaehleZelle(Hier, 0, TZugdatenDialog::TypSpalte);
            }
            Taste(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(QApplication::focusWidget(), Naechste);
            Taste(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), Hier);
        }
        for (auto [Taste, Station] :
             {std::pair{Qt::Key_V, Verberau}, std::pair{Qt::Key_P, Produdorf},
              std::pair{Qt::Key_K, Konsuweiler}, std::pair{Qt::Key_H, Herstaellen}}) {
            QTest::keyClick(Dialog.get(), Taste, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), this->Gruppen(Station));
        }
    }

    // A new group in one flow of keys: its type, a key that goes on to the count, the count,
    // Return; with the field open or closed in between.
    void aNewGroupInOneFlow_data() {
        QTest::addColumn<QList<int>>("Weiter");
        QTest::newRow("Tab") << QList<int>{Qt::Key_Tab};
        QTest::newRow("Pfeil rechts") << QList<int>{Qt::Key_Right};
        QTest::newRow("Eingabe, Tab") << QList<int>{Qt::Key_Return, Qt::Key_Tab};
        QTest::newRow("Eingabe, Pfeil rechts") << QList<int>{Qt::Key_Return, Qt::Key_Right};
    }

    void aNewGroupInOneFlow() {
        QFETCH(QList<int>, Weiter);
        Oeffne(BeispielTabelle(), BeispielAnzahl);
        Gruppen(Konsuweiler)->setFocus();
        WaehleZelle(Gruppen(Konsuweiler), 1, TZugdatenDialog::AnzahlSpalte);
        Taste(Qt::Key_Insert);
        Tippe("e");
        for (int Schritt : Weiter) {
            Taste(Schritt);
            QTest::qWait(0); // a closed field goes from the event loop, as between keys
        }
        Tippe("57");
        Taste(Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr);
        QCOMPARE(Zeilen(Konsuweiler), (QStringList{"A|3", "C|1", "E|57"}));
        QCOMPARE(Dialog->HinweisLabel->text(), QString());
        // And the count's Left goes back to the type.
        BearbeiteZelle(Konsuweiler, 2, TZugdatenDialog::AnzahlSpalte);
        Taste(Qt::Key_Home);
        Taste(Qt::Key_Left);
        Tippe("f");
        SchliesseFeld();
        QCOMPARE(Zeilen(Konsuweiler), (QStringList{"A|3", "C|1", "F|57"}));
    }

    // A table without groups marks its focus too.
    void anEmptyTableShowsItsFocus() {
        Oeffne({}, {});
        // Another table takes the focus first, so that the first picture surely shows table 0
        // without it.
        Gruppen(1)->setFocus();
        const QImage Ohne = Gruppen(0)->viewport()->grab().toImage();
        Gruppen(0)->setFocus();
        QVERIFY(Gruppen(0)->hasFocus());
        const QImage Mit = Gruppen(0)->viewport()->grab().toImage();
        // With equal sizes, a difference between the pictures can lie just in what was drawn.
        QCOMPARE(Mit.size(), Ohne.size());
        QVERIFY(Mit != Ohne);
    }

    // Open large enough for the fullest station where the screen has room, and never beyond the
    // screen's free area; the four columns stand in rows.
    void opensLargeEnoughForItsTable_data() {
        QTest::addColumn<std::uint32_t>("Gruppen");
        QTest::newRow("zwei Gruppen") << 2u;
        QTest::newRow("zehn Gruppen") << 10u;
        QTest::newRow("40 Gruppen") << std::uint32_t(MaxGruppen);
    }

    void opensLargeEnoughForItsTable() {
        QFETCH(std::uint32_t, Gruppen);
        // The other stations shorter, so that their texts differ in length.
        Oeffne(VolleTabelle(Gruppen), {Gruppen, Gruppen / 2, 1, Gruppen}, false);
        const QRect Frei = Dialog->screen()->availableGeometry();
        const QRect Aussen = Dialog->frameGeometry();
        QVERIFY2(Frei.contains(Aussen), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                       .arg(Aussen.x())
                                                       .arg(Aussen.y())
                                                       .arg(Aussen.width())
                                                       .arg(Aussen.height())
                                                       .arg(Frei.width())
                                                       .arg(Frei.height())));
        QTableView* Voll = this->Gruppen(Produdorf);
        const int Zeilenhoehe = Voll->verticalHeader()->defaultSectionSize();
        const int Sichtbar = Voll->viewport()->height() / Zeilenhoehe;
        // All its rows, or all the room the screen has, but for a frame that no window manager
        // reported and that is still allowed for.
        const bool AlleZeilen = Sichtbar >= int(Gruppen);
        const bool GanzerSchirm = Frei.height() - Aussen.height() < 2 * Zeilenhoehe;
        QVERIFY2(AlleZeilen || GanzerSchirm,
                 qPrintable(QStringLiteral("%1 von %2 Zeilen, Dialog %3 hoch von %4")
                                .arg(Sichtbar)
                                .arg(Gruppen)
                                .arg(Aussen.height())
                                .arg(Frei.height())));
        // A third of a screen that has room goes to a long train's table, not to the texts;
        // and where the screen is as wide as four narrow tables, no station is cut at the side.
        if (Gruppen == MaxGruppen && Frei.height() >= 500) {
            QVERIFY2(Voll->height() >= Frei.height() / 3,
                     qPrintable(QStringLiteral("%1 of %2").arg(Voll->height()).arg(Frei.height())));
        }
        if (Frei.width() >= 600) {
            auto* Bereich = Dialog->findChild<QScrollArea*>(QStringLiteral("Stationsbereich"));
            QVERIFY(Bereich != nullptr);
            QTRY_COMPARE(Bereich->horizontalScrollBar()->maximum(), 0);
            QTableView* Letzte = this->Gruppen(Verberau);
            QVERIFY(Bereich->viewport()->rect().contains(
                QRect(Letzte->mapTo(Bereich->viewport(), QPoint(0, 0)), Letzte->size())));
        }
        for (TStation s = 1; s < StationenAnzahl; ++s) {
            const auto Oben = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).y(); };
            const auto& Feld = Dialog->Stationen[s];
            const auto& Erste = Dialog->Stationen[0];
            QCOMPARE(Oben(Feld.GruppenTabelle), Oben(Erste.GruppenTabelle));
            QCOMPARE(Feld.GruppenTabelle->height(), Erste.GruppenTabelle->height());
            QCOMPARE(Oben(Feld.HinzufuegenButton), Oben(Erste.HinzufuegenButton));
            QCOMPARE(Oben(Feld.BelegungLabel), Oben(Erste.BelegungLabel));
            QCOMPARE(Oben(Feld.ZugTextLabel), Oben(Erste.ZugTextLabel));
        }
    }

    // The size the user gave it comes back the next time, but no larger than the screen.
    void keepsItsSize() {
        // A size the dialog fitted to its table is not the user's: the next table gets its own.
        QSettings().remove(TZugdatenDialog::GroesseSchluessel);
        Oeffne(BeispielTabelle(), BeispielAnzahl, false);
        Dialog->accept();
        // A size goes into the settings when the user chose it. A stored automatic size would be
        // forced on the next table, which may need a larger window.
        QVERIFY(!QSettings().contains(TZugdatenDialog::GroesseSchluessel));
        Oeffne(VolleTabelle(MaxGruppen), {MaxGruppen, MaxGruppen, 1, MaxGruppen}, false);
        Dialog->reject();
        QVERIFY(!QSettings().contains(TZugdatenDialog::GroesseSchluessel));
        Oeffne(BeispielTabelle(), BeispielAnzahl, false);

        const QSize Frei = Dialog->screen()->availableGeometry().size();
        // Smaller than the fitted size by 40 and 30, so it still fits the screen, but not below
        // the minimum, which the dialog would not go under.
        const QSize Gewaehlt = (Dialog->size() - QSize(40, 30)).expandedTo(Dialog->minimumSize());
        Dialog->resize(Gewaehlt);
        // A window system may apply the new size later, so the test waits for it before accept()
        // has a size to keep.
        QTRY_COMPARE(Dialog->size(), Gewaehlt);
        Dialog->accept();
        Oeffne(BeispielTabelle(), BeispielAnzahl, false);
        QCOMPARE(Dialog->size(), Gewaehlt);
        Dialog->reject();

        // Twice the free screen in both directions, as if the size had been stored on a larger
        // screen. The dialog has to bring it back within the present one.
        QSettings().setValue(TZugdatenDialog::GroesseSchluessel, Frei * 2);
        Oeffne(BeispielTabelle(), BeispielAnzahl, false);
        QVERIFY(Dialog->screen()->availableGeometry().contains(Dialog->frameGeometry()));
    }
};

int main(int argc, char** argv) {
    return FuehreFensterTestAus<TZugdatenDialogTest>(argc, argv, __FILE__);
}

#include "zugdatendialog_test.moc"
