// The program's name, as the main window's title and its message boxes show it.
#pragma once

#include <QString>

inline const QString ProgrammTitel = QStringLiteral("Gleisort Mittelstadt");
