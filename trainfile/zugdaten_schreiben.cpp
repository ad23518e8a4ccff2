#include "trainfile/zugdaten_schreiben.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/random.h>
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

// A name in the folder, as the folder's own name joins it.
std::string ImOrdner(const std::string& Ordner, std::string_view Name) {
    return (Ordner == "/" ? "/" : Ordner + "/") + std::string(Name);
}

// A name of the file behind an open descriptor, valid while the descriptor is.
std::string DeskriptorPfad(int Fd) {
    return "/proc/self/fd/" + std::to_string(Fd);
}

// The file to replace or create: the end of a chain of symbolic links, so that a link stays a
// link, also one that names no file yet (the file is created where it points, as editors do).
std::string Zieldatei(const std::string& Pfad) {
    std::string Ziel = Pfad;
    // The system's own limit of links followed in one name.
    for (int Stufe = 0; Stufe < 40; ++Stufe) {
        struct stat Info {};
        if (::lstat(Ziel.c_str(), &Info) != 0) {
            if (errno == ENOENT) {
                return Ziel;
            }
            throw SpeicherSystemfehler(errno);
        }
        if (!S_ISLNK(Info.st_mode)) {
            return Ziel;
        }
        std::string Verweis(PATH_MAX, '\0');
        const ssize_t n = ::readlink(Ziel.c_str(), Verweis.data(), Verweis.size());
        if (n < 0) {
            throw SpeicherSystemfehler(errno);
        }
        Verweis.resize(static_cast<std::size_t>(n));
        if (Verweis.empty()) {
            throw SpeicherSystemfehler(ENOENT);
        }
        Ziel = Verweis.front() == '/' ? Verweis : ImOrdner(OrdnerVon(Ziel), Verweis);
    }
    throw SpeicherSystemfehler(ELOOP);
}

// A hidden name that no other save, in this process or another, is likely to draw: eight of
// 36 signs, about 41 bits.
std::string ZufallsName(TSpeicherSystem& System) {
    std::uint64_t Zufall = 0;
    const int Fehler = System.Zufall(Zufall);
    if (Fehler != 0) {
        throw SpeicherSystemfehler(Fehler);
    }
    constexpr std::string_view Zeichen = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = ".gleisort-";
    for (int i = 0; i < 8; ++i) {
        Name += Zeichen[Zufall % Zeichen.size()];
        Zufall /= Zeichen.size();
    }
    return Name + ".tmp";
}

// Errors of a file system without files that have no name (or of a system that does not know
// them): the save then takes a hidden temporary name.
bool OhneUnbenannteDateien(int Fehler) {
    return Fehler == EOPNOTSUPP || Fehler == EISDIR || Fehler == EINVAL;
}

