// The fast planning run against the literal one: up to ten groups per station every publication,
// in order, must be the same; above, the last plan, and every publication must replay.
#include <optional>
#include <vector>

#include "planner/planungslauf.h"
#include "planner/suche.h"
#include "planner/wiedergabe.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/tabellendatei.h"
#include "tests/hilfen.h"
#include "tests/referenzsuche.h"

namespace {

struct TErgebnis {
    std::vector<TVeroeffentlichung> Plaene;
    std::uint32_t Min;
    std::uint64_t Schritte;
};

TErgebnis Plane(const TAufgabe& Aufgabe,
                TLaufErgebnis (*Berechne)(const TAufgabe&, TPlanAnzeige&)) {
    TLaufErgebnis Zahlen;
    auto Plaene = ZeichneAuf(Berechne, Aufgabe, &Zahlen);
    return {std::move(Plaene), Zahlen.MinKopplungen, Zahlen.Suchschritte};
}

// The literal run on Aufgabe, capped for the tables where it would run for minutes: nothing
// where it would need more than Grenze steps.
std::optional<TErgebnis> PlaneLiteral(const TAufgabe& Aufgabe, std::uint64_t Grenze) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Aufzeichnung);
    Lauf.SetzeSchrittgrenze(Grenze);
    Lauf.BerechneLiteral();
    if (Lauf.Abgebrochen()) {
        return std::nullopt;
    }
    return TErgebnis{std::move(Aufzeichnung.Veroeffentlichungen), Lauf.BesteKopplungen(),
                     Lauf.Schritte()};
}

// Steps of the literal search per table; a table that needs more is skipped and counted.
constexpr std::uint64_t LiteralGrenze = 20000;

struct TVergleich {
    int Verglichen = 0;
    int MitPlan = 0;
    int Uebersprungen = 0;
};

// Every publication replays on its table without a finding: an independent check of the steps,
// the coupling manoeuvres, the wagon orders and the count.
void SpieleAlleAb(const TAufgabe& Aufgabe, const std::vector<TVeroeffentlichung>& Plaene) {
    for (const TVeroeffentlichung& Plan : Plaene) {
        const TWiedergabe W = SpieleAb(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Plan);
        ASSERT_FALSE(W.Befund) << "step " << W.Befund->Schritt << ": " << W.Befund->Meldung
                               << "\ntable " << Aufgabe.ZugText(0) << "| " << Aufgabe.ZugText(1)
                               << "| " << Aufgabe.ZugText(2) << "| " << Aufgabe.ZugText(3)
                               << ::testing::PrintToString(Plan);
        ASSERT_EQ(W.Zustaende.size(), Plan.Daten.Schritte.size() + 1);
    }
}

// What the fast run must publish against the literal one's publications, Erwartet, on Aufgabe: up
// to ten groups per station the same publications in the same order; above, the same last plan, and
// before it only complete plans, each with fewer coupling operations than the one before.
void PruefeVertrag(const TAufgabe& Aufgabe, const std::vector<TVeroeffentlichung>& Schnell,
                   const std::vector<TVeroeffentlichung>& Erwartet) {
    const std::string Tabelle = "table " + Aufgabe.ZugText(0) + "| " + Aufgabe.ZugText(1) + "| " +
                                Aufgabe.ZugText(2) + "| " + Aufgabe.ZugText(3);
    if (!IstLangerZug(Aufgabe.GruppenAnzahl)) {
        ASSERT_EQ(Schnell, Erwartet) << Tabelle;
        return;
    }
    ASSERT_EQ(Schnell.empty(), Erwartet.empty()) << Tabelle;
    if (Schnell.empty()) {
        return;
    }
    ASSERT_EQ(Schnell.back(), Erwartet.back()) << Tabelle;
    for (std::size_t i = 1; i < Schnell.size(); ++i) {
        ASSERT_LT(Schnell[i].Daten.Kopplungen, Schnell[i - 1].Daten.Kopplungen) << Tabelle;
    }
    SpieleAlleAb(Aufgabe, Schnell);
}

