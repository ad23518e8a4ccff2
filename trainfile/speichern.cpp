// The save of a file: found through its links one name at a time, written to a new file that
// takes the old one's rights and then replaces it, or written in place where a new file cannot
// be what the old one was.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "trainfile/speichern.h"

namespace {

constexpr std::string_view Fehlgeschlagen = "Speichern fehlgeschlagen: ";

TEAFehler Speicherfehler(int Code, const std::string& Grund) {
    return TEAFehler(Code, std::string(Fehlgeschlagen) + Grund);
}

TEAFehler UngueltigerName() {
    return Speicherfehler(FehlerUngueltigerName, "Ungültiger Dateiname");
}

// The loader's table of the system's failures. A save creates its file, so a name that is not
// found is always its folder.
TEAFehler SpeicherSystemfehler(int Fehler) {
    if (Fehler == ENOENT || Fehler == ENOTDIR) {
        return Speicherfehler(FehlerUngueltigerName, "Ordner nicht gefunden");
    }
    const TEAFehler Grund = Systemfehler(Fehler);
    return Speicherfehler(Grund.Code, Grund.what());
}

// A name of the file or folder behind an open descriptor, valid while the descriptor is.
std::string DeskriptorPfad(int Fd) {
    return "/proc/self/fd/" + std::to_string(Fd);
}

// The name the system gives an open folder, for messages.
std::string OrdnerName(int Fd) {
    std::string Name(PATH_MAX, '\0');
    const ssize_t n = ::readlink(DeskriptorPfad(Fd).c_str(), Name.data(), Name.size());
    if (n <= 0) {
        return "?";
    }
    Name.resize(static_cast<std::size_t>(n));
    return Name;
}

std::string ImOrdner(int Ordner, const std::string& Name) {
    const std::string Pfad = OrdnerName(Ordner);
    return (Pfad == "/" ? "/" : Pfad + "/") + Name;
}

// A descriptor that closes itself.
class TFd {
public:
    TFd() = default;
    explicit TFd(int Fd) : Fd(Fd) {}
    TFd(TFd&& Anderer) noexcept : Fd(std::exchange(Anderer.Fd, -1)) {}
    TFd& operator=(TFd&& Anderer) noexcept {
        if (this != &Anderer) {
            Schliesse();
            Fd = std::exchange(Anderer.Fd, -1);
        }
        return *this;
    }
    ~TFd() { Schliesse(); }
    int Wert() const { return Fd; }

private:
    void Schliesse() {
        if (Fd >= 0) {
            ::close(Fd);
        }
        Fd = -1;
    }
    int Fd = -1;
};

TFd OeffneOrdner(int Bei, const char* Name) {
    const int Fd = ::openat(Bei, Name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        throw SpeicherSystemfehler(errno);
    }
    return TFd(Fd);
}

// Where the save goes: a name in a folder that is open, and the file that holds the name now.
struct TZiel {
    TFd Ordner;
    std::string Name;
    bool Vorhanden = false;
};

// The system's own limit of links followed in one name.
constexpr int MaxVerweise = 40;

// The kernel's rule for links in shared folders (fs.protected_symlinks), applied whatever the
// system is set to: in a folder that everyone may write to and that has the sticky bit, a link
// is followed only when it belongs to the user who follows it or to the folder's owner.
void PruefeVerweis(int Ordner, const struct stat& Verweis, const std::string& Name) {
    struct stat Info {};
    if (::fstat(Ordner, &Info) != 0) {
        throw SpeicherSystemfehler(errno);
    }
    const bool Geteilt = (Info.st_mode & S_ISVTX) != 0 && (Info.st_mode & S_IWOTH) != 0;
    if (Geteilt && Verweis.st_uid != ::geteuid() && Verweis.st_uid != Info.st_uid) {
        throw Speicherfehler(FehlerZugriffVerweigert,
                             "Der symbolischen Verknüpfung „" + ImOrdner(Ordner, Name) +
                                 "“ wird nicht gefolgt: Sie gehört einem anderen Benutzer, in "
                                 "einem Ordner, in den alle schreiben dürfen");
    }
}

// The names of Pfad in turn; a name that ends with a slash must be a folder.
std::deque<std::string> Namen(std::string_view Pfad) {
    std::deque<std::string> Teile;
    std::size_t Pos = 0;
    while (Pos <= Pfad.size()) {
        const std::size_t Ende = std::min(Pfad.find('/', Pos), Pfad.size());
        Teile.emplace_back(Pfad.substr(Pos, Ende - Pos));
        Pos = Ende + 1;
    }
    return Teile;
}

// Walks Pfad one name at a time from the folder it starts in, as the kernel does, so that the
// file reached is the one the names lead to now and no second lookup of a longer name can be
// led elsewhere. A link at the end stays: the file it names is the target, also where it names
// no file yet (the file is then created where it points, as editors do).
TZiel FindeZiel(const std::string& Pfad) {
    TZiel Ziel;
    Ziel.Ordner = OeffneOrdner(AT_FDCWD, Pfad.front() == '/' ? "/" : ".");
    std::deque<std::string> Rest = Namen(Pfad);
    int Verweise = 0;
    while (!Rest.empty()) {
        std::string Teil = std::move(Rest.front());
        Rest.pop_front();
        const bool Letzter = Rest.empty();
        if (Teil.empty() || Teil == "." || Teil == "..") {
            if (Letzter) {
                // The name ends in a folder: "/", a trailing slash after one, "." or "..".
                throw SpeicherSystemfehler(EISDIR);
            }
            if (Teil == "..") {
                Ziel.Ordner = OeffneOrdner(Ziel.Ordner.Wert(), "..");
            }
            continue;
        }
        if (Teil.size() > NAME_MAX) {
            throw SpeicherSystemfehler(ENAMETOOLONG);
        }
        struct stat Info {};
        if (::fstatat(Ziel.Ordner.Wert(), Teil.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && Letzter) {
                Ziel.Name = std::move(Teil);
                return Ziel;
            }
            if (errno == ENOENT && Rest.size() == 1 && Rest.front().empty()) {
                throw UngueltigerName(); // "neu.txt/": no file can have that name
            }
            throw SpeicherSystemfehler(errno);
        }
        if (S_ISLNK(Info.st_mode)) {
            if (++Verweise > MaxVerweise) {
                throw SpeicherSystemfehler(ELOOP);
            }
            PruefeVerweis(Ziel.Ordner.Wert(), Info, Teil);
            std::string Verweis(PATH_MAX, '\0');
            const ssize_t n =
                ::readlinkat(Ziel.Ordner.Wert(), Teil.c_str(), Verweis.data(), Verweis.size());
            if (n < 0) {
                throw SpeicherSystemfehler(errno);
            }
            Verweis.resize(static_cast<std::size_t>(n));
            if (Verweis.empty()) {
                throw SpeicherSystemfehler(ENOENT);
            }
            if (Verweis.front() == '/') {
                Ziel.Ordner = OeffneOrdner(AT_FDCWD, "/");
            }
            std::deque<std::string> Neu = Namen(Verweis);
            Rest.insert(Rest.begin(), Neu.begin(), Neu.end());
            continue;
        }
        if (S_ISDIR(Info.st_mode)) {
            if (Letzter || (Rest.size() == 1 && Rest.front().empty())) {
                throw SpeicherSystemfehler(EISDIR);
            }
            Ziel.Ordner = OeffneOrdner(Ziel.Ordner.Wert(), Teil.c_str());
            continue;
        }
        if (!Letzter) {
            throw SpeicherSystemfehler(ENOTDIR);
        }
        if (!S_ISREG(Info.st_mode)) {
            throw Speicherfehler(FehlerUngueltigerName,
                                 "Der Name gehört zu keiner gewöhnlichen Datei");
        }
        Ziel.Name = std::move(Teil);
        Ziel.Vorhanden = true;
    }
    return Ziel;
}

constexpr std::string_view NamensAnfang = ".gleisort-";
constexpr std::string_view NamensEnde = ".tmp";
constexpr std::size_t Zufallszeichen = 8;

// A hidden name that no other save, in this process or another, is likely to draw: the
// process's id, so that a later save can tell a file left by a process that has ended, and eight
// of 36 signs, about 41 bits.
std::string ZufallsName(TSpeicherSystem& System) {
    std::uint64_t Zufall = 0;
    const int Fehler = System.Zufall(Zufall);
    if (Fehler != 0) {
        throw SpeicherSystemfehler(Fehler);
    }
    constexpr std::string_view Zeichen = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = std::string(NamensAnfang) + std::to_string(::getpid()) + "-";
    for (std::size_t i = 0; i < Zufallszeichen; ++i) {
        Name += Zeichen[Zufall % Zeichen.size()];
        Zufall /= Zeichen.size();
    }
    return Name + std::string(NamensEnde);
}

// While a save writes its temporary file it holds a lock on it, which a process in another
// process namespace (whose ids mean nothing here) sees as well.
void Sperre(int Fd) {
    struct flock Lage {};
    Lage.l_type = F_WRLCK;
    Lage.l_whence = SEEK_SET;
    static_cast<void>(::fcntl(Fd, F_OFD_SETLK, &Lage));
}

bool Gesperrt(int Fd) {
    struct flock Lage {};
    Lage.l_type = F_WRLCK;
    Lage.l_whence = SEEK_SET;
    // Where it cannot be asked, the file counts as in use.
    return ::fcntl(Fd, F_OFD_GETLK, &Lage) != 0 || Lage.l_type != F_UNLCK;
}

// Removes from the folder the temporary files that saves of this program left when they were
// killed: only files of the exact form, of this user, of a process that no longer runs and
// that nobody holds a lock on. Anything else stays, and nothing here fails the save.
void RaeumeAuf(int Ordner) {
    const int Lesbar = ::openat(Ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Lesbar < 0) {
        return;
    }
    DIR* Liste = ::fdopendir(Lesbar);
    if (Liste == nullptr) {
        ::close(Lesbar);
        return;
    }
    std::vector<std::string> Alt;
    while (const dirent* Eintrag = ::readdir(Liste)) {
        pid_t Prozess = 0;
        if (IstTemporaererName(Eintrag->d_name, Prozess) && Prozess != ::getpid() &&
            ::kill(Prozess, 0) != 0 && errno == ESRCH) {
            Alt.emplace_back(Eintrag->d_name);
        }
    }
    ::closedir(Liste);
    for (const std::string& Name : Alt) {
        const TFd Fd(
            ::openat(Ordner, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat Info {};
        struct stat Jetzt {};
        if (Fd.Wert() < 0 || ::fstat(Fd.Wert(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
            Info.st_uid != ::geteuid() || Info.st_nlink != 1 || Gesperrt(Fd.Wert())) {
            continue;
        }
        // Still the same file under the name.
        if (::fstatat(Ordner, Name.c_str(), &Jetzt, AT_SYMLINK_NOFOLLOW) == 0 &&
            Jetzt.st_dev == Info.st_dev && Jetzt.st_ino == Info.st_ino) {
            ::unlinkat(Ordner, Name.c_str(), 0);
        }
    }
}

// Errors of a file system without files that have no name (or of a system that does not know
// them): the save then takes a hidden temporary name.
bool OhneUnbenannteDateien(int Fehler) {
    return Fehler == EOPNOTSUPP || Fehler == EISDIR || Fehler == EINVAL || Fehler == ENOSYS;
}

void Pruefe(int Fehler) {
    if (Fehler != 0) {
        throw SpeicherSystemfehler(Fehler);
    }
}

void SchreibeAlles(TSpeicherSystem& System, int Fd, std::string_view Daten) {
    while (!Daten.empty()) {
        std::size_t Geschrieben = 0;
        Pruefe(System.Schreibe(Fd, Daten.data(), Daten.size(), Geschrieben));
        if (Geschrieben == 0) {
            Pruefe(EIO); // no progress and no error: give up rather than spin
        }
        Daten.remove_prefix(std::min(Geschrieben, Daten.size()));
    }
}

// A file's extended attributes by name (ACLs among them); none where the file system keeps
// none. Empty optional: they could not be read.
std::optional<std::map<std::string, std::string>> Attribute(int Fd) {
    const std::string Pfad = DeskriptorPfad(Fd);
    std::map<std::string, std::string> Alle;
    ssize_t Groesse = ::listxattr(Pfad.c_str(), nullptr, 0);
    if (Groesse < 0) {
        if (errno == ENOTSUP || errno == ENOSYS) {
            return Alle;
        }
        return std::nullopt;
    }
    std::string Namen(static_cast<std::size_t>(Groesse), '\0');
    Groesse = ::listxattr(Pfad.c_str(), Namen.data(), Namen.size());
    if (Groesse < 0) {
        return std::nullopt;
    }
    Namen.resize(static_cast<std::size_t>(Groesse));
    for (std::size_t Pos = 0; Pos < Namen.size();) {
        const std::string Name = Namen.c_str() + Pos;
        Pos += Name.size() + 1;
        ssize_t n = ::getxattr(Pfad.c_str(), Name.c_str(), nullptr, 0);
        if (n < 0) {
            return std::nullopt;
        }
        std::string Wert(static_cast<std::size_t>(n), '\0');
        n = ::getxattr(Pfad.c_str(), Name.c_str(), Wert.data(), Wert.size());
        if (n < 0) {
            return std::nullopt;
        }
        Wert.resize(static_cast<std::size_t>(n));
        Alle.emplace(Name, std::move(Wert));
    }
    return Alle;
}

// Whether the new file is what the old one was in all that a rename would change: owner, group,
// mode and extended attributes.
bool GleicheRechte(int Neu, int Alt) {
    struct stat N {};
    struct stat A {};
    if (::fstat(Neu, &N) != 0 || ::fstat(Alt, &A) != 0) {
        return false;
    }
    if (N.st_uid != A.st_uid || N.st_gid != A.st_gid ||
        (N.st_mode & 07777) != (A.st_mode & 07777)) {
        return false;
    }
    const auto AttributeNeu = Attribute(Neu);
    const auto AttributeAlt = Attribute(Alt);
    return AttributeNeu && AttributeAlt && *AttributeNeu == *AttributeAlt;
}

// The new file of one save: closed, and removed where it has a name, on every path unless it has
// replaced the target.
class TNeueDatei {
public:
    TNeueDatei(TSpeicherSystem& System, int Ordner, mode_t Rechte)
        : System(System), Ordner(Ordner) {
        const int Fehler = System.ErzeugeUnbenannt(Ordner, Rechte, Fd);
        if (Fehler == 0) {
            Sperre(Fd);
            // A second descriptor that reads, to name the file by once the writing one is closed
            // and has reported all it has to report.
            Halter = ::open(DeskriptorPfad(Fd).c_str(), O_RDONLY | O_CLOEXEC);
            if (Halter >= 0) {
                return;
            }
            System.Schliesse(Fd);
        } else if (!OhneUnbenannteDateien(Fehler)) {
            Fd = -1;
            throw SpeicherSystemfehler(Fehler);
        }
        Fd = -1;
        Name = Benenne(System, Ordner, Rechte, Fd);
        Sperre(Fd);
    }
    TNeueDatei(const TNeueDatei&) = delete;
    TNeueDatei& operator=(const TNeueDatei&) = delete;
    ~TNeueDatei() {
        if (Fd >= 0) {
            System.Schliesse(Fd);
        }
        if (Halter >= 0) {
            ::close(Halter);
        }
        if (!Name.empty() && !Ersetzt) {
            System.Loesche(Ordner, Name);
        }
    }

    // A new file under a hidden name that no file has. Names are random, so a clash with a file
    // already there is rare; a few tries suffice.
    static std::string Benenne(TSpeicherSystem& System, int Ordner, mode_t Rechte, int& Fd) {
        for (int Versuch = 0;; ++Versuch) {
            std::string Name = ZufallsName(System);
            const int Fehler = System.Erzeuge(Ordner, Name, Rechte, Fd);
            if (Fehler == 0) {
                return Name;
            }
            Fd = -1;
            if (Fehler != EEXIST || Versuch == 99) {
                throw SpeicherSystemfehler(Fehler);
            }
        }
    }

    int Deskriptor() const { return Fd; }

    void Schreibe(std::string_view Daten) { SchreibeAlles(System, Fd, Daten); }

    // Data on the disk before the name points to them; a failing close can still report a
    // failed write (network file systems), so it counts.
    void Abschliessen() {
        Pruefe(System.Synchronisiere(Fd));
        const int AltFd = Fd;
        Fd = -1;
        Pruefe(System.Schliesse(AltFd));
    }

    void Ersetze(const std::string& Ziel) {
        if (!Name.empty()) {
            Pruefe(System.Ersetze(Ordner, -1, Name, Ziel));
        } else {
            // A name for a moment only, in the step that replaces the target.
            for (int Versuch = 0;; ++Versuch) {
                const std::string Kurz = ZufallsName(System);
                const int Fehler = System.Ersetze(Ordner, Halter, Kurz, Ziel);
                if (Fehler != EEXIST || Versuch == 99) {
                    Pruefe(Fehler);
                    break;
                }
            }
        }
        Ersetzt = true;
    }

private:
    TSpeicherSystem& System;
    const int Ordner;
    std::string Name; // empty: the file has no name
    int Fd = -1;
    int Halter = -1;
    bool Ersetzt = false;
};

// The whole content of the file at Fd, from its start.
std::string LiesAlles(int Fd) {
    std::string Inhalt;
    char Puffer[65536];
    for (off_t Pos = 0;;) {
        const ssize_t n = ::pread(Fd, Puffer, sizeof Puffer, Pos);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw SpeicherSystemfehler(errno);
        }
        if (n == 0) {
            return Inhalt;
        }
        Inhalt.append(Puffer, static_cast<std::size_t>(n));
        Pos += n;
    }
}

void SchreibeAb(TSpeicherSystem& System, int Fd, std::string_view Daten) {
    if (::lseek(Fd, 0, SEEK_SET) != 0) {
        Pruefe(errno);
    }
    SchreibeAlles(System, Fd, Daten);
    Pruefe(System.Kuerze(Fd, static_cast<off_t>(Daten.size())));
    Pruefe(System.Synchronisiere(Fd));
}

// Writes Daten into the file itself, which keeps its inode and with it its links, owner, group,
// mode and attributes. A hidden copy of the old bytes lasts a crash in between; a failure puts
// the old bytes back.
void UeberschreibeDatei(TSpeicherSystem& System, const TZiel& Ziel, const struct stat& Vorbild,
                        std::string_view Daten) {
    int Roh = -1;
    Pruefe(System.OeffneZumUeberschreiben(Ziel.Ordner.Wert(), Ziel.Name, Roh));
    struct TOffen {
        TSpeicherSystem& System;
        int Fd;
        ~TOffen() { System.Schliesse(Fd); }
    } Offen{System, Roh};
    struct stat Info {};
    if (::fstat(Roh, &Info) != 0) {
        Pruefe(errno);
    }
    if (Info.st_dev != Vorbild.st_dev || Info.st_ino != Vorbild.st_ino) {
        // Another file took the name meanwhile.
        throw Speicherfehler(Systemcode(EAGAIN), "Die Datei wurde während des Speicherns ersetzt");
    }
    const std::string Alt = LiesAlles(Roh);

    // The copy is the saving user's alone, whoever may read the file.
    int KopieFd = -1;
    const std::string Kopie = TNeueDatei::Benenne(System, Ziel.Ordner.Wert(), 0600, KopieFd);
    Sperre(KopieFd);
    bool KopieBleibt = false;
    struct TKopie {
        TSpeicherSystem& System;
        int Ordner;
        const std::string& Name;
        int& Fd;
        const bool& Bleibt;
        ~TKopie() {
            if (Fd >= 0) {
                System.Schliesse(Fd);
            }
            if (!Bleibt) {
                System.Loesche(Ordner, Name);
            }
        }
    } Aufraeumen{System, Ziel.Ordner.Wert(), Kopie, KopieFd, KopieBleibt};
    SchreibeAlles(System, KopieFd, Alt);
    Pruefe(System.Synchronisiere(KopieFd));
    const int Fehler = System.SynchronisiereOrdner(Ziel.Ordner.Wert());
    if (Fehler != 0 && Fehler != EINVAL) {
        Pruefe(Fehler);
    }

    try {
        SchreibeAb(System, Roh, Daten);
    } catch (const TEAFehler& Fehlschlag) {
        try {
            SchreibeAb(System, Roh, Alt);
        } catch (const TEAFehler&) {
            // The old bytes are in the copy only now: it stays, and the message names it.
            KopieBleibt = true;
            throw Speicherfehler(Fehlschlag.Code,
                                 std::string(Fehlschlag.what()).substr(Fehlgeschlagen.size()) +
                                     "; der alte Inhalt liegt in „" +
                                     ImOrdner(Ziel.Ordner.Wert(), Kopie) + "“");
        }
        throw;
    }
}

// SpeichereDatei once the name is known to be one.
void ErsetzeDatei(const std::string& Pfad, std::string_view Daten, TSpeicherSystem& System) {
    TZiel Ziel = FindeZiel(Pfad);
    const int Ordner = Ziel.Ordner.Wert();
    TFd Alt;
    struct stat Vorbild {};
    if (Ziel.Vorhanden) {
        Alt = TFd(
            ::openat(Ordner, Ziel.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (Alt.Wert() < 0 && errno == EACCES) {
            // Writable but not readable: still its rights and attributes can be read.
            Alt = TFd(::openat(Ordner, Ziel.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        if (Alt.Wert() < 0) {
            Pruefe(errno);
        }
        if (::fstat(Alt.Wert(), &Vorbild) != 0) {
            Pruefe(errno);
        }
        if (!S_ISREG(Vorbild.st_mode)) {
            throw Speicherfehler(FehlerUngueltigerName,
                                 "Der Name gehört zu keiner gewöhnlichen Datei");
        }
        // The rename would replace a write-protected file, which the user did not allow.
        if (::access(DeskriptorPfad(Alt.Wert()).c_str(), W_OK) != 0) {
            Pruefe(errno);
        }
    }
    // A file that can be written but sits in a folder that cannot: the folder is the cause.
    if (::access(DeskriptorPfad(Ordner).c_str(), W_OK) != 0 && errno == EACCES) {
        throw Speicherfehler(FehlerZugriffVerweigert,
                             "Der Ordner „" + OrdnerName(Ordner) + "“ ist schreibgeschützt");
    }
    RaeumeAuf(Ordner);

    bool AmOrt = Ziel.Vorhanden && Vorbild.st_nlink > 1;
    if (!AmOrt) {
        // A new file is the saving user's alone until it has the old file's rights.
        TNeueDatei Neu(System, Ordner, Ziel.Vorhanden ? 0600 : 0666);
        if (Ziel.Vorhanden) {
            System.UebernimmRechte(Neu.Deskriptor(), Alt.Wert(), Vorbild);
            AmOrt = !GleicheRechte(Neu.Deskriptor(), Alt.Wert());
        }
        if (!AmOrt) {
            Neu.Schreibe(Daten);
            Neu.Abschliessen();
            Neu.Ersetze(Ziel.Name);
        }
    }
    if (AmOrt) {
        UeberschreibeDatei(System, Ziel, Vorbild, Daten);
    }

    // The new name lasts a crash only once the folder is on the disk too. The file is complete
    // by now, but saying "saved" would be a promise the system did not give.
    const int Fehler = System.SynchronisiereOrdner(Ordner);
    if (Fehler != 0 && Fehler != EINVAL) {
        throw TEAFehler(Systemcode(Fehler), std::string("Speichern nicht sicher abgeschlossen: ") +
                                                Systemfehler(Fehler).what());
    }
}

} // namespace

void PruefeSpeichername(const std::string& Pfad) {
    if (Pfad.empty() || Pfad.find('\0') != std::string::npos) {
        throw UngueltigerName();
    }
}

void DateigroessenSignalAbschalten() {
    ::signal(SIGXFSZ, SIG_IGN);
}

bool IstTemporaererName(std::string_view Name, pid_t& Prozess) {
    if (!Name.starts_with(NamensAnfang) || !Name.ends_with(NamensEnde)) {
        return false;
    }
    Name.remove_prefix(NamensAnfang.size());
    Name.remove_suffix(NamensEnde.size());
    const std::size_t Strich = Name.find('-');
    if (Strich == std::string_view::npos || Strich == 0 || Strich > 10 || Name[0] == '0' ||
        Name.size() - Strich - 1 != Zufallszeichen) {
        return false;
    }
    std::uint64_t Wert = 0;
    for (std::size_t i = 0; i < Strich; ++i) {
        if (Name[i] < '0' || Name[i] > '9') {
            return false;
        }
        Wert = Wert * 10 + static_cast<std::uint64_t>(Name[i] - '0');
    }
    if (Wert > INT32_MAX) {
        return false;
    }
    for (const char c : Name.substr(Strich + 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    Prozess = static_cast<pid_t>(Wert);
    return true;
}

int TSpeicherSystem::ErzeugeUnbenannt(int Ordner, mode_t Rechte, int& Fd) {
    Fd = ::openat(Ordner, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Rechte);
    return Fd < 0 ? errno : 0;
}

int TSpeicherSystem::Erzeuge(int Ordner, const std::string& Name, mode_t Rechte, int& Fd) {
    Fd = ::openat(Ordner, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  Rechte);
    return Fd < 0 ? errno : 0;
}

int TSpeicherSystem::OeffneZumUeberschreiben(int Ordner, const std::string& Name, int& Fd) {
    Fd = ::openat(Ordner, Name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

int TSpeicherSystem::Kuerze(int Fd, off_t Groesse) {
    return ::ftruncate(Fd, Groesse) == 0 ? 0 : errno;
}

int TSpeicherSystem::UebernimmRechte(int Fd, int Alt, const struct stat& Vorbild) {
    int Fehler = 0;
    const auto Merke = [&Fehler](bool Gelungen) {
        if (!Gelungen && Fehler == 0) {
            Fehler = errno;
        }
    };
    // Owner and group: root may give both; a member of the file's group may give the group.
    if (::fchown(Fd, Vorbild.st_uid, Vorbild.st_gid) != 0) {
        Merke(false);
        if (::fchown(Fd, static_cast<uid_t>(-1), Vorbild.st_gid) != 0) {
            // The group stays the user's; the save then writes in place.
        }
    }
    const std::string Neu = DeskriptorPfad(Fd);
    const auto Alte = Attribute(Alt);
    const auto Geerbt = Attribute(Fd);
    // Attributes the new file got from its folder (a default ACL) but the old one lacks go first;
    // removing an ACL leaves the mode as the mask had it, which fchmod then sets.
    if (Alte && Geerbt) {
        for (const auto& [Name, Wert] : *Geerbt) {
            if (Alte->count(Name) == 0) {
                Merke(::removexattr(Neu.c_str(), Name.c_str()) == 0);
            }
        }
    } else {
        Merke(false);
    }
    // Set-id bits only where owner and group are the old ones.
    struct stat Info {};
    mode_t Rechte = Vorbild.st_mode & 07777;
    if (::fstat(Fd, &Info) != 0 || Info.st_uid != Vorbild.st_uid) {
        Rechte &= ~static_cast<mode_t>(S_ISUID);
    }
    if (Info.st_gid != Vorbild.st_gid) {
        Rechte &= ~static_cast<mode_t>(S_ISGID);
    }
    Merke(::fchmod(Fd, Rechte) == 0);
    // An ACL set after the mode sets the group bits from its mask, as the old file has them.
    if (Alte) {
        for (const auto& [Name, Wert] : *Alte) {
            Merke(::setxattr(Neu.c_str(), Name.c_str(), Wert.data(), Wert.size(), 0) == 0);
        }
    }
    return Fehler;
}

int TSpeicherSystem::Synchronisiere(int Fd) {
    return ::fsync(Fd) == 0 ? 0 : errno;
}

int TSpeicherSystem::Schliesse(int Fd) {
    // After EINTR the descriptor is gone on Linux; retrying could close another one.
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}

int TSpeicherSystem::Ersetze(int Ordner, int Halter, const std::string& Von,
                             const std::string& Nach) {
    if (Halter >= 0) {
        if (::linkat(AT_FDCWD, DeskriptorPfad(Halter).c_str(), Ordner, Von.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
    }
    if (::renameat(Ordner, Von.c_str(), Ordner, Nach.c_str()) != 0) {
        const int Fehler = errno;
        if (Halter >= 0) {
            ::unlinkat(Ordner, Von.c_str(), 0);
        }
        return Fehler;
    }
    return 0;
}

int TSpeicherSystem::Loesche(int Ordner, const std::string& Name) {
    return ::unlinkat(Ordner, Name.c_str(), 0) == 0 ? 0 : errno;
}

int TSpeicherSystem::SynchronisiereOrdner(int Ordner) {
    const int Fd = ::openat(Ordner, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        return errno;
    }
    const int Fehler = ::fsync(Fd) == 0 ? 0 : errno;
    ::close(Fd);
    return Fehler;
}

int TSpeicherSystem::Zufall(std::uint64_t& Wert) {
    // Up to 256 bytes come whole once the system's pool is ready; a signal before can cut the
    // call short.
    for (;;) {
        const ssize_t n = ::getrandom(&Wert, sizeof Wert, 0);
        if (n == static_cast<ssize_t>(sizeof Wert)) {
            return 0;
        }
        if (n < 0 && errno != EINTR) {
            return errno;
        }
    }
}

void SpeichereDatei(const std::string& Pfad, std::string_view Daten) {
    TSpeicherSystem System;
    SpeichereDatei(Pfad, Daten, System);
}

void SpeichereDatei(const std::string& Pfad, std::string_view Daten, TSpeicherSystem& System) {
    PruefeSpeichername(Pfad);
    ErsetzeDatei(Pfad, Daten, System);
}
