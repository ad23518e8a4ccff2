// Where a command's failure goes: the error box, never Qt's event loop.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs Befehl; whatever it raises ends it and is shown in an error box over Eltern, in German,
// with where in the file a load stopped and, where not empty, Datei: the file the command works
// on.
void FuehreAus(QWidget* Eltern, const QString& Datei, const std::function<void()>& Befehl);

// The error box: Meldung, under it Ort and Datei where given, Einzelheiten behind its button.
void ZeigeFehler(QWidget* Eltern, const QString& Meldung, const QString& Einzelheiten = {},
                 const QString& Ort = {}, const QString& Datei = {});
