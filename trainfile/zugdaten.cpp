#include "trainfile/zugdaten.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned char LF = 10;
constexpr unsigned char CR = 13;
constexpr unsigned char CtrlZ = 26;
constexpr std::size_t MaxTokenLaenge = 32;
constexpr std::size_t MaxBloecke = StationenAnzahl;
// The refusal names the table's room.
constexpr const char* ZuVieleGruppenText = "Mehr als 40 Wagengruppen in einem Block";
static_assert(MaxGruppen == 40, "ZuVieleGruppenText names the table's room");

[[noreturn]] void EAFehler(int Code) {
    throw Systemfehler(Code);
}

std::int64_t Nanosekunden(const timespec& Zeit) {
    return static_cast<std::int64_t>(Zeit.tv_sec) * 1'000'000'000 + Zeit.tv_nsec;
}

// The read position over a byte source. The data end at the end of the source or at the first
// Ctrl-Z that reading arrives at; from then on every step sees the end and moves no further.
// Nothing is held but one buffer, so lines of any length cost no memory.
class TLeser {
public:
    explicit TLeser(TByteQuelle& Quelle) : Quelle(Quelle) {}

    // The line of the reading position, from 1.
    std::uint64_t Zeile() const { return Zeilen + 1; }

    // 1. Read byte: 26 at the end of the data, without moving.
    unsigned char LiesByte() {
        if (AmEnde()) {
            return CtrlZ;
        }
        const auto b = static_cast<unsigned char>(Puffer[Pos++]);
        Zeilen += b == LF ? 1 : 0;
        return b;
    }

    // 2. Skip line: past the next LF, or to the end of the data.
    void UeberspringeZeile() {
        while (!AmEnde()) {
            const char* p = ZeilenOderDatenende();
            Pos = static_cast<std::size_t>(p - Puffer.data());
            if (Pos < Laenge && static_cast<unsigned char>(*p) == LF) {
                ++Pos;
                ++Zeilen;
                return;
            }
        }
    }

    // 3. Read line text, reduced to what the loader uses: whether the line holds a byte other
    // than CR before its LF. The LF is not passed.
    bool LiesZeileNichtLeer() {
        bool NichtLeer = false;
        while (!AmEnde()) {
            const char* Anfang = Puffer.data() + Pos;
            const char* p = ZeilenOderDatenende();
            NichtLeer = NichtLeer || std::any_of(Anfang, p, [](char c) {
                            return static_cast<unsigned char>(c) != CR;
                        });
            Pos = static_cast<std::size_t>(p - Puffer.data());
            if (Pos < Laenge && static_cast<unsigned char>(*p) == LF) {
                break;
            }
        }
        return NichtLeer;
    }

    // 4. Read count: passes every byte of value 32 or below, then converts the token of at most
    // 32 bytes above 32. The byte that ends the token is not passed.
    std::uint32_t LiesZahl() {
        while (!AmEnde() && static_cast<unsigned char>(Puffer[Pos]) <= 32) {
            Zeilen += static_cast<unsigned char>(Puffer[Pos]) == LF ? 1 : 0;
            ++Pos;
        }
        if (AmEnde()) {
            return 0;
        }
        std::array<char, MaxTokenLaenge> Token{};
        std::size_t n = 0;
        while (n < MaxTokenLaenge && !AmEnde() && static_cast<unsigned char>(Puffer[Pos]) > 32) {
            Token[n++] = Puffer[Pos++];
        }
        try {
            return WandleZahl(std::string_view(Token.data(), n));
        } catch (TEAFehler& Fehler) {
            Fehler.Zeile = Zeile(); // the token's: it holds no LF
            throw;
        }
    }

private:
    // The first LF or Ctrl-Z in the buffer from the position on, or the buffer's end.
    const char* ZeilenOderDatenende() const {
        const char* Anfang = Puffer.data() + Pos;
        const std::size_t Rest = Laenge - Pos;
        const auto* Zeilenende = static_cast<const char*>(std::memchr(Anfang, LF, Rest));
        const std::size_t BisZeilenende =
            Zeilenende ? static_cast<std::size_t>(Zeilenende - Anfang) : Rest;
        const auto* StrgZ = static_cast<const char*>(std::memchr(Anfang, CtrlZ, BisZeilenende));
        return StrgZ ? StrgZ : Anfang + BisZeilenende;
    }

