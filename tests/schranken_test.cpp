// The fast search's cuts against the exact cheapest completion over full states: at every state
// that a search can enter, its lower bound never exceeds the exact cost, and states that share a
// key in the table of explored states share their exact cost.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "planner/suche.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/tabellendatei.h"
#include "tests/exakt.h"
#include "tests/hilfen.h"

namespace {

struct TPruefung {
    std::size_t Zustaende = 0;
    std::size_t Scharf = 0;            // states whose bound equals the exact cost
    std::size_t GleicheSchluessel = 0; // states whose key another state had before
};

std::string Schluesseltext(const TSchluessel& z) {
    return std::string(reinterpret_cast<const char*>(z.Worte.data()), sizeof z.Worte);
}

// Both root calls' state spaces, every state checked; false when the table has more states than
// Max (nothing is then counted).
bool Pruefe(const TAufgabe& Aufgabe, std::size_t Max, TPruefung& p) {
    std::map<std::string, std::uint32_t> KostenJeSchluessel;
    TPruefung Hier;
    const auto Besuch = [&](const TZugTabelle& Tabelle, const TStufe& s, std::uint32_t Exakt) {
        const TStufenblick b = BlickeAufStufe(Tabelle, Aufgabe.GruppenAnzahl, s.Ziel, s.Quelle,
                                              s.AnderesZiel, s.AndereQuelle, s.WechselFrei);
        ++Hier.Zustaende;
        if (Exakt >= KeineVollendung) {
            return;
        }
        ASSERT_LE(b.Schranke, Exakt)
            << "bound above the cheapest completion: "
            << TabellenZeile({Tabelle, Aufgabe.GruppenAnzahl}) << " Ziel " << int(s.Ziel)
            << " Quelle " << int(s.Quelle) << " frei " << s.WechselFrei;
        Hier.Scharf += b.Schranke == Exakt;
        const auto [i, Neu] = KostenJeSchluessel.try_emplace(Schluesseltext(b.Schluessel), Exakt);
        if (!Neu) {
            ++Hier.GleicheSchluessel;
            ASSERT_EQ(i->second, Exakt) << "one key, two cheapest completions: "
                                        << TabellenZeile({Tabelle, Aufgabe.GruppenAnzahl});
        }
    };
    TExakt Exakt(Aufgabe.GruppenAnzahl, Max, Besuch);
    Exakt.Kosten(Aufgabe.ZugTabelle, {Konsuweiler, Herstaellen, Verberau, Produdorf, true});
    Exakt.Kosten(Aufgabe.ZugTabelle, {Konsuweiler, Produdorf, Verberau, Herstaellen, true});
    if (!Exakt.Vollstaendig()) {
        return false;
    }
    p.Zustaende += Hier.Zustaende;
    p.Scharf += Hier.Scharf;
    p.GleicheSchluessel += Hier.GleicheSchluessel;
    return true;
}

#ifdef GLEISORT_SANITIZER_BUILD
constexpr int Teiler = 4;
#else
constexpr int Teiler = 1;
#endif

class SchrankenTest : public TKernTest {};

TEST_F(SchrankenTest, SmallTablesNeverAboveTheCheapestCompletion) {
    std::mt19937_64 Zufall(1414);
    TPruefung p;
    int Tabellen = 0;
    for (int i = 0; i < 400 / Teiler && !HasFatalFailure(); ++i) {
        TErzeugung Art;
        Art.MinQuellgruppen = 2;
        Art.MaxQuellgruppen = 3 + i % 5;
        Art.MaxZielgruppen = 1 + i % 6;
        Art.Typen = 2 + i % 4;
        Tabellen += Pruefe(ErzeugeAufgabe(Zufall, Art), 200000, p);
    }
    // Not hollow: most tables checked, many states, and both the bound and the keys at work.
    EXPECT_GT(Tabellen, 350 / Teiler);
    EXPECT_GT(p.Zustaende, 10000u / Teiler);
    EXPECT_GT(p.Scharf, p.Zustaende / 10);
    EXPECT_GT(p.GleicheSchluessel, 0u);
}

// Fitted demand, and the hard set's tables whose state space is small enough: in four parts,
// which run side by side, each with every fourth table of both.
constexpr int Teile = 4;
class ZehnGruppenTest : public TKernTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZehnGruppenTest, NeverAboveTheCheapestCompletion) {
    const int Teil = GetParam();
    std::mt19937_64 Zufall(1415);
    TPruefung p;
    int Tabellen = 0;
    for (int i = 0; i < 12 / Teiler && !HasFatalFailure(); ++i) {
        const TAufgabe A = ErzeugePassendeAufgabe(Zufall, 10, 2 + i % 4, 3);
        if (i % Teile == Teil) {
            Tabellen += Pruefe(A, 400000, p);
        }
    }
    const std::vector<TAufgabe> Hart =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart10.txt");
    for (std::size_t i = static_cast<std::size_t>(Teil);
         i < Hart.size() && Tabellen < 16 / Teiler / Teile && !HasFatalFailure(); i += Teile) {
        Tabellen += Pruefe(Hart[i], 400000, p);
    }
    EXPECT_GE(Tabellen, std::max(1, 8 / Teiler / Teile));
    EXPECT_GT(p.Zustaende, 100000u / Teiler / Teile);
    EXPECT_GT(p.Scharf, 0u);
}

INSTANTIATE_TEST_SUITE_P(Schranken, ZehnGruppenTest, ::testing::Range(0, Teile));

} // namespace

// Each source alone could deliver almost all it holds to Verberau in one run or two; together
// they hold more of every type than Verberau needs. The needs that both share lift the bound at
// the root from 3 (each source on its own) to 10, below the 12 of the best plan.
TEST_F(SchrankenTest, SharedNeedsLiftTheBoundOfEachSourceAlone) {
    const TAufgabe Aufgabe = LiesTabellenZeile(
        "D2 E4 E2 A5 E6 E3 C6 D6 A1 B2 C6 B3 E6 E2 B5 C4 E4 B4 A2 D5 E1 D3 C2 C4 | "
        "B1 E4 A2 B3 E5 D6 C4 A4 C5 A5 B2 C4 B6 B5 A6 D2 E1 E5 D5 C2 A4 B1 B4 E1 | "
        "B18 C14 E6 D3 A8 | A21 E38 C23 B18 D26");
    const TStufenblick b = BlickeAufStufe(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Konsuweiler,
                                          Herstaellen, Verberau, Produdorf, true);
    EXPECT_EQ(b.Schranke, 10u);
    TPlanAufzeichnung Aufzeichnung;
    EXPECT_EQ(BerechneKopplungen(Aufgabe, Aufzeichnung).MinKopplungen, 12u);
}
