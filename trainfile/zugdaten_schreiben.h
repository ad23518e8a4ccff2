// Writing train data files: the bytes that the loader reads back to the same table, and a save
// that replaces a file whole or not at all.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"

// A table that no load can produce (a type outside A to Z, more groups than a station holds)
// has no file that loads back to it.
inline constexpr int FehlerUngueltigeTabelle = 1003;

// The file for the table: per station in station order its name (Windows-1252), then each group
// as a line with its type letter and a line with its count in unsigned decimal, then an empty
// line; CR LF line ends, no Ctrl-Z. Throws TEAFehler with FehlerUngueltigeTabelle.
std::string SchreibeZugdaten(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);

// The system calls a save makes, so that tests can make each of them fail. The defaults are the
// real calls; each returns 0 or the error number of its failure.
class TSpeicherSystem {
public:
    virtual ~TSpeicherSystem() = default;
    // A new file that did not exist before, with Rechte less the umask.
    virtual int Erzeuge(const std::string& Pfad, mode_t Rechte, int& Fd);
    // May write fewer bytes than asked; Geschrieben says how many.
    virtual int Schreibe(int Fd, const char* Daten, std::size_t Groesse, std::size_t& Geschrieben);
    // Mode (and where allowed owner) of the file that the save replaces.
    virtual int UebernimmRechte(int Fd, const struct stat& Vorbild);
    virtual int Synchronisiere(int Fd);
    virtual int Schliesse(int Fd);
    virtual int Ersetze(const std::string& Von, const std::string& Nach);
    virtual int Loesche(const std::string& Pfad);
    virtual int SynchronisiereOrdner(const std::string& Ordner);
};

// Saves the table to Pfad (the system's bytes). The bytes go to a new file in the same folder,
// which is synced and then renamed over Pfad, so that on every failure the file at Pfad stays as
// it was and nothing else is left behind. A symbolic link stays and the file it names is
// replaced; a replaced file keeps its mode, and its owner where the system allows. A crash
// between the two steps can leave a hidden ".gleisort-*.tmp" beside the intact old file.
// Throws TEAFehler with a German message.
void SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl);
void SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl, TSpeicherSystem& System);