    // True at the end of the data; refills the buffer when it is used up.
    bool AmEnde() {
        if (Ende) {
            return true;
        }
        if (Pos == Laenge) {
            Laenge = Quelle.Lies(Puffer.data(), Puffer.size());
            Pos = 0;
            if (Laenge == 0) {
                Ende = true;
                return true;
            }
        }
        if (static_cast<unsigned char>(Puffer[Pos]) == CtrlZ) {
            Ende = true;
        }
        return Ende;
    }

    static int Ziffernwert(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Sign, then decimal digits within signed 64 bits or a hexadecimal prefix ("$", "x", "X",
    // "0x", "0X") and digits within 64 bits. The count is the value modulo 2^32.
    static std::uint32_t WandleZahl(std::string_view Token) {
        const auto Ungueltig = [] {
            return TEAFehler(FehlerUngueltigeZahl, "Ungültige numerische Eingabe");
        };
        bool Negativ = false;
        if (!Token.empty() && (Token[0] == '+' || Token[0] == '-')) {
            Negativ = Token[0] == '-';
            Token.remove_prefix(1);
        }
        std::uint64_t Wert = 0;
        if (Token.starts_with("0x") || Token.starts_with("0X") || Token.starts_with('$') ||
            Token.starts_with('x') || Token.starts_with('X')) {
            Token.remove_prefix(Token[0] == '0' ? 2 : 1);
            if (Token.empty()) {
                throw Ungueltig();
            }
            for (char c : Token) {
                const int d = Ziffernwert(c);
                if (d < 0 || Wert > (UINT64_MAX >> 4)) {
                    throw Ungueltig();
                }
                Wert = (Wert << 4) | static_cast<std::uint64_t>(d);
            }
        } else {
            if (Token.empty()) {
                throw Ungueltig();
            }
            // -2^63 is still a signed 64-bit value, +2^63 is not.
            const std::uint64_t Grenze = Negativ ? (std::uint64_t{1} << 63) : INT64_MAX;
            for (char c : Token) {
                if (c < '0' || c > '9') {
                    throw Ungueltig();
                }
                const auto d = static_cast<std::uint64_t>(c - '0');
                if (Wert > (Grenze - d) / 10) {
                    throw Ungueltig();
                }
                Wert = Wert * 10 + d;
            }
        }
        if (Negativ) {
            Wert = ~Wert + 1;
        }
        return static_cast<std::uint32_t>(Wert);
    }

    TByteQuelle& Quelle;
    std::array<char, 64 * 1024> Puffer{};
    std::size_t Pos = 0;
    std::size_t Laenge = 0;
    bool Ende = false;
    std::uint64_t Zeilen = 0; // LFs passed
};

bool IstTypBuchstabe(unsigned char b) {
    return b >= 'A' && b <= 'Z';
}

// The byte of a letter or terminator line, with the line passed. An empty line with a bare LF
// has been passed by reading its byte already, so it is one line as it is with CR LF.
unsigned char LiesBuchstabenzeile(TLeser& Leser) {
    const unsigned char b = Leser.LiesByte();
    if (b != LF) {
        Leser.UeberspringeZeile();
    }
    return b;
}

bool OrdnerExistiert(const std::string& Pfad) {
    struct stat Info {};
    return ::stat(OrdnerVon(Pfad).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

[[noreturn]] void OeffnenFehler(int Fehler, const std::string& Pfad) {
    // The system says "no such file" for a missing file and for a missing folder alike.
    if (Fehler == ENOENT && !Pfad.empty() && OrdnerExistiert(Pfad)) {
        throw TEAFehler(FehlerDateiNichtGefunden, "Datei nicht gefunden");
    }
    if (Fehler == ENOENT || Fehler == ENOTDIR) {
        throw TEAFehler(FehlerUngueltigerName, "Ungültiger Dateiname");
    }
    EAFehler(Fehler);
}

// Thrown through the reader when a load is cancelled; caught by TLadevorgang.
struct TLadenAbgebrochen {};

// How long a wait for bytes lasts before the cancel is looked at again.
constexpr int WarteMillisekunden = 10;

// A file opened for reading and closed on every path; a failing close is reported by Schliesse.
// Opened without blocking, so that a FIFO without a writer does not hold the load in open; a
// source that is not a regular file is then waited on with poll, a step at a time.
class TDateiQuelle : public TByteQuelle {
public:
    TDateiQuelle(const std::string& Pfad, const std::atomic<bool>& Abbruch,
                 std::atomic<std::uint64_t>& Gelesen, TDateiStand& Stand)
        : Abbruch(Abbruch), Gelesen(Gelesen), Stand(Stand) {
        // A NUL byte would silently cut the path short and open another file.
        if (Pfad.find('\0') != std::string::npos) {
            throw TEAFehler(FehlerUngueltigerName, "Ungültiger Dateiname");
        }
        Fd = ::open(Pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (Fd < 0) {
            OeffnenFehler(errno, Pfad);
        }
        struct stat Info {};
        Warten = ::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode);
        Stand = {};
        if (!Warten) {
            Stand.Geraet = Info.st_dev;
            Stand.Knoten = Info.st_ino;
            Stand.Groesse = Info.st_size;
            Stand.GeaendertNs = Nanosekunden(Info.st_mtim);
            Stand.StatusNs = Nanosekunden(Info.st_ctim);
        }
    }
    TDateiQuelle(const TDateiQuelle&) = delete;
    TDateiQuelle& operator=(const TDateiQuelle&) = delete;
    ~TDateiQuelle() override {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }

    std::size_t Lies(char* Puffer, std::size_t Groesse) override {
        for (;;) {
            if (Abbruch.load(std::memory_order_relaxed)) {
                throw TLadenAbgebrochen{};
            }
            // A FIFO that has not seen a writer reads as its end: read only once poll says
            // there are bytes or the writers are gone.
            if (Warten && !Bereit()) {
                continue;
            }
            const ssize_t n = ::read(Fd, Puffer, Groesse);
            if (n >= 0) {
                Gelesen.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
                Merke(Puffer, static_cast<std::size_t>(n));
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR && errno != EAGAIN) {
                EAFehler(errno);
            }
        }
    }

    // A regular file is read to its end, as far as its first bytes are kept, so that the stand
    // knows what lies behind the data too. One byte more than is kept tells that there is more.
    void LiesRest() {
        if (Warten) {
            return;
        }
        std::array<char, 4096> Puffer{};
        while (!Zuviel && Lies(Puffer.data(), Puffer.size()) > 0) {
        }
        Stand.Bekannt = true;
        Stand.Ganz = !Zuviel;
    }

    void Schliesse() {
        const int Alt = Fd;
        Fd = -1;
        if (::close(Alt) != 0 && errno != EINTR) {
            EAFehler(errno);
        }
    }

private:
    // Waits one step for bytes or the end of the data.
    bool Bereit() {
        pollfd Warte{Fd, POLLIN, 0};
        const int n = ::poll(&Warte, 1, WarteMillisekunden);
        if (n < 0 && errno != EINTR) {
            EAFehler(errno);
        }
        return n > 0;
    }

    void Merke(const char* Puffer, std::size_t n) {
        if (Warten || Zuviel) {
            return;
        }
        const std::size_t Frei = MaxGemerkteBytes - Stand.Inhalt.size();
        Stand.Inhalt.append(Puffer, std::min(n, Frei));
        Zuviel = n > Frei;
    }

    const std::atomic<bool>& Abbruch;
    std::atomic<std::uint64_t>& Gelesen;
    TDateiStand& Stand;
    int Fd = -1;
    bool Warten = false;
    bool Zuviel = false;
};

} // namespace

std::string OrdnerVon(const std::string& Pfad) {
    const std::size_t Schnitt = Pfad.find_last_of('/');
    if (Schnitt == std::string::npos) {
        return ".";
    }
    return Schnitt == 0 ? "/" : Pfad.substr(0, Schnitt);
}

TEAFehler Systemfehler(int Fehler) {
    switch (Fehler) {
    case ENOENT:
        return TEAFehler(FehlerDateiNichtGefunden, "Datei nicht gefunden");
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return TEAFehler(FehlerUngueltigerName, "Ungültiger Dateiname");
    case EMFILE:
    case ENFILE:
        return TEAFehler(FehlerZuVieleDateien, "Zu viele geöffnete Dateien");
    case EACCES:
    case EPERM:
        return TEAFehler(FehlerZugriffVerweigert, "Dateizugriff verweigert");
    case EISDIR:
        return TEAFehler(Systemcode(Fehler), "Der Name gehört zu einem Ordner");
    case ENOSPC:
    case EDQUOT:
        return TEAFehler(Systemcode(Fehler), "Datenträger voll");
    case EROFS:
        return TEAFehler(Systemcode(Fehler), "Datenträger schreibgeschützt");
    case EFBIG:
        return TEAFehler(Systemcode(Fehler), "Datei zu groß für die erlaubte Dateigröße");
    default:
        break;
    }
    // The number, and the cause in German where it is one a user may meet.
    static const std::map<int, const char*> Ursachen = {
        {EINTR, "Vorgang unterbrochen"},
        {EIO, "Lese- oder Schreibfehler des Datenträgers"},
        {ENXIO, "Gerät nicht erreichbar"},
        {EBADF, "ungültiger Dateideskriptor"},
        {EAGAIN, "Betriebsmittel vorübergehend erschöpft"},
        {ENOMEM, "zu wenig Arbeitsspeicher"},
        {EBUSY, "Gerät oder Datei belegt"},
        {EEXIST, "Name schon vergeben"},
        {EXDEV, "über die Grenze eines Dateisystems hinweg nicht möglich"},
        {ENODEV, "Gerät nicht vorhanden"},
        {EINVAL, "ungültiges Argument"},
        {ETXTBSY, "Programmdatei wird gerade ausgeführt"},
        {ESPIPE, "Datei erlaubt kein Positionieren"},
        {EMLINK, "zu viele Verweise auf die Datei"},
        {EPIPE, "Gegenstelle geschlossen"},
        {ENOLCK, "keine Sperre verfügbar"},
        {ENOSYS, "Funktion vom System nicht unterstützt"},
        {ENOTEMPTY, "Ordner nicht leer"},
        {ENODATA, "keine Daten vorhanden"},
        {EOVERFLOW, "Wert zu groß"},
        {EILSEQ, "ungültige Zeichenfolge"},
        {EOPNOTSUPP, "vom Dateisystem nicht unterstützt"},
        {ENETDOWN, "Netzwerk nicht erreichbar"},
        {ENETUNREACH, "Netzwerk nicht erreichbar"},
        {ECONNRESET, "Verbindung zurückgesetzt"},
        {ENOBUFS, "kein Pufferspeicher verfügbar"},
        {ENOTCONN, "nicht verbunden"},
        {ETIMEDOUT, "Zeitüberschreitung"},
        {ECONNREFUSED, "Verbindung abgelehnt"},
        {EHOSTDOWN, "Rechner nicht erreichbar"},
        {EHOSTUNREACH, "Rechner nicht erreichbar"},
        {ESTALE, "Netzwerkdatei nicht mehr gültig"},
        {EREMOTEIO, "Fehler auf dem entfernten Rechner"},
        {ECANCELED, "Vorgang abgebrochen"},
    };
    const auto Ursache = Ursachen.find(Fehler);
    return TEAFehler(Systemcode(Fehler),
                     "E/A-Fehler " + std::to_string(Fehler) +
                         (Ursache == Ursachen.end() ? std::string()
                                                    : " (" + std::string(Ursache->second) + ")"));
}

bool OhneGruppen(const TGruppenAnzahl& Anzahl, TStation Ab) {
    return std::all_of(Anzahl.begin() + Ab, Anzahl.end(), [](std::uint32_t n) { return n == 0; });
}

TDateiStand GeschriebenerStand(std::string Daten) {
    TDateiStand Stand;
    Stand.Bekannt = true;
    Stand.Ganz = Daten.size() <= MaxGemerkteBytes;
    Stand.Groesse = static_cast<off_t>(Daten.size());
    Stand.Inhalt = std::move(Daten);
    if (!Stand.Ganz) {
        Stand.Inhalt.resize(MaxGemerkteBytes);
    }
    return Stand;
}

bool DateiVeraendert(const std::string& Pfad, const TDateiStand& Stand) {
    if (!Stand.Bekannt) {
        return false;
    }
    const int Fd = ::open(Pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0) {
        return false;
    }
    bool Veraendert = false;
    struct stat Info {};
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode)) {
        if (Stand.Ganz) {
            // Small enough to compare byte for byte: a file replaced by the same bytes (another
            // window's save of the same table, a touch) is no change.
            std::string Jetzt;
            std::array<char, 4096> Puffer{};
            while (Jetzt.size() <= MaxGemerkteBytes) {
                const ssize_t n = ::read(Fd, Puffer.data(), Puffer.size());
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    break;
                }
                Jetzt.append(Puffer.data(), static_cast<std::size_t>(n));
            }
            Veraendert = Jetzt != Stand.Inhalt;
        } else {
            Veraendert = Info.st_dev != Stand.Geraet || Info.st_ino != Stand.Knoten ||
                         Info.st_size != Stand.Groesse ||
                         Nanosekunden(Info.st_mtim) != Stand.GeaendertNs ||
                         Nanosekunden(Info.st_ctim) != Stand.StatusNs;
        }
    }
    ::close(Fd);
    return Veraendert;
}

