// Measures the planning run of long trains on every core: generated tables of 24, 32 and 40
// groups and the hard sets, one table after the other in one process, each run with the given
// threads. Reports per set the median and slowest run, the slowest first publication, the last
// plan's identity against a run on one thread (--vergleich), and the process's peak memory.
//   gleisort_kerne [--threads N] [--tabellen K] [--vergleich] [--gruppen G]... [--ohne-hart]
//                  [--liste] [--tabelle I] [--datei SATZ]...
// --datei measures a set in the format of pruefhilfen/tabellendatei.h as well (as gleisort_haerte
// writes it), and then no generated sizes unless --gruppen names them.
// Default: all cores, 200 tables of each size, sizes 24, 32 and 40, and the hard sets.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "planner/suchspeicher.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/tabellendatei.h"

namespace {

using TUhr = std::chrono::steady_clock;

// A display that notes when its first plan arrived.
class TZeitAufzeichnung : public TPlanAufzeichnung {
public:
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        if (!Erste) {
            Erste = TUhr::now();
        }
        TPlanAufzeichnung::PlanZeigen(Plan);
    }
    std::optional<TUhr::time_point> Erste;
};

struct TMessung {
    double Ms = 0;
    double ErsteMs = 0; // first publication, 0 when none
    std::uint64_t Schritte = 0;
    bool Gestoppt = false;
    std::vector<TVeroeffentlichung> Plaene;
};

constexpr std::chrono::seconds Zeitgrenze{60};

// The search memory of all measured runs, one after another: as in the window, a run reuses
// what the runs before it touched.
TMessung Miss(const TAufgabe& Aufgabe, unsigned Threads,
              const std::shared_ptr<TSuchspeicher>& Speicher) {
    TZeitAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Aufzeichnung);
    Lauf.SetzeSuchspeicher(Speicher);
    Lauf.SetzeThreads(Threads);
    Lauf.SetzeZeitlimit(Zeitgrenze);
    const auto Beginn = TUhr::now();
    Lauf.Berechne();
    const auto Ende = TUhr::now();
    TMessung m;
    m.Ms = std::chrono::duration<double, std::milli>(Ende - Beginn).count();
    if (Aufzeichnung.Erste) {
        m.ErsteMs = std::chrono::duration<double, std::milli>(*Aufzeichnung.Erste - Beginn).count();
    }
    m.Schritte = Lauf.Schritte();
    m.Gestoppt = Lauf.Abgebrochen();
    m.Plaene = std::move(Aufzeichnung.Veroeffentlichungen);
    return m;
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long SpitzeMiB() {
    rusage Nutzung{};
    getrusage(RUSAGE_SELF, &Nutzung);
    return Nutzung.ru_maxrss / 1024;
}

struct TOptionen {
    unsigned Threads = TPlanungslauf::AlleKerne();
    std::size_t Tabellen = 200;
    bool Vergleich = false;
    bool Hart = true;
    bool Liste = false; // every table's time on stderr
    std::optional<std::size_t> Nur;
    std::vector<std::string> Dateien; // further sets in the format of pruefhilfen/tabellendatei.h
    std::vector<std::uint32_t> Gruppen;
};

