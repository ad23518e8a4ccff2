// Measures the planning run on generated tables and on the hard sets, and prints the README's
// tables (Markdown).
//   gleisort_bench            full measurement
//   gleisort_bench --kurz     a few tables only, to see that it still runs
//   gleisort_bench --saetze   the hard sets and the sizes only (the second table)
#include <algorithm>
#include <chrono>
#include <cstdio>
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

// One set of tables, each timed at its fastest of Wiederholungen runs: one row of the second
// table. Measured in a child process of its own, so that its peak memory is its own.
void MissSatz(const std::string& Name, const std::vector<TAufgabe>& Satz, int Wiederholungen) {
    std::fflush(stdout);
    const pid_t Kind = fork();
    if (Kind < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (Kind > 0) {
        int Status = 0;
        waitpid(Kind, &Status, 0);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
            std::fprintf(stderr, "%s: Messung fehlgeschlagen\n", Name.c_str());
            std::exit(1);
        }
        return;
    }
    std::vector<double> Zeiten;
    std::uint64_t MaxSchritte = 0;
    std::size_t MitPlan = 0;
    std::size_t Nachgespielt = 0;
    for (std::size_t i = 0; i < Satz.size(); ++i) {
        Satz[i].Setze();
        TLauf Schnell = Miss(BerechneKopplungen);
        for (int w = 1; w < Wiederholungen; ++w) {
            Schnell.Mikrosekunden =
                std::min(Schnell.Mikrosekunden, Miss(BerechneKopplungen).Mikrosekunden);
        }
        if (!SpieleNach(Schnell, Name.c_str(), static_cast<int>(i), Nachgespielt)) {
            std::_Exit(1);
        }
        Zeiten.push_back(Schnell.Mikrosekunden);
        MaxSchritte = std::max(MaxSchritte, Schnell.Schritte);
        MitPlan += !Schnell.Plaene.empty();
    }
    std::printf("| %s | %zu (%zu) | %.2f ms | %.2f ms | %.3f ms | %llu | %ld MiB |\n", Name.c_str(),
                Satz.size(), MitPlan, Maximum(Zeiten) / 1000, Quantil(Zeiten, 0.99) / 1000,
                Median(Zeiten) / 1000, static_cast<unsigned long long>(MaxSchritte), SpitzeMiB());
    std::fflush(stdout);
    std::_Exit(0);
}

void MissSaetze(bool Kurz) {
    std::printf("\n| Satz | Tabellen (mit Plan) | langsamster | 99. Perzentil | Median | "
                "meiste Suchschritte | Spitzenspeicher |\n|---|---|---|---|---|---|---|\n");
    const int Wiederholungen = Kurz ? 1 : 3;
    for (const char* Datei : {"hart10.txt"}) {
        std::vector<TAufgabe> Satz = LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Datei);
        if (Kurz) {
            Satz.resize(std::min<std::size_t>(Satz.size(), 2));
        }
        MissSatz(std::string("hart: ") + Datei, Satz, Wiederholungen);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool Kurz = argc > 1 && std::strcmp(argv[1], "--kurz") == 0;
    if (argc > 1 && std::strcmp(argv[1], "--saetze") == 0) {
        MissSaetze(false);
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
    MissSaetze(Kurz);
    return 0;
}