void LeseZugdaten(TByteQuelle& Quelle, TZugTabelle& Tabelle, TGruppenAnzahl& Anzahl) {
    Tabelle = {};
    Anzahl = {};
    TLeser Leser(Quelle);
    std::size_t k = 0;
    // A failure of the data names where it happened: the line and the block.
    const auto Dort = [&k](TEAFehler Fehler, std::uint64_t Zeile) {
        Fehler.Zeile = Zeile;
        Fehler.Block = static_cast<int>(k);
        return Fehler;
    };
    std::uint64_t KopfZeile = Leser.Zeile();
    bool Kopf = Leser.LiesZeileNichtLeer();
    Leser.UeberspringeZeile();
    while (Kopf) {
        if (k == MaxBloecke) {
            throw Dort(TEAFehler(FehlerZuVieleBloecke, "Mehr als 4 Blöcke in der Datei"),
                       KopfZeile);
        }
        std::uint32_t n = 0;
        std::uint64_t BuchstabenZeile = Leser.Zeile();
        unsigned char b = LiesBuchstabenzeile(Leser);
        while (IstTypBuchstabe(b)) {
            if (n == MaxGruppen) {
                throw Dort(TEAFehler(FehlerZuVieleGruppen, ZuVieleGruppenText), BuchstabenZeile);
            }
            Tabelle[k][n].Typ = static_cast<char>(b);
            std::uint32_t Zahl = 0;
            try {
                Zahl = Leser.LiesZahl();
            } catch (const TEAFehler& Fehler) {
                if (Fehler.Zeile == 0) {
                    throw; // the source failed, not the data
                }
                throw Dort(Fehler, Fehler.Zeile);
            }
            Leser.UeberspringeZeile();
            Tabelle[k][n].Anzahl = Zahl;
            ++n;
            BuchstabenZeile = Leser.Zeile();
            b = LiesBuchstabenzeile(Leser);
        }
        Anzahl[k] = n;
        KopfZeile = Leser.Zeile();
        Kopf = Leser.LiesZeileNichtLeer();
        Leser.UeberspringeZeile();
        ++k;
    }
}

