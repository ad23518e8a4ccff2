// Runs and loads off the window's thread, through the real widgets, headless: the progress
// dialog, its "Abbrechen", the commands disabled meanwhile, and a window that closes mid-run.
// Settings live in a folder of the test's own.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "planner/planungslauf.h"
#include "planner/suchspeicher.h"
#include "planner/zugtabelle.h"
#include "pruefhilfen/speicherquelle.h"
#include "trainfile/zugdaten.h"
#include "ui/gleisortform.h"
#include "ui/hintergrund.h"
#include "ui/kurzlabel.h"
#include "ui/planbild.h"
#include "ui/plandruck.h"
#include "ui/planstand.h"
#include "ui/zahltext.h"

#include "fenster_hilfen.h"

namespace {

using TZuege = std::array<const char*, 4>;

// A ten-group table on which the literal search publishes a plan within its first 20000 steps
// and is still busy after millions.
const TZuege LangMitPlan = {
    "C17 A24 C4 A24 A9 C19 C14 C19 C5 C10", "A27 C4 B29 B16 C6 B10 A18 C28 A29 C25",
    "J24 D13 T2 I16 R11 D9 B16 B1 A125 C7", "X5 N13 O8 N10 A30 N17 Q30 C144 A6 B56"};
// The same with one demand that no source supplies: the literal search runs for seconds without
// publishing anything.
const TZuege LangOhnePlan = {
    "C17 A24 C4 A24 A9 C19 C14 C19 C5 C10", "A27 C4 B29 B16 C6 B10 A18 C28 A29 C25",
    "J24 D13 T2 I16 R11 D9 B16 B1 A125 Z7", "X5 N13 O8 N10 A30 N17 Q30 C144 A6 B56"};
// A ten-group table that the fast search completes with eleven plans.
const TZuege ElfPlaene = {
    "D3 C23 A9 A15 A16 B17 C11 F26 C22 C10", "B19 A2 C0 B14 C0 A7 E30 D17 E21 D7",
    "D12 T30 P30 P15 F9 D8 E28 C34 B10 A35", "H28 Y0 M11 L28 A14 E23 B40 D19 F19 C32"};

// Sixteen groups at each source: long trains, searched on several threads, each thread with
// memory of its own beside the run's.
const TZuege Lang16 = {"A4 B5 B1 B1 C5 A5 A1 B5 A2 C3 A5 B1 B4 C2 A3 A6",
                       "B3 A4 C3 A1 A2 B1 B4 B2 B2 C3 B5 A4 A2 C1 A6 B6", "C17 A36 B7",
                       "A11 C1 B33"};

// While it lives, this process can start Mehr threads more and no further: as root, the limit
// binds once the process counts as another user's (root keeps the saved id to return to).
// Benutzer: a user id of the tests' own, whose process count is this process's threads alone;
// each limit takes another, as the system counts the threads' earlier ids a moment longer.
class TThreadGrenze {
public:
    TThreadGrenze(rlim_t Mehr, uid_t Benutzer) {
        if (geteuid() != 0 || getrlimit(RLIMIT_NPROC, &Alt) != 0) {
            return;
        }
        std::ifstream Status("/proc/self/status");
        rlim_t Threads = 0;
        for (std::string Zeile; std::getline(Status, Zeile);) {
            if (Zeile.rfind("Threads:", 0) == 0) {
                Threads = std::stoul(Zeile.substr(8));
            }
        }
        const rlimit Neu{Threads + Mehr, Alt.rlim_max};
        if (Threads == 0 || setrlimit(RLIMIT_NPROC, &Neu) != 0) {
            return;
        }
        if (setresuid(Benutzer, Benutzer, 0) != 0) {
            setrlimit(RLIMIT_NPROC, &Alt);
            return;
        }
        Gesetzt = true;
    }
    ~TThreadGrenze() {
        if (Gesetzt && (setresuid(0, 0, 0) != 0 || setrlimit(RLIMIT_NPROC, &Alt) != 0)) {
            std::abort(); // the tests after this one would run as another user
        }
    }
    TThreadGrenze(const TThreadGrenze&) = delete;
    TThreadGrenze& operator=(const TThreadGrenze&) = delete;
    bool Gesetzt = false;

private:
    rlimit Alt{};
};

// The train data file of four stations written as in a summary ("A3 B2").
QByteArray Zugdatei(const TZuege& Zuege) {
    QByteArray Inhalt;
    for (const char* Zug : Zuege) {
        Inhalt += "Bahnhof\r\n";
        std::istringstream Gruppen(Zug);
        std::string Token;
        while (Gruppen >> Token) {
            Inhalt += QByteArray(1, Token[0]) + "\r\n" +
                      QByteArray::fromStdString(Token.substr(1)) + "\r\n";
        }
        Inhalt += "\r\n";
    }
    return Inhalt;
}

void Uebernimm(const TZuege& Zuege, TZugTabelle& Tabelle, TGruppenAnzahl& Anzahl) {
    const QByteArray Inhalt = Zugdatei(Zuege);
    TZugTabelle T = Tabelle;
    TGruppenAnzahl A = Anzahl;
    TSpeicherQuelle Quelle(std::string_view(Inhalt.constData(), Inhalt.size()));
    LeseZugdaten(Quelle, T, A);
    Tabelle = T;
    Anzahl = A;
}

// Records publications and the thread they arrive on.
class TAufzeichnung : public TPlanAnzeige {
public:
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        Plaene.push_back(Plan);
        Threads.push_back(QThread::currentThread());
    }

