// gleisort: the window. gleisort [DATEI] loads DATEI right after the window shows.
#include <QApplication>
#include <QFile>
#include <iostream>
#include <string>
#include <vector>

#include "planner/programm.h"
#include "trainfile/zugdaten_schreiben.h"
#include "ui/aufruf.h"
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
    // QApplication has taken its own options out of argv by now.
    std::vector<std::string> Rest;
    for (const QString& Argument : QApplication::arguments().mid(1)) {
        Rest.push_back(QFile::encodeName(Argument).toStdString());
    }
    const TBefehlszeile Aufruf = LiesBefehlszeile(Rest);
    if (Aufruf.Art == TBefehlszeile::TArt::Falsch) {
        std::cerr << "gleisort: " << Aufruf.Grund << '\n' << AufrufHilfe;
        return FalscherAufruf;
    }

    TGleisortForm Form;
    Form.show();
    if (!Aufruf.Datei.empty()) {
        Form.LadeSobaldGezeigt(QFile::decodeName(Aufruf.Datei.c_str()));
    }
    Anwendung.exec();
    return 0;
}
