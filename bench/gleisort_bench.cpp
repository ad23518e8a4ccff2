// Measures the planning run on generated tables and on the hard sets, and prints the README's
// tables (Markdown).
//   gleisort_bench [--plot PLOTDATEN]
//                             full measurement; the figures per size also into PLOTDATEN
//   gleisort_bench --kurz     a few tables only, to see that it still runs
//   gleisort_bench --saetze [PLOTDATEN]
//                             the hard sets and the sizes only (the second table); the figures
//                             per size also into PLOTDATEN, for bench/zeichne.sh
//   gleisort_bench --saetze-bis N
//                             the same for the sizes up to N groups only
//   gleisort_bench --haerte   the hard sets and the fresh hardness search only, without the
//                             generated tables of each size
//   gleisort_bench --satz DATEI
//                             one table file (pruefhilfen/tabellendatei.h) measured like the hard
//                             sets, for example one that the hardness search wrote
// Every form above runs the fresh hardness search too (not --satz), at 10, 16, 24 and 40 groups
// per station (--kurz: 10 and 16, with a tiny budget), and takes these options after it:
//   --haerte-budget B         search steps per size, spread over its climbs (default: 10^9 at
//                             10 and 16 groups, 5 * 10^8 at 24, 2 * 10^8 at 40)
//   --haerte-saat S           the climbs' first seed (default 1)
//   --haerte-klettern K       climbs per size (default 10)
//   --haerte-ordner ORDNER    where it writes the tables it found (default: the build's bench
//                             folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "planner/planungslauf.h"
#include "planner/suchspeicher.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/haertesuche.h"
#include "pruefhilfen/tabellendatei.h"
#include "trainfile/zugdaten_schreiben.h"

namespace {

struct TLauf {
    double Mikrosekunden;
    std::uint64_t Schritte;
    std::vector<TVeroeffentlichung> Plaene;
};

// The task that the measurements plan.
TAufgabe Geladen;

// One search memory for the measured fast runs, as the window keeps one for its runs; the first
// run in the process (cold memory) is measured on its own.
std::shared_ptr<TSuchspeicher> Behalten = std::make_shared<TSuchspeicher>();

TLaufErgebnis BerechneBehalten(const TAufgabe& Aufgabe, TPlanAnzeige& Anzeige) {
    TPlanungslauf Lauf(Aufgabe, Anzeige);
    Lauf.SetzeSuchspeicher(Behalten);
    Lauf.Berechne();
    return Lauf.Ergebnis();
}

TLauf Miss(TLaufErgebnis (*Berechne)(const TAufgabe&, TPlanAnzeige&)) {
    TPlanAufzeichnung Aufzeichnung;
    const auto Beginn = std::chrono::steady_clock::now();
    const TLaufErgebnis Zahlen = Berechne(Geladen, Aufzeichnung);
    const auto Ende = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::micro>(Ende - Beginn).count(), Zahlen.Suchschritte,
            std::move(Aufzeichnung.Veroeffentlichungen)};
}

// The literal run on Geladen, timed like Miss; nothing where it needs more than Grenze
// steps.
std::optional<TLauf> MissLiteral(std::uint64_t Grenze) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Geladen.ZugTabelle, Geladen.GruppenAnzahl, Aufzeichnung);
    Lauf.SetzeSchrittgrenze(Grenze);
    const auto Beginn = std::chrono::steady_clock::now();
    Lauf.BerechneLiteral();
    const auto Ende = std::chrono::steady_clock::now();
    if (Lauf.Abgebrochen()) {
        return std::nullopt;
    }
    return TLauf{std::chrono::duration<double, std::micro>(Ende - Beginn).count(), Lauf.Schritte(),
                 std::move(Aufzeichnung.Veroeffentlichungen)};
}