// The new file of one save: closed, and removed where it has a name, on every path unless it has
// replaced the target.
class TNeueDatei {
public:
    TNeueDatei(TSpeicherSystem& System, const std::string& Ordner)
        : System(System), Ordner(Ordner) {
        const int Fehler = System.ErzeugeUnbenannt(Ordner, 0666, Fd);
        if (Fehler == 0) {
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
        // Names are random, so a clash with a file already there is rare; a few tries suffice.
        for (int Versuch = 0;; ++Versuch) {
            Pfad = NeuerName();
            const int Fehler = System.Erzeuge(Pfad, 0666, Fd);
            if (Fehler == 0) {
                Benannt = true;
                return;
            }
            Fd = -1;
            if (Fehler != EEXIST || Versuch == 99) {
                throw SpeicherSystemfehler(Fehler);
            }
        }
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
        if (Benannt && !Ersetzt) {
            System.Loesche(Pfad);
        }
    }

    void Pruefe(int Fehler) const {
        if (Fehler != 0) {
            throw SpeicherSystemfehler(Fehler);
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
        if (Benannt) {
            Pruefe(System.Ersetze(-1, Pfad, Ziel));
        } else {
            // A name for a moment only, in the step that replaces the target.
            for (int Versuch = 0;; ++Versuch) {
                Pfad = NeuerName();
                const int Fehler = System.Ersetze(Halter, Pfad, Ziel);
                if (Fehler != EEXIST || Versuch == 99) {
                    Pruefe(Fehler);
                    break;
                }
            }
        }
        Ersetzt = true;
    }

private:
    std::string NeuerName() const { return ImOrdner(Ordner, ZufallsName(System)); }

    TSpeicherSystem& System;
    const std::string Ordner;
    std::string Pfad;
    int Fd = -1;
    int Halter = -1;
    bool Benannt = false;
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

namespace {

// Walks the lines of a file as the loader reads them and compares each with the line a save
// writes there; stops at the first line that differs.
class TVergleich {
public:
    TVergleich(std::string_view Bytes, bool Ganz) : Bytes(Bytes), Ganz(Ganz) {}

    // The next line's text without its line end; nothing at the end of the bytes or once a
    // difference was found.
    std::optional<std::string_view> Zeile() {
        if (!Grund.empty() || Pos == Bytes.size()) {
            return std::nullopt;
        }
        ++Nummer;
        const std::size_t Ende = Bytes.find('\n', Pos);
        std::string_view Text =
            Bytes.substr(Pos, Ende == std::string_view::npos ? Ende : Ende - Pos);
        Pos = Ende == std::string_view::npos ? Bytes.size() : Ende + 1;
        if (Text.ends_with('\r')) {
            Text.remove_suffix(1);
        } else if (Ende != std::string_view::npos) {
            // Plain words for a crew; the man page names the bytes.
            Grund = "Ab Zeile " + std::to_string(Nummer) +
                    " enden die Zeilen wie unter Linux, gespeichert wird wie unter Windows; die "
                    "Zugdaten bleiben dieselben";
            return std::nullopt;
        }
        return Text;
    }

    // The next line must be Soll.
    bool Erwarte(std::string_view Soll) {
        const auto Text = Zeile();
        if (Text && *Text != Soll) {
            Anders();
        }
        return Grund.empty() && Text.has_value();
    }

    void Anders() {
        if (Grund.empty()) {
            Grund = "Zeile " + std::to_string(Nummer) + " wird beim Speichern anders geschrieben";
        }
    }

    // The loader has stopped reading: what follows must be empty lines at most, and the bytes
    // the whole file.
    void Ende() {
        while (const auto Text = Zeile()) {
            if (!Text->empty()) {
                Grund =
                    "Ab Zeile " + std::to_string(Nummer) + " steht Text, den das Laden nicht liest";
                return;
            }
        }
        if (Grund.empty() && !Ganz) {
            Grund = "Die Datei ist größer als alle Zugdaten";
        }
    }

    // The data end before station Ab, which a save writes only where no station from Ab on has
    // a group.
    void EndeVor(const TGruppenAnzahl& Anzahl, TStation Ab) {
        if (!OhneGruppen(Anzahl, Ab)) {
            Anders();
        }
        Ende();
    }

    std::string Grund;

private:
    std::string_view Bytes;
    bool Ganz;
    std::size_t Pos = 0;
    std::uint64_t Nummer = 0;
};

std::string ErsteAbweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                            const TGruppenAnzahl& Anzahl) {
    TVergleich V(Bytes, Ganz);
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        // The end of the file, or an empty line, where a header line is expected ends the data.
        const auto Kopf = V.Zeile();
        if (!V.Grund.empty()) {
            return V.Grund;
        }
        if (!Kopf || Kopf->empty()) {
            V.EndeVor(Anzahl, s);
            return V.Grund;
        }
        if (*Kopf != AlsWindows1252(StationsName(s))) {
            V.Anders();
            return V.Grund;
        }
        for (std::uint32_t g = 0; g < Anzahl[s] && g < MaxGruppen; ++g) {
            if (!V.Erwarte(std::string(1, Tabelle[s][g].Typ)) ||
                !V.Erwarte(std::to_string(Tabelle[s][g].Anzahl))) {
                V.Anders();
                return V.Grund;
            }
        }
        // The terminator: empty as a save writes it, or "-", which the example file uses.
        const auto Schluss = V.Zeile();
        if (!V.Grund.empty()) {
            return V.Grund;
        }
        if (!Schluss) {
            V.EndeVor(Anzahl, s + 1);
            return V.Grund;
        }
        if (!Schluss->empty() && *Schluss != "-") {
            V.Anders();
            return V.Grund;
        }
    }
    V.Ende();
    return V.Grund;
}

} // namespace

std::string Abweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl) {
    const std::string Grund = ErsteAbweichung(Bytes, Ganz, Tabelle, Anzahl);
    // A file that loads as no group at all is hardly train data, whatever its first difference.
    if (!Grund.empty() && OhneGruppen(Anzahl)) {
        return OhneGruppenText;
    }
    return Grund;
}

