#include "trainfile/zugdaten_schreiben.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view ZeilenEnde = "\r\n";

// The station names are UTF-8 in the program and Windows-1252 in the file. They use nothing
// beyond Latin-1, whose code points Windows-1252 shares.
std::string AlsWindows1252(std::string_view Utf8) {
    std::string Text;
    for (std::size_t i = 0; i < Utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(Utf8[i]);
        if ((b == 0xC2 || b == 0xC3) && i + 1 < Utf8.size()) {
            const auto Folge = static_cast<unsigned char>(Utf8[++i]);
            Text += static_cast<char>(((b & 0x03) << 6) | (Folge & 0x3F));
        } else {
            Text += static_cast<char>(b);
        }
    }
    return Text;
}

TEAFehler Speicherfehler(int Code, const std::string& Grund) {
    return TEAFehler(Code, "Speichern fehlgeschlagen: " + Grund);
}

// The codes follow the loader's: 2 to 5 for the failures users know from it, otherwise the
// system's error number.
TEAFehler Systemfehler(int Fehler) {
    switch (Fehler) {
    case EACCES:
    case EPERM:
        return Speicherfehler(FehlerZugriffVerweigert, "Dateizugriff verweigert");
    case ENOENT:
    case ENOTDIR:
        return Speicherfehler(FehlerUngueltigerName, "Ordner nicht gefunden");
    case ENAMETOOLONG:
    case ELOOP:
        return Speicherfehler(FehlerUngueltigerName, "Ungültiger Dateiname");
    case EMFILE:
    case ENFILE:
        return Speicherfehler(FehlerZuVieleDateien, "Zu viele geöffnete Dateien");
    case EISDIR:
        return Speicherfehler(Fehler, "Der Name gehört zu einem Ordner");
    case ENOSPC:
    case EDQUOT:
        return Speicherfehler(Fehler, "Datenträger voll");
    case EROFS:
        return Speicherfehler(Fehler, "Datenträger schreibgeschützt");
    default:
        return Speicherfehler(Fehler, "E/A-Fehler " + std::to_string(Fehler));
    }
}

// The file to replace: the target of a symbolic link, so that the link stays a link.
std::string Zieldatei(const std::string& Pfad) {
    struct stat Info {};
    if (::lstat(Pfad.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) {
        return Pfad;
    }
    char Aufgeloest[PATH_MAX];
    if (::realpath(Pfad.c_str(), Aufgeloest) != nullptr) {
        return Aufgeloest;
    }
    if (errno == ENOENT) {
        return Pfad; // a link to nothing is replaced by the file
    }
    throw Systemfehler(errno);
}

std::string OrdnerVon(const std::string& Pfad) {
    const std::size_t Schnitt = Pfad.find_last_of('/');
    if (Schnitt == std::string::npos) {
        return ".";
    }
    return Schnitt == 0 ? "/" : Pfad.substr(0, Schnitt);
}

std::string ZufallsName() {
    thread_local std::mt19937_64 Zufall(std::random_device{}());
    constexpr std::string_view Zeichen = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = ".gleisort-";
    for (int i = 0; i < 8; ++i) {
        Name += Zeichen[Zufall() % Zeichen.size()];
    }
    return Name + ".tmp";
}

// The temporary file of one save: closed and removed on every path unless it has replaced the
// target.
class TTemporaereDatei {
public:
    TTemporaereDatei(TSpeicherSystem& System, const std::string& Ordner) : System(System) {
        // Names are random, so a clash with a file already there is rare; a few tries suffice.
        for (int Versuch = 0;; ++Versuch) {
            Pfad = (Ordner == "/" ? "/" : Ordner + "/") + ZufallsName();
            const int Fehler = System.Erzeuge(Pfad, 0666, Fd);
            if (Fehler == 0) {
                return;
            }
            Fd = -1;
            if (Fehler != EEXIST || Versuch == 99) {
                throw Systemfehler(Fehler);
            }
        }
    }
    TTemporaereDatei(const TTemporaereDatei&) = delete;
    TTemporaereDatei& operator=(const TTemporaereDatei&) = delete;
    ~TTemporaereDatei() {
        if (Fd >= 0) {
            System.Schliesse(Fd);
        }
        if (!Ersetzt) {
            System.Loesche(Pfad);
        }
    }

    void Pruefe(int Fehler) const {
        if (Fehler != 0) {
            throw Systemfehler(Fehler);
        }
    }

    void Schreibe(std::string_view Daten) {
        while (!Daten.empty()) {
            std::size_t Geschrieben = 0;
            Pruefe(System.Schreibe(Fd, Daten.data(), Daten.size(), Geschrieben));
            if (Geschrieben == 0) {
                Pruefe(EIO); // no progress and no error: give up rather than spin
            }
            Daten.remove_prefix(std::min(Geschrieben, Daten.size()));
        }
    }

    void UebernimmRechte(const struct stat& Vorbild) {
        Pruefe(System.UebernimmRechte(Fd, Vorbild));
    }

    // Data on the disk before the name points to them; a failing close can still report a
    // failed write (network file systems), so it counts.
    void Abschliessen() {
        Pruefe(System.Synchronisiere(Fd));
        const int AltFd = Fd;
        Fd = -1;
        Pruefe(System.Schliesse(AltFd));
    }

    void Ersetze(const std::string& Ziel) {
        Pruefe(System.Ersetze(Pfad, Ziel));
        Ersetzt = true;
    }

private:
    TSpeicherSystem& System;
    std::string Pfad;
    int Fd = -1;
    bool Ersetzt = false;
};

} // namespace

