// The planning run as an object: its own copy of the task, its own figures, a cancel from any
// thread, limits of time and steps, and the checks at the core's entry.
#include "planner/planungslauf.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "planner/laufdaten.h"
#include "planner/suche.h"
#include "planner/suche_literal.h"
#include "planner/warnungen.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/erzeuger.h"
#include "pruefhilfen/tabellendatei.h"
#include "tests/hilfen.h"
#include "trainfile/zugdaten.h"

namespace {

// A ten-group table on which the fast search takes 3485 steps and publishes eleven plans, seven
// of them within its first 1024 steps.
const TAufgabe LangeSchnell =
    AufgabeAus({"D3 C23 A9 A15 A16 B17 C11 F26 C22 C10", "B19 A2 C0 B14 C0 A7 E30 D17 E21 D7",
                "D12 T30 P30 P15 F9 D8 E28 C34 B10 A35", "H28 Y0 M11 L28 A14 E23 B40 D19 F19 C32"});
// A ten-group table on which the literal search publishes within its first 20000 steps and is
// still busy after millions; the fast search completes it with four plans.
const TAufgabe LangeLiteral =
    AufgabeAus({"C17 A24 C4 A24 A9 C19 C14 C19 C5 C10", "A27 C4 B29 B16 C6 B10 A18 C28 A29 C25",
                "J24 D13 T2 I16 R11 D9 B16 B1 A125 C7", "X5 N13 O8 N10 A30 N17 Q30 C144 A6 B56"});

// A hard ten-group table on which the fast search publishes its one plan early and then needs
// some hundred thousand steps to finish.
const TAufgabe HartSchnell = AufgabeAus(
    {"C2 A5 C3 B1 C4 B1 A4 B2 A4 B2", "A3 B2 C1 A4 C6 B2 C3 A5 B2 A5", "C19 A27 B3", "C19 B13 A6"});

struct TErgebnis {
    std::vector<TVeroeffentlichung> Plaene;
    std::uint32_t Beste;
    std::uint64_t Schritte;
    bool Abgebrochen;