// Replays every publication on Geladen; false (and a message) at the first finding.
bool SpieleNach(const TLauf& Lauf, const char* Satz, int Tabelle, std::size_t& Nachgespielt) {
    for (const TVeroeffentlichung& Plan : Lauf.Plaene) {
        const TWiedergabe W = SpieleAb(Geladen.ZugTabelle, Geladen.GruppenAnzahl, Plan);
        if (W.Befund) {
            std::fprintf(stderr, "%s, Tabelle %d: Schritt %zu: %s\n", Satz, Tabelle,
                         W.Befund->Schritt, W.Befund->Meldung.c_str());
            return false;
        }
        ++Nachgespielt;
    }
    return true;
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Quantil(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

double Maximum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

long SpitzeMiB() {
    rusage Nutzung{};
    getrusage(RUSAGE_SELF, &Nutzung);
    return Nutzung.ru_maxrss / 1024;
}

// What a worker reports of one table.
struct TTabellenmessung {
    double Mikrosekunden;
    std::uint64_t Schritte;
    bool MitPlan;
    bool Gestoppt; // by the time limit: the time is a lower bound
};

// A run on the loaded task stops after this long; the benchmark must end.
constexpr std::chrono::seconds Zeitgrenze{120};

// Measures tables Erste, Erste + Schritt, ... of Satz, each at its fastest of Wiederholungen runs
// (one run where the first takes more than 0.3 s), replays every publication, and writes one
// record per table, then its peak memory, to Ausgang. Runs in a child process.
[[noreturn]] void Arbeite(const std::string& Name, const std::vector<TAufgabe>& Satz,
                          std::size_t Erste, std::size_t Schritt, int Wiederholungen, int Ausgang) {
    std::size_t Nachgespielt = 0;
    // One search memory for the child's runs, which reuse what the runs before touched.
    const auto Speicher = std::make_shared<TSuchspeicher>();
    for (std::size_t i = Erste; i < Satz.size(); i += Schritt) {
        Geladen = Satz[i];
        TTabellenmessung m{};
        for (int w = 0; w < Wiederholungen && (w == 0 || m.Mikrosekunden < 300000); ++w) {
            TPlanAufzeichnung Aufzeichnung;
            TPlanungslauf Lauf(Geladen.ZugTabelle, Geladen.GruppenAnzahl, Aufzeichnung);
            Lauf.SetzeSuchspeicher(Speicher);
            Lauf.SetzeZeitlimit(Zeitgrenze);
            // One core per child process; gleisort_kerne measures long trains on all cores.
            Lauf.SetzeThreads(1);
            const auto Beginn = std::chrono::steady_clock::now();
            Lauf.Berechne();
            const auto Ende = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(Ende - Beginn).count();
            TLauf Ergebnis{us, Lauf.Schritte(), std::move(Aufzeichnung.Veroeffentlichungen)};
            if (w == 0 && !SpieleNach(Ergebnis, Name.c_str(), static_cast<int>(i), Nachgespielt)) {
                std::_Exit(1);
            }
            m = {w == 0 ? us : std::min(m.Mikrosekunden, us), Lauf.Schritte(),
                 !Ergebnis.Plaene.empty(), Lauf.Abgebrochen()};
            if (m.Gestoppt) {
                break;
            }
        }
        if (write(Ausgang, &m, sizeof m) != sizeof m) {
            std::_Exit(1);
        }
    }
    const long Spitze = SpitzeMiB();
    if (write(Ausgang, &Spitze, sizeof Spitze) != sizeof Spitze) {
        std::_Exit(1);
    }
    std::_Exit(0);
}

struct TSatzergebnis {
    std::vector<double> Zeiten; // ms
    std::uint64_t MaxSchritte = 0;
    std::uint64_t MedianSchritte = 0;
    std::vector<std::uint64_t> SchritteJeTabelle; // in the set's order
    std::size_t MitPlan = 0;
    std::size_t Gestoppt = 0;
    long SpitzeMiB = 0; // of the largest worker
};

// One set, spread over Arbeiter child processes that run at once, one core each; each table's
// time is its own run's. Peak memory is that of the worker that needed most.
TSatzergebnis MissSatz(const std::string& Name, const std::vector<TAufgabe>& Satz, int Arbeiter,
                       int Wiederholungen) {
    std::fflush(stdout);
    struct TKind {
        pid_t Pid;
        int Eingang;
    };
    std::vector<TKind> Kinder;
    for (int a = 0; a < Arbeiter; ++a) {
        int Rohr[2];
        if (pipe(Rohr) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        const pid_t Pid = fork();
        if (Pid < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (Pid == 0) {
            close(Rohr[0]);
            Arbeite(Name, Satz, static_cast<std::size_t>(a), static_cast<std::size_t>(Arbeiter),
                    Wiederholungen, Rohr[1]);
        }
        close(Rohr[1]);
        Kinder.push_back({Pid, Rohr[0]});
    }
    const auto LiesGanz = [](int fd, void* Ziel, std::size_t n) {
        auto* p = static_cast<char*>(Ziel);
        while (n > 0) {
            const ssize_t k = read(fd, p, n);
            if (k <= 0) {
                return false;
            }
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    };
    TSatzergebnis E;
    E.SchritteJeTabelle.resize(Satz.size());
    std::vector<double> Schritte;
    for (int a = 0; a < Arbeiter; ++a) {
        const TKind& k = Kinder[static_cast<std::size_t>(a)];
        bool Gut = true;
        for (std::size_t i = static_cast<std::size_t>(a); i < Satz.size() && Gut;
             i += static_cast<std::size_t>(Arbeiter)) {
            TTabellenmessung m;
            Gut = LiesGanz(k.Eingang, &m, sizeof m);
            if (Gut) {
                E.Zeiten.push_back(m.Mikrosekunden / 1000);
                Schritte.push_back(static_cast<double>(m.Schritte));
                E.SchritteJeTabelle[i] = m.Schritte;
                E.MaxSchritte = std::max(E.MaxSchritte, m.Schritte);
                E.MitPlan += m.MitPlan;
                E.Gestoppt += m.Gestoppt;
            }
        }
        long Spitze = 0;
        Gut = Gut && LiesGanz(k.Eingang, &Spitze, sizeof Spitze);
        E.SpitzeMiB = std::max(E.SpitzeMiB, Spitze);
        close(k.Eingang);
        int Status = 0;
        waitpid(k.Pid, &Status, 0);
        if (!Gut || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            std::fprintf(stderr, "%s: Messung fehlgeschlagen\n", Name.c_str());
            std::exit(1);
        }
    }
    E.MedianSchritte = static_cast<std::uint64_t>(Median(Schritte));
    return E;
}

void DruckeZeile(const std::string& Name, std::size_t Tabellen, const TSatzergebnis& E) {
    std::string Langsamster = std::to_string(Maximum(E.Zeiten));
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.2f ms", Maximum(E.Zeiten));
    Langsamster = Text;
    if (E.Gestoppt > 0) {
        std::snprintf(Text, sizeof Text, "> %lld s (%zu gestoppt)",
                      static_cast<long long>(Zeitgrenze.count()), E.Gestoppt);
        Langsamster = Text;
    }
    std::printf("| %s | %zu (%zu) | %s | %.2f ms | %.3f ms | %llu | %ld MiB |\n", Name.c_str(),
                Tabellen, E.MitPlan, Langsamster.c_str(), Quantil(E.Zeiten, 0.99), Median(E.Zeiten),
                static_cast<unsigned long long>(E.MaxSchritte), E.SpitzeMiB);
    std::fflush(stdout);
}

struct THaerteOptionen {
    std::uint64_t Budget = 0; // for every size; 0: BudgetFuer's own
    std::uint64_t Saat = 1;
    std::uint32_t Klettern = 10; // climbs per size, each on its own thread
    std::string Ordner = HAERTE_ORDNER;

    // Some minutes for all four sizes on today's machine: the longer the trains, the more a
    // step costs.
    std::uint64_t BudgetFuer(std::uint32_t Gruppen) const {
        if (Budget != 0) {
            return Budget;
        }
        return Gruppen <= 16 ? 1000000000 : Gruppen <= 24 ? 500000000 : 200000000;
    }
};

// What the fresh search found at one size, and the hardest table's runs.
struct THaerteFund {
    std::uint32_t Gruppen = 0;
    std::uint64_t Budget = 0;
    std::uint64_t Schritte = 0;
    std::vector<double> Zeiten;    // ms, one per run of the hardest table on all cores
    std::vector<double> EinThread; // the same on one thread
    std::uint64_t SchritteEinThread = 0;
    bool Gestoppt = false;
    bool GestopptEinThread = false;
    std::string Datei;
};

// Writes what the climbs found: all of them as a table file, the hardest also as train data
// that gleisort-plan and the window load.
std::string SchreibeFunde(const THaerteOptionen& Optionen, const THaerteArt& Art,
                          const std::vector<TKletterErgebnis>& Ergebnisse) {
    const std::uint64_t Budget = Optionen.BudgetFuer(Art.Gruppen);
    std::error_code Fehler;
    std::filesystem::create_directories(Optionen.Ordner, Fehler);
    const std::string Basis = Optionen.Ordner + "/haerte" + std::to_string(Art.Gruppen);
    const std::vector<std::string> Kopf = {
        "Hardest tables of " + std::to_string(Art.Gruppen) +
            " groups at each source that a fresh hardness search found against the build that "
            "wrote them,",
        "made with gleisort_bench --haerte --haerte-budget " + std::to_string(Budget) +
            " --haerte-saat " + std::to_string(Optionen.Saat) + ": " +
            std::to_string(Ergebnisse.size()) + " climbs of " +
            std::to_string(Budget / Ergebnisse.size()) + " steps, a run at most " +
            std::to_string(Art.Laufgrenze) + ".",
        "The comment above each table gives its seed and its steps in a run without that limit",
        "(stopped after " + std::to_string(Zeitgrenze.count()) + " s: its steps until then)."};
    if (!SchreibeHaerteDatei(Basis + ".txt", Kopf, Ergebnisse)) {
        std::fprintf(stderr, "%s.txt: nicht geschrieben\n", Basis.c_str());
        std::exit(1);
    }
    const TAufgabe& Haerteste = ::Haerteste(Ergebnisse).Beste;
    std::FILE* Datei = std::fopen((Basis + "_zugdaten.txt").c_str(), "wb");
    const std::string Bytes = SchreibeZugdaten(Haerteste.ZugTabelle, Haerteste.GruppenAnzahl);
    if (!Datei || std::fwrite(Bytes.data(), 1, Bytes.size(), Datei) != Bytes.size() ||
        std::fclose(Datei) != 0) {
        std::fprintf(stderr, "%s_zugdaten.txt: nicht geschrieben\n", Basis.c_str());
        std::exit(1);
    }
    return Basis + ".txt";
}

// A fresh hardness search at one size against this build, one thread a climb; then its tables
// measured like a hard set (the row goes to the table being printed), and the hardest of them,
// by its steps in that measurement, alone five times (three where a run takes over a second).
THaerteFund SucheHaerteUndMiss(std::uint32_t Gruppen, const THaerteOptionen& Optionen) {
    THaerteArt Art;
    Art.Gruppen = Gruppen;
    Art.AlleMutationen = true;
    // A climb need not spend its budget on a few runs of minutes.
    const std::uint64_t Budget = Optionen.BudgetFuer(Gruppen);
    const std::uint32_t Klettern = std::max(Optionen.Klettern, 1u);
    Art.Laufgrenze = std::max<std::uint64_t>(Budget / Klettern / 10, 1);
    const unsigned Arbeiter = std::clamp(std::thread::hardware_concurrency(), 1u, Klettern);
    std::vector<TKletterErgebnis> Ergebnisse =
        SucheHaerte(Art, Optionen.Saat, Klettern, Budget, Arbeiter);
    std::vector<TAufgabe> Satz;
    for (const TKletterErgebnis& E : Ergebnisse) {
        Satz.push_back(E.Beste);
    }
    const std::string Name = "frisch gesucht: " + std::to_string(Gruppen) + " Gruppen";
    const TSatzergebnis Gemessen = MissSatz(Name, Satz, 4, 3);
    DruckeZeile(Name, Satz.size(), Gemessen);
    // From here on a table counts with its steps without the climb's limit.
    for (std::size_t i = 0; i < Ergebnisse.size(); ++i) {
        Ergebnisse[i].Schritte = Gemessen.SchritteJeTabelle[i];
    }
    THaerteFund F;
    F.Gruppen = Gruppen;
    F.Budget = Budget;
    F.Datei = SchreibeFunde(Optionen, Art, Ergebnisse);

    const TAufgabe& Haerteste = ::Haerteste(Ergebnisse).Beste;
    // On all cores and on one thread, one after the other.
    for (const unsigned Threads : {TPlanungslauf::AlleKerne(), 1u}) {
        std::vector<double>& Zeiten = Threads == 1 ? F.EinThread : F.Zeiten;
        bool& Gestoppt = Threads == 1 ? F.GestopptEinThread : F.Gestoppt;
        for (int w = 0; w < (Zeiten.empty() || Zeiten[0] < 1000 ? 5 : 3) && !Gestoppt; ++w) {
            TPlanAufzeichnung Aufzeichnung;
            TPlanungslauf Lauf(Haerteste.ZugTabelle, Haerteste.GruppenAnzahl, Aufzeichnung);
            Lauf.SetzeZeitlimit(Zeitgrenze);
            Lauf.SetzeThreads(Threads);
            const auto Beginn = std::chrono::steady_clock::now();
            Lauf.Berechne();
            const auto Ende = std::chrono::steady_clock::now();
            Zeiten.push_back(std::chrono::duration<double, std::milli>(Ende - Beginn).count());
            (Threads == 1 ? F.SchritteEinThread : F.Schritte) = Lauf.Schritte();
            Gestoppt = Lauf.Abgebrochen();
        }
    }
    return F;
}

void DruckeHaerteste(const std::vector<THaerteFund>& Funde) {
    if (Funde.empty()) {
        return;
    }
    std::printf("\n| härteste Tabelle einer frischen Suche | Budget (Suchschritte) | "
                "Suchschritte, alle Kerne / ein Thread | schnellster Lauf, alle Kerne | Median "
                "der Läufe | schnellster Lauf, ein Thread | Median der Läufe | alle Kerne "
                "gegen einen | Datei |\n|---|---|---|---|---|---|---|---|---|\n");
    const auto Schnellster = [](const std::vector<double>& Zeiten, bool Gestoppt) {
        char Text[64];
        std::snprintf(Text, sizeof Text, "%.2f ms",
                      *std::min_element(Zeiten.begin(), Zeiten.end()));
        if (Gestoppt) {
            std::snprintf(Text, sizeof Text, "> %lld s (gestoppt)",
                          static_cast<long long>(Zeitgrenze.count()));
        }
        return std::string(Text);
    };
    for (const THaerteFund& F : Funde) {
        std::printf("| %u Gruppen je Bahnhof | %llu | %llu / %llu | %s | %.2f ms (%zu) | %s | %.2f "
                    "ms (%zu) | %.1f | %s |\n",
                    F.Gruppen, static_cast<unsigned long long>(F.Budget),
                    static_cast<unsigned long long>(F.Schritte),
                    static_cast<unsigned long long>(F.SchritteEinThread),
                    Schnellster(F.Zeiten, F.Gestoppt).c_str(), Median(F.Zeiten), F.Zeiten.size(),
                    Schnellster(F.EinThread, F.GestopptEinThread).c_str(), Median(F.EinThread),
                    F.EinThread.size(), Median(F.EinThread) / Median(F.Zeiten), F.Datei.c_str());
    }
    std::fflush(stdout);
}

void DruckeKopf() {
    std::printf("\n| Satz | Tabellen (mit Plan) | langsamster | 99. Perzentil | Median | "
                "meiste Suchschritte | Spitzenspeicher |\n|---|---|---|---|---|---|---|\n");
}

// What the second table measures.
struct TSaetze {
    bool Kurz = false;
    bool Fest = true;    // the hard sets of pruefhilfen/tabellen
    bool Erzeugt = true; // generated tables of each size
    std::uint32_t BisGruppen = 40;
    const char* Plotdaten = nullptr;
    THaerteOptionen Haerte;
};

// The hard sets, the fresh hardness search at 10, 16, 24 and 40 groups, and generated tables of
// each size (types 2 to 8, counts 1 to 6, demand fitted to supply). Plotdaten, if given,
// receives one line per size for bench/zeichne.sh.
void MissSaetze(const TSaetze& Art) {
    DruckeKopf();
    const bool Kurz = Art.Kurz;
    const int Wiederholungen = Kurz ? 1 : 3;
    for (const char* Datei : {"hart10.txt", "hart16.txt", "hart24.txt"}) {
        if (!Art.Fest) {
            break;
        }
        std::vector<TAufgabe> Satz = LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Datei);
        if (Kurz) {
            Satz.resize(std::min<std::size_t>(Satz.size(), 1));
        }
        DruckeZeile(std::string("hart: ") + Datei, Satz.size(),
                    MissSatz(Datei, Satz, Kurz ? 1 : 4, Wiederholungen));
    }
    std::vector<THaerteFund> Funde;
    for (const std::uint32_t Gruppen : {10u, 16u, 24u, 40u}) {
        if ((Kurz && Gruppen > 16) || Gruppen > Art.BisGruppen) {
            break;
        }
        Funde.push_back(SucheHaerteUndMiss(Gruppen, Art.Haerte));
    }
    std::FILE* Plot = Art.Plotdaten ? std::fopen(Art.Plotdaten, "w") : nullptr;
    if (Plot) {
        std::fprintf(Plot, "# Gruppen Median_ms Langsamster_ms Median_Schritte Meiste_Schritte "
                           "Haerteste_gesucht_ms Haerteste_gesucht_Schritte\n");
    }
    for (const std::uint32_t Gruppen : {10u, 16u, 24u, 32u, 40u}) {
        if (!Art.Erzeugt || (Kurz && Gruppen > 16) || Gruppen > Art.BisGruppen) {
            break;
        }
        std::mt19937_64 Zufall(1000 + Gruppen);
        std::vector<TAufgabe> Satz;
        for (int i = 0; i < (Kurz ? 3 : 200); ++i) {
            Satz.push_back(ErzeugePassendeAufgabe(Zufall, Gruppen, 2 + i % 7, 6));
        }
        const TSatzergebnis E = MissSatz(std::to_string(Gruppen) + " Gruppen", Satz,
                                         Kurz ? 1 : (Gruppen >= 32 ? 6 : 3), Wiederholungen);
        DruckeZeile(std::to_string(Gruppen) + " Gruppen je Bahnhof", Satz.size(), E);
        if (Plot) {
            std::fprintf(Plot, "%u %.4f %.4f %llu %llu", Gruppen, Median(E.Zeiten),
                         Maximum(E.Zeiten), static_cast<unsigned long long>(E.MedianSchritte),
                         static_cast<unsigned long long>(E.MaxSchritte));
            const auto F =
                std::find_if(Funde.begin(), Funde.end(),
                             [Gruppen](const THaerteFund& f) { return f.Gruppen == Gruppen; });
            if (F != Funde.end()) {
                std::fprintf(Plot, " %.4f %llu\n", Median(F->Zeiten),
                             static_cast<unsigned long long>(F->Schritte));
            } else {
                std::fprintf(Plot, " NaN NaN\n");
            }
        }
    }
    if (Plot) {
        std::fclose(Plot);
    }
    DruckeHaerteste(Funde);
}

std::uint64_t Zahl(const char* Text) {
    char* Ende = nullptr;
    const unsigned long long Wert = std::strtoull(Text, &Ende, 10);
    if (*Text == 0 || *Ende != 0) {
        std::fprintf(stderr, "gleisort_bench: keine Zahl: %s\n", Text);
        std::exit(64);
    }
    return Wert;
}

} // namespace

int main(int argc, char** argv) {
    TSaetze Saetze;
    bool NurSaetze = false;
    bool NurHaerte = false;
    const char* Satzdatei = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string Option = argv[i];
        const bool MitWert = i + 1 < argc;
        if (Option == "--kurz") {
            Saetze.Kurz = true;
        } else if (Option == "--plot" && MitWert) {
            Saetze.Plotdaten = argv[++i];
        } else if (Option == "--saetze") {
            NurSaetze = true;
            if (MitWert && std::strncmp(argv[i + 1], "--", 2) != 0) {
                Saetze.Plotdaten = argv[++i];
            }
        } else if (Option == "--saetze-bis" && MitWert) {
            NurSaetze = true;
            Saetze.BisGruppen =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(Zahl(argv[++i]), 40));
        } else if (Option == "--haerte") {
            NurHaerte = true;
        } else if (Option == "--satz" && MitWert) {
            Satzdatei = argv[++i];
        } else if (Option == "--haerte-budget" && MitWert) {
            Saetze.Haerte.Budget = std::max<std::uint64_t>(Zahl(argv[++i]), 1);
        } else if (Option == "--haerte-saat" && MitWert) {
            Saetze.Haerte.Saat = Zahl(argv[++i]);
        } else if (Option == "--haerte-klettern" && MitWert) {
            Saetze.Haerte.Klettern =
                static_cast<std::uint32_t>(std::clamp<std::uint64_t>(Zahl(argv[++i]), 1, 64));
        } else if (Option == "--haerte-ordner" && MitWert) {
            Saetze.Haerte.Ordner = argv[++i];
        } else {
            std::fprintf(stderr,
                         "Aufruf: gleisort_bench [--kurz | --plot DATEI | --saetze [DATEI] | "
                         "--saetze-bis N | --haerte | --satz DATEI] [--haerte-budget B] "
                         "[--haerte-saat S] [--haerte-klettern K] [--haerte-ordner ORDNER]\n");
            return 64;
        }
    }
    const bool Kurz = Saetze.Kurz;
    if (Kurz && Saetze.Haerte.Budget == 0) {
        Saetze.Haerte.Budget = 400000;
    }
    if (Satzdatei) {
        std::vector<TAufgabe> Satz;
        try {
            Satz = LiesTabellendatei(Satzdatei);
        } catch (const std::exception& Fehler) {
            std::fprintf(stderr, "gleisort_bench: %s\n", Fehler.what());
            return 1;
        }
        DruckeKopf();
        DruckeZeile(Satzdatei, Satz.size(), MissSatz(Satzdatei, Satz, 4, 3));
        return 0;
    }
    if (NurHaerte) {
        Saetze.Erzeugt = false;
    }
    if (NurHaerte || NurSaetze) {
        MissSaetze(Saetze);
        return 0;
    }
    const int Sieben = Kurz ? 3 : 40;
    const int Zehn = Kurz ? 20 : 1000;
    // The literal search gets at most this many steps a table (minutes on the worst tables).
    const std::uint64_t Grenze = Kurz ? 200000 : 20000000;

    // 1. Seven groups at every station: fast against literal, side by side.
    std::mt19937_64 Zufall(1);
    TErzeugung Art7;
    Art7.MinQuellgruppen = Art7.MaxQuellgruppen = 7;
    Art7.MaxZielgruppen = 7;
    Art7.ZielgruppenVoll = true;
    Art7.Typen = 4;
    std::vector<double> Verhaeltnisse;
    double SummeSchnell = 0;
    double SummeLiteral = 0;
    int Abgebrochen = 0;
    std::size_t Nachgespielt = 0;
    for (int i = 0; i < Sieben; ++i) {
        Geladen = ErzeugeAufgabe(Zufall, Art7);
        std::optional<TLauf> Gekappt = MissLiteral(Grenze);
        if (!Gekappt) {
            ++Abgebrochen;
            continue;
        }
        TLauf& Literal = *Gekappt;
        // Both sides at their fastest of several runs, so that a pause of another process on
        // the shared machine counts for neither: the literal search three times where that
        // takes less than a second, the fast one five times.
        for (int Wiederholung = 0; Wiederholung < 2 && Literal.Mikrosekunden < 300000;
             ++Wiederholung) {
            Literal.Mikrosekunden =
                std::min(Literal.Mikrosekunden, Miss(BerechneKopplungenLiteral).Mikrosekunden);
        }
        TLauf Schnell = Miss(BerechneBehalten);
        for (int Wiederholung = 0; Wiederholung < 4; ++Wiederholung) {
            Schnell.Mikrosekunden =
                std::min(Schnell.Mikrosekunden, Miss(BerechneBehalten).Mikrosekunden);
        }
        if (Schnell.Plaene != Literal.Plaene) {
            std::fprintf(stderr, "Abweichung bei Tabelle %d\n", i);
            return 1;
        }
        if (!SpieleNach(Schnell, "7 Gruppen", i, Nachgespielt)) {
            return 1;
        }
        Verhaeltnisse.push_back(Literal.Mikrosekunden / std::max(Schnell.Mikrosekunden, 0.001));
        SummeSchnell += Schnell.Mikrosekunden;
        SummeLiteral += Literal.Mikrosekunden;
    }

    // 2. Ten groups at every station, fast only.
    TErzeugung Art10;
    Art10.MinQuellgruppen = Art10.MaxQuellgruppen = 10;
    Art10.ZielgruppenVoll = true;
    std::vector<double> Alle, MitPlan, OhnePlan;
    std::uint64_t MaxSchritte = 0;
    double Erster = -1;
    for (int i = 0; i < Zehn; ++i) {
        Art10.Typen = 3 + i % 6; // 3 to 8 types
        Art10.MaxAnzahl = i % 3 == 0 ? 30 : 6;
        Geladen = ErzeugeAufgabe(Zufall, Art10);
        // Each table three times, its fastest run counts: the machine is shared, and a pause
        // of another process is no time of the planner's.
        TLauf Schnell = Miss(BerechneBehalten);
        const bool Kalt = Erster < 0 && !Schnell.Plaene.empty();
        if (Kalt) {
            Erster = Schnell.Mikrosekunden;
        }
        for (int Wiederholung = 0; Wiederholung < 2; ++Wiederholung) {
            Schnell.Mikrosekunden =
                std::min(Schnell.Mikrosekunden, Miss(BerechneBehalten).Mikrosekunden);
        }
        if (!SpieleNach(Schnell, "10 Gruppen", i, Nachgespielt)) {
            return 1;
        }
        Alle.push_back(Schnell.Mikrosekunden);
        (Schnell.Plaene.empty() ? OhnePlan : MitPlan).push_back(Schnell.Mikrosekunden);
        MaxSchritte = std::max(MaxSchritte, Schnell.Schritte);
    }

    std::printf("| Messung | Wert |\n|---|---|\n");
    std::printf("| 7 Gruppen: Tabellen verglichen (abgebrochen nach %llu wörtlichen Schritten) | "
                "%zu (%d) |\n",
                static_cast<unsigned long long>(Grenze), Verhaeltnisse.size(), Abgebrochen);
    std::printf("| 7 Gruppen: Median des Verhältnisses wörtlich/schnell je Tabelle | %.0f |\n",
                Median(Verhaeltnisse));
    std::printf("| 7 Gruppen: Gesamtzeit wörtlich / schnell | %.0f ms / %.2f ms = %.0f |\n",
                SummeLiteral / 1000, SummeSchnell / 1000,
                SummeLiteral / std::max(SummeSchnell, 0.001));
    std::printf("| 10 Gruppen: Tabellen (mit Plan / ohne) | %zu (%zu / %zu) |\n", Alle.size(),
                MitPlan.size(), OhnePlan.size());
    std::printf("| 10 Gruppen: langsamster Lauf | %.2f ms |\n", Maximum(Alle) / 1000);
    std::printf("| 10 Gruppen: 99. Perzentil | %.2f ms |\n", Quantil(Alle, 0.99) / 1000);
    std::printf("| 10 Gruppen: Median | %.3f ms |\n", Median(Alle) / 1000);
    std::printf("| 10 Gruppen: Median mit Plan | %.3f ms |\n", Median(MitPlan) / 1000);
    std::printf("| 10 Gruppen ohne Plan: Median / langsamster | %.4f ms / %.4f ms |\n",
                Median(OhnePlan) / 1000, Maximum(OhnePlan) / 1000);
    std::printf("| 10 Gruppen: erster Lauf mit Plan im Prozess (kalter Speicher) | %.2f ms |\n",
                Erster / 1000);
    std::printf("| 10 Gruppen: meiste Suchschritte eines Laufs | %llu |\n",
                static_cast<unsigned long long>(MaxSchritte));
    std::printf("| Veröffentlichungen nachgespielt, alle ohne Befund | %zu |\n", Nachgespielt);
    std::printf("| Spitzenspeicher des ganzen Prozesses | %ld MiB |\n", SpitzeMiB());
    MissSaetze(Saetze);
    return 0;
}
