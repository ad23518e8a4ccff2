// Making, editing and saving train data in the window, through its real widgets, the edit
// dialog, the file dialogs and the question before unsaved changes are lost; headless.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"
#include "ui/gleisortform.h"
#include "ui/titelbreite.h"
#include "ui/zugdatenbearbeitung.h"
#include "ui/zugdatendialog.h"

#include "fenster_hilfen.h"

namespace {

// The example's groups as a user types them into the empty dialog.
void TippeBeispiel(TZugdatenDialog& Dialog) {
    const struct {
        TStation Station;
        const char* Typ;
        const char* Anzahl;
    } Gruppen[] = {{Produdorf, "a", "3"},   {Produdorf, "B", "2"},   {Herstaellen, "C", "4"},
                   {Konsuweiler, "A", "3"}, {Konsuweiler, "c", "1"}, {Verberau, "B", "2"},
                   {Verberau, "C", "3"}};
    for (const auto& Gruppe : Gruppen) {
        TippeGruppe(Dialog, Gruppe.Station, QString::fromLatin1(Gruppe.Typ),
                    QString::fromLatin1(Gruppe.Anzahl));
    }
}

QPushButton* OkKnopf(TZugdatenDialog* Dialog) {
    return Dialog->Knoepfe->button(QDialogButtonBox::Ok);
}

// Types Pfad into the save dialog and clicks its "Speichern".
void SpeichereAls(const QString& Pfad, std::function<void(QFileDialog*)> Pruefe = {}) {
    BeimNaechstenDialog<QFileDialog>([Pfad, Pruefe](QFileDialog* Dialog) {
        if (Pruefe) {
            Pruefe(Dialog);
        }
        QCOMPARE(Dialog->acceptMode(), QFileDialog::AcceptSave);
        auto* Feld = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (Feld == nullptr) {
            Dialog->reject();
            QFAIL("the save dialog has no name field");
        }
        Feld->setText(Pfad);
        QPushButton* Speichern = Knopf(Dialog, QDialogButtonBox::Save);
        if (Speichern == nullptr) {
            Dialog->reject();
            QFAIL("the save dialog has no Speichern button");
        }
        QCOMPARE(QString(Speichern->text()).remove('&'), QStringLiteral("Speichern"));
        Speichern->click();
    });
}

// Answers the question about unsaved changes with one of its three buttons.
// Danach runs once the answer is given, to await what follows it.
void BeantworteFrage(QMessageBox::StandardButton Antwort, bool* Gefragt = nullptr,
                     std::function<void()> Danach = {}) {
    BeimNaechstenDialog<QMessageBox>([Antwort, Gefragt, Danach](QMessageBox* Box) {
        QCOMPARE(Box->text(),
                 QStringLiteral("Die Zugdaten wurden geändert. Änderungen speichern?"));
        QCOMPARE(Box->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        QStringList Knoepfe;
        for (QAbstractButton* Knopf : Box->buttons()) {
            Knoepfe << QString(Knopf->text()).remove('&');
        }
        Knoepfe.sort();
        QCOMPARE(Knoepfe, (QStringList{"Abbrechen", "Speichern", "Verwerfen"}));
        // Each answer has its own key.
        QSet<QChar> Tasten;
        for (QAbstractButton* Knopf : Box->buttons()) {
            const QString Text = Knopf->text();
            const qsizetype Marke = Text.indexOf('&');
            QVERIFY2(Marke >= 0 && Marke + 1 < Text.size(), qPrintable(Text));
            Tasten.insert(Text[Marke + 1].toLower());
        }
        QCOMPARE(Tasten.size(), 3);
        QVERIFY(Box->width() >= MeldungsTitelBreite(Box->windowTitle()));
        if (Gefragt != nullptr) {
            *Gefragt = true;
        }
        if (Danach) {
            Danach();
        }
        Box->button(Antwort)->click();
    });
}

// Runs Handlung on the edit dialog when it opens.
// The window's activation, asked for just before the command, can still arrive after the
// dialog's; keys typed then would go to the window instead of the dialog.
void ImDialog(std::function<void(TZugdatenDialog*)> Handlung) {
    BeimNaechstenDialog<TZugdatenDialog>([Handlung](TZugdatenDialog* Dialog) {
        QTest::qWait(20);
        QApplication::setActiveWindow(Dialog);
        QVERIFY(QTest::qWaitForWindowActive(Dialog));
        Handlung(Dialog);
    });
}

// One group's count in the open dialog changed to Anzahl, as typed over the old one.
void AendereAnzahl(TZugdatenDialog* Dialog, TStation s, int Zeile, const QString& Anzahl) {
    QTableView* Gruppen = Dialog->Stationen[s].GruppenTabelle;
    Gruppen->setFocus();
    WaehleZelle(Gruppen, Zeile, TZugdatenDialog::AnzahlSpalte);
    Taste(Qt::Key_F2);
    Taste(Qt::Key_A, Qt::ControlModifier);
    Tippe(Anzahl);
    Taste(Qt::Key_Return);
    // At most ten digits get in: 4294967295 is the largest count.
    QCOMPARE(Zellentext(Gruppen, Zeile, TZugdatenDialog::AnzahlSpalte), Anzahl.left(10));
}

// A save that fails as told: creating its new file, or writing after half of the data went to
// it (ENOSPC, EFBIG).
class TStoerung : public TSpeicherSystem {
public:
    TStoerung(int BeimErzeugen, int NachHaelfte)
        : BeimErzeugen(BeimErzeugen), NachHaelfte(NachHaelfte) {}
    int ErzeugeUnbenannt(int Ordner, mode_t Rechte, int& Fd) override {
        return BeimErzeugen != 0 ? BeimErzeugen
                                 : TSpeicherSystem::ErzeugeUnbenannt(Ordner, Rechte, Fd);
    }
    int Erzeuge(int Ordner, const std::string& Name, mode_t Rechte, int& Fd) override {
        return BeimErzeugen != 0 ? BeimErzeugen
                                 : TSpeicherSystem::Erzeuge(Ordner, Name, Rechte, Fd);
    }
    int Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                 std::size_t& Geschrieben) override {
        if (NachHaelfte == 0) {
            return TSpeicherSystem::Schreibe(Fd, Daten, Groesse, Geschrieben);
        }
        if (Teil) {
            return NachHaelfte;
        }
        Teil = true;
        return TSpeicherSystem::Schreibe(Fd, Daten, Groesse / 2, Geschrieben);
    }

private:
    int BeimErzeugen;
    int NachHaelfte;
    bool Teil = false;
};

// Answers the next question box with the button that reads Antwort, keeping its text, its
// further text and the captions of its buttons.
struct TFrage {
    bool Gestellt = false;
    QString Text;
    QString Weiter;
    QStringList Knoepfe;
    QString Vorgabe; // the default button's caption
};
void BeantworteMit(const QString& Antwort, TFrage* Frage) {
    BeimNaechstenDialog<QMessageBox>([Antwort, Frage](QMessageBox* Box) {
        Frage->Gestellt = true;
        Frage->Text = Box->text();
        Frage->Weiter = Box->informativeText();
        QAbstractButton* Gewaehlt = nullptr;
        for (QAbstractButton* Knopf : Box->buttons()) {
            const QString Text = QString(Knopf->text()).remove('&');
            Frage->Knoepfe << Text;
            if (Text == Antwort) {
                Gewaehlt = Knopf;
            }
        }
        Frage->Knoepfe.sort();
        if (Box->defaultButton() != nullptr) {
            Frage->Vorgabe = QString(Box->defaultButton()->text()).remove('&');
        }
        QVERIFY2(Gewaehlt != nullptr, qPrintable(Antwort));
        Gewaehlt->click();
    });
}

} // namespace