void Vergleiche(const TAufgabe& Erzeugt, TVergleich& Zaehler) {
    // The runs plan a copy of their own, which they must leave as it was.
    TAufgabe Aufgabe = Erzeugt;
    const std::optional<TErgebnis> Gekappt = PlaneLiteral(Aufgabe, LiteralGrenze);
    if (!Gekappt) {
        ++Zaehler.Uebersprungen;
        return;
    }
    const TErgebnis& Literal = *Gekappt;
    const TErgebnis Schnell = Plane(Aufgabe, BerechneKopplungen);
    ++Zaehler.Verglichen;
    Zaehler.MitPlan += !Literal.Plaene.empty();
    PruefeVertrag(Aufgabe, Schnell.Plaene, Literal.Plaene);
    ASSERT_EQ(Schnell.Min, Literal.Min);
    EXPECT_EQ(Aufgabe.ZugTabelle, Erzeugt.ZugTabelle);
    SpieleAlleAb(Aufgabe, Schnell.Plaene);
}

class DifferenzTest : public TKernTest {};

// Under the sanitizers the literal search runs some fifty times slower; there the generated
// tables are fewer, the same kinds.
#ifdef GLEISORT_SANITIZER_BUILD
constexpr int Teiler = 4;
#else
constexpr int Teiler = 1;
#endif

TEST_F(DifferenzTest, SmallGeneratedTables) {
    std::mt19937_64 Zufall(20261222);
    TVergleich Zaehler;
    const int Tabellen = 4000 / Teiler;
    for (int i = 0; i < Tabellen && !HasFatalFailure(); ++i) {
        TErzeugung Art;
        Art.MaxQuellgruppen = 1 + i % 6;
        Art.MaxZielgruppen = 1 + (i / 6) % 6;
        Art.Typen = 1 + (i / 36) % 4;
        Art.MaxAnzahl = i % 5 == 0 ? 1 : 6;
        Vergleiche(ErzeugeAufgabe(Zufall, Art), Zaehler);
    }
    // The comparison must not be hollow: most tables compared, many of them with plans.
    EXPECT_GT(Zaehler.Verglichen, Tabellen * 95 / 100);
    EXPECT_GT(Zaehler.MitPlan, Tabellen / 4);
}

TEST_F(DifferenzTest, TenGroupTablesThatTheLiteralSearchFinishes) {
    std::mt19937_64 Zufall(7);
    TVergleich Zaehler;
    TErzeugung Art;
    Art.MinQuellgruppen = Art.MaxQuellgruppen = 10;
    Art.ZielgruppenVoll = true;
    Art.Typen = 3;
    const int MitPlan = 12 / Teiler;
    for (int i = 0; i < 400 && Zaehler.MitPlan < MitPlan && !HasFatalFailure(); ++i) {
        // A table with a surplus would keep the literal search busy for hours; the small
        // tables above compare that case.
        const TAufgabe Erzeugt = ErzeugeAufgabe(Zufall, Art);
        if (!Erzeugt.HatUeberschuss()) {
            Vergleiche(Erzeugt, Zaehler);
        }
    }
    EXPECT_GE(Zaehler.MitPlan, MitPlan);
}

TEST_F(DifferenzTest, ElevenToSixteenGroupTablesThatTheLiteralSearchFinishes) {
    // Long trains with few types and short demands: the literal search ends on many of them.
    std::mt19937_64 Zufall(1116);
    TVergleich Zaehler;
    for (int i = 0; i < 240 / Teiler && !HasFatalFailure(); ++i) {
        TErzeugung Art;
        Art.MinQuellgruppen = Art.MaxQuellgruppen = 11 + i % 6;
        Art.MaxZielgruppen = 4;
        Art.Typen = 1 + i % 3;
        Vergleiche(ErzeugeAufgabe(Zufall, Art), Zaehler);
    }
    EXPECT_GE(Zaehler.Verglichen, 80 / Teiler);
    EXPECT_GE(Zaehler.MitPlan, 12 / Teiler);
}

