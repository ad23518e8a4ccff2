// Hardness generator: the hill climbs of pruefhilfen/haertesuche.h, one after the other, each from
// its own seed.
//
//   gleisort_haerte [--gruppen N] [--typen T] [--anzahl A] [--mutationen M] [--saat S]
//                   [--laeufe L] [--grenze G] [--budget B] [--alle-mutationen 1]
//
// With --grenze a run stops after G steps and counts as G. With --budget a climb ends once its
// runs have taken B steps together (--mutationen 0: only then). --alle-mutationen 1 adds the
// mutations of the benchmark's own search (see THaerteArt).
// Prints one table line per climb (the format of pruefhilfen/tabellendatei.h), each after a comment
// with its seed and steps; climbs use the seeds S to S + L - 1. Without --typen a climb's
// table has 2 to 8 types, by its seed; counts are 1 to A (6 without --anzahl).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pruefhilfen/haertesuche.h"
#include "pruefhilfen/tabellendatei.h"

namespace {

std::uint64_t Zahl(const char* Text) {
    char* Ende = nullptr;
    const unsigned long long Wert = std::strtoull(Text, &Ende, 10);
    if (*Text == 0 || *Ende != 0 || Wert > 1000000000000ull) {
        std::fprintf(stderr, "gleisort_haerte: keine Zahl: %s\n", Text);
        std::exit(64);
    }
    return Wert;
}

} // namespace

int main(int argc, char** argv) {
    THaerteArt Art;
    std::uint64_t Mutationen = 400;
    std::uint64_t Saat = 1;
    std::uint64_t Laeufe = 1;
    std::uint64_t Budget = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string Option = argv[i];
        const std::uint64_t Wert = Zahl(argv[i + 1]);
        const auto Klein = static_cast<std::uint32_t>(std::min<std::uint64_t>(Wert, 1000000000));
        if (Option == "--gruppen") {
            Art.Gruppen = Klein;
        } else if (Option == "--typen") {
            Art.Typen = Klein;
        } else if (Option == "--mutationen") {
            Mutationen = Klein;
        } else if (Option == "--saat") {
            Saat = Wert;
        } else if (Option == "--laeufe") {
            Laeufe = Wert;
        } else if (Option == "--anzahl") {
            Art.MaxAnzahl = Klein;
        } else if (Option == "--grenze") {
            Art.Laufgrenze = Wert;
        } else if (Option == "--budget") {
            Budget = Wert;
        } else if (Option == "--alle-mutationen") {
            Art.AlleMutationen = Wert != 0;
        } else {
            std::fprintf(stderr, "gleisort_haerte: unbekannte Option %s\n", Option.c_str());
            return 64;
        }
    }
    if (argc % 2 == 0 || Art.Gruppen < 1 || Art.Gruppen > MaxGruppen || Art.Typen > 8 ||
        Art.MaxAnzahl < 1 || (Mutationen == 0 && Budget == 0)) {
        std::fprintf(stderr,
                     "Aufruf: gleisort_haerte [--gruppen 1..%zu] [--typen 1..8] [--anzahl A] "
                     "[--mutationen M] [--saat S] [--laeufe L] [--grenze G] [--budget B] "
                     "[--alle-mutationen 1]\n",
                     MaxGruppen);
        return 64;
    }
    for (std::uint64_t s = Saat; s < Saat + Laeufe; ++s) {
        const TKletterErgebnis E = Klettere(s, Art, static_cast<std::uint32_t>(Mutationen), Budget);
        std::printf("# Saat %llu, %u Typen: %llu Suchschritte\n%s\n",
                    static_cast<unsigned long long>(s), E.Typen,
                    static_cast<unsigned long long>(E.Schritte), TabellenZeile(E.Beste).c_str());
        std::fflush(stdout);
    }
    return 0;
}
