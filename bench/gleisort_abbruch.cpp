// Measures how long a cancel takes to stop a planning run: from TPlanungslauf::Abbrechen on one
// thread to the return of Berechne on the thread that runs it (as the window sees it when it
// waits for its worker). Each of the hard ten-group tables runs the fast search and the literal
// one in a thread of its own and is cancelled at a random moment within the run.
//   gleisort_abbruch [TABELLENDATEI]     default: the hard set pruefhilfen/tabellen/hart10.txt
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "pruefhilfen/tabellendatei.h"

namespace {

using TUhr = std::chrono::steady_clock;

double Millisekunden(TUhr::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

enum class TSuchart { Schnell, Literal };

void Rechne(TPlanungslauf& Lauf, TSuchart Art) {
    Art == TSuchart::Schnell ? Lauf.Berechne() : Lauf.BerechneLiteral();
}

// The time from the cancel to Berechne's return, or a negative value when the run had ended
// before the cancel came.
double MissAbbruch(const TAufgabe& A, TSuchart Art, TUhr::duration Warten) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
    TUhr::time_point Ende;
    std::thread Rechner([&] {
        Rechne(Lauf, Art);
        Ende = TUhr::now();
    });
    std::this_thread::sleep_for(Warten);
    const TUhr::time_point Abbruch = TUhr::now();
    Lauf.Abbrechen();
    Rechner.join();
    return Lauf.Abgebrochen() ? Millisekunden(Ende - Abbruch) : -1;
}

double Anteil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    const std::string Datei = argc > 1 ? argv[1] : std::string(HARTE_TABELLEN) + "/hart10.txt";
    const std::vector<TAufgabe> Aufgaben = LiesTabellendatei(Datei);
    std::mt19937_64 Zufall(13);
    std::vector<double> Schnell;
    std::vector<double> Literal;
    int ZuKurz = 0;
    for (const TAufgabe& A : Aufgaben) {
        // The fast search: its whole run timed first, the cancel somewhere in its first 90 %.
        TPlanAufzeichnung Aufzeichnung;
        TPlanungslauf Ganz(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
        const TUhr::time_point Beginn = TUhr::now();
        Ganz.Berechne();
        const TUhr::duration Dauer = TUhr::now() - Beginn;
        std::uniform_real_distribution<double> Zeitpunkt(0.0, 0.9);
        const double s =
            MissAbbruch(A, TSuchart::Schnell,
                        std::chrono::duration_cast<TUhr::duration>(Dauer * Zeitpunkt(Zufall)));
        s < 0 ? ++ZuKurz : (Schnell.push_back(s), 0);
        // The literal search runs for minutes on these tables: the cancel within 1 to 20 ms.
        std::uniform_int_distribution<int> Mikro(1000, 20000);
        const double l =
            MissAbbruch(A, TSuchart::Literal, std::chrono::microseconds(Mikro(Zufall)));
        l < 0 ? ++ZuKurz : (Literal.push_back(l), 0);
    }
    std::printf(
        "| Suche | Abbrüche | Median | 99. Perzentil | längster |\n|---|---|---|---|---|\n");
    for (const auto& [Name, Werte] : {std::pair{"schnell", &Schnell}, {"wörtlich", &Literal}}) {
        if (Werte->empty()) {
            continue;
        }
        std::printf("| %s | %zu | %.3f ms | %.3f ms | %.3f ms |\n", Name, Werte->size(),
                    Anteil(*Werte, 0.5), Anteil(*Werte, 0.99),
                    *std::max_element(Werte->begin(), Werte->end()));
    }
    std::printf("\nLäufe, die vor dem Abbruch fertig waren: %d\n", ZuKurz);
    return 0;
}
