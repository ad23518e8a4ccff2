// The Gleisbild and the printed plan, offscreen: the window's model against the replay, stepping
// through the real buttons and keys, one rendering against a committed reference image, and the
// PDF read back with pdftotext and rendered with pdftoppm.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>

#include "planner/plan.h"
#include "planner/planungslauf.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/aufzeichnung.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"
#include "ui/anwendung.h"
#include "ui/gleisbild.h"
#include "ui/gleisbildzeichnung.h"
#include "ui/gleisortform.h"
#include "ui/planbild.h"
#include "ui/plandruck.h"

#include "fenster_hilfen.h"

namespace {

// The task of summaries such as "A3 B2".
TAufgabe AufgabeAus(const std::array<std::string, 4>& Zuege) {
    TAufgabe Aufgabe;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        std::istringstream Eingabe(Zuege[s]);
        std::string Token;
        while (Eingabe >> Token) {
            Aufgabe.ZugTabelle[s][Aufgabe.GruppenAnzahl[s]++] = {
                Token[0], static_cast<std::uint32_t>(std::stoul(Token.substr(1)))};
        }
    }
    return Aufgabe;
}

// The example's task and every plan its run publishes.
struct TBeispiel {
    TAufgabe Aufgabe = AufgabeAus({"A3 B2", "C4", "A3 C1", "B2 C3"});
    std::vector<TVeroeffentlichung> Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
};

// Fraction of pixels whose colour differs by more than Schwelle in some channel.
double Abweichung(const QImage& a, const QImage& b, int Schwelle) {
    if (a.size() != b.size()) {
        return 1;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 Anders = 0;
    for (int j = 0; j < x.height(); ++j) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i) {
            const int d =
                std::max({std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                          std::abs(qBlue(p[i]) - qBlue(q[i]))});
            Anders += d > Schwelle;
        }
    }
    return static_cast<double>(Anders) / (static_cast<double>(x.width()) * x.height());
}

QImage Bild(const TGleisbildModell& Modell, int Index, QSize Groesse) {
    QImage Ergebnis(Groesse, QImage::Format_RGB32);
    QPainter Maler(&Ergebnis);

    ZeichneGleisbild(Maler, QRectF(QPointF(0, 0), QSizeF(Groesse)), Modell, Index);
    return Ergebnis;
}

// The pages of a PDF rendered with pdftoppm at 60 dpi.
QList<QImage> PdfSeiten(const QString& Pdf, const QString& Ordner) {
    QProcess Bild;
    Bild.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), Pdf,
                Ordner + QStringLiteral("/seite")});
    QList<QImage> Seiten;
    if (!Bild.waitForFinished(30000) || Bild.exitCode() != 0) {
        return Seiten;
    }
    for (const QString& Name : QDir(Ordner).entryList({QStringLiteral("seite*.png")})) {
        Seiten << QImage(Ordner + QStringLiteral("/") + Name);
    }
    return Seiten;
}

// The text of each page of a PDF, as pdftotext reads it, its blanks made single.
QStringList PdfSeitenTexte(const QString& Pdf) {
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    if (!Text.waitForFinished(30000) || Text.exitCode() != 0) {
        return {};
    }
    QStringList Seiten = QString::fromUtf8(Text.readAllStandardOutput()).split('\f');
    if (!Seiten.isEmpty() && Seiten.last().trimmed().isEmpty()) {
        Seiten.removeLast();
    }
    for (QString& Seite : Seiten) {
        Seite = Seite.simplified();
    }
    return Seiten;
}

// The height of the lowest word box in a PDF, in points (pdftotext -bbox). DejaVu Sans boxes are
// 1.16 times the font's size.
double KleinsteWorthoehe(const QString& Pdf) {
    QProcess Text;
    Text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    if (!Text.waitForFinished(30000) || Text.exitCode() != 0) {
        return 0;
    }
    const QString Ausgabe = QString::fromUtf8(Text.readAllStandardOutput());
    static const QRegularExpression Wort(
        QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\" xMax=\"[^\"]*\" "
                       "yMax=\"([^\"]*)\""));
    double Kleinste = 1e9;
    for (auto i = Wort.globalMatch(Ausgabe); i.hasNext();) {
        const auto m = i.next();
        Kleinste = std::min(Kleinste, m.captured(2).toDouble() - m.captured(1).toDouble());
    }
    return Kleinste;
}

// What the print and the PDF get for a plan of Aufgabe, as the window hands it over.
TPlanDruck DruckInhalt(const TAufgabe& Aufgabe, const TVeroeffentlichung& Plan,
                       const QString& Datei, const QDateTime& Zeitpunkt = {}) {
    TPlanDruck Inhalt;
    Inhalt.Datei = Datei;
    Inhalt.Zeitpunkt = Zeitpunkt;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Inhalt.Uebersichten[s] = QString::fromStdString(Aufgabe.ZugText(s));
    }
    Inhalt.Plan = Plan;
    Inhalt.Modell = GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan);
    return Inhalt;
}

// What every printed plan holds: the file's name, the four summaries, every instruction line
// numbered, the closing lines with the count, both wagon orders. Empty when all are found,
// otherwise the first that is missing.
QString FehltImDruck(const QString& Gelesen, const QString& Datei,
                     const std::array<QString, 4>& Uebersichten, const TVeroeffentlichung& Plan) {
    QStringList Erwartet = {
        Datei,
        QStringLiteral("Produdorf: ") + Uebersichten[0],
        QStringLiteral("Herställen: ") + Uebersichten[1],
        QStringLiteral("Konsuweiler: ") + Uebersichten[2],
        QStringLiteral("Verberau: ") + Uebersichten[3],
        QStringLiteral("Waggonfolge Konsuweiler: ") + QString::fromStdString(Plan.KonsuweilerFolge),
        QStringLiteral("Waggonfolge Verberau: ") + QString::fromStdString(Plan.VerberauFolge)};
    const std::size_t Zeilen = Plan.Anweisungen.size() - 3; // before the empty line
    // The two locomotive lines unnumbered, then the steps from 1 on, as the Gleisbild counts.
    for (std::size_t i = 0; i < Zeilen; ++i) {
        Erwartet << (i < 2 ? QString() : QStringLiteral("%1. ").arg(i - 1)) +
                        QString::fromStdString(Plan.Anweisungen[i]);
    }
    if (Gelesen.contains(QStringLiteral("1. ") + QString::fromStdString(Plan.Anweisungen[0]))) {
        return QStringLiteral("a locomotive line is numbered");
    }
    Erwartet << QString::fromStdString(Plan.Anweisungen[Zeilen + 1])
             << QString::fromStdString(Plan.Anweisungen[Zeilen + 2]);
    for (const QString& e : Erwartet) {
        if (!Gelesen.contains(e.simplified())) {
            return e;
        }
    }
    return {};
}