std::string SchreibeZugdaten(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    try {
        PruefeAufgabe(Tabelle, Anzahl);
    } catch (const TUngueltigeAufgabe& Fehler) {
        throw TEAFehler(FehlerUngueltigeTabelle, Fehler.what());
    }
    std::string Daten;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Daten += AlsWindows1252(StationsName(s));
        Daten += ZeilenEnde;
        for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
            Daten += Tabelle[s][g].Typ;
            Daten += ZeilenEnde;
            Daten += std::to_string(Tabelle[s][g].Anzahl);
            Daten += ZeilenEnde;
        }
        // Also after the last block and after an empty one: the loader reads it as the block's
        // terminator, and the next header or the end of the file follows.
        Daten += ZeilenEnde;
    }
    return Daten;
}

int TSpeicherSystem::Erzeuge(const std::string& Pfad, mode_t Rechte, int& Fd) {
    Fd = ::open(Pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Rechte);
    return Fd < 0 ? errno : 0;
}

int TSpeicherSystem::Schreibe(int Fd, const char* Daten, std::size_t Groesse,
                              std::size_t& Geschrieben) {
    for (;;) {
        const ssize_t n = ::write(Fd, Daten, Groesse);
        if (n >= 0) {
            Geschrieben = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int TSpeicherSystem::UebernimmRechte(int Fd, const struct stat& Vorbild) {
    // Owner and group can be kept only by root or a member of the group; the file is then the
    // user's own, which is what any editor gives too.
    const bool BesitzGleich = ::fchown(Fd, Vorbild.st_uid, Vorbild.st_gid) == 0;
    // Set-id bits only where the owner is the same as before.
    const mode_t Rechte = Vorbild.st_mode & (BesitzGleich ? 07777 : 0777);
    return ::fchmod(Fd, Rechte) == 0 ? 0 : errno;
}

int TSpeicherSystem::Synchronisiere(int Fd) {
    return ::fsync(Fd) == 0 ? 0 : errno;
}

int TSpeicherSystem::Schliesse(int Fd) {
    // After EINTR the descriptor is gone on Linux; retrying could close another one.
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}

int TSpeicherSystem::Ersetze(const std::string& Von, const std::string& Nach) {
    return ::rename(Von.c_str(), Nach.c_str()) == 0 ? 0 : errno;
}

int TSpeicherSystem::Loesche(const std::string& Pfad) {
    return ::unlink(Pfad.c_str()) == 0 ? 0 : errno;
}

int TSpeicherSystem::SynchronisiereOrdner(const std::string& Ordner) {
    const int Fd = ::open(Ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        return errno;
    }
    const int Fehler = ::fsync(Fd) == 0 ? 0 : errno;
    ::close(Fd);
    return Fehler;
}

void SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl) {
    TSpeicherSystem System;
    SpeichereZugdaten(Pfad, Tabelle, Anzahl, System);
}

void SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl, TSpeicherSystem& System) {
    // A NUL byte would cut the name short and save to another file.
    if (Pfad.empty() || Pfad.find('\0') != std::string::npos) {
        throw Speicherfehler(FehlerUngueltigerName, "Ungültiger Dateiname");
    }
    const std::string Daten = SchreibeZugdaten(Tabelle, Anzahl);

    const std::string Ziel = Zieldatei(Pfad);
    struct stat Vorbild {};
    const bool Vorhanden = ::stat(Ziel.c_str(), &Vorbild) == 0;
    if (!Vorhanden && errno != ENOENT) {
        throw Systemfehler(errno);
    }
    if (Vorhanden && S_ISDIR(Vorbild.st_mode)) {
        throw Systemfehler(EISDIR);
    }
    if (Vorhanden && !S_ISREG(Vorbild.st_mode)) {
        throw Speicherfehler(FehlerUngueltigerName, "Der Name gehört zu keiner gewöhnlichen Datei");
    }
    if (!Vorhanden && Ziel.back() == '/') {
        throw Speicherfehler(FehlerUngueltigerName, "Ungültiger Dateiname");
    }
    // The rename would replace a write-protected file, which the user did not allow.
    if (Vorhanden && ::access(Ziel.c_str(), W_OK) != 0) {
        throw Systemfehler(errno);
    }

    const std::string Ordner = OrdnerVon(Ziel);
    TTemporaereDatei Neu(System, Ordner);
    if (Vorhanden) {
        Neu.UebernimmRechte(Vorbild);
    }
    Neu.Schreibe(Daten);
    Neu.Abschliessen();
    Neu.Ersetze(Ziel);

    // The new name lasts a crash only once the folder is on the disk too. The file is complete
    // by now, but saying "saved" would be a promise the system did not give.
    const int Fehler = System.SynchronisiereOrdner(Ordner);
    if (Fehler != 0 && Fehler != EINVAL) {
        throw TEAFehler(Fehler, "Speichern nicht sicher abgeschlossen: E/A-Fehler " +
                                    std::to_string(Fehler));
    }
}
