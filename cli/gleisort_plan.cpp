// gleisort-plan: loads a train data file, prints the four stations' summaries and the plan with
// the fewest coupling operations, for terminals, scripts and printing.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/planjson.h"
#include "planner/argumente.h"
#include "planner/aufzeichnung.h"
#include "planner/plantext.h"
#include "planner/planungslauf.h"
#include "planner/programm.h"
#include "planner/warnungen.h"
#include "planner/zugtabelle.h"
#include "trainfile/speichern.h"
#include "trainfile/zugdaten.h"

namespace {

constexpr std::string_view Aufruf =
    "Aufruf: gleisort-plan [--alle] [--json] [--statistik] [--zeitlimit SEKUNDEN]\n"
    "                      [--threads N] DATEI\n"
    "        gleisort-plan --pruefen DATEI\n"
    "Lädt die Zugdaten aus DATEI und gibt den Kopplungsplan mit den wenigsten\n"
    "Koppelvorgängen aus.\n"
    "\n"
    "  --alle        jeden Plan ausgeben, den die Suche nacheinander findet\n"
    "  --json        Aufgabe und Plan als ein JSON-Objekt ausgeben\n"
    "  --statistik   Suchschritte und Rechenzeit auf der Fehlerausgabe melden\n"
    "  --zeitlimit SEKUNDEN\n"
    "                die Suche nach so vielen Sekunden (z. B. 0.5) abbrechen und den\n"
    "                besten bis dahin gefundenen Plan ausgeben\n"
    "  --threads N   lange Züge (mehr als 10 Gruppen) mit N Threads planen\n"
    "                (Vorgabe: alle Kerne); der Plan ist für jedes N derselbe\n"
    "  --pruefen     nur laden und melden, ob DATEI gültige Zugdaten enthält\n"
    "  --help        diese Hilfe anzeigen\n"
    "  --version     die Version anzeigen\n"
    "\n"
    "Rückgabewerte: 0 Plan gefunden (mit --pruefen: Zugdaten gültig), 1 kein Plan\n"
    "gefunden, 2 Zugdaten nicht lesbar, 3 Zeitlimit erreicht, 4 durch SIGINT oder\n"
    "SIGTERM abgebrochen (Strg+C; ein zweites Signal beendet sofort), 64 falscher\n"
    "Aufruf, 70 interner Fehler (etwa zu wenig Arbeitsspeicher), 74 Ausgabe\n"
    "fehlgeschlagen.\n";

// Longest time limit taken: beyond it a limit would not fit the clock's range.
constexpr std::uint64_t MaxZeitlimitSekunden = 1'000'000'000;
// Most threads taken: far beyond any machine's cores, and each one costs memory.
constexpr unsigned MaxThreads = 1024;

struct TOptionen {
    bool Alle = false;
    bool Statistik = false;
    bool Json = false;
    bool Pruefen = false;
    std::optional<std::chrono::nanoseconds> Zeitlimit;
    std::optional<unsigned> Threads;
    bool MitDatei = false;
    std::string Datei;
};

// Seconds as digits with an optional fraction behind '.' or ',' (0.5, 2, 1,25); nothing for
// any other text. Digits beyond nanoseconds are dropped.
std::optional<std::chrono::nanoseconds> LiesZeitlimit(std::string_view Text) {
    std::uint64_t Sekunden = 0;
    std::uint64_t Nano = 0;
    std::uint64_t Stelle = 100'000'000;
    bool Ziffern = false;
    bool Bruch = false;
    for (const char c : Text) {
        if ((c == '.' || c == ',') && !Bruch) {
            Bruch = true;
        } else if (c >= '0' && c <= '9') {
            const auto d = static_cast<std::uint64_t>(c - '0');
            Ziffern = true;
            if (!Bruch) {
                Sekunden = Sekunden * 10 + d;
                if (Sekunden > MaxZeitlimitSekunden) {
                    return std::nullopt;
                }
            } else {
                Nano += d * Stelle;
                Stelle /= 10;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!Ziffern) {
        return std::nullopt;
    }
    return std::chrono::seconds(Sekunden) + std::chrono::nanoseconds(Nano);
}

// A count of threads as digits, 1 to MaxThreads; nothing for any other text.
std::optional<unsigned> LiesThreads(std::string_view Text) {
    unsigned n = 0;
    for (const char c : Text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > MaxThreads) {
            return std::nullopt;
        }
    }
    if (Text.empty() || n == 0) {
        return std::nullopt;
    }
    return n;
}

// An option that takes a value, and how its value is read.
template <typename T> struct TWertOption {
    TOptionsBeschreibung Option;
    std::optional<T> (*Lies)(std::string_view Text);
    std::string (*Ungueltig)(const std::string& Wert); // why Lies did not take it
};

const TWertOption<std::chrono::nanoseconds> ZeitlimitOption = {
    {"--zeitlimit", "SEKUNDEN"}, LiesZeitlimit, [](const std::string& Wert) {
        return "ungültiges Zeitlimit " + Wert + " (Sekunden wie 0.5 erwartet)";
    }};

const TWertOption<unsigned> ThreadsOption = {
    {"--threads", "N"}, LiesThreads, [](const std::string& Wert) {
        return "ungültige Anzahl Threads " + Wert + " (eine Zahl von 1 bis " +
               std::to_string(MaxThreads) + " erwartet)";
    }};

constexpr std::string_view Hilfe = "--help";
constexpr std::string_view Version = "--version";
constexpr std::string_view Alle = "--alle";
constexpr std::string_view Json = "--json";
constexpr std::string_view Statistik = "--statistik";
constexpr std::string_view Pruefen = "--pruefen";

const TOptionsBeschreibung BekannteOptionen[] = {{Hilfe},
                                                 {Version},
                                                 {Alle},
                                                 {Json},
                                                 {Statistik},
                                                 {Pruefen},
                                                 ZeitlimitOption.Option,
                                                 ThreadsOption.Option};

// Whether Argument is the option. Then its value is read into Ziel, or Grund says why the call
// is wrong.
template <typename T>
bool NimmWert(const TWertOption<T>& Option, const TArgument& Argument, std::optional<T>& Ziel,
              std::string& Grund) {
    if (Argument.Name != Option.Option.Name) {
        return false;
    }
    Ziel = Option.Lies(Argument.Wert);
    if (!Ziel) {
        Grund = Option.Ungueltig(Argument.Wert);
    }
    return true;
}

// SIGINT and SIGTERM during the search end it as the time limit does; a second one ends the
// program at once. The handler only stores: a count, the signal, and the run's cancel, which is
// a lock-free atomic store.
volatile std::sig_atomic_t Signale = 0;
volatile std::sig_atomic_t Signal = 0;
std::atomic<TPlanungslauf*> SignalLauf{nullptr};
static_assert(std::atomic<TPlanungslauf*>::is_always_lock_free);

extern "C" void BeiSignal(int Nummer) {
    if (Signale != 0) {
        std::signal(Nummer, SIG_DFL);
        std::raise(Nummer);
        return;
    }
    Signal = Nummer;
    Signale = 1;
    if (TPlanungslauf* Lauf = SignalLauf.load()) {
        Lauf->Abbrechen();
    }
}

// The search of Lauf stops on the first SIGINT or SIGTERM while the guard lives.
class TSignalAbbruch {
public:
    explicit TSignalAbbruch(TPlanungslauf& Lauf) {
        SignalLauf.store(&Lauf);
        struct sigaction Aktion {};
        Aktion.sa_handler = BeiSignal;
        sigemptyset(&Aktion.sa_mask);
        // Also the other signal waits while the handler runs.
        sigaddset(&Aktion.sa_mask, SIGINT);
        sigaddset(&Aktion.sa_mask, SIGTERM);
        Aktion.sa_flags = SA_RESTART;
        sigaction(SIGINT, &Aktion, &AltInt);
        sigaction(SIGTERM, &Aktion, &AltTerm);
    }
    ~TSignalAbbruch() {
        // After the search a signal ends the program as usual; the run is gone after this.
        sigaction(SIGINT, &AltInt, nullptr);
        sigaction(SIGTERM, &AltTerm, nullptr);
        SignalLauf.store(nullptr);
    }
    TSignalAbbruch(const TSignalAbbruch&) = delete;
    TSignalAbbruch& operator=(const TSignalAbbruch&) = delete;

private:
    struct sigaction AltInt {};
    struct sigaction AltTerm {};
};

// What stopped a run that was cut short, for its messages.
std::string AbbruchGrund() {
    if (Signale == 0) {
        return "Zeitlimit erreicht";
    }
    return Signal == SIGINT ? "Abgebrochen durch SIGINT" : "Abgebrochen durch SIGTERM";
}

void DruckeVeroeffentlichung(const TVeroeffentlichung& Plan) {
    std::cout << PlanText(Plan);
}

// The task in the file, or nothing after the loader's message.
std::optional<TAufgabe> Lade(const std::string& Datei) {
    try {
        return LadeZugdaten(Datei);
    } catch (const TEAFehler& Fehler) {
        // With the place where the data stopped making sense, as the window names it.
        std::cerr << "gleisort-plan: " << MitOrt(Fehler) << '\n';
        return std::nullopt;
    }
}

void DruckeUebersicht(const TAufgabe& Aufgabe) {
    for (TStation Station = Produdorf; Station <= Verberau; ++Station) {
        std::cout << StationsName(Station) << ": " << Aufgabe.ZugText(Station) << '\n';
    }
}

// For scripts that make files: what was read, and whether the file loads.
int Pruefe(const TOptionen& Optionen) {
    const std::optional<TAufgabe> Aufgabe = Lade(Optionen.Datei);
    if (!Aufgabe) {
        return LadenFehlgeschlagen;
    }
    DruckeUebersicht(*Aufgabe);
    std::cout << "Zugdaten gültig\n";
    // Valid, but most likely not the file that was meant.
    if (OhneGruppen(Aufgabe->GruppenAnzahl)) {
        std::cerr << "gleisort-plan: Warnung: " << MitPunkt(OhneGruppenText) << '\n';
    }
    return MitPlan;
}

int Plane(const TOptionen& Optionen) {
    const std::optional<TAufgabe> Aufgabe = Lade(Optionen.Datei);
    if (!Aufgabe) {
        return LadenFehlgeschlagen;
    }
    // The JSON holds the summaries itself.
    if (!Optionen.Json) {
        DruckeUebersicht(*Aufgabe);
        std::cout << '\n';
    }

    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(*Aufgabe, Aufzeichnung);
    if (Optionen.Zeitlimit) {
        Lauf.SetzeZeitlimit(*Optionen.Zeitlimit);
    }
    if (Optionen.Threads) {
        Lauf.SetzeThreads(*Optionen.Threads);
    }
    const auto Beginn = std::chrono::steady_clock::now();
    {
        const TSignalAbbruch Signalwache(Lauf);
        Lauf.Berechne();
    }
    const auto Dauer = std::chrono::steady_clock::now() - Beginn;

    const auto& Plaene = Aufzeichnung.Veroeffentlichungen;
    // A complete run without a plan says why; a run cut short has not looked at every plan.
    std::vector<std::string> Gruende;
    if (Plaene.empty() && !Lauf.Abgebrochen()) {
        Gruende = GruendeOhnePlan(Aufgabe->ZugTabelle, Aufgabe->GruppenAnzahl);
    }
    if (Optionen.Json) {
        std::cout << AusgabeAlsJson(*Aufgabe, Plaene, Optionen.Alle, Lauf.Abgebrochen(),
                                    Lauf.UntereSchranke(), Gruende)
                         .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    } else if (Plaene.empty()) {
        std::cout << (!Lauf.Abgebrochen() ? "Kein Kopplungsplan gefunden\n"
                      : Signale != 0      ? "Kein Kopplungsplan bis zum Abbruch gefunden\n"
                                          : "Kein Kopplungsplan bis zum Zeitlimit gefunden\n");
    } else if (Optionen.Alle) {
        for (std::size_t i = 0; i < Plaene.size(); ++i) {
            if (i > 0) {
                std::cout << '\n';
            }
            DruckeVeroeffentlichung(Plaene[i]);
        }
    } else {
        DruckeVeroeffentlichung(Plaene.back());
    }
    std::cout.flush();
    for (const std::string& Grund : Gruende) {
        std::cerr << "gleisort-plan: " << Grund << '\n';
    }
    if (Lauf.Abgebrochen()) {
        // How far the plan may be from the best: the bound the search had proven by then.
        const std::string Mindestens = std::to_string(Lauf.UntereSchranke());
        std::cerr << (Plaene.empty()
                          ? "gleisort-plan: " + AbbruchGrund() +
                                ", die Suche wurde abgebrochen, bevor sie einen Plan fand; "
                                "mindestens " +
                                Mindestens + " Koppelvorgänge nötig.\n"
                          : "gleisort-plan: " + AbbruchGrund() + ": bester Plan " +
                                std::to_string(Plaene.back().Daten.Kopplungen) +
                                " Koppelvorgänge, mindestens " + Mindestens +
                                " nötig; der Plan ist der beste bis dahin gefundene, nicht "
                                "unbedingt der beste.\n");
    }
    if (Optionen.Statistik) {
        std::cerr << "Suchschritte: " << Lauf.Schritte() << '\n'
                  << "Rechenzeit: "
                  << std::chrono::duration_cast<std::chrono::microseconds>(Dauer).count()
                  << " µs\n";
        if (const TVerteilung v = Lauf.Verteilung(); v.Zurueckgestellt + v.Zerteilt != 0) {
            std::cerr << "Verteilung: zurückgestellte Stufen " << v.Zurueckgestellt
                      << " (ein anderer Thread durchsuchte sie gerade), in ihrer Runde geteilte "
                         "Stücke "
                      << v.Zerteilt << ", für ihren ersten Plan nachgesuchte Stücke "
                      << v.Nachgesucht << '\n';
        }
    }
    if (Lauf.Abgebrochen()) {
        return Signale != 0 ? Unterbrochen : ZeitlimitErreicht;
    }
    return Plaene.empty() ? OhnePlan : MitPlan;
}

// Output to a full disk or beyond ulimit -f: said on the error output, with the reason where
// the failed write has just left it in errno.
int AusgabeGescheitert(int Fehler) {
    std::cerr << "gleisort-plan: Ausgabe fehlgeschlagen"
              << (Fehler != 0 ? ": " + MitPunkt(Systemfehler(Fehler).what()) : std::string("."))
              << '\n';
    return AusgabeFehlgeschlagen;
}

// The help and the version: 0, or 74 and why.
int GibAus(std::string_view Text) {
    errno = 0;
    std::cout << Text;
    return std::cout.flush() ? MitPlan : AusgabeGescheitert(errno);
}

int FalschAufgerufen(const std::string& Grund) {
    std::cerr << "gleisort-plan: " << Grund << '\n' << Aufruf;
    return FalscherAufruf;
}

int Hauptteil(int argc, char** argv) {
    TOptionen Optionen;
    const std::vector<std::string> Argumente(argv + (argc > 0 ? 1 : 0), argv + argc);
    // In the order given: the first that answers or is wrong ends the reading.
    for (const TArgument& Argument : LiesArgumente(Argumente, BekannteOptionen)) {
        std::string Grund;
        if (Argument.Art == TArgument::TArt::Falsch) {
            return FalschAufgerufen(Argument.Wert);
        } else if (Argument.Art == TArgument::TArt::Datei) {
            Optionen.Datei = Argument.Wert;
            Optionen.MitDatei = true;
        } else if (Argument.Name == Hilfe) {
            return GibAus(Aufruf);
        } else if (Argument.Name == Version) {
            return GibAus("gleisort-plan " GLEISORT_VERSION "\n");
        } else if (Argument.Name == Alle) {
            Optionen.Alle = true;
        } else if (Argument.Name == Json) {
            Optionen.Json = true;
        } else if (Argument.Name == Statistik) {
            Optionen.Statistik = true;
        } else if (Argument.Name == Pruefen) {
            Optionen.Pruefen = true;
        } else if (NimmWert(ZeitlimitOption, Argument, Optionen.Zeitlimit, Grund) ||
                   NimmWert(ThreadsOption, Argument, Optionen.Threads, Grund)) {
            if (!Grund.empty()) {
                return FalschAufgerufen(Grund);
            }
        }
    }
    if (!Optionen.MitDatei) {
        return FalschAufgerufen("DATEI fehlt");
    }
    if (Optionen.Pruefen && (Optionen.Alle || Optionen.Statistik || Optionen.Json ||
                             Optionen.Zeitlimit || Optionen.Threads)) {
        return FalschAufgerufen("--pruefen plant nicht, --alle, --json, --statistik, "
                                "--zeitlimit und --threads passen nicht dazu");
    }

    int Ergebnis;
    try {
        Ergebnis = Optionen.Pruefen ? Pruefe(Optionen) : Plane(Optionen);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "gleisort-plan: Zu wenig Arbeitsspeicher.\n";
        return InternerFehler;
    } catch (const std::system_error& Fehler) {
        // The system's reason in German, as every other failure of the system.
        std::cout.flush();
        std::cerr << "gleisort-plan: Interner Fehler: "
                  << MitPunkt(Fehler.code().category() == std::system_category() ||
                                      Fehler.code().category() == std::generic_category()
                                  ? Systemfehler(Fehler.code().value()).what()
                                  : Fehler.what())
                  << '\n';
        return InternerFehler;
    } catch (const std::exception& Fehler) {
        // Nothing that the loader fills can get here; anything else is this program's fault.
        std::cout.flush();
        std::cerr << "gleisort-plan: Interner Fehler: " << MitPunkt(Fehler.what()) << '\n';
        return InternerFehler;
    }
    if (!std::cout.flush()) {
        return AusgabeGescheitert(0);
    }
    return Ergebnis;
}

} // namespace

int main(int argc, char** argv) {
    // Output beyond ulimit -f then fails as a write and gives 74, instead of ending the program.
    DateigroessenSignalAbschalten();
    const int Ergebnis = Hauptteil(argc, argv);
    // A message that could not be written is a failed output as well (2>/dev/full).
    if (!std::cerr.flush()) {
        return AusgabeFehlgeschlagen;
    }
    return Ergebnis;
}