// Tolerance of the image comparison: font rendering may differ a little from machine to
// machine (half a percent of the pixels); one block more or less differs by three times that.
constexpr int Farbschwelle = 64;
constexpr double ErlaubteAbweichung = 0.005;

} // namespace

class GleisbildTest : public QObject {
    Q_OBJECT

private slots:
    void ModelIsTheReplayStepByStep();
    void ButtonsKeysAndSliderStep();
    void EmptyModelShowsAHint();
    void FinalStateLooksLikeTheReference();
    void HighDpiDrawsTheSamePictureFiner();
    void ManyGroupsFitTheirFields();
    void LongTrainsShrinkAndWrap();
    void EveryTypeOfTheTaskHasItsOwnFill();
    void PdfHoldsTheWholePlan();
    void PdfNumbersThePlansSteps();
    void WindowAndListStayInStep_data();
    void WindowAndListStayInStep();
    void PrintOpensQtsDialogFromBothWindows();
    void PdfOfTheWindowsPlan_data();
    void PdfOfTheWindowsPlan();
    void PdfThatCannotBeWrittenKeepsTheOldFile_data();
    void PdfThatCannotBeWrittenKeepsTheOldFile();
    void OneScaleForTheWholePlanAndAReadableMinimum();
    void FittedIntoAnyWindowWithWholeTitles_data();
    void FittedIntoAnyWindowWithWholeTitles();
    void PdfOfFortyGroupsCutsNoHeading();
};

void GleisbildTest::ModelIsTheReplayStepByStep() {
    const TBeispiel Beispiel;
    const TAufgabe& Aufgabe = Beispiel.Aufgabe;
    const auto& Plaene = Beispiel.Plaene;
    QCOMPARE(Plaene.size(), std::size_t{3});
    for (const TVeroeffentlichung& Plan : Plaene) {
        const TWiedergabe W = SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan);
        QVERIFY(!W.Befund);
        TGleisbildFenster Fenster;
        Fenster.SetzeModell(GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan));
        const int n = static_cast<int>(Plan.Daten.Schritte.size());
        QCOMPARE(static_cast<int>(Fenster.Modell().Zustaende.size()), n + 1);
        for (int k = 0; k <= n; ++k) {
            Fenster.ZeigeZustand(k);
            QCOMPARE(Fenster.ZustandsNummer(), k);
            QVERIFY(
                Fenster.Modell().Zustaende[static_cast<std::size_t>(Fenster.ZustandsNummer())] ==
                W.Zustaende[static_cast<std::size_t>(k)]);
            // The title line is the step's instruction.
            if (k > 0) {
                QVERIFY(Fenster.Modell().Titel[static_cast<std::size_t>(k)].endsWith(
                    QString::fromStdString(Plan.Anweisungen[static_cast<std::size_t>(k + 1)])));
            }
        }
    }
}

void GleisbildTest::ButtonsKeysAndSliderStep() {
    const TBeispiel Beispiel;
    const TAufgabe& Aufgabe = Beispiel.Aufgabe;
    const auto& Plaene = Beispiel.Plaene;
    TGleisbildFenster Fenster;
    Fenster.SetzeModell(GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene.back()));
    Fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Fenster));
    QCOMPARE(Fenster.windowTitle(), QStringLiteral("Gleisbild"));
    std::vector<int> Gewaehlt;
    connect(&Fenster, &TGleisbildFenster::ZustandGewaehlt, this,
            [&Gewaehlt](int i) { Gewaehlt.push_back(i); });

    QCOMPARE(Fenster.ZustandsNummer(), 0);
    QVERIFY(!Fenster.ZurueckButton->isEnabled());
    QTest::mouseClick(Fenster.WeiterButton, Qt::LeftButton);
    QTest::mouseClick(Fenster.WeiterButton, Qt::LeftButton);
    QCOMPARE(Fenster.ZustandsNummer(), 2);
    QCOMPARE(Fenster.SchrittSlider->value(), 2);
    QCOMPARE(Fenster.PositionLabel->text(), QStringLiteral("Schritt 2 von 7"));
    QTest::mouseClick(Fenster.ZurueckButton, Qt::LeftButton);
    QCOMPARE(Fenster.ZustandsNummer(), 1);
    QTest::keyClick(&Fenster, Qt::Key_End);
    QCOMPARE(Fenster.ZustandsNummer(), 7);
    QVERIFY(!Fenster.WeiterButton->isEnabled());
    QTest::keyClick(&Fenster, Qt::Key_Right);
    QCOMPARE(Fenster.ZustandsNummer(), 7);
    QTest::keyClick(&Fenster, Qt::Key_Left);
    QCOMPARE(Fenster.ZustandsNummer(), 6);
    QTest::keyClick(&Fenster, Qt::Key_Home);
    QCOMPARE(Fenster.ZustandsNummer(), 0);
    Fenster.SchrittSlider->setValue(4);
    QCOMPARE(Fenster.ZustandsNummer(), 4);
    // Every step by the user is reported once; a step beyond the end is none.
    QCOMPARE(Gewaehlt, (std::vector<int>{1, 2, 1, 7, 6, 0, 4}));
    // Showing a state from outside reports nothing.
    Fenster.ZeigeZustand(3);
    QCOMPARE(Gewaehlt.size(), std::size_t{7});
    QCOMPARE(Fenster.Bild->accessibleName(), QStringLiteral("Gleisbild"));
    QVERIFY(Fenster.Bild->accessibleDescription().contains(QStringLiteral("Zug nach Verberau")));
}

void GleisbildTest::EmptyModelShowsAHint() {
    TGleisbildFenster Fenster;
    Fenster.SetzeModell(LeeresGleisbild(QStringLiteral("Noch kein Plan")));
    QVERIFY(!Fenster.WeiterButton->isEnabled());
    QVERIFY(!Fenster.ZurueckButton->isEnabled());
    QVERIFY(!Fenster.SchrittSlider->isEnabled());
    QCOMPARE(Fenster.Bild->accessibleDescription(), QStringLiteral("Noch kein Plan"));
    // The hint is drawn: the picture is not blank.
    const QImage b = Bild(Fenster.Modell(), 0, {400, 200});
    QImage Weiss(b.size(), QImage::Format_RGB32);
    Weiss.fill(Qt::white);
    QVERIFY(Abweichung(b, Weiss, Farbschwelle) > 0.001);
}

