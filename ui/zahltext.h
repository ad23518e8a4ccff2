// Figures as the window shows them, wherever it shows one: German, a dot between thousands
// ("12.345"), so that the steps of a run and its bound read alike side by side. The plan's own
// lines keep the core's digits.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

inline QString ZahlText(std::uint64_t Wert) {
    return QLocale(QLocale::German, QLocale::Germany).toString(static_cast<qulonglong>(Wert));
}
