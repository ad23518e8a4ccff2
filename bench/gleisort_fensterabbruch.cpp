// Measures how long "Abbrechen" in the window's progress dialog takes until the window is free
// again (its worker ended, the best plan so far shown, the commands enabled): the literal search
// on each of the hard ten-group tables, cancelled at a random moment after the dialog showed,
// and loads of /dev/zero and of a FIFO without a writer. Headless (offscreen).
//   gleisort_fensterabbruch [TABELLENDATEI]     default: the hard set
//   pruefhilfen/tabellen/hart10.txt
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "planner/planungslauf.h"
#include "pruefhilfen/tabellendatei.h"
#include "trainfile/zugdaten.h"
#include "ui/anwendung.h"
#include "ui/gleisortform.h"
#include "ui/hintergrund.h"

namespace {

double Anteil(std::vector<double> Werte, double p) {
    std::sort(Werte.begin(), Werte.end());
    return Werte[static_cast<std::size_t>(p * static_cast<double>(Werte.size() - 1))];
}

// Waits for the progress dialog, waits Warten ms more, clicks "Abbrechen" and returns the ms
// until the window is free; negative when the job ended before.
double BrichAb(TGleisortForm& Form, int Warten) {
    const bool Gezeigt = QTest::qWaitFor(
        [&Form] {
            const QProgressDialog* Dialog =
                Form.findChild<THintergrund*>(QStringLiteral("Hintergrund"))->Fortschritt();
            return !Form.Beschaeftigt() || (Dialog != nullptr && Dialog->isVisible());
        },
        60000);
    QTest::qWait(Warten);
    if (!Gezeigt || !Form.Beschaeftigt()) {
        return -1;
    }
    QPushButton* Knopf = nullptr;
    for (QPushButton* K : Form.findChild<THintergrund*>(QStringLiteral("Hintergrund"))
                              ->Fortschritt()
                              ->findChildren<QPushButton*>()) {
        Knopf = K;
    }
    QElapsedTimer Uhr;
    Uhr.start();
    Knopf->click();
    while (Form.Beschaeftigt()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return static_cast<double>(Uhr.nsecsElapsed()) / 1e6;
}

void Zeile(const char* Name, const std::vector<double>& Werte) {
    if (!Werte.empty()) {
        std::printf("| %s | %zu | %.2f ms | %.2f ms | %.2f ms |\n", Name, Werte.size(),
                    Anteil(Werte, 0.5), Anteil(Werte, 0.99),
                    *std::max_element(Werte.begin(), Werte.end()));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir Einstellungen;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Einstellungen.path()));
    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    const std::string Datei = argc > 1 ? argv[1] : std::string(HARTE_TABELLEN) + "/hart10.txt";
    const std::vector<TAufgabe> Aufgaben = LiesTabellendatei(Datei);
    std::mt19937 Zufall(1);
    std::uniform_int_distribution<int> Warten(0, 500);

    TGleisortForm Form;
    Form.show();
    Form.SetzeKern({StandardKern().Laden, [](TPlanungslauf& Lauf) { Lauf.BerechneLiteral(); }});
    std::vector<double> Lauf;
    int ZuKurz = 0;
    for (const TAufgabe& A : Aufgaben) {
        Form.UebernimmZugdaten(A);
        Form.NeueAufgabeZeigen(QString());
        Form.findChild<QPushButton*>(QStringLiteral("KopplungsButton"))->click();
        const double t = BrichAb(Form, Warten(Zufall));
        t < 0 ? ++ZuKurz : (Lauf.push_back(t), 0);
    }

    Form.SetzeKern(StandardKern());
    std::vector<double> Laden;
    QTemporaryDir Ordner;
    const QString Fifo = Ordner.filePath(QStringLiteral("fifo"));
    if (::mkfifo(QFile::encodeName(Fifo).constData(), 0600) != 0) {
        std::fprintf(stderr, "gleisort_fensterabbruch: mkfifo ging nicht\n");
        return 1;
    }
    for (int i = 0; i < 20; ++i) {
        Form.LadeDatei(i % 2 == 0 ? QStringLiteral("/dev/zero") : Fifo);
        const double t = BrichAb(Form, Warten(Zufall));
        t < 0 ? ++ZuKurz : (Laden.push_back(t), 0);
    }

    std::printf(
        "| Vorgang | Abbrüche | Median | 99. Perzentil | längster |\n|---|---|---|---|---|\n");
    Zeile("Lauf (wörtlich)", Lauf);
    Zeile("Laden (/dev/zero, FIFO)", Laden);
    std::printf("\nVorgänge, die vor dem Abbruch fertig waren: %d\n", ZuKurz);
    return 0;
}
