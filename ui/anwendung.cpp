#include "ui/anwendung.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "planner/programm.h"
#include "ui/titelbreite.h"
#include "ui/zeichenfaeden.h"

void RichteAnwendungEin(QApplication& Anwendung) {
    Anwendung.installEventFilter(new TTitelBreite(&Anwendung));
    QApplication::setOrganizationName(QStringLiteral("Gleisort"));
    QApplication::setApplicationName(QStringLiteral("gleisort"));
    QApplication::setApplicationVersion(QStringLiteral(GLEISORT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("gleisort"));
    // German throughout, whatever the system's locale: numbers and dates Qt writes for the
    // program, and the texts of Qt's own dialogs.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* Uebersetzung = new QTranslator(&Anwendung);
    if (Uebersetzung->load(QStringLiteral("qtbase_de"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(Uebersetzung);
    }
    ZeichenfaedenStarten();
}