void GleisbildTest::FinalStateLooksLikeTheReference() {
    const TBeispiel Beispiel;
    const TAufgabe& Aufgabe = Beispiel.Aufgabe;
    const auto& Plaene = Beispiel.Plaene;
    const TGleisbildModell Modell =
        GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene.back());
    const int Ende = static_cast<int>(Modell.Zustaende.size()) - 1;
    const QImage Ist = Bild(Modell, Ende, {900, 500});
    const QString Pfad = QStringLiteral(REFERENZ);
    if (qEnvironmentVariableIsSet("GLEISORT_REFERENZ_SCHREIBEN")) {
        QVERIFY(Ist.save(Pfad));
        QFAIL("reference image written; look at it and run again without the variable");
    }
    const QImage Soll(Pfad);
    QVERIFY2(!Soll.isNull(), qPrintable(Pfad));
    const double a = Abweichung(Ist, Soll, Farbschwelle);
    QVERIFY2(a <= ErlaubteAbweichung, qPrintable(QString::number(a)));
    // The comparison sees a change of state: the step before lacks one block.
    const double b = Abweichung(Bild(Modell, Ende - 1, {900, 500}), Soll, Farbschwelle);
    QVERIFY2(b > ErlaubteAbweichung, qPrintable(QString::number(b)));
}

void GleisbildTest::HighDpiDrawsTheSamePictureFiner() {
    // The widget at device pixel ratio 2, as on a high-dpi screen: drawn at the device's
    // resolution in the same logical layout, so that, brought back to 900 x 500, it is the
    // reference picture.
    const TBeispiel Beispiel;
    const TAufgabe& Aufgabe = Beispiel.Aufgabe;
    const auto& Plaene = Beispiel.Plaene;
    TGleisbild Gleisbild;
    Gleisbild.SetzeModell(
        GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene.back()));
    Gleisbild.SetzeIndex(static_cast<int>(Gleisbild.Modell().Zustaende.size()) - 1);
    Gleisbild.resize(900, 500);
    QImage Doppelt(1800, 1000, QImage::Format_RGB32);
    Doppelt.setDevicePixelRatio(2);
    Doppelt.fill(Qt::black);
    Gleisbild.render(&Doppelt);
    const QImage Soll(QStringLiteral(REFERENZ));
    QVERIFY(!Soll.isNull());
    const QImage Zurueck =
        Doppelt.scaled(900, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Letters hinted at twice the size differ a little more than the same size would; the
    // step before, drawn the same way, differs clearly more.
    const double a = Abweichung(Zurueck, Soll, Farbschwelle);
    QVERIFY2(a <= 0.02, qPrintable(QString::number(a)));
    Gleisbild.SetzeIndex(Gleisbild.Index() - 1);
    QImage Vorher(1800, 1000, QImage::Format_RGB32);
    Vorher.setDevicePixelRatio(2);
    Vorher.fill(Qt::black);
    Gleisbild.render(&Vorher);
    const double b =
        Abweichung(Vorher.scaled(900, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), Soll,
                   Farbschwelle);
    QVERIFY2(b > a + 0.01, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    // Finer, not enlarged: the doubled picture holds detail that the reference scaled up lacks.
    const QImage Vergroessert =
        Soll.scaled(1800, 1000, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double c = Abweichung(Doppelt, Vergroessert, Farbschwelle);
    QVERIFY2(c > 0.005, qPrintable(QString::number(c)));
}

void GleisbildTest::ManyGroupsFitTheirFields() {
    // Every station at its room, two-digit counts: the picture keeps every block within its
    // field, so the right half (the departing trains) is drawn and nothing runs off the edge.
    std::array<std::string, 4> Zuege;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        for (std::size_t g = 0; g < MaxGruppen; ++g) {
            Zuege[s] += std::string(1, static_cast<char>('A' + (g + s) % 26)) +
                        std::to_string(10 + g) + " ";
        }
    }
    const TAufgabe Aufgabe = AufgabeAus(Zuege);
    TVeroeffentlichung Plan;
    // Only the start state is needed: the locomotive lines and no step.
    Plan.Daten.Loks = {TLokfahrt{Produdorf, Konsuweiler}, TLokfahrt{Herstaellen, Verberau}};
    Plan.Anweisungen = {LokZeileVon(ZweiteZuordnung[0]), LokZeileVon(ZweiteZuordnung[1])};
    TGleisbildModell Modell = GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan);
    QVERIFY(!Modell.Leer());
    QCOMPARE(Modell.Zustaende[0].Ankunft[0].size(), MaxGruppen);
    const QImage b = Bild(Modell, 0, {900, 500});
    // The outermost columns stay white: no block crosses the frame.
    for (int y = 0; y < b.height(); ++y) {
        QCOMPARE(QColor(b.pixel(0, y)), QColor(Qt::white));
        QCOMPARE(QColor(b.pixel(b.width() - 1, y)), QColor(Qt::white));
    }
}

void GleisbildTest::LongTrainsShrinkAndWrap() {
    // Forty groups on each of the four trains, more than any table holds today: the picture
    // takes its sizes from the groups it is given. Every block stays inside its field: nothing
    // crosses the frame, and the foot line is drawn as for short trains.
    const auto Zug = [](std::size_t Gruppen, char Erster) {
        std::vector<TWaggonGruppe> z;
        for (std::size_t g = 0; g < Gruppen; ++g) {
            z.push_back({static_cast<char>(Erster + g % 12), static_cast<std::uint32_t>(10 + g)});
        }
        return z;
    };
    const auto Modell = [&Zug](std::size_t Gruppen) {
        TGleisbildModell m;
        m.Loks = {TLokfahrt{Produdorf, Konsuweiler}, TLokfahrt{Herstaellen, Verberau}};
        m.Typen = "ABCDEFGHIJKLMNOP";
        TGleisZustand z;
        z.Ankunft = {Zug(Gruppen, 'A'), Zug(Gruppen, 'C')};
        z.Abfahrt = {Zug(Gruppen, 'E'), Zug(Gruppen, 'B')};
        z.Gekoppelt = {Produdorf, Herstaellen};
        m.Zustaende = {z};
        m.Titel = {QStringLiteral("Ausgangslage")};
        return m;
    };
    for (const QSize Groesse : {QSize(900, 500), QSize(500, 300), QSize(1600, 400)}) {
        const QImage Lang = Bild(Modell(40), 0, Groesse);
        const QImage Kurz = Bild(Modell(1), 0, Groesse);
        for (int y = 0; y < Lang.height(); ++y) {
            QCOMPARE(QColor(Lang.pixel(0, y)), QColor(Qt::white));
            QCOMPARE(QColor(Lang.pixel(Lang.width() - 1, y)), QColor(Qt::white));
        }
        const QRect Fuss(0, Groesse.height() * 92 / 100, Groesse.width(),
                         Groesse.height() - Groesse.height() * 92 / 100);
        QCOMPARE(Abweichung(Lang.copy(Fuss), Kurz.copy(Fuss), 0), 0.0);
        // The long trains are drawn.
        QVERIFY(Abweichung(Lang, Kurz, Farbschwelle) > 0.1);
    }
}