std::string Fehlerort(const TEAFehler& Fehler) {
    if (Fehler.Zeile == 0) {
        return {};
    }
    std::string Ort = "Zeile " + std::to_string(Fehler.Zeile);
    if (Fehler.Block >= 0) {
        Ort += ", Block " + std::to_string(Fehler.Block + 1);
        if (Fehler.Block < static_cast<int>(StationenAnzahl)) {
            Ort += " (" + StationsName(static_cast<TStation>(Fehler.Block)) + ")";
        }
    }
    return Ort;
}

std::string MitOrt(const TEAFehler& Fehler) {
    const std::string Ort = Fehlerort(Fehler);
    return MitPunkt(Fehler.what()) + (Ort.empty() ? std::string() : " " + Ort + ".");
}

void TLadevorgang::Lade(const std::string& Pfad) {
    // Read into a table of its own: a failure in the middle leaves the result as it was.
    TAufgabe Aufgabe;
    TDateiStand Stand;
    try {
        TDateiQuelle Datei(Pfad, AbbruchGewuenscht, Gelesen, Stand);
        LeseZugdaten(Datei, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
        Datei.LiesRest();
        Datei.Schliesse();
    } catch (const TLadenAbgebrochen&) {
        return;
    }
    if (!Abgebrochen()) {
        Geladen = Aufgabe;
        GelesenerStand = std::move(Stand);
    }
}

void TLadevorgang::Abbrechen() noexcept {
    AbbruchGewuenscht.store(true, std::memory_order_relaxed);
}

TAufgabe LadeZugdaten(const std::string& Pfad) {
    TLadevorgang Laden;
    Laden.Lade(Pfad);
    return Laden.Aufgabe();
}

std::string MitPunkt(const std::string& Meldung) {
    if (!Meldung.empty() && static_cast<unsigned char>(Meldung.back()) > '.') {
        return Meldung + ".";
    }
    return Meldung;
}