TEST_F(DifferenzTest, SurplusMeansNoPlan) {
    // A type with more wagons in the sources than both destinations need: the fast search does
    // not search at all, the literal one searches everything and completes nothing.
    SetzeZuege({"A3 B2", "C4 A1", "A3 C4", "B2"});
    EXPECT_TRUE(Aufgabe.HatUeberschuss());
    EXPECT_EQ(Plane(Aufgabe, BerechneKopplungen).Schritte, 0u);
    const TErgebnis Literal = Plane(Aufgabe, BerechneKopplungenLiteral);
    EXPECT_TRUE(Literal.Plaene.empty());
    EXPECT_GT(Literal.Schritte, 10u);
    // Only the last entry of a type counts as the need.
    SetzeZuege({"A5", "B1", "A5 A2", "B1"});
    EXPECT_TRUE(Aufgabe.HatUeberschuss());
    SetzeZuege({"A5", "B1", "A2 A5", "B1"});
    EXPECT_FALSE(Aufgabe.HatUeberschuss());
}

// The hard tables that the hardness generator found (bench/gleisort_haerte.cpp), a few of each
// set: against the literal search where it ends within LiteralGrenzeHart steps, else against
// the reference.
struct THarterSatz {
    const char* Datei;
    std::size_t Tabellen; // the first ones of the file
};

void PrintTo(const THarterSatz& Satz, std::ostream* os) {
    *os << Satz.Datei;
}

constexpr std::uint64_t LiteralGrenzeHart = 200000;

class HarteTabellenTest : public TKernTest, public ::testing::WithParamInterface<THarterSatz> {};