void DateigroessenSignalAbschalten() {
    ::signal(SIGXFSZ, SIG_IGN);
}

int TSpeicherSystem::ErzeugeUnbenannt(const std::string& Ordner, mode_t Rechte, int& Fd) {
    Fd = ::open(Ordner.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, Rechte);
    return Fd < 0 ? errno : 0;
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

int TSpeicherSystem::Ersetze(int Halter, const std::string& Von, const std::string& Nach) {
    if (Halter >= 0) {
        if (::linkat(AT_FDCWD, DeskriptorPfad(Halter).c_str(), AT_FDCWD, Von.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            return errno;
        }
    }
    if (::rename(Von.c_str(), Nach.c_str()) != 0) {
        const int Fehler = errno;
        if (Halter >= 0) {
            ::unlink(Von.c_str());
        }
        return Fehler;
    }
    return 0;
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

namespace {

// A NUL byte would cut the name short and save to another file.
void PruefeName(const std::string& Pfad) {
    if (Pfad.empty() || Pfad.find('\0') != std::string::npos) {
        throw UngueltigerName();
    }
}

// SpeichereDatei once the name is known to be one.
void ErsetzeDatei(const std::string& Pfad, std::string_view Daten, TSpeicherSystem& System) {
    const std::string Ziel = Zieldatei(Pfad);
    struct stat Vorbild {};
    const bool Vorhanden = ::stat(Ziel.c_str(), &Vorbild) == 0;
    if (!Vorhanden && errno != ENOENT) {
        throw SpeicherSystemfehler(errno);
    }
    if (Vorhanden && S_ISDIR(Vorbild.st_mode)) {
        throw SpeicherSystemfehler(EISDIR);
    }
    if (Vorhanden && !S_ISREG(Vorbild.st_mode)) {
        throw Speicherfehler(FehlerUngueltigerName, "Der Name gehört zu keiner gewöhnlichen Datei");
    }
    if (!Vorhanden && Ziel.back() == '/') {
        throw UngueltigerName();
    }
    // The rename would replace a write-protected file, which the user did not allow.
    if (Vorhanden && ::access(Ziel.c_str(), W_OK) != 0) {
        throw SpeicherSystemfehler(errno);
    }

    const std::string Ordner = OrdnerVon(Ziel);
    TNeueDatei Neu(System, Ordner);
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
        throw TEAFehler(Systemcode(Fehler), "Speichern nicht sicher abgeschlossen: E/A-Fehler " +
                                                std::to_string(Fehler));
    }
}

} // namespace

std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl) {
    TSpeicherSystem System;
    return SpeichereZugdaten(Pfad, Tabelle, Anzahl, System);
}

std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl, TSpeicherSystem& System) {
    // The name first: a table that is refused as well still gets the name's message.
    PruefeName(Pfad);
    std::string Daten = SchreibeZugdaten(Tabelle, Anzahl);
    ErsetzeDatei(Pfad, Daten, System);
    return Daten;
}

void SpeichereDatei(const std::string& Pfad, std::string_view Daten) {
    TSpeicherSystem System;
    SpeichereDatei(Pfad, Daten, System);
}

void SpeichereDatei(const std::string& Pfad, std::string_view Daten, TSpeicherSystem& System) {
    PruefeName(Pfad);
    ErsetzeDatei(Pfad, Daten, System);
}
