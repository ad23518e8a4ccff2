// "Datei → Zuletzt geöffnet": the files loaded last, newest first, kept in the settings.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

class TZuletztMenue : public QObject {
    Q_OBJECT

public:
    // Adds the submenu to Datei and reads the list from the settings.
    explicit TZuletztMenue(QMenu& Datei);

    QMenu* Menue() const { return DasMenue; }
    const QStringList& Dateien() const { return Zuletzt; }
    // Pfad was loaded or saved: it goes first, and into the settings.
    void Merke(const QString& Pfad);

signals:
    // An entry was chosen.
    void Gewaehlt(const QString& Pfad);
    // The entries were built anew; whether the menu has any may have changed.
    void Gefuellt();

private:
    // Looked at afresh each time the menu opens: a file may have gone since.
    void Fuellen();

    QMenu* DasMenue;
    QStringList Zuletzt;
};
