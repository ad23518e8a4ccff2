// The main window's font.
#pragma once

#include <QFont>
#include <QString>

// "MS Sans Serif" 8 pt where it exists, otherwise the system's sans serif at the same pixel
// height. Where that is so wide that LaengsteBeschriftung no longer fits a button Breite pixels
// wide, its semi-condensed face, so that the caption stays readable.
QFont Fensterschrift(const QString& LaengsteBeschriftung, int Breite);
