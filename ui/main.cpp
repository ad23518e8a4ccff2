// gleisort: the window. gleisort [DATEI] loads DATEI right after the window shows.
#include <QApplication>
#include <QFile>
#include <iostream>
#include <string>
#include <vector>

#include "planner/programm.h"
#include "trainfile/speichern.h"
#include "ui/anwendung.h"
#include "ui/aufruf.h"
#include "ui/dateiname.h"
#include "ui/gleisortform.h"

namespace {

std::vector<std::string> Argumente(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace

int main(int argc, char** argv) {
    // A save beyond ulimit -f then fails with "Datei zu groß" and the window and its data stay.
    DateigroessenSignalAbschalten();
    // --help and --version answer before Qt starts, so they work without a display.
    const TBefehlszeile Vorab = LiesBefehlszeile(Argumente(argc, argv));
    if (Vorab.Art == TBefehlszeile::TArt::Hilfe || Vorab.Art == TBefehlszeile::TArt::Version) {
        std::cout << (Vorab.Art == TBefehlszeile::TArt::Hilfe ? std::string(AufrufHilfe)
                                                              : VersionsZeile());
        return std::cout.flush() ? 0 : AusgabeFehlgeschlagen;
    }

    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    // QApplication has taken its own options out of argv by now; the rest are the system's
    // bytes, which a name that is not UTF-8 keeps.
    const TBefehlszeile Aufruf = LiesBefehlszeile(Argumente(argc, argv));
    if (Aufruf.Art == TBefehlszeile::TArt::Falsch) {
        std::cerr << "gleisort: " << Aufruf.Grund << '\n' << AufrufHilfe;
        return FalscherAufruf;
    }

    TGleisortForm Form;
    Form.show();
    if (!Aufruf.Datei.empty()) {
        Form.LadeSobaldGezeigt(DateinameAlsText(QByteArray::fromStdString(Aufruf.Datei)));
    }
    Anwendung.exec();
    return 0;
}