TEST_P(HarteTabellenTest, SameAsLiteralOrReference) {
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/" + GetParam().Datei);
    ASSERT_GE(Satz.size(), GetParam().Tabellen);
    for (std::size_t i = 0; i < GetParam().Tabellen && !HasFatalFailure(); ++i) {
        Aufgabe = Satz[i];
        const TErgebnis Schnell = Plane(Aufgabe, BerechneKopplungen);
        ASSERT_FALSE(Schnell.Plaene.empty()) << "the generator keeps tables with plans";
        std::vector<TVeroeffentlichung> Erwartet;
        if (const std::optional<TErgebnis> Literal = PlaneLiteral(Aufgabe, LiteralGrenzeHart)) {
            Erwartet = Literal->Plaene;
        } else {
            TReferenzsuche Referenz(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
            Erwartet = Referenz.Plane();
        }
        SCOPED_TRACE("table " + std::to_string(i) + ": " + TabellenZeile(Satz[i]));
        PruefeVertrag(Aufgabe, Schnell.Plaene, Erwartet);
        SpieleAlleAb(Aufgabe, Schnell.Plaene);
    }
}

// Fixed tables with their search steps: a change in the search's work shows here at once. The
// plans are the literal search's; its step counts follow from its rules alone, one step per level
// entered.
struct TFesterFall {
    const char* Name;
    std::array<std::string, 4> Zuege;
    std::uint64_t SchritteSchnell;
    std::uint64_t SchritteLiteral;
    std::uint32_t Kopplungen;
};

void PrintTo(const TFesterFall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

const TFesterFall FesteFaelle[] = {
    {"Example", {"A3 B2", "C4", "A3 C1", "B2 C3"}, 24, 33, 4},
    {"SevenGroups",
     {"A2 B3 A1 C2 B1 C1 A2", "C2 A1 B2 A3 C1 B2 A1", "A5 B3 C3", "A5 B5 C3"},
     393,
     59813,
     5},
    {"TenGroups",
     {"B6 C0 A0 C6 A2 A3 B4 C0 C0 C4", "A6 B1 B2 C5 B3 B6 A5 B2 B4 B2",
      "A0 A1 L3 E4 H3 G5 C5 M0 A15 C11", "A6 C2 Z0 O3 P3 U4 U6 C4 B30 A1"},
     134,
     66172,
     14},
};

class FesterFallTest : public TKernTest, public ::testing::WithParamInterface<TFesterFall> {};

TEST_P(FesterFallTest, PlansAndSteps) {
    const TFesterFall& Fall = GetParam();
    SetzeZuege(Fall.Zuege);
    const TErgebnis Schnell = Plane(Aufgabe, BerechneKopplungen);
    const TErgebnis Literal = Plane(Aufgabe, BerechneKopplungenLiteral);
    EXPECT_EQ(Schnell.Plaene, Literal.Plaene);
    SpieleAlleAb(Aufgabe, Schnell.Plaene);
    EXPECT_EQ(Schnell.Min, Fall.Kopplungen);
    EXPECT_EQ(Schnell.Schritte, Fall.SchritteSchnell);
    EXPECT_EQ(Literal.Schritte, Fall.SchritteLiteral);
    EXPECT_EQ(Plane(Aufgabe, BerechneKopplungen).Schritte, Schnell.Schritte)
        << "each run starts afresh";
}

INSTANTIATE_TEST_SUITE_P(Suche, FesterFallTest, ::testing::ValuesIn(FesteFaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The reference with its memo publishes what the literal search publishes: on tables where
// both end, small ones and ten-group ones, some with a surplus (where the memo has most to do).
TEST_F(DifferenzTest, ReferenceIsTheLiteralSearch) {
    std::mt19937_64 Zufall(14);
    int Verglichen = 0;
    int MitPlan = 0;
    for (int i = 0; i < 600 / Teiler && !HasFatalFailure(); ++i) {
        TErzeugung Art;
        Art.MaxQuellgruppen = 1 + i % 7;
        Art.MaxZielgruppen = 1 + (i / 7) % 5;
        Art.Typen = 1 + i % 4;
        Aufgabe = ErzeugeAufgabe(Zufall, Art);
        const std::optional<TErgebnis> Literal = PlaneLiteral(Aufgabe, LiteralGrenze);
        if (!Literal) {
            continue;
        }
        TReferenzsuche Referenz(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
        ASSERT_EQ(Referenz.Plane(), Literal->Plaene)
            << "table " << Aufgabe.ZugText(0) << "| " << Aufgabe.ZugText(1) << "| "
            << Aufgabe.ZugText(2) << "| " << Aufgabe.ZugText(3);
        ASSERT_EQ(Referenz.MinKopplungen(), Literal->Min);
        ++Verglichen;
        MitPlan += !Literal->Plaene.empty();
    }
    EXPECT_GT(Verglichen, 500 / Teiler);
    EXPECT_GT(MitPlan, 100 / Teiler);
    for (const TFesterFall& Fall : FesteFaelle) {
        SetzeZuege(Fall.Zuege);
        TReferenzsuche Referenz(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
        EXPECT_EQ(Referenz.Plane(), Plane(Aufgabe, BerechneKopplungenLiteral).Plaene) << Fall.Name;
    }
}

const THarterSatz HarteSaetze[] = {
    {"hart10.txt", 8 / Teiler},
    {"hart16.txt", Teiler == 1 ? 2u : 1u},
#ifndef GLEISORT_SANITIZER_BUILD
    // Its reference runs for minutes under the sanitizers; hart16 covers the same code there.
    {"hart24.txt", 1},
#endif
};

INSTANTIATE_TEST_SUITE_P(Suche, HarteTabellenTest, ::testing::ValuesIn(HarteSaetze),
                         [](const auto& Info) {
                             const std::string Datei = Info.param.Datei;
                             return Datei.substr(0, Datei.find('.'));
                         });

} // namespace
