// Writing train data files: the bytes that the loader reads back to the same table, and a save
// that replaces a file whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// What a save of the table into the file that held Bytes would not give back, as a German
// reason for the question before it; empty when the save writes the file as it is. Forms that
// hold nothing pass: a terminator line "-", and the end of the file where only stations without
// groups would follow. Ganz: Bytes are the whole file, not only its beginning.
std::string Abweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl);

// A write beyond the file size limit (ulimit -f) then fails with EFBIG, which a save reports,
// instead of ending the program by SIGXFSZ. For the programs' main functions.
void DateigroessenSignalAbschalten();

// The system calls a save makes, so that tests can make each of them fail. The defaults are the
// real calls; each returns 0 or the error number of its failure. Ordner is a descriptor of the
// folder that holds the file (opened with O_PATH), Name a name in it without a slash.
class TSpeicherSystem {
public:
    virtual ~TSpeicherSystem() = default;
    // A new file in Ordner without a name, with Rechte less the umask; EOPNOTSUPP (or another
    // error number of "not supported") where the file system has no such files.
    virtual int ErzeugeUnbenannt(int Ordner, mode_t Rechte, int& Fd);
    // A new file that did not exist before, with Rechte less the umask.
    virtual int Erzeuge(int Ordner, const std::string& Name, mode_t Rechte, int& Fd);
    // The existing file Name for writing in place; never through a symbolic link.
    virtual int OeffneZumUeberschreiben(int Ordner, const std::string& Name, int& Fd);
    // May write fewer bytes than asked; Geschrieben says how many.
    virtual int Schreibe(int Fd, const char* Daten, std::size_t Groesse, std::size_t& Geschrieben);
    // Cuts the file at Fd to Groesse bytes.
    virtual int Kuerze(int Fd, off_t Groesse);
    // Gives the new file at Fd the owner, group, mode and extended attributes (ACLs among them)
    // of the file at Alt, as far as the system lets it. The save looks afterwards at what the
    // new file has, whatever this reports.
    virtual int UebernimmRechte(int Fd, int Alt, const struct stat& Vorbild);
    virtual int Synchronisiere(int Fd);
    virtual int Schliesse(int Fd);
    // Von replaces Nach, both in Ordner. Halter >= 0: the file has no name yet; Halter is a
    // descriptor of it and the file first gets the name Von, in the same step, which leaves no
    // name behind on a failure.
    virtual int Ersetze(int Ordner, int Halter, const std::string& Von, const std::string& Nach);
    virtual int Loesche(int Ordner, const std::string& Name);
    virtual int SynchronisiereOrdner(int Ordner);
    // Random bits for a hidden temporary name, drawn from the system at each call: nothing is
    // seeded or kept, so threads and forked processes share no state and draw no same names.
    virtual int Zufall(std::uint64_t& Wert);
};

// The form of the hidden temporary files of a save: ".gleisort-", the saving process's id,
// "-", eight of a-z and 0-9, ".tmp".
bool IstTemporaererName(std::string_view Name, pid_t& Prozess);

// Saves the table to Pfad (the system's bytes), through SpeichereDatei, and returns the bytes
// written, which the file holds now: SchreibeZugdaten of the table. Throws TEAFehler with a
// German message.
std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl);
std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl, TSpeicherSystem& System);

// Replaces the file at Pfad by Daten whole or not at all, keeping what the file was: its mode,
// owner, group, ACLs and other extended attributes, and its other hard links. The bytes go to a
// new file in the same folder that has no name until it is complete and synced (where the file
// system allows: otherwise a hidden temporary name), which gets the old file's rights and then
// replaces it by a rename. Where the new file cannot be given all of that, or the file has
// other hard links, the file is written in place: a hidden copy of its old bytes first, synced,
// then the new bytes, synced, then the copy removed. On every failure the file at Pfad stays as
// it was and nothing else is left. A symbolic link stays and the file it names is replaced, or
// created where it names none; the links are followed one name at a time from the folder that
// holds them, and a link in a folder that everyone may write to (with the sticky bit) is
// followed only when it belongs to the saving user or the folder's owner. Temporary files that
// earlier saves of processes that have ended left in the folder are removed. Throws TEAFehler
// with "Speichern fehlgeschlagen: " and the reason.
void SpeichereDatei(const std::string& Pfad, std::string_view Daten);
void SpeichereDatei(const std::string& Pfad, std::string_view Daten, TSpeicherSystem& System);