    friend bool operator==(const TErgebnis&, const TErgebnis&) = default;
};

enum class TSuchart { Schnell, Literal };

// One run to its end, with an optional way to set it up first.
TErgebnis Rechne(const TAufgabe& A, TSuchart Art,
                 const std::function<void(TPlanungslauf&)>& Einrichten = {}) {
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
    if (Einrichten) {
        Einrichten(Lauf);
    }
    if (Art == TSuchart::Schnell) {
        Lauf.Berechne();
    } else {
        Lauf.BerechneLiteral();
    }
    return {std::move(Aufzeichnung.Veroeffentlichungen), Lauf.BesteKopplungen(), Lauf.Schritte(),
            Lauf.Abgebrochen()};
}

std::uint32_t KopplungenVon(const TVeroeffentlichung& Plan) {
    const std::string& Zeile = Plan.Anweisungen.back();
    return static_cast<std::uint32_t>(std::stoul(Zeile.substr(Zeile.rfind(' ') + 1)));
}

// What a stopped run published must be how the complete run began.
void ErwartePraefix(const std::vector<TVeroeffentlichung>& Teil,
                    const std::vector<TVeroeffentlichung>& Ganz) {
    ASSERT_LE(Teil.size(), Ganz.size());
    for (std::size_t i = 0; i < Teil.size(); ++i) {
        EXPECT_EQ(Teil[i], Ganz[i]) << "publication " << i + 1;
    }
}

class PlanungslaufTest : public TKernTest {};

TEST_F(PlanungslaufTest, WorksOnItsOwnCopy) {
    const TAufgabe Beispiel = AufgabeAus({"A3 B2", "C4", "A3 C1", "B2 C3"});
    TPlanAufzeichnung Aufzeichnung;
    TPlanungslauf Lauf(Beispiel.ZugTabelle, Beispiel.GruppenAnzahl, Aufzeichnung);
    // The loaded task changes after the run was made: the run plans what it was given.
    SetzeZuege({"A1", "A1", "A1", "B1"});
    Lauf.Berechne();
    ASSERT_EQ(Aufzeichnung.Veroeffentlichungen.size(), 3u);
    EXPECT_EQ(KopplungenVon(Aufzeichnung.Veroeffentlichungen.back()), 4u);
    EXPECT_EQ(Lauf.BesteKopplungen(), 4u);
    EXPECT_EQ(Lauf.Schritte(), 24u);
    EXPECT_FALSE(Lauf.Abgebrochen());
    EXPECT_EQ(Lauf.UntereSchranke(), 4u) << "a complete run has proven its count the fewest";

    // Each Berechne starts afresh and publishes the same again.
    Lauf.Berechne();
    EXPECT_EQ(Aufzeichnung.Veroeffentlichungen.size(), 6u);
    EXPECT_EQ(Lauf.Schritte(), 24u);
}

TEST_F(PlanungslaufTest, ALongRunOnOneThreadTakesTheSameStepsInMemoryThatEarlierRunsUsed) {
    // Runs over long trains that one memory serves, one after the other, as in the window and
    // the benchmark: each takes the steps it takes in fresh memory, so that the shared table's
    // growth is not moved by what the threads stored in an earlier run.
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart16.txt");
    ASSERT_GE(Satz.size(), 8u);
    const auto Schritte = [](const TAufgabe& A, const std::shared_ptr<TSuchspeicher>& Speicher) {
        return Rechne(A, TSuchart::Schnell,
                      [&Speicher](TPlanungslauf& Lauf) {
                          Lauf.SetzeThreads(1);
                          if (Speicher) {
                              Lauf.SetzeSuchspeicher(Speicher);
                          }
                      })
            .Schritte;
    };
    const auto Behalten = std::make_shared<TSuchspeicher>();
    for (const std::size_t i : {1u, 7u, 2u, 1u, 7u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(IstLangerZug(Satz[i].GruppenAnzahl));
        const std::uint64_t Frisch = Schritte(Satz[i], nullptr);
        EXPECT_GT(Frisch, 2 * TLaufdaten::PruefTakt) << "a run that stores many states";
        EXPECT_EQ(Schritte(Satz[i], Behalten), Frisch);
    }
}

TEST_F(PlanungslaufTest, TwoRunsInTwoThreadsPublishWhatEachPublishesAlone) {
    // Fast runs on generated tables, and literal ones capped to a few thousand steps.
    std::mt19937_64 Zufall(13);
    TErzeugung Art;
    Art.MinQuellgruppen = Art.MaxQuellgruppen = 10;
    Art.ZielgruppenVoll = true;
    std::array<std::vector<TAufgabe>, 2> Aufgaben;
    for (int i = 0; i < 120; ++i) {
        Art.Typen = 3 + i % 6;
        Art.MaxAnzahl = i % 3 == 0 ? 30 : 6;
        Aufgaben[i % 2].push_back(ErzeugeAufgabe(Zufall, Art));
    }
    Aufgaben[0].push_back(LangeSchnell);
    Aufgaben[1].push_back(LangeLiteral);
    const auto Gekappt = [](TPlanungslauf& Lauf) { Lauf.SetzeSchrittgrenze(20000); };
    const auto AlleRechnen = [&](const std::vector<TAufgabe>& Liste) {
        std::vector<TErgebnis> Ergebnisse;
        for (const TAufgabe& A : Liste) {
            Ergebnisse.push_back(Rechne(A, TSuchart::Schnell));
        }
        Ergebnisse.push_back(Rechne(Liste.back(), TSuchart::Literal, Gekappt));
        Ergebnisse.push_back(Rechne(Liste.front(), TSuchart::Literal, Gekappt));
        return Ergebnisse;
    };

    const std::array<std::vector<TErgebnis>, 2> Nacheinander = {AlleRechnen(Aufgaben[0]),
                                                                AlleRechnen(Aufgaben[1])};
    std::array<std::vector<TErgebnis>, 2> Gleichzeitig;
    std::atomic<int> Bereit{0};
    const auto Faden = [&](int i) {
        ++Bereit;
        while (Bereit.load() < 2) {
            std::this_thread::yield();
        }
        Gleichzeitig[i] = AlleRechnen(Aufgaben[i]);
    };
    std::thread Erster(Faden, 0);
    std::thread Zweiter(Faden, 1);
    Erster.join();
    Zweiter.join();
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Gleichzeitig[i].size(), Nacheinander[i].size());
        for (std::size_t k = 0; k < Nacheinander[i].size(); ++k) {
            EXPECT_EQ(Gleichzeitig[i][k], Nacheinander[i][k]) << "thread " << i << ", run " << k;
        }
    }
    // Not hollow: plans were published, and the capped literal runs were stopped.
    EXPECT_FALSE(Nacheinander[0][0].Plaene.empty() && Nacheinander[1][0].Plaene.empty());
    EXPECT_TRUE(Nacheinander[1][Nacheinander[1].size() - 2].Abgebrochen);
}

