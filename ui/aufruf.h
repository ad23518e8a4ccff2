// The window's command line: gleisort [DATEI], --help, --version. Qt's own options (-platform,
// -style, ...) are taken out by QApplication before the rest is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the command line asks for: the window (with a file to load), the help, the version, or,
// for arguments it cannot read, an error (Grund says why).
struct TBefehlszeile {
    enum class TArt { Fenster, Hilfe, Version, Falsch };
    TArt Art = TArt::Fenster;
    std::string Datei; // empty: start without loading
    std::string Grund; // why the call is wrong
};

// Reads the arguments after the program's name as gleisort-plan reads its own (LiesArgumente).
// --help, then --version, win wherever they stand before "--", so that they answer even beside
// options that only Qt knows; otherwise the first wrong argument makes the call wrong.
TBefehlszeile LiesBefehlszeile(const std::vector<std::string>& Argumente);

extern const std::string_view AufrufHilfe;
// "gleisort" and the version, one line.
std::string VersionsZeile();
