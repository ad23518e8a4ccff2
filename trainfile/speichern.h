// Saving a file whole or not at all: the all-or-nothing replacement that the train data save
// and the PDF go through, and the system calls it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

#include "trainfile/zugdaten.h"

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

// Throws the save's TEAFehler "Speichern fehlgeschlagen: Ungültiger Dateiname" for a name no
// file can have: empty, or with a NUL byte, which would cut it short and save to another file.
// SpeichereDatei checks it too; a save that makes its bytes first checks the name before.
void PruefeSpeichername(const std::string& Pfad);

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
