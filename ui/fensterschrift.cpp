/*
 * Picks the font by asking the font database first; only the substitute is measured against the
 * button.
 */
#include "ui/fensterschrift.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

QFont Fensterschrift(const QString& LaengsteBeschriftung, int Breite) {
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
        return QFont(QStringLiteral("MS Sans Serif"), 8);
    }
    QFont Schrift = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    Schrift.setFamilies({QStringLiteral("sans-serif")});
    Schrift.setStyleHint(QFont::SansSerif);
    Schrift.setPixelSize(11); // 8 points at 96 dpi
    constexpr int Knopfrand = 8;
    // Knopfrand pixels are kept free: at Breite 75 a caption of 68 pixels is condensed, one of 67
    // is not.
    if (QFontMetrics(Schrift).horizontalAdvance(LaengsteBeschriftung) > Breite - Knopfrand) {
        Schrift.setStretch(QFont::SemiCondensed);
    }
    return Schrift;
}
