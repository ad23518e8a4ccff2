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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "planner/planungslauf.h"
#include "planner/wiedergabe.h"
#include "tests/aufzeichnung.h"
#include "tests/erzeuger.h"
#include "tests/tabellendatei.h"

namespace {

struct TLauf {
    double Mikrosekunden;
    std::uint64_t Schritte;
    std::vector<TVeroeffentlichung> Plaene;
};

TLauf Miss(void (*Berechne)()) {
    TPlanAufzeichnung Aufzeichnung;
    TAnzeigeEinsatz Einsatz(Aufzeichnung);
    const auto Beginn = std::chrono::steady_clock::now();
    Berechne();
    const auto Ende = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::micro>(Ende - Beginn).count(), Suchschritte,
            std::move(Aufzeichnung.Veroeffentlichungen)};
}

// The literal run on the loaded task, timed like Miss; nothing where it needs more than Grenze
// steps.
std::optional<TLauf> MissLiteral(std::uint64_t Grenze) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(ZugTabelle, GruppenAnzahl, Aufzeichnung);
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

// Replays every publication on the loaded table; false (and a message) at the first finding.
bool SpieleNach(const TLauf& Lauf, const char* Satz, int Tabelle, std::size_t& Nachgespielt) {
    for (const TVeroeffentlichung& Plan : Lauf.Plaene) {
        const TWiedergabe W = SpieleAb(ZugTabelle, GruppenAnzahl, Plan);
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
    for (std::size_t i = Erste; i < Satz.size(); i += Schritt) {
        Satz[i].Setze();
        TTabellenmessung m{};
        for (int w = 0; w < Wiederholungen && (w == 0 || m.Mikrosekunden < 300000); ++w) {
            TPlanAufzeichnung Aufzeichnung;
            TPlanungslauf Lauf(ZugTabelle, GruppenAnzahl, Aufzeichnung);
            Lauf.SetzeZeitlimit(Zeitgrenze);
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

// The hard sets, and generated tables of each size (types 2 to 8, counts 1 to 6, demand fitted
// to supply). Plotdaten, if given, receives one line per size for bench/zeichne.sh.
void MissSaetze(bool Kurz, const char* Plotdaten, std::uint32_t BisGruppen = 40) {
    std::printf("\n| Satz | Tabellen (mit Plan) | langsamster | 99. Perzentil | Median | "
                "meiste Suchschritte | Spitzenspeicher |\n|---|---|---|---|---|---|---|\n");
    const int Wiederholungen = Kurz ? 1 : 3;
    for (const char* Datei : {"hart10.txt", "hart16.txt", "hart24.txt"}) {
        std::vector<TAufgabe> Satz = LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Datei);
        if (Kurz) {
            Satz.resize(std::min<std::size_t>(Satz.size(), 1));
        }
        DruckeZeile(std::string("hart: ") + Datei, Satz.size(),
                    MissSatz(Datei, Satz, Kurz ? 1 : 4, Wiederholungen));
    }
    std::FILE* Plot = Plotdaten ? std::fopen(Plotdaten, "w") : nullptr;
    if (Plot) {
        std::fprintf(Plot, "# Gruppen Median_ms Langsamster_ms Median_Schritte Meiste_Schritte\n");
    }
    for (const std::uint32_t Gruppen : {10u, 16u, 24u, 32u, 40u}) {
        if ((Kurz && Gruppen > 16) || Gruppen > BisGruppen) {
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
            std::fprintf(Plot, "%u %.4f %.4f %llu %llu\n", Gruppen, Median(E.Zeiten),
                         Maximum(E.Zeiten), static_cast<unsigned long long>(E.MedianSchritte),
                         static_cast<unsigned long long>(E.MaxSchritte));
        }
    }
    if (Plot) {
        std::fclose(Plot);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool Kurz = argc > 1 && std::strcmp(argv[1], "--kurz") == 0;
    const char* Plotdaten = argc > 2 && std::strcmp(argv[1], "--plot") == 0 ? argv[2] : nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--saetze") == 0) {
        MissSaetze(false, argc > 2 ? argv[2] : nullptr);
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--saetze-bis") == 0) {
        MissSaetze(false, nullptr, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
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
        ErzeugeAufgabe(Zufall, Art7).Setze();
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
        TLauf Schnell = Miss(BerechneKopplungen);
        for (int Wiederholung = 0; Wiederholung < 4; ++Wiederholung) {
            Schnell.Mikrosekunden =
                std::min(Schnell.Mikrosekunden, Miss(BerechneKopplungen).Mikrosekunden);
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
        ErzeugeAufgabe(Zufall, Art10).Setze();
        // Each table three times, its fastest run counts: the machine is shared, and a pause
        // of another process is no time of the planner's.
        TLauf Schnell = Miss(BerechneKopplungen);
        const bool Kalt = Erster < 0 && !Schnell.Plaene.empty();
        if (Kalt) {
            Erster = Schnell.Mikrosekunden;
        }
        for (int Wiederholung = 0; Wiederholung < 2; ++Wiederholung) {
            Schnell.Mikrosekunden =
                std::min(Schnell.Mikrosekunden, Miss(BerechneKopplungen).Mikrosekunden);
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
    MissSaetze(Kurz, Plotdaten);
    return 0;
}