class TZugdatenBearbeitungTest : public QObject {
    Q_OBJECT

private:
    TGleisortForm* Form = nullptr;
    std::unique_ptr<QTemporaryDir> Ordner;

    QString Pfad(const QString& Name) const { return Ordner->filePath(Name); }

    QString Schreibe(const QString& Name, const QByteArray& Inhalt) {
        return SchreibeTestdatei(Pfad(Name), Inhalt);
    }

    QStringList Eintraege() const {
        return QDir(Ordner->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QStringList Liste() const { return ListenZeilen(*Form); }

    QStringList Zusammenfassungen() const { return ZusammenfassungenDes(*Form); }

    QStringList Zugfolgen() const {
        return {KonsuZugfolgeLabel(*Form)->text(), VerbeZugfolgeLabel(*Form)->text()};
    }

    // A shortcut reaches the window only while it is the active one, which it becomes again a
    // moment after a dialog closed.
    void Kuerzel(Qt::Key Taste, Qt::KeyboardModifiers Zusatz) {
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QTest::keyClick(Form, Taste, Zusatz);
    }

    // The run goes on in the worker; its plan is shown once it has ended.
    void Berechne() {
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000);
    }

    void NeuesFenster() {
        delete Form;
        Form = new TGleisortForm;
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

    // The example as a file of its own, loaded, planned and then edited (Produdorf's A3 becomes
    // A5), so that the window holds unsaved changes.
    QString GeaendertesBeispiel() {
        const QString Datei = Schreibe(QStringLiteral("beispiel.txt"),
                                       LiesDatei(QFINDTESTDATA("../examples/beispiel.txt")));
        Form->LadeDatei(Datei);
        // The load runs in the worker.
        if (!QTest::qWaitFor([this] { return !Form->Beschaeftigt(); }, 30000)) {
            QTest::qFail("the load did not end", __FILE__, __LINE__);
            return {};
        }
        Berechne();
        ImDialog([](TZugdatenDialog* Dialog) {
            AendereAnzahl(Dialog, Produdorf, 0, QStringLiteral("5"));
            OkKnopf(Dialog)->click();
        });
        Kuerzel(Qt::Key_E, Qt::ControlModifier);
        return Datei;
    }

    QByteArray GeaenderteBytes() const {
        TZugTabelle T = BeispielTabelle();
        T[0][0].Anzahl = 5;
        return QByteArray::fromStdString(SchreibeZugdaten(T, BeispielAnzahl));
    }

private slots:
    void init() {
        Ordner = std::make_unique<QTemporaryDir>();
        QVERIFY(Ordner->isValid());
        Form = ZeigeNeuesFenster();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
    }

    void cleanup() {
        delete Form;
        Form = nullptr;
        Ordner.reset();
    }

    void shortcutsOpenTheirDialogs_data() {
        QTest::addColumn<int>("Taste");
        QTest::addColumn<int>("Zusatz");
        QTest::addColumn<bool>("Bearbeiten"); // the edit dialog, otherwise the save dialog
        QTest::newRow("Strg+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << true;
        QTest::newRow("Strg+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << true;
        QTest::newRow("Strg+S ohne Datei") << int(Qt::Key_S) << int(Qt::ControlModifier) << false;
        QTest::newRow("Strg+Umschalt+S")
            << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    }

    void shortcutsOpenTheirDialogs() {
        QFETCH(int, Taste);
        QFETCH(int, Zusatz);
        QFETCH(bool, Bearbeiten);
        bool Kam = false;
        if (Bearbeiten) {
            ImDialog([&Kam](TZugdatenDialog* Dialog) {
                Kam = true;
                QCOMPARE(Dialog->windowTitle(), QStringLiteral("Zugdaten bearbeiten"));
                Dialog->Knoepfe->button(QDialogButtonBox::Cancel)->click();
            });
        } else {
            BrichDialogAb([&Kam](QFileDialog* Dialog) {
                Kam = true;
                QCOMPARE(Dialog->acceptMode(), QFileDialog::AcceptSave);
                QCOMPARE(Dialog->nameFilters(), QStringList{"Zugdaten (*.txt)"});
                QCOMPARE(Dialog->defaultSuffix(), QStringLiteral("txt"));
                QVERIFY(!Dialog->testOption(QFileDialog::DontConfirmOverwrite));
            });
        }
        Kuerzel(Qt::Key(Taste), Qt::KeyboardModifiers(Zusatz));
        QTRY_VERIFY(Kam);
        QCOMPARE(Form->Aufgabe().GruppenAnzahl, (TGruppenAnzahl{}));
        QVERIFY(!Form->isWindowModified());
    }

    // The example typed into "Neu" shows and plans exactly as the example loaded from its file.
    void newTableTypedInPlansLikeTheLoadedFile() {
        Form->LadeDatei(Schreibe(QStringLiteral("vorher.txt"),
                                 "P\r\nA\r\n1\r\n\r\nH\r\nB\r\n1\r\n\r\n"
                                 "K\r\nA\r\n1\r\n\r\nV\r\nB\r\n1\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        Berechne();
        const QStringList Vorher = Liste();
        QVERIFY(!Vorher.isEmpty());
        ImDialog([](TZugdatenDialog* Dialog) {
            QCOMPARE(Dialog->Aufgabe().GruppenAnzahl, (TGruppenAnzahl{}));
            TippeBeispiel(*Dialog);
            QCOMPARE(Dialog->WarnungLabel->text(), QString());
            OkKnopf(Dialog)->click();
        });
        Bearbeitung(*Form)->NeuAction->trigger();
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(Zugfolgen(), (QStringList{"", ""}));
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        QVERIFY(Form->PlanIstVeraltet()); // the earlier plan stays, marked as the old data's
        QCOMPARE(Liste(), Vorher);
        QVERIFY(Form->isWindowModified());
        QCOMPARE(Form->windowTitle(), QStringLiteral("Unbenannt[*] — Gleisort Mittelstadt"));
        QCOMPARE(Bearbeitung(*Form)->Datei(), QString());
        const TZugTabelle Getippt = Form->Aufgabe().ZugTabelle;
        const TGruppenAnzahl GetipptAnzahl = Form->Aufgabe().GruppenAnzahl;
        Berechne();
        const QStringList Plan = Liste();
        const QStringList Folgen = Zugfolgen();
        QCOMPARE(Plan, BeispielListe);
        QVERIFY(!Form->PlanIstVeraltet());

        Form->LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(Form->Aufgabe().GruppenAnzahl, GetipptAnzahl);
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            for (std::uint32_t g = 0; g < Form->Aufgabe().GruppenAnzahl[s]; ++g) {
                QVERIFY(Form->Aufgabe().ZugTabelle[s][g] == Getippt[s][g]);
            }
        }
        Berechne();
        QCOMPARE(Liste(), Plan);
        QCOMPARE(Zugfolgen(), Folgen);
        QVERIFY(!Form->isWindowModified());
    }

    // From nothing to the example's plan: typed in, saved, loaded again in a new window.
    void exampleMadeFromNothingSavedAndLoadedAgain() {
        ImDialog([](TZugdatenDialog* Dialog) {
            TippeBeispiel(*Dialog);
            OkKnopf(Dialog)->click();
        });
        Kuerzel(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        // Strg+S on a table from no file asks for the name; the suffix is added.
        SpeichereAls(Pfad(QStringLiteral("neu")));
        Kuerzel(Qt::Key_S, Qt::ControlModifier);
        const QString Datei = Pfad(QStringLiteral("neu.txt"));
        QTRY_VERIFY(QFile::exists(Datei));
        QCOMPARE(Eintraege(), QStringList{"neu.txt"});
        QCOMPARE(LiesDatei(Datei),
                 QByteArray::fromStdString(SchreibeZugdaten(BeispielTabelle(), BeispielAnzahl)));
        QVERIFY(!Form->isWindowModified());
        QCOMPARE(Form->windowTitle(), QStringLiteral("neu.txt[*] — Gleisort Mittelstadt"));
        QCOMPARE(Bearbeitung(*Form)->Datei(), Datei);
        QCOMPARE(Form->ZuletztGeoeffnet(), QStringList{Datei});
        NeuesFenster();
        WaehleDatei(Datei);
        QTest::mouseClick(DatenLadenButton(*Form), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        QCOMPARE(Liste().last(), QStringLiteral("Anzahl der Koppelvorgänge: 4"));
    }

    // "OK" on the loaded table: shown as a load shows it, marked unsaved, saved to its file by
    // Strg+S without a dialog; OK on an unchanged table leaves nothing unsaved.
    void editingTheLoadedTableAndSavingItToItsFile() {
        const QString Datei = GeaendertesBeispiel();
        QCOMPARE(Zusammenfassungen(), (QStringList{"A5 B2 ", "C4 ", "A3 C1 ", "B2 C3 "}));
        QCOMPARE(Zugfolgen(), (QStringList{"", ""}));
        QCOMPARE(Liste(), BeispielListe);
        QVERIFY(Form->PlanIstVeraltet());
        QVERIFY(Form->isWindowModified());
        QCOMPARE(Form->windowTitle(), QStringLiteral("beispiel.txt[*] — Gleisort Mittelstadt"));
        QCOMPARE(Form->Aufgabe().ZugTabelle[0][0], (TWaggonGruppe{'A', 5}));

        Kuerzel(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(LiesDatei(Datei), GeaenderteBytes());
        QVERIFY(!Form->isWindowModified());
        QCOMPARE(Eintraege(), QStringList{"beispiel.txt"});
        // And says so.
        QVERIFY2(MeldetKurz(*Form->statusBar(),
                            QStringLiteral("Gespeichert: %1").arg(QDir::toNativeSeparators(Datei))),
                 qPrintable(Form->statusBar()->currentMessage()));

        // Changed and changed back is no change.
        ImDialog([](TZugdatenDialog* Dialog) {
            AendereAnzahl(Dialog, Produdorf, 0, QStringLiteral("7"));
            AendereAnzahl(Dialog, Produdorf, 0, QStringLiteral("5"));
            OkKnopf(Dialog)->click();
        });
        Bearbeitung(*Form)->BearbeitenAction->trigger();
        QVERIFY(!Form->isWindowModified());
        QVERIFY(KopplungsButton(*Form)->isEnabled());
    }

    void doubleClickOnASummaryOpensItsStation_data() {
        QTest::addColumn<int>("Station");
        QTest::newRow("Produdorf") << int(Produdorf);
        QTest::newRow("Herställen") << int(Herstaellen);
        QTest::newRow("Konsuweiler") << int(Konsuweiler);
        QTest::newRow("Verberau") << int(Verberau);
    }

    void doubleClickOnASummaryOpensItsStation() {
        QFETCH(int, Station);
        Form->LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        QLabel* Labels[] = {ProdudorfLabel(*Form), HerstaellenLabel(*Form), KonsuweilerLabel(*Form),
                            VerberauLabel(*Form)};
        bool Kam = false;
        ImDialog([&Kam, Station](TZugdatenDialog* Dialog) {
            Kam = true;
            QCOMPARE(QApplication::focusWidget(), Dialog->Stationen[Station].GruppenTabelle);
            QCOMPARE(Dialog->Aufgabe().GruppenAnzahl, BeispielAnzahl);
            Dialog->reject();
        });
        QTest::mouseDClick(Labels[Station], Qt::LeftButton);
        QTRY_VERIFY(Kam);
    }

    // Abbrechen after edits, in "Neu" and in "Zugdaten bearbeiten...", changes nothing.
    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("Neu");
        QTest::newRow("Neu") << true;
        QTest::newRow("Zugdaten bearbeiten") << false;
    }

    void cancelChangesNothing() {
        QFETCH(bool, Neu);
        const QString Datei = QFINDTESTDATA("../examples/beispiel.txt");
        Form->LadeDatei(Datei);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        Berechne();
        const TZugTabelle Vorher = Form->Aufgabe().ZugTabelle;
        const QString Titel = Form->windowTitle();
        ImDialog([Neu](TZugdatenDialog* Dialog) {
            TippeGruppe(*Dialog, Verberau, QStringLiteral("D"), QStringLiteral("9"));
            QCOMPARE(Dialog->Aufgabe().GruppenAnzahl[Verberau], Neu ? 1u : 3u);
            bool Gefragt = false;
            BeantworteVerwerfen(QStringLiteral("Verwerfen"), &Gefragt);
            Dialog->Knoepfe->button(QDialogButtonBox::Cancel)->click();
            QVERIFY(Gefragt);
        });
        (Neu ? Bearbeitung(*Form)->NeuAction : Bearbeitung(*Form)->BearbeitenAction)->trigger();
        QVERIFY(Form->Aufgabe().ZugTabelle == Vorher);
        QCOMPARE(Form->Aufgabe().GruppenAnzahl, BeispielAnzahl);
        QCOMPARE(Zusammenfassungen(), BeispielZusammenfassungen);
        QCOMPARE(Liste(), BeispielListe);
        QVERIFY(!Zugfolgen()[0].isEmpty());
        QVERIFY(!Form->PlanIstVeraltet());
        QVERIFY(!Form->isWindowModified());
        QCOMPARE(Form->windowTitle(), Titel);
        QCOMPARE(Bearbeitung(*Form)->Datei(), QFileInfo(Datei).absoluteFilePath());
    }

    // One Esc too many in the dialog opened from the window costs nothing: "Weiter bearbeiten"
    // keeps the typed groups for OK, only "Verwerfen" drops them, and the window then keeps
    // what it had.
    void escInTheDialogKeepsTheTypedGroups_data() {
        QTest::addColumn<QString>("Antwort");
        QTest::newRow("Weiter bearbeiten") << "Weiter bearbeiten";
        QTest::newRow("Esc in der Frage") << "Esc";
        QTest::newRow("Verwerfen") << "Verwerfen";
    }

    void escInTheDialogKeepsTheTypedGroups() {
        QFETCH(QString, Antwort);
        const bool Verworfen = Antwort == QStringLiteral("Verwerfen");
        bool Gefragt = false;
        ImDialog([&Gefragt, Antwort, Verworfen](TZugdatenDialog* Dialog) {
            TippeBeispiel(*Dialog);
            BeantworteVerwerfen(Antwort, &Gefragt);
            Taste(Qt::Key_Escape);
            QCOMPARE(Dialog->isVisible(), !Verworfen);
            if (!Verworfen) {
                OkKnopf(Dialog)->click();
            }
        });
        Kuerzel(Qt::Key_N, Qt::ControlModifier);
        QVERIFY(Gefragt);
        const QStringList Leer = {"", "", "", ""};
        const TGruppenAnzahl Keine{};
        QCOMPARE(Zusammenfassungen(), Verworfen ? Leer : BeispielZusammenfassungen);
        QCOMPARE(Form->Aufgabe().GruppenAnzahl, Verworfen ? Keine : BeispielAnzahl);
        QCOMPARE(Form->isWindowModified(), !Verworfen);
    }

    // Neither OK nor Return takes a table with a missing type or count, and what is not a
    // type or a count cannot be typed.
    void invalidInputCannotBeAccepted() {
        bool Fertig = false;
        ImDialog([&Fertig](TZugdatenDialog* Dialog) {
            QTableView* Gruppen = Dialog->Stationen[Produdorf].GruppenTabelle;
            // A digit and an umlaut are no type; the count is left out.
            QTest::mouseClick(Dialog->Stationen[Produdorf].HinzufuegenButton, Qt::LeftButton);
            Tippe(QStringLiteral("1ä"));
            Taste(Qt::Key_Return);
            QCOMPARE(Zellentext(Gruppen, 0, TZugdatenDialog::TypSpalte), QString());
            QCOMPARE(Zellentext(Gruppen, 0, TZugdatenDialog::AnzahlSpalte), QString());
            QVERIFY(!OkKnopf(Dialog)->isEnabled());
            AendereAnzahl(Dialog, Produdorf, 0, QStringLiteral("42949672950"));
            QCOMPARE(Zellentext(Gruppen, 0, TZugdatenDialog::AnzahlSpalte),
                     QStringLiteral("4294967295"));
            QVERIFY(!OkKnopf(Dialog)->isEnabled()); // the type is still missing
            WaehleZelle(Gruppen, 0, TZugdatenDialog::TypSpalte);
            Taste(Qt::Key_F2);
            Tippe(QStringLiteral("b"));
            Taste(Qt::Key_Return);
            QVERIFY(OkKnopf(Dialog)->isEnabled());
            // Emptied again: nothing to accept.
            WaehleZelle(Gruppen, 0, TZugdatenDialog::TypSpalte);
            Taste(Qt::Key_F2);
            Taste(Qt::Key_Backspace);
            Taste(Qt::Key_Return);
            QVERIFY(!OkKnopf(Dialog)->isEnabled());
            Gruppen->setFocus();
            Taste(Qt::Key_Return);
            QTest::mouseClick(OkKnopf(Dialog), Qt::LeftButton);
            Dialog->accept();
            QVERIFY(Dialog->isVisible());
            Fertig = true;
            BeantworteVerwerfen(QStringLiteral("Verwerfen"));
            Dialog->reject();
        });
        Bearbeitung(*Form)->NeuAction->trigger();
        QVERIFY(Fertig);
        QCOMPARE(Form->Aufgabe().GruppenAnzahl, (TGruppenAnzahl{}));
        QCOMPARE(Zusammenfassungen(), (QStringList{"", "", "", ""}));
        QVERIFY(!KopplungsButton(*Form)->isEnabled());
        QVERIFY(!Form->isWindowModified());
    }

    void saveAsAddsTheSuffixAndAsksBeforeReplacing() {
        const QString Datei = GeaendertesBeispiel();
        const QByteArray Alt = QByteArrayLiteral("alte Daten\r\n");
        const QString Vorhanden = Schreibe(QStringLiteral("vorhanden.txt"), Alt);

        // "Nein" in the dialog's question keeps the file and the dialog, which is then left.
        bool Gefragt = false;
        SpeichereAls(Vorhanden, [](QFileDialog* Dialog) {
            QCOMPARE(Dialog->selectedFiles(),
                     QStringList{QDir(Dialog->directory()).filePath("beispiel.txt")});
        });
        BeimNaechstenDialog<QMessageBox>([&Gefragt](QMessageBox* Box) {
            Gefragt = true;
            QVERIFY(Box->text().contains(QStringLiteral("vorhanden.txt")));
            QAbstractButton* Nein = Box->button(QMessageBox::No);
            QVERIFY(Nein != nullptr);
            QCOMPARE(QString(Nein->text()).remove('&'), QStringLiteral("Nein"));
            Nein->click();
            // The file dialog is still there, to choose another name; it is left.
            QTimer::singleShot(0, [] {
                auto* Datei = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(Datei != nullptr);
                Datei->reject();
            });
        });
        Kuerzel(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Gefragt);
        QCOMPARE(LiesDatei(Vorhanden), Alt);
        QVERIFY(Form->isWindowModified());
        QCOMPARE(Bearbeitung(*Form)->Datei(), Datei);

        // "Ja" replaces it, and the table belongs to it from then on.
        SpeichereAls(QStringLiteral("vorhanden"));
        BeimNaechstenDialog<QMessageBox>(
            [](QMessageBox* Box) { Box->button(QMessageBox::Yes)->click(); });
        Kuerzel(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(LiesDatei(Vorhanden), GeaenderteBytes());
        QCOMPARE(LiesDatei(Datei), LiesDatei(QFINDTESTDATA("../examples/beispiel.txt")));
        QCOMPARE(Bearbeitung(*Form)->Datei(), Vorhanden);
        QCOMPARE(Form->windowTitle(), QStringLiteral("vorhanden.txt[*] — Gleisort Mittelstadt"));
        QVERIFY(!Form->isWindowModified());
        QCOMPARE(Form->ZuletztGeoeffnet().first(), Vorhanden);
        QCOMPARE(Eintraege(), (QStringList{"beispiel.txt", "vorhanden.txt"}));
    }

    // Every command that would drop unsaved changes asks first; each answer does what it says.
    void unsavedChangesAreAskedFor_data() {
        QTest::addColumn<QString>("Befehl");
        QTest::addColumn<int>("Antwort");
        for (const char* Befehl : {"Schließen", "Neu", "Öffnen", "Ablegen", "Zuletzt geöffnet"}) {
            for (auto [Name, Antwort] : {std::pair{"Speichern", QMessageBox::Save},
                                         std::pair{"Verwerfen", QMessageBox::Discard},
                                         std::pair{"Abbrechen", QMessageBox::Cancel}}) {
                QTest::newRow(QByteArray(Befehl) + ", " + Name)
                    << QString::fromUtf8(Befehl) << int(Antwort);
            }
        }
    }

    void unsavedChangesAreAskedFor() {
        QFETCH(QString, Befehl);
        QFETCH(int, Antwort);
        const QString Andere = Schreibe(QStringLiteral("andere.txt"), "P\r\nD\r\n7\r\n");
        Form->LadeDatei(Andere); // so that it is the second recent file
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
        const QString Datei = GeaendertesBeispiel();
        const QByteArray Alt = LiesDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QCOMPARE(LiesDatei(Datei), Alt);
        const QStringList Geaendert = Zusammenfassungen();
        QCOMPARE(Geaendert[0], QStringLiteral("A5 B2 "));
        QVERIFY(Form->isWindowModified());

        bool Gefragt = false;
        BeantworteFrage(QMessageBox::StandardButton(Antwort), &Gefragt);
        bool Weiter = false; // the command went on after the question
        // The dialog that "Neu" or "Öffnen..." opens when it goes on; a timer of this test's
        // own, so that no wait for a dialog that never comes lasts into the next test.
        QTimer Folge;
        Folge.setInterval(10);
        connect(&Folge, &QTimer::timeout, [&] {
            QWidget* Offen = QApplication::activeModalWidget();
            if (Offen == nullptr || !Offen->isActiveWindow()) {
                return;
            }
            if (auto* Dialog = qobject_cast<TZugdatenDialog*>(Offen)) {
                Weiter = true;
                Dialog->reject();
            } else if (auto* Dialog = qobject_cast<QFileDialog*>(Offen)) {
                Weiter = true;
                // Typed, as a user chooses it: a selectFile would stand beside the proposed one.
                auto* Feld = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                Feld->setFocus();
                Feld->setText(Andere);
                Knopf(Dialog, QDialogButtonBox::Open)->click();
            }
        });
        Folge.start();
        bool Geschlossen = false;
        if (Befehl == QStringLiteral("Schließen")) {
            Geschlossen = Form->close();
            Weiter = Geschlossen;
        } else if (Befehl == QStringLiteral("Neu")) {
            Kuerzel(Qt::Key_N, Qt::ControlModifier);
        } else if (Befehl == QStringLiteral("Öffnen")) {
            Kuerzel(Qt::Key_O, Qt::ControlModifier);
            QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // the load runs in the worker
            QCOMPARE(Zusammenfassungen()[0], Weiter ? QStringLiteral("D7 ") : Geaendert[0]);
        } else {
            if (Befehl == QStringLiteral("Ablegen")) {
                QMimeData Daten;
                Daten.setUrls({QUrl::fromLocalFile(Andere)});
                QWidget* Ziel = AnweisungListBox(*Form)->viewport();
                const QPoint Stelle = Ziel->rect().center();
                QDragEnterEvent Betreten(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton,
                                         Qt::NoModifier);
                QApplication::sendEvent(Ziel, &Betreten);
                QDropEvent Ablegen(Stelle, Qt::CopyAction, &Daten, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(Ziel, &Ablegen);
                QVERIFY(Ablegen.isAccepted());
            } else {
                QCOMPARE(ZuletztMenu(*Form)->actions().at(1)->data().toString(), Andere);
                ZuletztMenu(*Form)->actions().at(1)->trigger();
            }
            QTRY_VERIFY(Gefragt);
            QTest::qWait(50); // the load follows the answer at once
            QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // and runs in the worker
            Weiter = Zusammenfassungen()[0] == QStringLiteral("D7 ");
        }
        Folge.stop();
        QVERIFY(Gefragt);
        QCOMPARE(Weiter, Antwort != QMessageBox::Cancel);
        QCOMPARE(LiesDatei(Datei), Antwort == QMessageBox::Save ? GeaenderteBytes() : Alt);
        QCOMPARE(Eintraege(), (QStringList{"andere.txt", "beispiel.txt"}));
        if (Antwort == QMessageBox::Cancel) {
            // Everything as it was: the edited table, unsaved, in an open window.
            QVERIFY(Form->isVisible());
            QCOMPARE(Zusammenfassungen(), Geaendert);
            QCOMPARE(Form->Aufgabe().ZugTabelle[0][0], (TWaggonGruppe{'A', 5}));
            QVERIFY(Form->isWindowModified());
            QCOMPARE(Bearbeitung(*Form)->Datei(), Datei);
        } else if (Befehl == QStringLiteral("Neu")) {
            // The new dialog was cancelled: the edited table stays, saved or still unsaved.
            QCOMPARE(Zusammenfassungen(), Geaendert);
            QCOMPARE(Form->isWindowModified(), Antwort == QMessageBox::Discard);
        } else if (!Geschlossen) {
            QVERIFY(!Form->isWindowModified());
            QCOMPARE(Bearbeitung(*Form)->Datei(), Andere);
        }
    }

    // The first save into a loaded file whose content a save would not give back asks first,
    // "Nein" by default; the file the program ships and one it saved itself are not asked for.
    void firstSaveIntoAFileOfOtherContentAsks_data() {
        QTest::addColumn<QByteArray>("Inhalt");
        QTest::addColumn<QString>("Grund"); // empty: no question
        QTest::addColumn<QString>("Antwort");
        const QByteArray Beispiel = LiesDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTest::newRow("Beispiel, wie ausgeliefert") << Beispiel << QString() << QString();
        QTest::newRow("selbst gespeichert")
            << QByteArray::fromStdString(SchreibeZugdaten(BeispielTabelle(), BeispielAnzahl))
            << QString() << QString();
        for (const char* Antwort : {"Ja", "Nein"}) {
            const QByteArray Name(Antwort);
            QTest::newRow("Notizen, " + Name)
                << QByteArray("Notizen\n\nzum Rangieren\n")
                << "Die Datei enthält keine einzige Wagengruppe." << Antwort;
            QTest::newRow("Text nach dem vierten Block, " + Name)
                << Beispiel + "\r\n\r\nNotizen\r\n"
                << "Ab Zeile 24 steht Text, den das Laden nicht liest." << Antwort;
            QTest::newRow("LF, " + Name) << QByteArray(Beispiel).replace("\r\n", "\n")
                                         << "Ab Zeile 1 enden die Zeilen wie unter Linux, "
                                            "gespeichert wird wie unter Windows; die "
                                            "Zugdaten bleiben dieselben."
                                         << Antwort;
        }
    }

    void firstSaveIntoAFileOfOtherContentAsks() {
        QFETCH(QByteArray, Inhalt);
        QFETCH(QString, Grund);
        QFETCH(QString, Antwort);
        const QString Datei = Schreibe(QStringLiteral("zugdaten.txt"), Inhalt);
        Form->LadeDatei(Datei);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000);
        const QByteArray Gespeichert = QByteArray::fromStdString(
            SchreibeZugdaten(Form->Aufgabe().ZugTabelle, Form->Aufgabe().GruppenAnzahl));
        TFrage Frage;
        if (!Grund.isEmpty()) {
            BeantworteMit(Antwort, &Frage);
        }
        Kuerzel(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Frage.Gestellt, !Grund.isEmpty());
        QCOMPARE(LiesDatei(Datei), Antwort == QStringLiteral("Nein") ? Inhalt : Gespeichert);
        QCOMPARE(Eintraege(), QStringList{"zugdaten.txt"});
        if (Grund.isEmpty()) {
            return;
        }
        QCOMPARE(Frage.Text, QStringLiteral("Die Datei %1 enthält mehr als die Zugdaten oder "
                                            "schreibt sie anders; beim Speichern geht das "
                                            "verloren. Trotzdem speichern?")
                                 .arg(QDir::toNativeSeparators(Datei)));
        QCOMPARE(Frage.Weiter, Grund);
        QCOMPARE(Frage.Knoepfe, (QStringList{"Ja", "Nein"}));
        QCOMPARE(Frage.Vorgabe, QStringLiteral("Nein"));
        // Once the file is what a save writes, the next save asks nothing; after "Nein" the
        // question comes again.
        // A timer of this test's own, so that no answer waits on into the next test.
        bool Wieder = false;
        QTimer Antworten;
        Antworten.setInterval(10);
        connect(&Antworten, &QTimer::timeout, [&Wieder] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Wieder = true;
                Box->button(QMessageBox::No)->click();
            }
        });
        Antworten.start();
        Kuerzel(Qt::Key_S, Qt::ControlModifier);
        Antworten.stop();
        QCOMPARE(Wieder, Antwort == QStringLiteral("Nein"));
    }

    // A save into a file that another program or window changed since it was loaded asks first;
    // one that holds the same bytes again does not.
    void aFileChangedOnDiskIsNotOverwrittenUnasked_data() {
        QTest::addColumn<QString>("Antwort"); // empty: the same bytes again, no question
        QTest::newRow("Überschreiben") << QStringLiteral("Überschreiben");
        QTest::newRow("Neu laden") << QStringLiteral("Neu laden");
        QTest::newRow("Abbrechen") << QStringLiteral("Abbrechen");
        QTest::newRow("gleicher Inhalt neu geschrieben") << QString();
    }

    void aFileChangedOnDiskIsNotOverwrittenUnasked() {
        QFETCH(QString, Antwort);
        const QString Datei = GeaendertesBeispiel();
        const QByteArray Alt = LiesDatei(Datei);
        const QByteArray Fremd = "Produdorf\r\nD\r\n7\r\n\r\n";
        // Replaced as an editor replaces it: a new file under the old name.
        QVERIFY(QFile::remove(Datei));
        Schreibe(QStringLiteral("beispiel.txt"), Antwort.isEmpty() ? Alt : Fremd);
        TFrage Frage;
        if (!Antwort.isEmpty()) {
            BeantworteMit(Antwort, &Frage);
        }
        Kuerzel(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); // a load that follows
        QCOMPARE(Frage.Gestellt, !Antwort.isEmpty());
        QCOMPARE(Eintraege(), QStringList{"beispiel.txt"});
        if (Antwort.isEmpty() || Antwort == QStringLiteral("Überschreiben")) {
            QCOMPARE(LiesDatei(Datei), GeaenderteBytes());
            QVERIFY(!Form->isWindowModified());
        } else if (Antwort == QStringLiteral("Neu laden")) {
            QCOMPARE(LiesDatei(Datei), Fremd);
            QCOMPARE(Zusammenfassungen(), (QStringList{"D7 ", "", "", ""}));
            QVERIFY(!Form->isWindowModified());
        } else {
            QCOMPARE(LiesDatei(Datei), Fremd);
            QCOMPARE(Zusammenfassungen()[0], QStringLiteral("A5 B2 "));
            QVERIFY(Form->isWindowModified());
        }
        if (Antwort.isEmpty()) {
            return;
        }
        QCOMPARE(Frage.Text, QStringLiteral("Die Datei %1 wurde seit dem Laden verändert.")
                                 .arg(QDir::toNativeSeparators(Datei)));
        QVERIFY2(Frage.Weiter.contains(QStringLiteral("verwirft die Änderungen hier")),
                 qPrintable(Frage.Weiter));
        QCOMPARE(Frage.Knoepfe, (QStringList{"Abbrechen", "Neu laden", "Überschreiben"}));
        QCOMPARE(Frage.Vorgabe, QStringLiteral("Abbrechen"));
    }

    // A save that fails shows why in the error box; the window keeps the edited table, still
    // unsaved, and the file on disk stays as it was, with nothing left beside it.
    void saveFailureShowsTheBoxAndKeepsTheData_data() {
        QTest::addColumn<QString>("Stoerung");
        QTest::addColumn<int>("BeimErzeugen"); // injected error number, 0: none
        QTest::addColumn<int>("NachHaelfte");  // error number of the write after half the data
        QTest::addColumn<QString>("Meldung");
        QTest::newRow("Ordner fehlt")
            << "Ordner fehlt" << 0 << 0 << "Speichern fehlgeschlagen: Ordner nicht gefunden.";
        QTest::newRow("Name ist ein Ordner")
            << "Name ist ein Ordner" << 0 << 0
            << "Speichern fehlgeschlagen: Der Name gehört zu einem Ordner.";
        QTest::newRow("keine Schreibrechte")
            << "" << EACCES << 0 << "Speichern fehlgeschlagen: Dateizugriff verweigert.";
        QTest::newRow("schreibgeschützter Datenträger")
            << "" << EROFS << 0 << "Speichern fehlgeschlagen: Datenträger schreibgeschützt.";
        QTest::newRow("voll nach halbem Schreiben")
            << "" << 0 << ENOSPC << "Speichern fehlgeschlagen: Datenträger voll.";
        QTest::newRow("Dateigrößengrenze nach halbem Schreiben")
            << "" << 0 << EFBIG
            << "Speichern fehlgeschlagen: Datei zu groß für die erlaubte Dateigröße.";
    }

    void saveFailureShowsTheBoxAndKeepsTheData() {
        QFETCH(QString, Stoerung);
        QFETCH(int, BeimErzeugen);
        QFETCH(int, NachHaelfte);
        QFETCH(QString, Meldung);
        const QString Datei = GeaendertesBeispiel();
        const QByteArray Alt = LiesDatei(Datei);
        QStringList Danach = {"beispiel.txt"};
        if (Stoerung == QStringLiteral("Ordner fehlt")) {
            QVERIFY(QDir(Ordner->path()).removeRecursively());
            Danach.clear();
        } else if (Stoerung == QStringLiteral("Name ist ein Ordner")) {
            QVERIFY(QFile::remove(Datei));
            QVERIFY(QDir().mkdir(Datei));
        } else {
            Bearbeitung(*Form)->SetzeSpeichern(
                [BeimErzeugen, NachHaelfte](const std::string& P, const TZugTabelle& T,
                                            const TGruppenAnzahl& A) {
                    TStoerung System(BeimErzeugen, NachHaelfte);
                    return SpeichereZugdaten(P, T, A, System);
                });
        }
        const QStringList Zusammen = Zusammenfassungen();
        const TZugTabelle Tabelle = Form->Aufgabe().ZugTabelle;

        // Saving, and closing with "Speichern" as the answer: both fail, the window stays.
        for (bool Schliessen : {false, true}) {
            QString Text;
            QString Genannt;
            if (Schliessen) {
                // The error box of the save comes after the question, so it is awaited then.
                BeantworteFrage(QMessageBox::Save, nullptr,
                                [&Text, &Genannt] { MerkeFehler(&Text, &Genannt); });
            } else {
                MerkeFehler(&Text, &Genannt);
            }
            if (Schliessen) {
                QVERIFY(!Form->close());
            } else {
                Kuerzel(Qt::Key_S, Qt::ControlModifier);
            }
            QCOMPARE(Text, Meldung);
            QCOMPARE(Genannt, QStringLiteral("Datei: ") + QDir::toNativeSeparators(Datei));
            QVERIFY(Form->isVisible());
            QCOMPARE(Zusammenfassungen(), Zusammen);
            QVERIFY(Form->Aufgabe().ZugTabelle == Tabelle);
            QVERIFY(Form->isWindowModified());
            QCOMPARE(Bearbeitung(*Form)->Datei(), Datei);
            if (QFileInfo(Datei).isFile()) {
                QCOMPARE(LiesDatei(Datei), Alt);
            }
            if (!Danach.isEmpty()) {
                QCOMPARE(Eintraege(), Danach);
            } else {
                QVERIFY(!QDir(Ordner->path()).exists());
            }
        }
    }
};

int main(int argc, char** argv) {
    return FuehreFensterTestAus<TZugdatenBearbeitungTest>(argc, argv, __FILE__);
}

#include "zugdatenbearbeitung_test.moc"