    std::vector<TVeroeffentlichung> Plaene;
    std::vector<QThread*> Threads;
};

// Whether the thread of this process with the system's id Tid still runs.
bool ThreadLebt(pid_t Tid) {
    struct stat Info;
    return Tid > 0 && ::stat(("/proc/self/task/" + std::to_string(Tid)).c_str(), &Info) == 0;
}

// The system's id of the worker that runs a job, once it has begun.
using TWelcherThread = std::shared_ptr<std::atomic<pid_t>>;

THintergrund::TRechnung LiteralMerktThread(TWelcherThread Merker) {
    return [Merker](TPlanungslauf& L) {
        Merker->store(gettid());
        L.BerechneLiteral();
    };
}

// A job that plans, then goes on until Weiter is set (at most 30 s): its search has ended and
// proven its count while the job still runs.
THintergrund::TRechnung RechnetUndWartet(std::shared_ptr<std::atomic<bool>> Weiter) {
    return [Weiter](TPlanungslauf& L) {
        L.Berechne();
        QElapsedTimer Seit;
        Seit.start();
        while (!Weiter->load() && Seit.elapsed() < 30000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
}

QPushButton* AbbrechenKnopf(QProgressDialog* Dialog) {
    for (QPushButton* Knopf : Dialog->findChildren<QPushButton*>()) {
        if (QString(Knopf->text()).remove('&') == QStringLiteral("Abbrechen")) {
            return Knopf;
        }
    }
    return nullptr;
}

// The figure behind "Suchschritte bisher: " in the progress dialog's text.
// The steps in the dialog's text, read past the dots between the thousands.
qulonglong SchritteIm(const QString& Text) {
    const QString Marke = QStringLiteral("Suchschritte bisher: ");
    const int Ab = Text.indexOf(Marke);
    if (Ab < 0) {
        return 0;
    }
    return Text.mid(Ab + Marke.size()).section('\n', 0, 0).remove('.').toULongLong();
}

// A count as the window writes its figures: the digits with a dot before each three from the
// right.
QString MitTausenderpunkten(qulonglong Wert) {
    QString Ziffern = QString::number(Wert);
    for (qsizetype i = Ziffern.size() - 3; i > 0; i -= 3) {
        Ziffern.insert(i, '.');
    }
    return Ziffern;
}

// The cancelled run's status, with the count of the plan it shows.
QString AbgebrochenText(std::uint32_t Kopplungen) {
    return QStringLiteral("Berechnung abgebrochen: Plan mit %1 Koppelvorgängen, der beste bis "
                          "dahin gefundene, nicht unbedingt der beste")
        .arg(ZahlText(Kopplungen));
}

} // namespace

class TFensterHintergrundTest : public QObject {
    Q_OBJECT

private:
    TGleisortForm* Form = nullptr;
    QTemporaryDir Ordner;

    QString Schreibe(const QString& Name, const QByteArray& Inhalt) {
        return SchreibeTestdatei(Ordner.filePath(Name), Inhalt);
    }

    QStringList Liste() const { return ListenZeilen(*Form); }

    // What a user sees and can do: every text, the list, and which commands are enabled.
    QStringList ZustandsNummer() const {
        QStringList Alles = Liste();
        for (QLabel* Label :
             {ProdudorfLabel(*Form), HerstaellenLabel(*Form), KonsuweilerLabel(*Form),
              VerberauLabel(*Form), KonsuZugfolgeLabel(*Form), VerbeZugfolgeLabel(*Form),
              StatusLabel(*Form), DateiLabel(*Form)}) {
            Alles << Label->text();
        }
        Alles << Form->windowTitle();
        Alles << QString::number(Form->PlanIstVeraltet());
        for (QWidget* Element : std::initializer_list<QWidget*>{
                 DatenLadenButton(*Form), KopplungsButton(*Form), ZuletztMenu(*Form)}) {
            Alles << QString::number(Element->isEnabled());
        }
        for (QAction* Aktion : {DatenLadenAction(*Form), KopplungenAction(*Form)}) {
            Alles << QString::number(Aktion->isEnabled());
        }
        Alles << Form->ZuletztGeoeffnet();
        return Alles;
    }

    void WarteBisFrei() { QTRY_VERIFY_WITH_TIMEOUT(!Form->Beschaeftigt(), 30000); }

    void Lade(const QString& Pfad) {
        Form->LadeDatei(Pfad);
        WarteBisFrei();
    }

    void Berechne() {
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        WarteBisFrei();
    }

    // The progress dialog, once it shows.
    QProgressDialog* WarteAufFortschritt() {
        QProgressDialog* Dialog = nullptr;
        const bool Gezeigt = QTest::qWaitFor(
            [&] {
                Dialog = Hintergrund(*Form)->Fortschritt();
                return Dialog != nullptr && Dialog->isVisible();
            },
            10000);
        return Gezeigt ? Dialog : nullptr;
    }

    // While a job goes on, nothing that loads, plans or changes the table can be triggered.
    void PruefeGesperrt() {
        QVERIFY(Form->Beschaeftigt());
        QVERIFY(!DatenLadenButton(*Form)->isEnabled());
        QVERIFY(!KopplungsButton(*Form)->isEnabled());
        QVERIFY(!DatenLadenAction(*Form)->isEnabled());
        QVERIFY(!KopplungenAction(*Form)->isEnabled());
        QVERIFY(!ZuletztMenu(*Form)->isEnabled());
        QVERIFY(!Form->acceptDrops());
        QVERIFY(BeendenAction(*Form)->isEnabled());
    }

    // While the run goes on its plan is the best so far: printing waits for the end, and a copy
    // says so.
    void PruefeVorlaeufig() {
        QVERIFY(Form->Beschaeftigt());
        QVERIFY(!Planbild(*Form)->DruckenAction->isEnabled());
        QVERIFY(!Planbild(*Form)->PdfAction->isEnabled());
        QVERIFY(PlanKopierenAction(*Form)->isEnabled());
        QCOMPARE(Form->PlanText().section('\n', 0, 0),
                 QStringLiteral("Berechnung läuft: bester Plan bisher, nicht unbedingt der beste"));
    }

    // The window shows, proven, the plan that a run of its own in fresh memory ends with.
    void PruefeWieInFrischemSpeicher() {
        TAufzeichnung Frisch;
        TPlanungslauf Lauf(Form->Aufgabe(), Frisch);
        Lauf.Berechne();
        QVERIFY(!Frisch.Plaene.empty());
        QVERIFY(Form->DasDokument().Plan().value() == Frisch.Plaene.back());
        QCOMPARE(
            StatusLabel(*Form)->text(),
            ZustandText(
                {TPlanStand::TArt::Bewiesen, Lauf.BesteKopplungen(), Lauf.BesteKopplungen(), {}}));
    }

private slots:
    void initTestCase() { QVERIFY(Ordner.isValid()); }

    // Every figure of the window, written out.
    void figuresHaveTheirThousandsMarked_data() {
        QTest::addColumn<qulonglong>("Wert");
        QTest::addColumn<QString>("Text");
        QTest::newRow("0") << 0ull << QStringLiteral("0");
        QTest::newRow("999") << 999ull << QStringLiteral("999");
        QTest::newRow("1000") << 1000ull << QStringLiteral("1.000");
        QTest::newRow("65536") << 65536ull << QStringLiteral("65.536");
        QTest::newRow("1234567") << 1234567ull << QStringLiteral("1.234.567");
        QTest::newRow("2^64-1") << 18446744073709551615ull
                                << QStringLiteral("18.446.744.073.709.551.615");
    }
    void figuresHaveTheirThousandsMarked() {
        QFETCH(qulonglong, Wert);
        QFETCH(QString, Text);
        QCOMPARE(ZahlText(Wert), Text);
        QCOMPARE(MitTausenderpunkten(Wert), Text);
    }

    void init() {
        Form = ZeigeNeuesFenster();
        QVERIFY(QTest::qWaitForWindowExposed(Form));
    }

    void cleanup() {
        delete Form;
        Form = nullptr;
    }

    // The worker's publications come to the display on the window's thread, each whole and in
    // the order the run made them: the same as a run on this thread gives.
    void publicationsArriveInOrderOnTheWindowsThread() {
        TZugTabelle Tabelle{};
        TGruppenAnzahl Anzahl{};
        Uebernimm(ElfPlaene, Tabelle, Anzahl);
        TAufzeichnung Direkt;
        TPlanungslauf Lauf(Tabelle, Anzahl, Direkt);
        Lauf.Berechne();
        QCOMPARE(Direkt.Plaene.size(), std::size_t(11));

        THintergrund Hintergrund(Form);
        TAufzeichnung Empfangen;
        bool Geendet = false;
        THintergrundErgebnis Ende;
        Hintergrund.StarteLauf(
            Tabelle, Anzahl, Empfangen, [](TPlanungslauf& L) { L.Berechne(); },
            [&](const THintergrundErgebnis& E) {
                Geendet = true;
                Ende = E;
            });
        QVERIFY(Hintergrund.Beschaeftigt());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Hintergrund.StarteLaden("x", {}, {}));
        QTRY_VERIFY(Geendet);
        QVERIFY(!Hintergrund.Beschaeftigt());
        QVERIFY(Empfangen.Plaene == Direkt.Plaene);
        for (QThread* Thread : Empfangen.Threads) {
            QCOMPARE(Thread, QThread::currentThread());
        }
        QVERIFY(!Ende.Abgebrochen);
        QVERIFY(!Ende.LaufUnvollstaendig);
        QVERIFY(!Ende.Fehler);
        QCOMPARE(Ende.BesteKopplungen, Lauf.BesteKopplungen());
        QCOMPARE(Ende.Schritte, Lauf.Schritte());
    }

    // Threads that cannot start (a user's process limit): a run that cannot begin says so and
    // leaves the window as it was and usable; a run whose helpers cannot all start plans with
    // those it has; a large fill of Qt's, which it splits among its pool's threads, still ends.
    void threadsThatCannotStartLeaveTheWindowUsable() {
        if (geteuid() != 0) {
            QSKIP("the process limit binds only a user other than root, whom root makes");
        }
        Lade(Schreibe("lang16.txt", Zugdatei(Lang16)));
        const QStringList Vorher = ZustandsNummer();
        {
            TThreadGrenze Grenze(0, 61998);
            QVERIFY(Grenze.Gesetzt);
            QImage Bild(3000, 2000, QImage::Format_ARGB32_Premultiplied);
            QPainter Maler(&Bild);
            Maler.setRenderHint(QPainter::Antialiasing);
            Maler.fillRect(QRectF(0.5, 0.5, 2999, 1999), QColor(10, 20, 30, 128));
            Maler.end();
            QCOMPARE(Bild.pixelColor(1500, 1000).alpha(), 128);

            QString Text;
            MerkeFehler(&Text);
            QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
            QTRY_VERIFY(!Text.isEmpty());
            QCOMPARE(Text, QStringLiteral("Es kann kein weiterer Thread gestartet werden (das "
                                          "System erlaubt diesem Benutzer keine weiteren "
                                          "Prozesse); bitte andere Programme beenden und erneut "
                                          "versuchen."));
            QVERIFY(!Form->Beschaeftigt());
            QCOMPARE(ZustandsNummer(), Vorher);
        }
        {
            // The worker and one of its helpers.
            TThreadGrenze Grenze(2, 61995);
            QVERIFY(Grenze.Gesetzt);
            Berechne();
        }
        PruefeWieInFrischemSpeicher();
    }

    // A run that is over at once shows no progress dialog.
    void aShortRunShowsNoProgress() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        QCOMPARE(AnweisungListBox(*Form)->count(), 12);
        QCOMPARE(Hintergrund(*Form)->Fortschritt(), nullptr);
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
    }

    // The runs of a window search one after another in the same memory: it is out while a run
    // holds it and back once the run's thread has ended, through loads in between; and a run in
    // memory that earlier runs used publishes what a run in fresh memory publishes.
    void eachRunSearchesInTheMemoryOfTheRunsBefore() {
        QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), nullptr);
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        QCOMPARE(Liste(), BeispielListe);
        const TSuchspeicher* Speicher = Hintergrund(*Form)->FreierSuchspeicher();
        QVERIFY(Speicher != nullptr);

        auto Weiter = std::make_shared<std::atomic<bool>>(false);
        Form->SetzeKern({StandardKern().Laden, [Weiter](TPlanungslauf& L) {
                             L.Berechne();
                             while (!Weiter->load()) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                             }
                         }});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QVERIFY(Form->Beschaeftigt());
        QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), nullptr);
        QTest::qWait(20);
        QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), nullptr);
        Weiter->store(true);
        WarteBisFrei();
        QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), Speicher);

        Form->SetzeKern(StandardKern());
        for (const TZuege* Zuege : {&Lang16, &ElfPlaene, &Lang16}) {
            Lade(Schreibe("speicher.txt", Zugdatei(*Zuege)));
            QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), Speicher);
            Berechne();
            QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), Speicher);
            PruefeWieInFrischemSpeicher();
        }
    }

    // Runs cancelled at once, after a moment, or just as they end, each followed at once (from
    // the end of the one before) by the next, many times: each gets the memory back that the
    // one before used, only after that one's thread has ended; the ThreadSanitizer build sees
    // every access. The last run, not cancelled, publishes what a run of its own publishes.
    void runsCancelledAndStartedAgainAtOnce_data() {
        QTest::addColumn<int>("Tabelle");
        QTest::newRow("zehn Gruppen, ein Thread") << 0;
        QTest::newRow("sechzehn Gruppen, vier Threads") << 1;
    }

    void runsCancelledAndStartedAgainAtOnce() {
        QFETCH(int, Tabelle);
        TZugTabelle Zuege{};
        TGruppenAnzahl Anzahl{};
        Uebernimm(Tabelle == 0 ? LangMitPlan : Lang16, Zuege, Anzahl);
        const auto Rechnung = [](TPlanungslauf& L) {
            L.SetzeThreads(4);
            L.Berechne();
        };
        TAufzeichnung Bezug;
        TPlanungslauf Lauf(Zuege, Anzahl, Bezug);
        Rechnung(Lauf);
        QVERIFY(!Bezug.Plaene.empty());

        THintergrund Hintergrund(Form);
        TAufzeichnung Empfangen;
        constexpr int Alle = 30;
        int Begonnen = 0;
        int Geendet = 0;
        const TSuchspeicher* Speicher = nullptr;
        bool ImmerDerselbe = true;
        bool DraussenWaehrendDesLaufs = true;
        THintergrundErgebnis Letztes;
        std::function<void()> Starte;
        const auto Ende = [&](const THintergrundErgebnis& Ergebnis) {
            ++Geendet;
            if (Speicher == nullptr) {
                Speicher = Hintergrund.FreierSuchspeicher();
            }
            ImmerDerselbe = ImmerDerselbe && Speicher != nullptr &&
                            Hintergrund.FreierSuchspeicher() == Speicher;
            Letztes = Ergebnis;
            if (Begonnen < Alle) {
                Starte();
            }
        };
        Starte = [&] {
            const int Nummer = Begonnen++;
            Hintergrund.StarteLauf(Zuege, Anzahl, Empfangen, Rechnung, Ende);
            DraussenWaehrendDesLaufs =
                DraussenWaehrendDesLaufs && Hintergrund.FreierSuchspeicher() == nullptr;
            if (Nummer == Alle - 1) {
                return; // the last one runs to its end
            }
            if (Nummer % 2 == 0) {
                Hintergrund.Abbrechen();
                return;
            }
            // Cancelled a few milliseconds later, unless it has ended by then.
            QTimer::singleShot(Nummer % 5, &Hintergrund,
                               [&Hintergrund, &Begonnen, &Geendet, Nummer] {
                                   if (Begonnen == Nummer + 1 && Geendet == Nummer) {
                                       Hintergrund.Abbrechen();
                                   }
                               });
        };
        Starte();
        QTRY_VERIFY_WITH_TIMEOUT(Geendet == Alle, 120000);
        QVERIFY(!Hintergrund.Beschaeftigt());
        QVERIFY(ImmerDerselbe);
        QVERIFY(DraussenWaehrendDesLaufs);
        QVERIFY(!Letztes.Abgebrochen);
        QVERIFY(!Letztes.LaufUnvollstaendig);
        QVERIFY(!Letztes.Fehler);
        QCOMPARE(Letztes.BesteKopplungen, Lauf.BesteKopplungen());
        QVERIFY(!Empfangen.Plaene.empty());
        QVERIFY(Empfangen.Plaene.back() == Bezug.Plaene.back());
    }

    // A run cancelled for a load: the load starts the moment the window is free again, the
    // next run searches in the memory of the cancelled one, a few times over, and plans as a
    // run of its own does.
    void aRunCancelledForALoadLeavesItsMemoryToTheNext() {
        const QString Lang = Schreibe("lang16.txt", Zugdatei(Lang16));
        const QString Zehn = Schreibe("zehn.txt", Zugdatei(ElfPlaene));
        Lade(Lang);
        Berechne();
        const TSuchspeicher* Speicher = Hintergrund(*Form)->FreierSuchspeicher();
        QVERIFY(Speicher != nullptr);
        for (int i = 0; i < 6; ++i) {
            const QString Naechste = i % 2 == 0 ? Zehn : Lang;
            bool Geladen = false;
            QMetaObject::Connection Sobald;
            Sobald = connect(Hintergrund(*Form), &THintergrund::BeschaeftigtGeaendert, this,
                             [&](bool Beschaeftigt) {
                                 if (!Beschaeftigt && !Geladen) {
                                     Geladen = true;
                                     disconnect(Sobald);
                                     Form->LadeDatei(Naechste);
                                     QVERIFY(Form->Beschaeftigt());
                                 }
                             });
            QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
            QVERIFY(Form->Beschaeftigt());
            QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), nullptr);
            if (i % 3 != 2) {
                QTest::keyClick(AnweisungListBox(*Form), Qt::Key_Escape);
            }
            QTRY_VERIFY_WITH_TIMEOUT(Geladen, 30000);
            WarteBisFrei();
            QCOMPARE(Form->DasDokument().Datei(), QFileInfo(Naechste).absoluteFilePath());
            QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), Speicher);
        }
        Berechne();
        QCOMPARE(Hintergrund(*Form)->FreierSuchspeicher(), Speicher);
        PruefeWieInFrischemSpeicher();
    }

    // A long run, cancelled through the progress dialog's "Abbrechen": with a plan published
    // before, the window shows the best one so far and says it may not be the best; without,
    // it keeps what it showed. Meanwhile the window goes on working and the figures move.
    void runCancelledThroughTheProgressDialog_data() {
        QTest::addColumn<bool>("MitPlan");
        QTest::newRow("ein Plan vor dem Abbruch") << true;
        QTest::newRow("kein Plan vor dem Abbruch") << false;
    }

    void runCancelledThroughTheProgressDialog() {
        QFETCH(bool, MitPlan);
        // First the example planned, then the long table loaded: its plan is kept, marked stale.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        Lade(Schreibe("lang.txt", Zugdatei(MitPlan ? LangMitPlan : LangOhnePlan)));
        QVERIFY(Form->PlanIstVeraltet());
        const QStringList Vorher = ZustandsNummer();
        const TZugTabelle Tabelle = Form->Aufgabe().ZugTabelle;
        const TGruppenAnzahl Anzahl = Form->Aufgabe().GruppenAnzahl;

        auto Arbeiter = std::make_shared<std::atomic<pid_t>>(0);
        Form->SetzeKern({StandardKern().Laden, LiteralMerktThread(Arbeiter)});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        PruefeGesperrt();
        QProgressDialog* Dialog = WarteAufFortschritt();
        QVERIFY(Dialog != nullptr);
        QVERIFY(
            Dialog->labelText().startsWith(QStringLiteral("Kopplungen werden berechnet ...\n")));
        QVERIFY(Dialog->labelText().contains(QStringLiteral("Bester Plan bisher: ")));
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Gleisort Mittelstadt"));
        QCOMPARE(Dialog->parentWidget(), Form);
        // It does not block the window: the list scrolls, the window can be closed.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        PruefeGesperrt();
        if (MitPlan) {
            QTRY_VERIFY_WITH_TIMEOUT(!Form->PlanIstVeraltet(), 20000); // the first plan arrived
            QTRY_VERIFY(Dialog->labelText().contains(QStringLiteral(" Koppelvorgänge")));
            // The status bar no longer speaks of the earlier data's plan.
            QCOMPARE(StatusLabel(*Form)->text(),
                     QStringLiteral(
                         "Berechnung läuft: der gezeigte Plan ist der beste bisher gefundene"));
            PruefeVorlaeufig();
        }
        // The window's thread goes on: timers fire, the figures in the dialog move on.
        int Ticks = 0;
        QTimer Uhr;
        connect(&Uhr, &QTimer::timeout, [&Ticks] { ++Ticks; });
        Uhr.start(10);
        const qulonglong Erst = SchritteIm(Dialog->labelText());
        QTRY_VERIFY(SchritteIm(Dialog->labelText()) > Erst);
        // Past a thousand steps the figure has its thousands marked, as every figure in the
        // window has.
        QTRY_VERIFY(SchritteIm(Dialog->labelText()) >= 1000);
        const QString Text = Dialog->labelText();
        const QString Figur =
            Text.section('\n', 1, 1).mid(QStringLiteral("Suchschritte bisher: ").size());
        QCOMPARE(Figur, MitTausenderpunkten(SchritteIm(Text)));
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]{0,2}(\\.[0-9]{3})+$"))
                     .match(Figur)
                     .hasMatch(),
                 qPrintable(Figur));
        QTRY_VERIFY(Ticks >= 5);
        AnweisungListBox(*Form)->repaint();
        QVERIFY(Form->Beschaeftigt());

        QPushButton* Abbrechen = AbbrechenKnopf(Dialog);
        QVERIFY(Abbrechen != nullptr);
        QTest::mouseClick(Abbrechen, Qt::LeftButton);
        WarteBisFrei();
        QTRY_VERIFY(!ThreadLebt(Arbeiter->load())); // ended, not left running
        QVERIFY(Hintergrund(*Form)->Fortschritt() == nullptr);
        QVERIFY(DatenLadenButton(*Form)->isEnabled());
        QVERIFY(KopplungsButton(*Form)->isEnabled());
        QVERIFY(Form->DasDokument().Lauf().value().Schritte > Erst);

        if (!MitPlan) {
            QCOMPARE(ZustandsNummer(), Vorher);
            QCOMPARE(Form->DasDokument().Lauf().value().BesteKopplungen, KeinPlan);
            return;
        }
        QCOMPARE(StatusLabel(*Form)->text(),
                 AbgebrochenText(Form->DasDokument().Lauf().value().BesteKopplungen));
        // One line in the status bar, whole in its tip.
        auto* Zeile = qobject_cast<TKurzLabel*>(StatusLabel(*Form));
        QVERIFY(Zeile != nullptr);
        QVERIFY(Zeile->height() < 2 * Zeile->fontMetrics().height());
        QVERIFY(Zeile->Tipp().startsWith(Zeile->text()));
        QVERIFY(Form->rect().contains(Zeile->geometry().translated(Zeile->parentWidget()->pos())));
        QVERIFY(!Form->PlanIstVeraltet());
        QVERIFY(PlanKopierenAction(*Form)->isEnabled());
        // The best plan published so far: the last one of the same run stopped at that step.
        TAufzeichnung Bezug;
        TPlanungslauf Lauf(Tabelle, Anzahl, Bezug);
        Lauf.SetzeSchrittgrenze(Form->DasDokument().Lauf().value().Schritte - 1);
        Lauf.BerechneLiteral();
        QVERIFY(!Bezug.Plaene.empty());
        const TVeroeffentlichung& Beste = Bezug.Plaene.back();
        QStringList Erwartet;
        for (const std::string& Zeile : Beste.Anweisungen) {
            Erwartet << QString::fromStdString(Zeile);
        }
        QCOMPARE(Liste(), Erwartet);
        QCOMPARE(KonsuZugfolgeLabel(*Form)->text(), QString::fromStdString(Beste.KonsuweilerFolge));
        QCOMPARE(VerbeZugfolgeLabel(*Form)->text(), QString::fromStdString(Beste.VerberauFolge));
        QCOMPARE(Form->DasDokument().Lauf().value().BesteKopplungen, Lauf.BesteKopplungen());
        QCOMPARE(Liste().last(), QStringLiteral("Anzahl der Koppelvorgänge: %1")
                                     .arg(Form->DasDokument().Lauf().value().BesteKopplungen));

        // Wherever the plan goes, it goes marked: copied, printed, as PDF.
        const QString Marke =
            QStringLiteral("Berechnung abgebrochen: nicht unbedingt der beste Plan");
        QGuiApplication::clipboard()->clear();
        PlanKopierenAction(*Form)->trigger();
        const QString Kopie = QGuiApplication::clipboard()->text();
        QCOMPARE(Kopie.section('\n', 0, 0), Marke);
        QCOMPARE(Kopie.section('\n', 1), Erwartet.join('\n') +
                                             QStringLiteral("\nWaggonfolge Konsuweiler: ") +
                                             QString::fromStdString(Beste.KonsuweilerFolge) +
                                             QStringLiteral("\nWaggonfolge Verberau: ") +
                                             QString::fromStdString(Beste.VerberauFolge) + '\n');
        QVERIFY(Planbild(*Form)->DruckenAction->isEnabled());
        QCOMPARE(Planbild(*Form)->DruckInhalt().Vermerk, Marke);
        const QString Pdf = Ordner.filePath("abgebrochen.pdf");
        Planbild(*Form)->PdfPfadFragen = [Pdf](const QString&) { return Pdf; };
        Planbild(*Form)->PdfAction->trigger();
        const QString Gelesen = PdfText(Pdf);
        // Under the title and beside the count.
        QVERIFY2(Gelesen.count(Marke) == 2, qPrintable(Gelesen));
        QVERIFY(Gelesen.contains(Liste().last() + ' ' + Marke));
    }

    // A run whose search has ended and proven its count, while the job still goes on: the dialog
    // shows the bound beside the plan, and the plan stays provisional until the end.
    void progressShowsTheProvenBound() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        auto Weiter = std::make_shared<std::atomic<bool>>(false);
        Form->SetzeKern({StandardKern().Laden, RechnetUndWartet(Weiter)});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QProgressDialog* Dialog = WarteAufFortschritt();
        QVERIFY(Dialog != nullptr);
        QTRY_COMPARE(Dialog->labelText().section('\n', 2),
                     QStringLiteral("Bester Plan bisher: 4 Koppelvorgänge, mindestens 4 nötig"));
        QCOMPARE(Liste(), BeispielListe);
        PruefeVorlaeufig();
        Weiter->store(true);
        WarteBisFrei();
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
        QVERIFY(Form->PlanText().startsWith(BeispielListe.first() + '\n'));
        QVERIFY(Planbild(*Form)->DruckenAction->isEnabled());
        QVERIFY(Planbild(*Form)->PdfAction->isEnabled());
        QCOMPARE(Planbild(*Form)->DruckInhalt().Vermerk, QString());
    }

    // Strg+P during a run says that it prints at the run's end, and does so then: the print
    // dialog opens once the run has ended, and not before.
    void ctrlPDuringARunPrintsAtItsEnd() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        auto Weiter = std::make_shared<std::atomic<bool>>(false);
        Form->SetzeKern({StandardKern().Laden, RechnetUndWartet(Weiter)});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QTRY_COMPARE(Liste(), BeispielListe);
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QTest::keyClick(Form, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Form->statusBar()->currentMessage(),
                 QStringLiteral("Gedruckt wird, sobald die Berechnung endet."));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        bool Gedruckt = false;
        bool Beschaeftigt = true;
        QTimer Uhr;
        connect(&Uhr, &QTimer::timeout, [&] {
            if (auto* Dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                Dialog != nullptr && Dialog->windowTitle() == QStringLiteral("Plan drucken")) {
                Gedruckt = true;
                Beschaeftigt = Form->Beschaeftigt();
                Dialog->reject();
            }
        });
        Uhr.start(10);
        QTest::qWait(100);
        QVERIFY(!Gedruckt);
        Weiter->store(true);
        WarteBisFrei();
        QTRY_VERIFY(Gedruckt);
        QVERIFY(!Beschaeftigt);
        QCOMPARE(StatusLabel(*Form)->text(), BeispielZustand);
    }

    // Closing the window mid-run cancels the run; once the window is gone, so is its worker.
    // The progress dialog takes no keys meant for the window: Return and Space, wherever a user
    // can send them, cancel nothing; Esc cancels, in the window as in the dialog.
    void onlyEscOrAClickCancels_data() {
        QTest::addColumn<bool>("EscImDialog");
        QTest::newRow("Esc im Fenster") << false;
        QTest::newRow("Esc im Fortschrittsfenster") << true;
    }

    void onlyEscOrAClickCancels() {
        QFETCH(bool, EscImDialog);
        Lade(Schreibe("lang.txt", Zugdatei(LangOhnePlan)));
        Form->SetzeKern(
            {StandardKern().Laden, LiteralMerktThread(std::make_shared<std::atomic<pid_t>>(0))});
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        KopplungsButton(*Form)->setFocus();
        QTest::keyClick(KopplungsButton(*Form), Qt::Key_F5);
        QProgressDialog* Dialog = WarteAufFortschritt();
        QVERIFY(Dialog != nullptr);
        QPushButton* Abbrechen = AbbrechenKnopf(Dialog);
        QVERIFY(Abbrechen != nullptr);
        QTest::qWait(100);
        // Where a user's keys can go: the focus, and either window.
        QVERIFY(QApplication::focusWidget() != Abbrechen);
        for (QWidget* Ziel : {QApplication::focusWidget(), static_cast<QWidget*>(Dialog),
                              static_cast<QWidget*>(Form)}) {
            if (Ziel == nullptr) {
                continue;
            }
            for (Qt::Key Taste : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
                QTest::keyClick(Ziel, Taste);
            }
        }
        QTest::qWait(50);
        QVERIFY(Form->Beschaeftigt());
        QVERIFY(Dialog->isVisible());
        // Shown without taking the focus from the window (which a window manager honours).
        QVERIFY(Dialog->testAttribute(Qt::WA_ShowWithoutActivating));
        if (EscImDialog) {
            QApplication::setActiveWindow(Dialog);
            QTest::keyClick(Dialog, Qt::Key_Escape);
        } else {
            QApplication::setActiveWindow(Form);
            QTest::keyClick(AnweisungListBox(*Form), Qt::Key_Escape);
        }
        WarteBisFrei();
        QCOMPARE(Form->DasDokument().Lauf().value().BesteKopplungen, KeinPlan);
        QVERIFY(KopplungsButton(*Form)->isEnabled());
    }

    void closingMidRunEndsTheWorker() {
        Lade(Schreibe("lang.txt", Zugdatei(LangOhnePlan)));
        auto Arbeiter = std::make_shared<std::atomic<pid_t>>(0);
        Form->SetzeKern({StandardKern().Laden, LiteralMerktThread(Arbeiter)});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QVERIFY(WarteAufFortschritt() != nullptr);
        QVERIFY(ThreadLebt(Arbeiter->load()));
        // Strg+Q on the window beside the progress dialog.
        QApplication::setActiveWindow(Form);
        QVERIFY(QTest::qWaitForWindowActive(Form));
        QTest::keyClick(Form, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!Form->isVisible());
        QVERIFY(!Form->Beschaeftigt() || Hintergrund(*Form)->Fortschritt() == nullptr ||
                !Hintergrund(*Form)->Fortschritt()->isVisible());
        delete Form;
        Form = nullptr;
        QTRY_VERIFY(!ThreadLebt(Arbeiter->load()));
        // Nothing of the window is left behind.
        for (QWidget* Fenster : QApplication::topLevelWidgets()) {
            QVERIFY(qobject_cast<TGleisortForm*>(Fenster) == nullptr);
        }
    }

    // A load that cannot end by itself, cancelled through the progress dialog: a FIFO that no
    // one writes to, and a device that gives bytes for ever. Table, texts and commands stay as
    // they were before it.
    void loadCancelledThroughTheProgressDialog_data() {
        QTest::addColumn<QString>("Quelle");
        QTest::newRow("FIFO ohne Schreiber") << QString();
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
    }

    void loadCancelledThroughTheProgressDialog() {
        QFETCH(QString, Quelle);
        if (Quelle.isEmpty()) {
            Quelle = Ordner.filePath("fifo");
            QFile::remove(Quelle);
            QCOMPARE(mkfifo(QFile::encodeName(Quelle).constData(), 0600), 0);
        }
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        Berechne();
        const QStringList Vorher = ZustandsNummer();
        const TZugTabelle Tabelle = Form->Aufgabe().ZugTabelle;
        auto Arbeiter = std::make_shared<std::atomic<pid_t>>(0);
        Form->SetzeKern({[Arbeiter](TLadevorgang& Vorgang, const std::string& Pfad) {
                             Arbeiter->store(gettid());
                             Vorgang.Lade(Pfad);
                         },
                         StandardKern().Berechnen});

        Form->LadeDatei(Quelle);
        PruefeGesperrt();
        QProgressDialog* Dialog = WarteAufFortschritt();
        QVERIFY(Dialog != nullptr);
        QVERIFY(Dialog->labelText().startsWith(QStringLiteral("Zugdaten werden gelesen ...\n")));
        QVERIFY(Dialog->labelText().contains(QStringLiteral("Gelesen: ")));
        if (Quelle == QStringLiteral("/dev/zero")) {
            QTRY_VERIFY(!Dialog->labelText().contains(QStringLiteral("Gelesen: 0 Bytes")));
        } else {
            QVERIFY(Dialog->labelText().contains(QStringLiteral("Gelesen: 0 Bytes")));
        }
        PruefeGesperrt();
        QPushButton* Abbrechen = AbbrechenKnopf(Dialog);
        QVERIFY(Abbrechen != nullptr);
        QTest::mouseClick(Abbrechen, Qt::LeftButton);
        WarteBisFrei();
        QCOMPARE(ZustandsNummer(), Vorher);
        QVERIFY(Form->Aufgabe().ZugTabelle == Tabelle);
        QTRY_VERIFY(!ThreadLebt(Arbeiter->load()));
        // And the window works as before.
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(Form->PlanIstVeraltet());
    }

    // A run left behind by a window that closed keeps its search memory for as long as it
    // runs: after the window is gone it begins a search once more, which readies that memory
    // before the cancel stops it (the sanitizer build sees any use of freed memory).
    void aRunLeftBehindKeepsItsMemory() {
        Lade(QFINDTESTDATA("../examples/beispiel.txt"));
        auto Frei = std::make_shared<std::atomic<bool>>(false);
        auto Arbeiter = std::make_shared<std::atomic<pid_t>>(0);
        auto Spaeter = std::make_shared<std::atomic<unsigned>>(0);
        Form->SetzeKern({StandardKern().Laden, [Frei, Arbeiter, Spaeter](TPlanungslauf& L) {
                             Arbeiter->store(gettid());
                             L.Berechne();
                             while (!Frei->load()) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             }
                             L.Berechne();
                             Spaeter->store(L.Abgebrochen() ? 1 : 2);
                         }});
        QTest::mouseClick(KopplungsButton(*Form), Qt::LeftButton);
        QTRY_COMPARE(Liste(), BeispielListe);
        delete Form; // waits a little, then leaves the run
        Form = nullptr;
        QVERIFY(ThreadLebt(Arbeiter->load()));
        Frei->store(true);
        QTRY_VERIFY(!ThreadLebt(Arbeiter->load()));
        QCOMPARE(Spaeter->load(), 1u); // begun, and stopped by the window's cancel
        QCoreApplication::processEvents();
    }

    // A worker that does not react to the cancel (as one blocked in the system) does not keep
    // the window from going: it is left behind and ends on its own.
    void aWorkerThatStaysBlockedDoesNotHoldUpTheEnd() {
        auto Frei = std::make_shared<std::atomic<bool>>(false);
        auto Arbeiter = std::make_shared<std::atomic<pid_t>>(0);
        Form->SetzeKern({[Frei, Arbeiter](TLadevorgang&, const std::string&) {
                             Arbeiter->store(gettid());
                             while (!Frei->load()) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                             }
                         },
                         StandardKern().Berechnen});
        Form->LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QVERIFY(Form->Beschaeftigt());
        QTRY_VERIFY(ThreadLebt(Arbeiter->load()));
        delete Form; // waits a little, then leaves the worker
        Form = nullptr;
        QVERIFY(ThreadLebt(Arbeiter->load()));
        Frei->store(true);
        QTRY_VERIFY(!ThreadLebt(Arbeiter->load()));
        // The task went with the window: what the worker finished late reaches nothing (the
        // sanitizer build sees any use of the freed window).
        QCoreApplication::processEvents();
    }
};

int main(int argc, char** argv) {
    return FuehreFensterTestAus<TFensterHintergrundTest>(argc, argv, __FILE__);
}

#include "fenster_hintergrund_test.moc"