// When a run is cancelled, and from where.
enum class TAbbruch {
    VorDemStart,
    AusDerAnzeige,     // by the display, at the first publication
    BeimErstenPlan,    // by another thread, while the display holds the first publication
    NachDemErstenPlan, // by another thread, once the run has a plan and 30000 steps
};

// A display that, at the run's first publication, cancels the run itself, or notes the run's
// visible step count and holds it until another thread has cancelled it.
class TAbbruchAnzeige : public TPlanAufzeichnung {
public:
    explicit TAbbruchAnzeige(TAbbruch Wann) : Wann(Wann) {}
    void PlanZeigen(const TVeroeffentlichung& Plan) override {
        TPlanAufzeichnung::PlanZeigen(Plan);
        if (Wann == TAbbruch::AusDerAnzeige) {
            Lauf->Abbrechen();
        } else if (Wann == TAbbruch::BeimErstenPlan && Veroeffentlichungen.size() == 1) {
            SchritteBeimHalt = Lauf->Schritte();
            Angehalten.store(true);
            while (!Weiter.load()) {
                std::this_thread::yield();
            }
        }
    }
    const TAbbruch Wann;
    TPlanungslauf* Lauf = nullptr;
    std::uint64_t SchritteBeimHalt = 0;
    std::atomic<bool> Angehalten{false};
    std::atomic<bool> Weiter{false};
};

struct TAbbruchfall {
    const char* Name;
    const TAufgabe* Aufgabe;
    TSuchart Art;
    TAbbruch Wann;
};

const TAbbruchfall Abbruchfaelle[] = {
    {"BeforeTheStart", &LangeSchnell, TSuchart::Schnell, TAbbruch::VorDemStart},
    {"FromThePlanDisplayFast", &LangeSchnell, TSuchart::Schnell, TAbbruch::AusDerAnzeige},
    {"FromThePlanDisplayLiteral", &LangeLiteral, TSuchart::Literal, TAbbruch::AusDerAnzeige},
    // The table keeps the fast search busy well past its first plan.
    {"FromAnotherThreadAtTheFirstPlanFast", &HartSchnell, TSuchart::Schnell,
     TAbbruch::BeimErstenPlan},
    {"FromAnotherThreadAtTheFirstPlanLiteral", &LangeLiteral, TSuchart::Literal,
     TAbbruch::BeimErstenPlan},
    {"FromAnotherThreadDuringALongLiteralRun", &LangeLiteral, TSuchart::Literal,
     TAbbruch::NachDemErstenPlan},
};

