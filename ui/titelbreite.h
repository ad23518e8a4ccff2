// Message boxes wide enough for their title: Qt sizes a box by its text, and a window manager
// then cuts a title that does not fit beside its buttons to "Gleiso…elstadt".
#pragma once

#include <QObject>
#include <QString>

// The width a message box keeps at least, so that its title shows whole in the title bar.
int MeldungsTitelBreite(const QString& Titel);

// Installed on the application: gives every message box that width when it first shows.
class TTitelBreite : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override;
};
