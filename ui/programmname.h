#pragma once
#include <QString>
inline const QString ProgrammTitel = QStringLiteral("Gleisort Mittelstadt");