void GleisbildTest::EveryTypeOfTheTaskHasItsOwnFill() {
    // Up to eight types, eight colours; the ninth on repeats them hatched.
    for (std::size_t i = 0; i < 16; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            QVERIFY2(TypFarbe(i) != TypFarbe(j), qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
        }
    }
    const TAufgabe Aufgabe = AufgabeAus({"H3 B2", "C4", "H3 C1", "B2 C3"});
    TVeroeffentlichung Plan;
    Plan.Daten.Loks = {TLokfahrt{Produdorf, Konsuweiler}, TLokfahrt{Herstaellen, Verberau}};
    Plan.Anweisungen = {LokZeileVon(ZweiteZuordnung[0]), LokZeileVon(ZweiteZuordnung[1])};
    QCOMPARE(GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan).Typen,
             std::string("BCH"));
}

void GleisbildTest::PdfHoldsTheWholePlan() {
    const TBeispiel Beispiel;
    const TAufgabe& Aufgabe = Beispiel.Aufgabe;
    const auto& Plaene = Beispiel.Plaene;
    const TVeroeffentlichung& Plan = Plaene.back();
    const TPlanDruck Inhalt = DruckInhalt(Aufgabe, Plan, QStringLiteral("beispiel.txt"),
                                          QDateTime(QDate(2026, 12, 22), QTime(8, 30)));

    QTemporaryDir Ordner;
    QVERIFY(Ordner.isValid());
    const QString Pdf = Ordner.filePath(QStringLiteral("plan.pdf"));
    QVERIFY(SpeicherePlanAlsPdf(Pdf, Inhalt));
    QVERIFY(!SpeicherePlanAlsPdf(Ordner.filePath(QStringLiteral("fehlt/plan.pdf")), Inhalt));

    const QString Gelesen = PdfText(Pdf);
    QVERIFY2(Gelesen.contains(QStringLiteral("22.12.2026 08:30")), qPrintable(Gelesen));
    const QString Fehlt = FehltImDruck(Gelesen, Inhalt.Datei, Inhalt.Uebersichten, Plan);
    QVERIFY2(Fehlt.isEmpty(), qPrintable(Fehlt + "\n---\n" + Gelesen));
    QVERIFY(Gelesen.contains(QStringLiteral("Gleisbild am Anfang")));
    QVERIFY(Gelesen.contains(QStringLiteral("Gleisbild am Ende")));

    const QList<QImage> Seiten = PdfSeiten(Pdf, Ordner.path());
    QCOMPARE(Seiten.size(), 1);
    QVERIFY(!Seiten.first().isNull());
    // A4 at 60 dpi.
    QVERIFY(std::abs(Seiten.first().width() - 496) <= 2 &&
            std::abs(Seiten.first().height() - 702) <= 2);

    // The printer gets the same sheet.
    QPrinter Drucker(QPrinter::HighResolution);
    Drucker.setOutputFormat(QPrinter::PdfFormat);
    const QString Gedruckt = Ordner.filePath(QStringLiteral("gedruckt.pdf"));
    Drucker.setOutputFileName(Gedruckt);
    QVERIFY(DruckePlan(Drucker, Inhalt));
    const QString Fehlt2 = FehltImDruck(PdfText(Gedruckt), Inhalt.Datei, Inhalt.Uebersichten, Plan);
    QVERIFY2(Fehlt2.isEmpty(), qPrintable(Fehlt2));
}

// The sheet counts the steps the plan has, not the lines up to the first empty one: a step
// whose line reads empty keeps the numbers of the steps after it.
void GleisbildTest::PdfNumbersThePlansSteps() {
    const TBeispiel Beispiel;
    TVeroeffentlichung Plan = Beispiel.Plaene.back();
    QVERIFY(Plan.Daten.Schritte.size() >= 3);
    Plan.Anweisungen[3].clear(); // the second step's line
    const TPlanDruck Inhalt = DruckInhalt(Beispiel.Aufgabe, Plan, QStringLiteral("beispiel.txt"));
    QTemporaryDir Ordner;
    QVERIFY(Ordner.isValid());
    const QString Pdf = Ordner.filePath(QStringLiteral("plan.pdf"));
    QVERIFY(SpeicherePlanAlsPdf(Pdf, Inhalt));
    const QString Gelesen = PdfText(Pdf);
    const QString Fehlt = FehltImDruck(Gelesen, Inhalt.Datei, Inhalt.Uebersichten, Plan);
    QVERIFY2(Fehlt.isEmpty(), qPrintable(Fehlt + "\n---\n" + Gelesen));
}

void GleisbildTest::WindowAndListStayInStep_data() {
    QTest::addColumn<QString>("Datei");
    QTest::newRow("Beispiel") << QFINDTESTDATA("../examples/beispiel.txt");
    QTest::newRow("zehn Gruppen") << QFINDTESTDATA("../examples/zehn_gruppen.txt");
}

