#include "ui/titelbreite.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace {

constexpr const char* Gesetzt = "gleisortTitelBreite";

} // namespace

int MeldungsTitelBreite(const QString& Titel) {
    // The title bar's font is the window manager's; taken as a bold and larger face, with room
    // for the icon and three buttons beside it.
    QFont Schrift = QApplication::font();
    Schrift.setBold(true);
    Schrift.setPointSizeF(Schrift.pointSizeF() * 1.25);
    constexpr int Knoepfe = 140;
    return QFontMetrics(Schrift).horizontalAdvance(Titel) + Knoepfe;
}

bool TTitelBreite::eventFilter(QObject* Objekt, QEvent* Ereignis) {
    auto* Box = qobject_cast<QMessageBox*>(Objekt);
    if (Ereignis->type() == QEvent::Show && Box != nullptr && !Box->property(Gesetzt).toBool()) {
        Box->setProperty(Gesetzt, true);
        if (auto* Gitter = qobject_cast<QGridLayout*>(Box->layout())) {
            Gitter->addItem(new QSpacerItem(MeldungsTitelBreite(Box->windowTitle()), 0,
                                            QSizePolicy::Minimum, QSizePolicy::Fixed),
                            Gitter->rowCount(), 0, 1, Gitter->columnCount());
        }
    }
    return QObject::eventFilter(Objekt, Ereignis);
}
