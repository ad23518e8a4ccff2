// Start-up shared by the program and its tests.
#pragma once

class QApplication;

// Names for the settings, the version, message boxes as wide as their titles, and Qt's own texts
// in German, whatever the locale.
void RichteAnwendungEin(QApplication& Anwendung);