void GleisbildTest::WindowAndListStayInStep() {
    QFETCH(QString, Datei);
    QVERIFY(!Datei.isEmpty());
    TGleisortForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QApplication::setActiveWindow(&Form);
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    TPlanbild& Planbild = *::Planbild(Form);
    TGleisbildFenster& Fenster = *Planbild.Fenster;
    QListWidget& Liste = *AnweisungListBox(Form);

    // Before any plan: Strg+G shows a hint; nothing to print.
    QCOMPARE(Planbild.GleisbildAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(Planbild.DruckenAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QTest::keyClick(&Form, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(Fenster.isVisible());
    QCOMPARE(Fenster.windowTitle(), QStringLiteral("Gleisbild"));
    QVERIFY(Fenster.Modell().Leer());
    QVERIFY(Fenster.Modell().Hinweis.contains(QStringLiteral("Noch kein Plan")));
    QVERIFY(!Planbild.DruckenAction->isEnabled());
    QVERIFY(!Planbild.PdfAction->isEnabled());

    // The window follows the publication: its model is the replay of the plan in the list.
    Form.LadeDatei(Datei);
    QTRY_VERIFY(!Form.Beschaeftigt()); // the load runs in the worker
    KopplungenAction(Form)->trigger();
    QTRY_VERIFY(!Form.Beschaeftigt()); // the run goes on in the worker
    QTRY_VERIFY(Planbild.Plan().has_value() && !Fenster.Modell().Leer());
    const TVeroeffentlichung Plan = *Planbild.Plan();
    QCOMPARE(static_cast<int>(Plan.Anweisungen.size()), Liste.count());
    for (int i = 0; i < Liste.count(); ++i) {
        QCOMPARE(Liste.item(i)->text().toStdString(),
                 Plan.Anweisungen[static_cast<std::size_t>(i)]);
    }
    const TWiedergabe W = SpieleAb(Form.Aufgabe().ZugTabelle, Form.Aufgabe().GruppenAnzahl, Plan);
    QVERIFY(!W.Befund);
    QVERIFY(Fenster.Modell().Zustaende == W.Zustaende);
    QVERIFY(Planbild.DruckenAction->isEnabled());
    const int n = static_cast<int>(Plan.Daten.Schritte.size());
    QCOMPARE(Liste.count(), n + 5);

    // Selecting a line shows the state after it: the locomotive lines the start, the closing
    // lines the end.
    for (int Zeile = 0; Zeile < Liste.count(); ++Zeile) {
        Liste.setCurrentRow(Zeile);
        QCOMPARE(Fenster.ZustandsNummer(), Zeile < 2 ? 0 : std::min(Zeile - 1, n));
    }

    // Stepping selects the line whose state is shown, through every step of the plan.
    QTest::keyClick(&Fenster, Qt::Key_Home);
    QCOMPARE(Fenster.ZustandsNummer(), 0);
    QCOMPARE(Liste.currentRow(), 0);
    for (int k = 1; k <= n; ++k) {
        QTest::mouseClick(Fenster.WeiterButton, Qt::LeftButton);
        QCOMPARE(Fenster.ZustandsNummer(), k);
        QCOMPARE(Liste.currentRow(), k + 1);
        QCOMPARE(Fenster.SchrittSlider->value(), k);
        QVERIFY(Fenster.Modell().Titel[static_cast<std::size_t>(k)].endsWith(
            Liste.currentItem()->text()));
        QVERIFY(Fenster.Modell().Zustaende[static_cast<std::size_t>(k)] ==
                W.Zustaende[static_cast<std::size_t>(k)]);
    }
    QVERIFY(!Fenster.WeiterButton->isEnabled());
    // A closing line shows the end already; stepping there keeps it selected.
    Liste.setCurrentRow(Liste.count() - 1);
    QTest::keyClick(&Fenster, Qt::Key_End);
    QCOMPARE(Liste.currentRow(), Liste.count() - 1);
    QTest::keyClick(&Fenster, Qt::Key_Left);
    QCOMPARE(Liste.currentRow(), n);
    Fenster.SchrittSlider->setValue(1);
    QCOMPARE(Liste.currentRow(), 2);

    // A double-click on a line opens the window at that line's state.
    Fenster.hide();
    const QRect Stelle = Liste.visualItemRect(Liste.item(3));
    // As the window system delivers it: the first click, then the second as a double-click.
    QTest::mouseClick(Liste.viewport(), Qt::LeftButton, {}, Stelle.center());
    QVERIFY(!Fenster.isVisible());
    QTest::mouseDClick(Liste.viewport(), Qt::LeftButton, {}, Stelle.center());
    QVERIFY(Fenster.isVisible());
    QCOMPARE(Fenster.ZustandsNummer(), 2);

    // A load empties the window with a hint; printing waits for a new plan.
    Form.LadeDatei(Datei);
    QTRY_VERIFY(!Form.Beschaeftigt()); // the load runs in the worker
    QVERIFY(Fenster.Modell().Leer());
    QVERIFY(Fenster.Modell().Hinweis.contains(QStringLiteral("F5")));
    QVERIFY(!Planbild.DruckenAction->isEnabled());
    QVERIFY(!Planbild.PdfAction->isEnabled());
    // A publication while the window is closed is there when it opens.
    Fenster.hide();
    KopplungenAction(Form)->trigger();
    QTRY_VERIFY(!Form.Beschaeftigt()); // the run goes on in the worker
    QTRY_VERIFY(Planbild.Plan().has_value());
    QVERIFY(Fenster.Modell().Leer());
    Planbild.GleisbildAction->trigger();
    QVERIFY(Fenster.Modell().Zustaende == W.Zustaende);
}

void GleisbildTest::PrintOpensQtsDialogFromBothWindows() {
    TGleisortForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    Form.LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(!Form.Beschaeftigt(), 30000); // the load runs in the worker
    KopplungenAction(Form)->trigger();
    QTRY_VERIFY(!Form.Beschaeftigt()); // the run goes on in the worker
    QTRY_VERIFY(Planbild(Form)->DruckenAction->isEnabled());
    Planbild(Form)->GleisbildAction->trigger();
    for (QWidget* Fenster :
         {static_cast<QWidget*>(&Form), static_cast<QWidget*>(Planbild(Form)->Fenster)}) {
        QApplication::setActiveWindow(Fenster);
        QVERIFY(QTest::qWaitForWindowActive(Fenster));
        QString Titel;
        QString Datei;
        // The dialog is modal: answered from the event loop it runs.
        QTimer::singleShot(0, [&Titel, &Datei] {
            QTRY_VERIFY(qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()));
            auto* Dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            Titel = Dialog->windowTitle();
            if (auto* Feld = Dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
                Datei = Feld->text();
            }
            Dialog->reject();
        });
        QTest::keyClick(Fenster, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(Titel, QStringLiteral("Plan drucken"));
        // Printing to a file proposes the name and the folder that the PDF proposes.
        QString Vorschlag;
        Planbild(Form)->PdfPfadFragen = [&Vorschlag](const QString& Pfad) {
            Vorschlag = Pfad;
            return QString();
        };
        Planbild(Form)->PdfAction->trigger();
        QCOMPARE(Vorschlag, QFileInfo(QFINDTESTDATA("../examples/beispiel.txt")).absolutePath() +
                                QStringLiteral("/beispiel-Plan.pdf"));
        QCOMPARE(Datei, QDir::toNativeSeparators(Vorschlag));
    }
}

void GleisbildTest::PdfOfTheWindowsPlan_data() {
    QTest::addColumn<QString>("Datei");
    QTest::addColumn<int>("Seiten");
    QTest::newRow("Beispiel") << QFINDTESTDATA("../examples/beispiel.txt") << 1;
    QTest::newRow("zehn Gruppen") << QFINDTESTDATA("../examples/zehn_gruppen.txt") << 2;
}

void GleisbildTest::PdfOfTheWindowsPlan() {
    QFETCH(QString, Datei);
    QFETCH(int, Seiten);
    QVERIFY(!Datei.isEmpty());
    TGleisortForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    TPlanbild& Planbild = *::Planbild(Form);
    Form.LadeDatei(Datei);
    QTRY_VERIFY(!Form.Beschaeftigt()); // the load runs in the worker
    KopplungenAction(Form)->trigger();
    QTRY_VERIFY(!Form.Beschaeftigt()); // the run goes on in the worker
    QTRY_VERIFY(Planbild.Plan().has_value());

    QTemporaryDir Ordner;
    QVERIFY(Ordner.isValid());
    QString Vorgeschlagen;
    // Typed without its suffix, as users do.
    const QString Pfad = Ordner.filePath(QStringLiteral("plan"));
    Planbild.PdfPfadFragen = [&](const QString& Vorschlag) {
        Vorgeschlagen = Vorschlag;
        return Pfad;
    };
    Planbild.PdfAction->trigger();
    const QFileInfo Name(Datei);
    QCOMPARE(Vorgeschlagen, Name.absolutePath() + QStringLiteral("/") + Name.completeBaseName() +
                                QStringLiteral("-Plan.pdf"));
    const QString Pdf = Pfad + QStringLiteral(".pdf");
    QVERIFY(QFile::exists(Pdf));
    QVERIFY2(MeldetKurz(
                 *Form.statusBar(),
                 QStringLiteral("Plan als PDF gespeichert: %1").arg(QDir::toNativeSeparators(Pdf))),
             qPrintable(Form.statusBar()->currentMessage()));
    const QString Gelesen = PdfText(Pdf);
    const QString Fehlt =
        FehltImDruck(Gelesen, Name.fileName(),
                     {ProdudorfLabel(Form)->text(), HerstaellenLabel(Form)->text(),
                      KonsuweilerLabel(Form)->text(), VerberauLabel(Form)->text()},
                     *Planbild.Plan());
    QVERIFY2(Fehlt.isEmpty(), qPrintable(Fehlt + "\n---\n" + Gelesen));
    QVERIFY(Gelesen.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    const QList<QImage> Bilder = PdfSeiten(Pdf, Ordner.path());
    QCOMPARE(Bilder.size(), Seiten);
    for (const QImage& Seite : Bilder) {
        QVERIFY(!Seite.isNull());
    }
    QVERIFY(Gelesen.contains(QStringLiteral("Seite %1").arg(Seiten)));

    // Every page says which plan it belongs to and where it stands; each heading of a picture
    // stands on the picture's page (its title line is text); no text is below 8 points.
    const QStringList Texte = PdfSeitenTexte(Pdf);
    QCOMPARE(Texte.size(), Seiten);
    // The time the sheet was made, the same in its head and at every foot.
    const QRegularExpressionMatch Kopf =
        QRegularExpression(
            QStringLiteral("Erstellt: ([0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2})"))
            .match(Gelesen);
    QVERIFY2(Kopf.hasMatch(), qPrintable(Gelesen));
    const QString Erstellt = Kopf.captured(1);
    for (int i = 0; i < Seiten; ++i) {
        QVERIFY2(Texte[i].contains(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(Seiten)),
                 qPrintable(Texte[i]));
        QVERIFY2(Texte[i].contains(QStringLiteral("Kopplungsplan ") + Name.fileName() +
                                   QStringLiteral(", ") + Erstellt),
                 qPrintable(Texte[i]));
        for (const auto& [Ueberschrift, Titel] :
             {std::pair{QStringLiteral("Gleisbild am Anfang"), QStringLiteral("Ausgangslage:")},
              std::pair{QStringLiteral("Gleisbild am Ende"),
                        QStringLiteral("Schritt %1 von %1:")
                            .arg(Planbild.Plan()->Daten.Schritte.size())}}) {
            QVERIFY2(Texte[i].contains(Ueberschrift) == Texte[i].contains(Titel),
                     qPrintable(Ueberschrift + ": " + Texte[i]));
        }
    }
    const double Kleinste = KleinsteWorthoehe(Pdf);
    QVERIFY2(Kleinste >= 8 * 1.16 - 0.2, qPrintable(QString::number(Kleinste)));

    // The same number for a step in the list, the Gleisbild and the PDF.
    const int Schritte = static_cast<int>(Planbild.Plan()->Daten.Schritte.size());
    Planbild.GleisbildZeigen();
    for (int k = 1; k <= Schritte; ++k) {
        const int Zeile = k + 1;
        const QString Text = AnweisungListBox(Form)->item(Zeile)->text();
        QCOMPARE(Form.AngezeigteZeile(Zeile), QStringLiteral("%1. %2").arg(k).arg(Text));
        AnweisungListBox(Form)->setCurrentRow(Zeile);
        const TGleisbildFenster& Fenster = *Planbild.Fenster;
        QCOMPARE(Fenster.Modell().Titel[static_cast<std::size_t>(Fenster.ZustandsNummer())],
                 QStringLiteral("Schritt %1 von %2: %3").arg(k).arg(Schritte).arg(Text));
        QVERIFY(Gelesen.contains(QStringLiteral("%1. %2").arg(k).arg(Text).simplified()));
    }
    for (int Zeile : {0, 1, Schritte + 2, Schritte + 3, Schritte + 4}) {
        QCOMPARE(Form.AngezeigteZeile(Zeile), AnweisungListBox(Form)->item(Zeile)->text());
    }
}

// The height of the Konsuweiler train's locomotive in the picture: the dark body in the upper
// right quarter, whose height follows the blocks' letters.
int LokHoehe(const QImage& b) {
    int Oben = -1;
    int Unten = -1;
    const QRgb Lok = QColor(0x3a, 0x3a, 0x3a).rgb();
    for (int y = 0; y < b.height() / 2; ++y) {
        // A run of the fill, not the edge of a letter.
        int Lauf = 0;
        for (int x = b.width() / 2; x < b.width() && Lauf < 8; ++x) {
            Lauf = b.pixel(x, y) == Lok ? Lauf + 1 : 0;
        }
        if (Lauf == 8) {
            Oben = Oben < 0 ? y : Oben;
            Unten = y;
        }
    }
    return Oben < 0 ? 0 : Unten - Oben + 1;
}

void GleisbildTest::OneScaleForTheWholePlanAndAReadableMinimum() {
    // Ten groups at every station: the trains grow and shrink from step to step, and a scale
    // fitted to each step would change between them (steps 17 and 18 among others).
    const TAufgabe Aufgabe =
        LadeZugdaten(QFINDTESTDATA("../examples/zehn_gruppen.txt").toStdString());
    const auto Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
    QVERIFY(!Plaene.empty());
    const TGleisbildModell Modell =
        GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene.back());
    QVERIFY(Modell.Zustaende.size() > 20);
    TGleisbild Gleisbild;
    Gleisbild.SetzeModell(Modell);
    Gleisbild.resize(760, 420);
    std::set<int> Hoehen;
    for (int i = 0; i < static_cast<int>(Modell.Zustaende.size()); ++i) {
        Gleisbild.SetzeIndex(i);
        QImage b(Gleisbild.size(), QImage::Format_RGB32);
        Gleisbild.render(&b);
        Hoehen.insert(LokHoehe(b));
    }
    QCOMPARE(Hoehen.size(), std::size_t(1));
    QVERIFY(*Hoehen.begin() > 0);

    // At 100 % the picture never gets smaller than a size at which its smallest letters are
    // readable; a smaller window scrolls it.
    Gleisbild.SetzeEinpassen(false);
    const TGleisbildMasse Klein = GleisbildMasse(Modell, QSizeF(Gleisbild.minimumSize()));
    QVERIFY2(Klein.Block * 0.8 >= TGleisbild::LesbareSchrift - 0.5,
             qPrintable(QString::number(Klein.Block)));
    QVERIFY(Gleisbild.minimumSize().width() >= TGleisbild::MindestGroesse.width());
    TGleisbildFenster Fenster;
    Fenster.SetzeModell(Modell);
    Fenster.EinpassenBox->setChecked(false);
    Fenster.resize(400, 260);
    Fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Fenster));
    QTRY_VERIFY(Fenster.Rolle->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(Fenster.Bild->size(), Fenster.Bild->minimumSize());
    // A window large enough shows all of it, no bar.
    Fenster.resize(Fenster.Bild->minimumSize() + QSize(60, 120));
    QTRY_COMPARE(Fenster.Rolle->horizontalScrollBar()->maximum(), 0);
    QTRY_COMPARE(Fenster.Rolle->verticalScrollBar()->maximum(), 0);
}

// "Einpassen" (on at first, and kept): the whole picture in the window at any size, no bar,
// every train of every step in its field; the step's title wraps instead of being cut, here
// read back from the picture drawn into a PDF of the window's size.
void GleisbildTest::FittedIntoAnyWindowWithWholeTitles_data() {
    QTest::addColumn<QString>("Datei");
    QTest::addColumn<QSize>("Groesse");
    QTest::newRow("Beispiel, schmal") << "beispiel.txt" << QSize(420, 300);
    QTest::newRow("zehn Gruppen, klein") << "zehn_gruppen.txt" << QSize(400, 260);
    QTest::newRow("zehn Gruppen, hoch") << "zehn_gruppen.txt" << QSize(480, 700);
}

void GleisbildTest::FittedIntoAnyWindowWithWholeTitles() {
    QFETCH(QString, Datei);
    QFETCH(QSize, Groesse);
    const TAufgabe Aufgabe = LadeZugdaten(QFINDTESTDATA("../examples/" + Datei).toStdString());
    const auto Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
    QVERIFY(!Plaene.empty());
    const TGleisbildModell Modell =
        GleisbildModell(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plaene.back());
    QSettings().clear();
    {
        TGleisbildFenster Fenster;
        QVERIFY(Fenster.EinpassenBox->isChecked());
        Fenster.EinpassenBox->setChecked(false); // kept for the next window
    }
    TGleisbildFenster Fenster;
    QVERIFY(!Fenster.EinpassenBox->isChecked());
    Fenster.EinpassenBox->click();
    QVERIFY(Fenster.EinpassenBox->isChecked());
    Fenster.SetzeModell(Modell);
    Fenster.resize(Groesse);
    Fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Fenster));
    QTRY_COMPARE(Fenster.Bild->size(), Fenster.Rolle->viewport()->size());
    QCOMPARE(Fenster.Rolle->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(Fenster.Rolle->verticalScrollBar()->maximum(), 0);
    // Every train fits its field at the picture's one scale.
    const QSizeF Bildgroesse(Fenster.Bild->size());
    const TGleisbildMasse Masse = GleisbildMasse(Modell, Bildgroesse);
    QVERIFY(Masse.Block > 2);

    // Each title whole in the text of the picture as drawn.
    const QTemporaryDir Ordner;
    const QString Pdf = Ordner.filePath(QStringLiteral("bild.pdf"));
    QList<int> Schritte{0, static_cast<int>(Modell.Zustaende.size()) - 1};
    for (int Index : Schritte) {
        {
            QPdfWriter Schreiber(Pdf);
            Schreiber.setResolution(96);
            Schreiber.setPageSize(QPageSize(Bildgroesse, QPageSize::Point));
            Schreiber.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter Maler(&Schreiber);
            const QRectF Seite(QPointF(0, 0), QSizeF(Schreiber.width(), Schreiber.height()));
            Maler.scale(Seite.width() / Bildgroesse.width(), Seite.height() / Bildgroesse.height());
            ZeichneGleisbild(Maler, QRectF(QPointF(0, 0), Bildgroesse), Modell, Index, &Masse);
        }
        const QString Text = PdfText(Pdf);
        const QString Titel = Modell.Titel[static_cast<std::size_t>(Index)].simplified();
        QVERIFY2(Text.contains(Titel), qPrintable(Text));
        QVERIFY2(!Text.contains(QStringLiteral("…")), qPrintable(Text));
    }
}

// A PDF of 40 groups at the arriving stations: every heading whole, the titles of the first
// and the last Gleisbild too, however many lines they take on its pages.
void GleisbildTest::PdfOfFortyGroupsCutsNoHeading() {
    std::string P;
    std::string H;
    for (int g = 0; g < 40; ++g) {
        P += std::string(1, static_cast<char>('A' + g % 8)) + "1 ";
        H += std::string(1, static_cast<char>('I' + g % 8)) + "1 ";
    }
    const TAufgabe Aufgabe =
        AufgabeAus({P, H, "A5 B5 C5 D5 E5 F5 G5 H5", "I5 J5 K5 L5 M5 N5 O5 P5"});
    const auto Plaene = ZeichneAuf(BerechneKopplungen, Aufgabe);
    QVERIFY(!Plaene.empty());
    const TVeroeffentlichung& Plan = Plaene.back();
    const TPlanDruck Inhalt = DruckInhalt(Aufgabe, Plan, QStringLiteral("vierzig.txt"),
                                          QDateTime(QDate(2027, 1, 4), QTime(6, 0)));
    QTemporaryDir Ordner;
    QVERIFY(Ordner.isValid());
    const QString Pdf = Ordner.filePath(QStringLiteral("vierzig.pdf"));
    QVERIFY(SpeicherePlanAlsPdf(Pdf, Inhalt));
    const QString Gelesen = PdfText(Pdf);
    QVERIFY2(!Gelesen.contains(QStringLiteral("…")), qPrintable(Gelesen));
    for (const QString& Titel : {Inhalt.Modell.Titel.front(), Inhalt.Modell.Titel.back()}) {
        QVERIFY2(Gelesen.contains(Titel.simplified()), qPrintable(Titel + "\n---\n" + Gelesen));
    }
    QVERIFY(Gelesen.contains(QStringLiteral("Gleisbild am Anfang")));
    QVERIFY(Gelesen.contains(QStringLiteral("Gleisbild am Ende")));
}

// Writes that fail with ENOSPC once half of the data went to the file.
class TVollNachHaelfte : public TSpeicherSystem {
public:
    int Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                 std::size_t& Geschrieben) override {
        if (Teil) {
            return ENOSPC;
        }
        Teil = true;
        return TSpeicherSystem::Schreibe(Fd, Daten, Groesse / 2, Geschrieben);
    }
    bool Teil = false;
};

