#include "ui/zuletztmenue.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QVariant>
#include <algorithm>

#include "ui/dateiname.h"

namespace {

constexpr int ZuletztHoechstens = 8;
// Room for an entry, in average characters of the menu's font.
constexpr int ZuletztTextZeichen = 60;
const QString ZuletztSchluessel = QStringLiteral("Dateien/Zuletzt");

} // namespace

TZuletztMenue::TZuletztMenue(QMenu& Datei)
    : QObject(&Datei), DasMenue(Datei.addMenu(QStringLiteral("&Zuletzt geöffnet"))) {
    connect(DasMenue, &QMenu::aboutToShow, this, &TZuletztMenue::Fuellen);
    // A name that is not UTF-8 is kept as its bytes.
    for (const QVariant& Eintrag : QSettings().value(ZuletztSchluessel).toList()) {
        Zuletzt.append(Eintrag.typeId() == QMetaType::QByteArray
                           ? DateinameAlsText(Eintrag.toByteArray())
                           : Eintrag.toString());
    }
    Zuletzt = Zuletzt.mid(0, ZuletztHoechstens);
    Fuellen();
}

void TZuletztMenue::Merke(const QString& Pfad) {
    Zuletzt.removeAll(Pfad);
    Zuletzt.prepend(Pfad);
    Zuletzt = Zuletzt.mid(0, ZuletztHoechstens);
    QVariantList Eintraege;
    for (const QString& Name : Zuletzt) {
        const QByteArray Bytes = DateinameAlsBytes(Name);
        Eintraege.append(Bytes == Name.toUtf8() ? QVariant(Name) : QVariant(Bytes));
    }
    QSettings().setValue(ZuletztSchluessel, Eintraege);
    Fuellen();
}

void TZuletztMenue::Fuellen() {
    DasMenue->clear();
    for (int i = 0; i < Zuletzt.size(); ++i) {
        const QString Pfad = Zuletzt[i];
        const QFileInfo Datei(Pfad);
        // Where two entries have the same name, each names its folder too.
        const bool NameDoppelt =
            std::count_if(Zuletzt.begin(), Zuletzt.end(), [&Datei](const QString& Anderer) {
                return QFileInfo(Anderer).fileName() == Datei.fileName();
            }) > 1;
        QString Name = DateinameZumZeigen(Datei.fileName());
        if (NameDoppelt) {
            QString Ordner = QDir::toNativeSeparators(Datei.absolutePath());
            const QString Heim = QDir::toNativeSeparators(QDir::homePath());
            if (Ordner.startsWith(Heim + QDir::separator()) || Ordner == Heim) {
                Ordner = QStringLiteral("~") + Ordner.mid(Heim.size());
            }
            Name += QStringLiteral(" (%1)").arg(DateinameZumZeigen(Ordner));
        }
        // A long name is cut in the middle, where its start and its ending stay readable, so the
        // menu never grows past the screen; an & in a name is a letter, not a mnemonic.
        const QFontMetrics Schrift = DasMenue->fontMetrics();
        Name = Schrift.elidedText(Name, Qt::ElideMiddle,
                                  ZuletztTextZeichen * Schrift.averageCharWidth());
        Name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* Eintrag = DasMenue->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Name));
        // A file that is gone stays in the list, greyed: it may come back with its drive.
        const bool Da = DateiVorhanden(Pfad);
        Eintrag->setEnabled(Da);
        Eintrag->setStatusTip(DateinameZumZeigen(QDir::toNativeSeparators(Pfad)) +
                              (Da ? QString() : QStringLiteral(" (nicht mehr vorhanden)")));
        Eintrag->setToolTip(Eintrag->statusTip());
        Eintrag->setData(Pfad);
        connect(Eintrag, &QAction::triggered, this, [this, Pfad] { emit Gewaehlt(Pfad); });
    }
    emit Gefuellt();
}