// One set: each table once with Threads threads (and once with one thread for --vergleich);
// every publication is replayed.
bool MissSatz(const std::string& Name, const std::vector<TAufgabe>& Satz, const TOptionen& o) {
    std::vector<double> Zeiten, Erste;
    double Summe = 0, SummeEins = 0;
    std::size_t Gestoppt = 0, Gleich = 0;
    std::uint64_t MaxSchritte = 0;
    const auto Speicher = std::make_shared<TSuchspeicher>();
    for (std::size_t i = 0; i < Satz.size(); ++i) {
        if (o.Nur && *o.Nur != i) {
            continue;
        }
        const TMessung m = Miss(Satz[i], o.Threads, Speicher);
        if (o.Liste) {
            std::fprintf(stderr, "%s %zu: %.2f ms, %llu Schritte, %u Koppelvorgänge\n",
                         Name.c_str(), i, m.Ms, static_cast<unsigned long long>(m.Schritte),
                         m.Plaene.empty() ? 0u : m.Plaene.back().Daten.Kopplungen);
        }
        for (const TVeroeffentlichung& Plan : m.Plaene) {
            const TWiedergabe W = SpieleAb(Satz[i].ZugTabelle, Satz[i].GruppenAnzahl, Plan);
            if (W.Befund) {
                std::fprintf(stderr, "%s, Tabelle %zu: %s\n", Name.c_str(), i,
                             W.Befund->Meldung.c_str());
                return false;
            }
        }
        Zeiten.push_back(m.Ms);
        Summe += m.Ms;
        if (!m.Plaene.empty()) {
            Erste.push_back(m.ErsteMs);
        }
        Gestoppt += m.Gestoppt;
        MaxSchritte = std::max(MaxSchritte, m.Schritte);
        if (o.Vergleich) {
            const TMessung e = Miss(Satz[i], 1, Speicher);
            SummeEins += e.Ms;
            if (!m.Gestoppt && !e.Gestoppt) {
                if (m.Plaene.empty() != e.Plaene.empty() ||
                    (!m.Plaene.empty() && m.Plaene.back() != e.Plaene.back())) {
                    std::fprintf(stderr, "%s, Tabelle %zu: anderer letzter Plan mit einem Thread\n",
                                 Name.c_str(), i);
                    return false;
                }
                ++Gleich;
            }
        }
    }
    std::printf("| %s | %zu | %u | %.2f ms | %.2f ms | %.2f ms | %llu | %zu |", Name.c_str(),
                Satz.size(), o.Threads, Median(Zeiten),
                Zeiten.empty() ? 0.0 : *std::max_element(Zeiten.begin(), Zeiten.end()),
                Erste.empty() ? 0.0 : *std::max_element(Erste.begin(), Erste.end()),
                static_cast<unsigned long long>(MaxSchritte), Gestoppt);
    if (o.Vergleich) {
        std::printf(" %.1f (%zu gleich) |", SummeEins / std::max(Summe, 0.001), Gleich);
    }
    std::printf(" %ld MiB |\n", SpitzeMiB());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TOptionen o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc) {
            o.Threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--tabellen" && i + 1 < argc) {
            o.Tabellen = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--gruppen" && i + 1 < argc) {
            o.Gruppen.push_back(static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10)));
        } else if (a == "--tabelle" && i + 1 < argc) {
            o.Nur = std::strtoul(argv[++i], nullptr, 10);
        } else if (a == "--datei" && i + 1 < argc) {
            o.Dateien.push_back(argv[++i]);
        } else if (a == "--liste") {
            o.Liste = true;
        } else if (a == "--vergleich") {
            o.Vergleich = true;
        } else if (a == "--ohne-hart") {
            o.Hart = false;
        } else {
            std::fprintf(stderr, "unbekannt: %s\n", a.c_str());
            return 64;
        }
    }
    if (o.Gruppen.empty() && o.Dateien.empty()) {
        o.Gruppen = {24, 32, 40};
    }
    std::printf("| Satz | Tabellen | Threads | Median | langsamster | langsamste erste "
                "Veröffentlichung | meiste Suchschritte | gestoppt nach %lld s |%s "
                "Spitzenspeicher |\n|---|---|---|---|---|---|---|---|%s---|\n",
                static_cast<long long>(Zeitgrenze.count()),
                o.Vergleich ? " Zeit 1 Thread / Zeit N Threads |" : "", o.Vergleich ? "---|" : "");
    if (o.Hart) {
        for (const char* Datei : {"hart16.txt", "hart24.txt"}) {
            if (!MissSatz(std::string("hart: ") + Datei,
                          LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + Datei), o)) {
                return 1;
            }
        }
    }
    for (const std::string& Datei : o.Dateien) {
        if (!MissSatz(Datei, LiesTabellendatei(Datei), o)) {
            return 1;
        }
    }
    for (const std::uint32_t Gruppen : o.Gruppen) {
        // The generator and seeds of gleisort_bench's sizes: its tables are the first ones here.
        std::mt19937_64 Zufall(1000 + Gruppen);
        std::vector<TAufgabe> Satz;
        for (std::size_t i = 0; i < o.Tabellen; ++i) {
            Satz.push_back(ErzeugePassendeAufgabe(Zufall, Gruppen, 2 + i % 7, 6));
        }
        if (!MissSatz(std::to_string(Gruppen) + " Gruppen", Satz, o)) {
            return 1;
        }
    }
    return 0;
}