// A PDF that cannot be written whole reports why, names the file, and leaves the old one as it
// was: a full disk (injected, and a full file system of the test's own where one can be
// mounted) and a missing folder.
void GleisbildTest::PdfThatCannotBeWrittenKeepsTheOldFile_data() {
    QTest::addColumn<QString>("Art");
    QTest::addColumn<QString>("Grund");
    QTest::newRow("voll, eingespeist")
        << QStringLiteral("eingespeist")
        << QStringLiteral("Speichern fehlgeschlagen: Datenträger voll.");
    QTest::newRow("Ordner fehlt") << QStringLiteral("Ordner fehlt")
                                  << QStringLiteral(
                                         "Speichern fehlgeschlagen: Ordner nicht gefunden.");
    QTest::newRow("volles tmpfs") << QStringLiteral("tmpfs")
                                  << QStringLiteral("Speichern fehlgeschlagen: Datenträger voll.");
}

void GleisbildTest::PdfThatCannotBeWrittenKeepsTheOldFile() {
    QFETCH(QString, Art);
    QFETCH(QString, Grund);
    QTemporaryDir Ordner;
    QVERIFY(Ordner.isValid());
    QString Pfad = Ordner.filePath(QStringLiteral("plan.pdf"));
    const QByteArray Alt = "%PDF-1.4 der alte Plan\n";
    const auto SchreibeAlt = [&] {
        QFile Datei(Pfad);
        QVERIFY(Datei.open(QIODevice::WriteOnly));
        QCOMPARE(Datei.write(Alt), Alt.size());
    };
    if (Art == QStringLiteral("tmpfs")) {
        // This thread's own mounts, gone with the test program.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("gleisort", QFile::encodeName(Ordner.path()).constData(), "tmpfs", 0,
                    "size=64k") != 0) {
            QSKIP(qPrintable(QStringLiteral("no file system of the test's own can be mounted "
                                            "here (%1); the injected row covers the failure")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        }
        SchreibeAlt();
        QFile Fuellung(Ordner.filePath(QStringLiteral("voll")));
        QVERIFY(Fuellung.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray Block(4096, 'x');
        while (Fuellung.write(Block) > 0) {
        }
        while (Fuellung.write("x", 1) > 0) {
        }
    } else if (Art == QStringLiteral("Ordner fehlt")) {
        Pfad = Ordner.filePath(QStringLiteral("fehlt/plan.pdf"));
    } else {
        SchreibeAlt();
    }
    const QStringList Vorher = QDir(Ordner.path()).entryList(QDir::Files | QDir::Hidden);

    if (Art == QStringLiteral("eingespeist")) {
        TPlanDruck Inhalt;
        Inhalt.Datei = QStringLiteral("beispiel.txt");
        TVollNachHaelfte System;
        QString Gemeldet;
        QVERIFY(!SpeicherePlanAlsPdf(Pfad, Inhalt, System, &Gemeldet));
        QVERIFY(System.Teil);
        QCOMPARE(Gemeldet, Grund);
    } else {
        // Through the window's command, with its error box.
        TGleisortForm Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.LadeDatei(QFINDTESTDATA("../examples/beispiel.txt"));
        QTRY_VERIFY(!Form.Beschaeftigt());
        KopplungenAction(Form)->trigger();
        QTRY_VERIFY(!Form.Beschaeftigt());
        QTRY_VERIFY(Planbild(Form)->Plan().has_value());
        Planbild(Form)->PdfPfadFragen = [Pfad](const QString&) { return Pfad; };
        QString Text;
        QTimer Antwort;
        Antwort.setInterval(10);
        connect(&Antwort, &QTimer::timeout, [&Text] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Text = Box->text();
                Box->accept();
            }
        });
        Antwort.start();
        Planbild(Form)->PdfAction->trigger();
        Antwort.stop();
        QCOMPARE(Text, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\n%2")
                           .arg(QDir::toNativeSeparators(Pfad), Grund));
    }
    if (Art != QStringLiteral("Ordner fehlt")) {
        QFile Datei(Pfad);
        QVERIFY(Datei.open(QIODevice::ReadOnly));
        QCOMPARE(Datei.readAll(), Alt);
    }
    QCOMPARE(QDir(Ordner.path()).entryList(QDir::Files | QDir::Hidden), Vorher);
    if (Art == QStringLiteral("tmpfs")) {
        ::umount2(QFile::encodeName(Ordner.path()).constData(), MNT_DETACH);
    }
}

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Never the user's settings.
    QTemporaryDir Einstellungen;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Einstellungen.path()));
    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    GleisbildTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "gleisbild_test.moc"