void PrintTo(const TAbbruchfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

class AbbruchTest : public ::testing::TestWithParam<TAbbruchfall> {};

TEST_P(AbbruchTest, ACancelledRunStopsAndHasPublishedHowTheCompleteRunBegins) {
    const TAbbruchfall& Fall = GetParam();
    const TAufgabe& A = *Fall.Aufgabe;
    // The literal search publishes what the fast one publishes.
    const TErgebnis Ganz = Rechne(A, TSuchart::Schnell);
    TAbbruchAnzeige Anzeige(Fall.Wann);
    TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Anzeige);
    Anzeige.Lauf = &Lauf;
    const auto Berechne = [&Lauf, Art = Fall.Art] {
        Art == TSuchart::Schnell ? Lauf.Berechne() : Lauf.BerechneLiteral();
    };
    switch (Fall.Wann) {
    case TAbbruch::VorDemStart:
        Lauf.Abbrechen();
        Berechne();
        break;
    case TAbbruch::AusDerAnzeige:
        Berechne();
        break;
    case TAbbruch::BeimErstenPlan: {
        std::thread Rechner(Berechne);
        while (!Anzeige.Angehalten.load()) {
            std::this_thread::yield();
        }
        Lauf.Abbrechen();
        Anzeige.Weiter.store(true);
        Rechner.join();
        break;
    }
    case TAbbruch::NachDemErstenPlan: {
        std::thread Rechner(Berechne);
        // The figures are readable while it runs: wait for its first plan and some steps more.
        while (Lauf.BesteKopplungen() == KeinPlan || Lauf.Schritte() < 30000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Lauf.Abbrechen();
        Rechner.join();
        break;
    }
    }

    const std::vector<TVeroeffentlichung>& Plaene = Anzeige.Veroeffentlichungen;
    EXPECT_TRUE(Lauf.Abgebrochen());
    ErwartePraefix(Plaene, Ganz.Plaene);
    EXPECT_LE(Lauf.UntereSchranke(), Ganz.Beste)
        << "a stopped run never claims more than the fewest there is";
    if (Fall.Wann == TAbbruch::VorDemStart) {
        EXPECT_TRUE(Plaene.empty());
        EXPECT_EQ(Lauf.Schritte(), 0u);
        EXPECT_EQ(Lauf.UntereSchranke(), 0u) << "nothing is proven before the first step";
    } else {
        ASSERT_FALSE(Plaene.empty());
        EXPECT_EQ(Lauf.BesteKopplungen(), KopplungenVon(Plaene.back()));
    }
    switch (Fall.Wann) {
    case TAbbruch::VorDemStart:
        break;
    case TAbbruch::AusDerAnzeige:
        EXPECT_LT(Plaene.size(), Ganz.Plaene.size());
        break;
    case TAbbruch::BeimErstenPlan:
        // The visible count lags the run by less than PruefTakt steps, and the run stops at its
        // next look: at most two check intervals after the held publication.
        EXPECT_LE(Lauf.Schritte(), Anzeige.SchritteBeimHalt + 2 * TLaufdaten::PruefTakt);
        if (Fall.Art == TSuchart::Schnell) {
            ASSERT_GT(Ganz.Schritte, Anzeige.SchritteBeimHalt + 4 * TLaufdaten::PruefTakt)
                << "the table is to keep the fast search busy well past its first plan";
        }
        break;
    case TAbbruch::NachDemErstenPlan:
        EXPECT_EQ(Ganz.Plaene.size(), 4u);
        EXPECT_GE(Lauf.Schritte(), 30000u);
        break;
    }

    // A cancelled run stays cancelled: the next Berechne ends before its first step.
    const std::size_t Veroeffentlicht = Plaene.size();
    Lauf.Berechne();
    EXPECT_TRUE(Lauf.Abgebrochen());
    EXPECT_EQ(Lauf.Schritte(), 0u);
    EXPECT_EQ(Lauf.BesteKopplungen(), KeinPlan);
    EXPECT_EQ(Plaene.size(), Veroeffentlicht);
}

INSTANTIATE_TEST_SUITE_P(Abbrueche, AbbruchTest, ::testing::ValuesIn(Abbruchfaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PlanungslaufTest, TimeAndStepLimitsStopAtTheFirstLookAfterPruefTakt) {
    const TErgebnis Ganz = Rechne(LangeSchnell, TSuchart::Schnell);
    ASSERT_GT(Ganz.Schritte, 2 * TLaufdaten::PruefTakt);
    ASSERT_FALSE(Ganz.Abgebrochen);

    // A limit that has passed at once stops the run at its first look at the clock.
    const TErgebnis Sofort = Rechne(LangeSchnell, TSuchart::Schnell, [](TPlanungslauf& Lauf) {
        Lauf.SetzeZeitlimit(std::chrono::steady_clock::duration::zero());
    });
    EXPECT_TRUE(Sofort.Abgebrochen);
    EXPECT_EQ(Sofort.Schritte, TLaufdaten::PruefTakt);
    ASSERT_FALSE(Sofort.Plaene.empty());
    EXPECT_LT(Sofort.Plaene.size(), Ganz.Plaene.size());
    ErwartePraefix(Sofort.Plaene, Ganz.Plaene);
    EXPECT_EQ(Sofort.Beste, KopplungenVon(Sofort.Plaene.back()));

    // A step limit is exact: the run stops on the step that exceeds it.
    for (const std::uint64_t Grenze :
         {std::uint64_t{0}, std::uint64_t{700}, TLaufdaten::PruefTakt, std::uint64_t{2500}}) {
        SCOPED_TRACE(Grenze);
        const TErgebnis Gekappt =
            Rechne(LangeSchnell, TSuchart::Schnell,
                   [Grenze](TPlanungslauf& Lauf) { Lauf.SetzeSchrittgrenze(Grenze); });
        EXPECT_TRUE(Gekappt.Abgebrochen);
        EXPECT_EQ(Gekappt.Schritte, Grenze + 1);
        ErwartePraefix(Gekappt.Plaene, Ganz.Plaene);
    }
    const TErgebnis Genug = Rechne(LangeSchnell, TSuchart::Schnell, [&](TPlanungslauf& Lauf) {
        Lauf.SetzeSchrittgrenze(Ganz.Schritte);
    });
    EXPECT_EQ(Genug, Ganz) << "a run within its step limit is complete";

    // A run shorter than PruefTakt never looks at the clock: it completes whatever the limit.
    const TAufgabe Beispiel = AufgabeAus({"A3 B2", "C4", "A3 C1", "B2 C3"});
    const TErgebnis Kurz = Rechne(Beispiel, TSuchart::Schnell, [](TPlanungslauf& Lauf) {
        Lauf.SetzeZeitlimit(std::chrono::steady_clock::duration::zero());
    });
    EXPECT_EQ(Kurz, Rechne(Beispiel, TSuchart::Schnell));
}

TEST_F(PlanungslaufTest, ARunKeepsItsFiguresWhenItEndsByAnError) {
    struct TFehlerhafteAnzeige : TPlanAufzeichnung {
        void PlanZeigen(const TVeroeffentlichung& Plan) override {
            TPlanAufzeichnung::PlanZeigen(Plan);
            throw std::bad_alloc();
        }
    } Anzeige;
    SetzeZuege({"A3 B2", "C4", "A3 C1", "B2 C3"});
    TPlanungslauf Lauf(Aufgabe, Anzeige);
    EXPECT_THROW(Lauf.Berechne(), std::bad_alloc);
    ASSERT_EQ(Anzeige.Veroeffentlichungen.size(), 1u);
    EXPECT_EQ(Lauf.BesteKopplungen(), 7u) << "the count of the plan published before the error";
    EXPECT_GT(Lauf.Schritte(), 0u);
    EXPECT_EQ(Lauf.Ergebnis().MinKopplungen, 7u);
}

// Tasks outside the table's limits: refused at the run's entry, whoever hands them in.
struct TGrenzfall {
    const char* Name;
    std::function<void(TZugTabelle&, TGruppenAnzahl&)> Verderben;
    bool Gueltig;
};

const TGrenzfall Grenzfaelle[] = {
    // Every slot typed, so that the count alone lies outside.
    {"FortyOneGroups",
     [](TZugTabelle& t, TGruppenAnzahl& n) {
         n[Konsuweiler] = MaxGruppen + 1;
         for (auto& g : t[Konsuweiler]) {
             g = {'A', 1};
         }
     },
     false},
    {"CountFarOutside", [](TZugTabelle&, TGruppenAnzahl& n) { n[Produdorf] = 4000000000u; }, false},
    {"TenGroups",
     [](TZugTabelle& t, TGruppenAnzahl& n) {
         n[Verberau] = 10;
         for (auto& g : t[Verberau]) {
             g = {'Z', 1};
         }
     },
     true},
    {"NoGroups", [](TZugTabelle&, TGruppenAnzahl& n) { n[Herstaellen] = 0; }, true},
    {"LowerCaseType", [](TZugTabelle& t, TGruppenAnzahl&) { t[Produdorf][1].Typ = 'b'; }, false},
    {"TypeBeforeA", [](TZugTabelle& t, TGruppenAnzahl&) { t[Verberau][0].Typ = '@'; }, false},
    {"TypeAfterZ", [](TZugTabelle& t, TGruppenAnzahl&) { t[Herstaellen][0].Typ = '['; }, false},
    {"NulType", [](TZugTabelle& t, TGruppenAnzahl&) { t[Konsuweiler][1].Typ = '\0'; }, false},
    {"HighByteType",
     [](TZugTabelle& t, TGruppenAnzahl&) { t[Konsuweiler][0].Typ = static_cast<char>(0xC4); },
     false},
    {"JunkBehindTheGroupsIsNotLookedAt",
     [](TZugTabelle& t, TGruppenAnzahl&) { t[Produdorf][5].Typ = '\0'; }, true},
};

void PrintTo(const TGrenzfall& Fall, std::ostream* os) {
    *os << Fall.Name;
}

class GrenzfallTest : public TKernTest, public ::testing::WithParamInterface<TGrenzfall> {};

TEST_P(GrenzfallTest, RunAndCommitRefuseWhatLiesOutsideTheLimits) {
    const TGrenzfall& Fall = GetParam();
    TAufgabe A = AufgabeAus({"A3 B2", "C4", "A3 C1", "B2 C3"});
    Fall.Verderben(A.ZugTabelle, A.GruppenAnzahl);
    TPlanAufzeichnung Aufzeichnung;
    if (Fall.Gueltig) {
        TPlanungslauf Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
        Lauf.Berechne();
        Lauf.BerechneLiteral();
        EXPECT_NO_THROW(PruefeAufgabe(A.ZugTabelle, A.GruppenAnzahl));
        Aufgabe.UebernimmZugdaten(A);
        EXPECT_EQ(Aufgabe.ZugTabelle, A.ZugTabelle);
    } else {
        EXPECT_THROW(TPlanungslauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung),
                     TUngueltigeAufgabe);
        EXPECT_THROW(TLaufdaten(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung), TUngueltigeAufgabe)
            << "the searches' own entry checks as well";
        EXPECT_THROW(PruefeAufgabe(A.ZugTabelle, A.GruppenAnzahl), TUngueltigeAufgabe);
        SetzeZuege({"Z9", "Y8", "X7", "W6"});
        const TZugTabelle Vorher = Aufgabe.ZugTabelle;
        const TGruppenAnzahl AnzahlVorher = Aufgabe.GruppenAnzahl;
        EXPECT_THROW(Aufgabe.UebernimmZugdaten(A), TUngueltigeAufgabe);
        EXPECT_EQ(Aufgabe.ZugTabelle, Vorher) << "a refused commit changes nothing";
        EXPECT_EQ(Aufgabe.GruppenAnzahl, AnzahlVorher);
    }
}

INSTANTIATE_TEST_SUITE_P(Grenzen, GrenzfallTest, ::testing::ValuesIn(Grenzfaelle),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PlanungslaufTest, TableOperationsStayWithinTheRow) {
    // Each operation with a count above the row's room, with a station outside the table, and
    // with a full row.
    using TOperation = std::function<void(TZugTabelle&, const TGruppenAnzahl&, TStation)>;
    const std::pair<const char*, TOperation> Operationen[] = {
        {"AnzahlVon",
         [](TZugTabelle& t, const TGruppenAnzahl& n, TStation s) { AnzahlVon(t, 'A', s, n); }},
        {"ErsteGruppe",
         [](TZugTabelle& t, const TGruppenAnzahl& n, TStation s) { ErsteGruppe(t, s, n); }},
        {"IstLeer", [](TZugTabelle& t, const TGruppenAnzahl& n, TStation s) { IstLeer(t, s, n); }},
        {"BedarfNullen",
         [](TZugTabelle& t, const TGruppenAnzahl& n, TStation s) { BedarfNullen('A', s, t, n); }},
        {"BedarfMindern",
         [](TZugTabelle& t, const TGruppenAnzahl& n, TStation s) {
             BedarfMindern(s, {'A', 1}, t, n);
         }},
        {"ZugText", [](TZugTabelle& t, const TGruppenAnzahl& n,
                       TStation s) { static_cast<void>(ZugText(t, n, s)); }},
    };
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    TGruppenAnzahl Voll{};
    Voll[Produdorf] = MaxGruppen;
    Anzahl[Produdorf] = MaxGruppen + 1;
    for (const auto& [Name, Operation] : Operationen) {
        SCOPED_TRACE(Name);
        EXPECT_THROW(Operation(Tabelle, Anzahl, Produdorf), TUngueltigeAufgabe);
        EXPECT_THROW(Operation(Tabelle, Voll, 4), TUngueltigeAufgabe);
        EXPECT_NO_THROW(Operation(Tabelle, Voll, Produdorf));
    }
    EXPECT_THROW(Warnungen(Tabelle, Anzahl), TUngueltigeAufgabe);
    Anzahl[Produdorf] = MaxGruppen;
    EXPECT_NO_THROW(Warnungen(Tabelle, Anzahl));
    Anzahl[Produdorf] = MaxGruppen + 1;
    Aufgabe.GruppenAnzahl[Verberau] = MaxGruppen + 1;
    EXPECT_THROW(Aufgabe.ZugText(Verberau), TUngueltigeAufgabe);
    EXPECT_THROW(BedarfNullen('A', Verberau, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl),
                 TUngueltigeAufgabe);
    EXPECT_THROW(Aufgabe.ZugText(7), TUngueltigeAufgabe);
}

TEST_F(PlanungslaufTest, LineTextsAndWagonOrdersRefuseStationsOutsideTheTable) {
    // Each line text with every station outside 0 to 3 in either place; a station inside gives
    // its name.
    const std::function<std::string(TStation, TStation)> Zeilen[] = {
        [](TStation q, TStation z) { return UebergabeZeile("A1", q, z); },
        [](TStation q, TStation z) { return AnkoppelZeile(q, z); },
        [](TStation q, TStation z) { return AbkoppelZeile(q, z); },
        [](TStation q, TStation z) {
            std::string Zeile = "alt";
            SetzeUebergabeZeile(Zeile, "A1", q, z);
            return Zeile;
        },
    };
    for (const auto& Zeile : Zeilen) {
        EXPECT_NE(Zeile(Produdorf, Verberau).find("Verberau"), std::string::npos);
        for (const TStation Falsch : {TStation{4}, TStation{17}, TStation{255}}) {
            SCOPED_TRACE(int{Falsch});
            EXPECT_THROW(Zeile(Falsch, Konsuweiler), std::invalid_argument);
            EXPECT_THROW(Zeile(Herstaellen, Falsch), std::invalid_argument);
        }
    }
    TZugfolgen Zugfolge;
    Zugfolge[Verberau] = "B2 ";
    EXPECT_EQ(Zugfolge.Folge[1], "B2 ");
    for (const TStation Falsch : {Produdorf, Herstaellen, TStation{4}, TStation{255}}) {
        SCOPED_TRACE(int{Falsch});
        EXPECT_THROW(Zugfolge[Falsch], std::out_of_range);
        EXPECT_THROW(std::as_const(Zugfolge)[Falsch], std::out_of_range);
    }
}

TEST_F(PlanungslaufTest, PublicationAndSearchEntriesCheckTheLinesRoom) {
    TPlanAufzeichnung Aufzeichnung;
    const TAnweisungen Anweisungen;
    const TZugfolgen Zugfolge;
    EXPECT_NO_THROW(
        VeroeffentlichePlan(Aufzeichnung, Anweisungen, MaxAnweisungen, Zugfolge, TPlanDaten{}));
    EXPECT_THROW(
        VeroeffentlichePlan(Aufzeichnung, Anweisungen, MaxAnweisungen + 1, Zugfolge, TPlanDaten{}),
        std::out_of_range);

    const TAufgabe A = AufgabeAus({"A3 B2", "C4", "A3 C1", "B2 C3"});
    TLaufdaten Lauf(A.ZugTabelle, A.GruppenAnzahl, Aufzeichnung);
    Lauf.Beginne(std::nullopt, TLaufdaten::KeineGrenze);
    TSuchspeicher Speicher;
    const std::uint32_t Letzter = MaxAnweisungen - MaxPfadzeilen;
    EXPECT_NO_THROW(SucheKopplungen(Lauf, Speicher, Konsuweiler, Produdorf, Verberau, Herstaellen,
                                    true, 0, Zugfolge, Anweisungen, Letzter));
    EXPECT_NO_THROW(SucheKopplungenLiteral(Lauf, Konsuweiler, Produdorf, Verberau, Herstaellen,
                                           true, 0, Zugfolge, Anweisungen, Letzter));
    EXPECT_THROW(SucheKopplungen(Lauf, Speicher, Konsuweiler, Produdorf, Verberau, Herstaellen,
                                 true, 0, Zugfolge, Anweisungen, Letzter + 1),
                 std::invalid_argument);
    EXPECT_THROW(SucheKopplungenLiteral(Lauf, Konsuweiler, Produdorf, Verberau, Herstaellen, true,
                                        0, Zugfolge, Anweisungen, Letzter + 1),
                 std::invalid_argument);
    // Roles: two sources and two destinations, each once.
    EXPECT_THROW(SucheKopplungen(Lauf, Speicher, Konsuweiler, Produdorf, Konsuweiler, Herstaellen,
                                 true, 0, Zugfolge, Anweisungen, 2),
                 std::invalid_argument);
    EXPECT_THROW(SucheKopplungenLiteral(Lauf, Produdorf, Konsuweiler, Verberau, Herstaellen, true,
                                        0, Zugfolge, Anweisungen, 2),
                 std::invalid_argument);
    EXPECT_THROW(SucheKopplungen(Lauf, Speicher, Konsuweiler, 4, Verberau, Herstaellen, true, 0,
                                 Zugfolge, Anweisungen, 2),
                 std::invalid_argument);
}

} // namespace
