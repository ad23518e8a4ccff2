// gleisort-plan as a user runs it: the real program, its output streams and its exit code.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "pruefhilfen/tabellendatei.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. Code is the exit code, or -1 when the wait status says
// the command did not exit normally, a value that equals no exit code the tests expect.
struct TErgebnis {
    int Code;
    std::string Ausgabe;
    std::string Fehler;
};

// Copies the bytes unchanged, so line ends and UTF-8 text compare exactly. A file that cannot be
// opened gives an empty string, the same as an empty file, so comparing with "" does not prove
// that the file existed.
std::string Lies(const fs::path& Pfad) {
    std::ifstream Datei(Pfad, std::ios::binary);
    std::stringstream Inhalt;
    Inhalt << Datei.rdbuf();
    return Inhalt.str();
}

// Quotes one argument for a POSIX shell. Nothing is expanded between single quotes, and a single
// quote cannot be escaped there, so the text is closed, an escaped quote added and the text
// reopened: a'b becomes 'a'\''b'. An empty argument becomes '' and so stays an argument, which the
// tests of empty option values need. The result may be quoted again for a nested shell.
std::string InAnfuehrung(const std::string& Argument) {
    std::string Ergebnis = "'";
    for (char c : Argument) {
        if (c == '\'') {
            Ergebnis.append("'\\''");
        } else {
            Ergebnis.push_back(c);
        }
    }
    Ergebnis.push_back('\'');
    return Ergebnis;
}

// Runs the program to its end through the shell and collects both streams from temporary files.
// The process id in their names keeps test processes that run side by side apart; within one
// process the calls must follow one another, because each uses the same two names.
TErgebnis Starte(const std::vector<std::string>& Argumente) {
    const fs::path Ordner = fs::temp_directory_path();
    const fs::path Aus = Ordner / ("gleisort-plan-aus-" + std::to_string(::getpid()));
    const fs::path Err = Ordner / ("gleisort-plan-err-" + std::to_string(::getpid()));
    std::string Befehl = InAnfuehrung(GLEISORT_PLAN);
    for (const auto& a : Argumente) {
        Befehl.append(" ").append(InAnfuehrung(a));
    }
    Befehl.append(" >").append(InAnfuehrung(Aus.string()));
    Befehl.append(" 2>").append(InAnfuehrung(Err.string()));
    // With an empty standard input the run can neither wait for a terminal nor read what belongs
    // to the test process.
    Befehl.append(" </dev/null");
    const int Status = std::system(Befehl.c_str());
    // std::system returns a wait status, not an exit code, so WEXITSTATUS is taken only after
    // WIFEXITED. The braces evaluate from left to right, and both files are read before they are
    // removed below.
    TErgebnis Ergebnis{WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, Lies(Aus), Lies(Err)};
    fs::remove(Aus);
    fs::remove(Err);
    return Ergebnis;
}

// The stations' lines as a plain run prints them for the example. A space follows each group, the
// last one too, and the empty line at the end separates the summaries from the plan; comparisons
// are byte by byte, so both matter.
const std::string Zusammenfassung = "Produdorf: A3 B2 \n"
                                    "Herställen: C4 \n"
                                    "Konsuweiler: A3 C1 \n"
                                    "Verberau: B2 C3 \n"
                                    "\n";

// The plan a plain run on the example ends with. In JSON its first twelve lines, the empty one
// included, are the plan's "zeilen", and the two lines of wagon orders are held apart in
// "waggonfolgen".
const std::string BesterPlan = "Lok von Produdorf fährt nach Konsuweiler\n"
                               "Lok von Herställen fährt nach Verberau\n"
                               "A3 von Produdorf nach Konsuweiler\n"
                               "C3 von Herställen nach Verberau\n"
                               "beide Züge abkoppeln\n"
                               "ankoppeln des Zugs aus Produdorf an den Zug nach Verberau\n"
                               "B2 von Produdorf nach Verberau\n"
                               "ankoppeln des Zugs aus Herställen an den Zug nach Konsuweiler\n"
                               "C1 von Herställen nach Konsuweiler\n"
                               "\n"
                               "Koppelvorgänge abgeschlossen\n"
                               "Anzahl der Koppelvorgänge: 4\n"
                               "Waggonfolge Konsuweiler: A3 C1 \n"
                               "Waggonfolge Verberau: C3 B2 \n";

TEST(GleisortPlanTest, PrintsTheExampleAndItsBestPlan) {
    const TErgebnis e = Starte({BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.Ausgabe, Zusammenfassung + BesterPlan);
    EXPECT_EQ(e.Fehler, "");
}

// Builds the expected text in this process: ZeichneAuf records what BerechneKopplungenLiteral
// publishes, and the loop lays it out as the program should. Only then is the program run, so two
// separate computations have to agree on each plan and its order.
TEST(GleisortPlanTest, AllePrintsEveryPublicationOfTheRun) {
    // The expected text is the literal search's publications for the same file.
    const TAufgabe Aufgabe = LadeZugdaten(BEISPIEL);
    const auto Plaene = ZeichneAuf(BerechneKopplungenLiteral, Aufgabe);
    ASSERT_EQ(Plaene.size(), 3u);
    std::string Erwartet = Zusammenfassung;
    for (std::size_t i = 0; i < Plaene.size(); ++i) {
        const TVeroeffentlichung& v = Plaene[i];
        // The empty line stands between plans only. The first plan needs none before it because
        // Zusammenfassung already ends with one, and none follows the last, so the text can end
        // with BesterPlan.
        if (i > 0) {
            Erwartet += "\n";
        }
        for (const auto& Zeile : v.Anweisungen) {
            Erwartet += Zeile + "\n";
        }
        Erwartet += "Waggonfolge Konsuweiler: " + v.KonsuweilerFolge + "\n";
        Erwartet += "Waggonfolge Verberau: " + v.VerberauFolge + "\n";
    }
    // Ties the recorded run to the fixed text: the last publication has to be the plan that a run
    // without --alle prints.
    ASSERT_TRUE(Erwartet.ends_with(BesterPlan));

    const TErgebnis e = Starte({"--alle", BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.Ausgabe, Erwartet);
}

// The input here is a pipe, which can neither be sought in nor asked for its size beforehand. The
// first command names it as /dev/stdin, the second as the path that bash puts in place of <(...).
TEST(GleisortPlanTest, ReadsPipesAndProcessSubstitution) {
    const std::string Plan = InAnfuehrung(GLEISORT_PLAN);
    const std::string Datei = InAnfuehrung(BEISPIEL);
    for (const std::string& Befehl :
         {"cat " + Datei + " | " + Plan + " /dev/stdin", Plan + " <(cat " + Datei + ")"}) {
        SCOPED_TRACE(Befehl);
        const std::string Ausgabe =
            (fs::temp_directory_path() / ("gleisort-plan-rohr-" + std::to_string(::getpid())))
                .string();
        // bash is named because process substitution is not part of the POSIX shell that
        // std::system starts. The command is therefore quoted twice, the output path for bash and
        // the whole for the outer shell. 2>&1 comes after the redirection of stdout, so that a
        // message on stderr would land in the same file and break the comparison.
        const std::string Ganz =
            "bash -c " + InAnfuehrung(Befehl + " >" + InAnfuehrung(Ausgabe) + " 2>&1");
        const int Status = std::system(Ganz.c_str());
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        EXPECT_EQ(Lies(Ausgabe), Zusammenfassung + BesterPlan);
        fs::remove(Ausgabe);
    }
}

// Both figures change with the machine or the search, so only their form is tested. regex_match
// has to cover all of stderr, so a further line would fail. The step count may not be zero, while
// a quick run may well report 0 µs.
TEST(GleisortPlanTest, StatistikReportsStepsAndTimeOnStderr) {
    const TErgebnis e = Starte({"--statistik", BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.Ausgabe, Zusammenfassung + BesterPlan);
    EXPECT_TRUE(std::regex_match(e.Fehler, std::regex("Suchschritte: [1-9][0-9]*\n"
                                                      "Rechenzeit: [0-9]+ µs\n")))
        << e.Fehler;
}

// Validates a document with Debian's python3-jsonschema against the schema in the repository;
// the validator's exit code (0 valid, 1 not, 2 no schema) and its message.
std::pair<int, std::string> Validiere(const std::string& Dokument) {
    const fs::path Datei =
        fs::temp_directory_path() / ("gleisort-plan-json-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. A named stream would still be open when the validator starts and could hold back part
    // of the document.
    std::ofstream(Datei, std::ios::binary) << Dokument;
    const fs::path Fehler = Datei.string() + ".err";
    const std::string Befehl = "/usr/bin/python3 " + InAnfuehrung(JSON_PRUEFEN) + " " +
                               InAnfuehrung(SCHEMA) + " " + InAnfuehrung(Datei.string()) + " 2>" +
                               InAnfuehrung(Fehler.string());
    const int Status = std::system(Befehl.c_str());
    // A validator that did not exit normally gives -1, which is neither valid (0) nor refused (1),
    // so callers that compare with either value notice it.
    std::pair<int, std::string> Ergebnis{WIFEXITED(Status) ? WEXITSTATUS(Status) : -1,
                                         Lies(Fehler)};
    fs::remove(Datei);
    fs::remove(Fehler);
    return Ergebnis;
}

// A plan's lines and wagon orders as the text output prints them.
std::string AlsText(const nlohmann::json& Plan) {
    std::string Text;
    // An empty entry becomes the empty line before the closing lines of the plan.
    for (const auto& Zeile : Plan.at("zeilen")) {
        Text += Zeile.get<std::string>() + "\n";
    }
    // The wagon orders are not among the "zeilen". Their "text" has to carry the space after the
    // last group, because the caller compares the result byte by byte with the text output.
    for (const auto& Folge : Plan.at("waggonfolgen")) {
        Text += "Waggonfolge " + Folge.at("ziel").get<std::string>() + ": " +
                Folge.at("text").get<std::string>() + "\n";
    }
    return Text;
}

// Besides validating the document, this puts the text output together again from the JSON values,
// so the two formats cannot drift apart unnoticed.
TEST(GleisortPlanTest, JsonValidatesAgainstTheSchemaAndHoldsTheTextOutputsLines) {
    const TErgebnis e = Starte({"--json", BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.Fehler, "");
    const auto [Gueltig, Meldung] = Validiere(e.Ausgabe);
    EXPECT_EQ(Gueltig, 0) << Meldung;

    const auto j = nlohmann::json::parse(e.Ausgabe);
    EXPECT_EQ(j.at("abgebrochen"), false);
    // A complete search has proven its plan the best.
    EXPECT_EQ(j.at("untere_schranke"), 4);
    std::string Uebersicht;
    for (const auto& Station : j.at("aufgabe").at("stationen")) {
        Uebersicht += Station.at("name").get<std::string>() + ": " +
                      Station.at("text").get<std::string>() + "\n";
    }
    // The empty line after the summaries belongs to the text layout and to no station, so it is
    // added here.
    EXPECT_EQ(Uebersicht + "\n", Zusammenfassung);
    const auto& Plan = j.at("plan");
    EXPECT_EQ(AlsText(Plan), BesterPlan);
    EXPECT_EQ(Plan.at("kopplungen"), 4);
    // Five lines are not steps: the two of the locomotives, the empty one, the one saying the
    // couplings are done and the one with their number. For the example that is 7 steps + 5 = 12
    // lines.
    EXPECT_EQ(Plan.at("schritte").size() + 5, Plan.at("zeilen").size());
    EXPECT_EQ(Plan.at("schritte").at(0),
              nlohmann::json::parse(R"({"art": "uebergabe", "typ": "A", "anzahl": 3,
                                        "quelle": "Produdorf", "ziel": "Konsuweiler"})"));
    EXPECT_EQ(Plan.at("schritte").at(2), nlohmann::json::parse(R"({"art": "beide_abkoppeln"})"));
    EXPECT_EQ(Plan.at("lokomotiven").at(1),
              nlohmann::json::parse(R"({"lok": "Herställen", "ziel": "Verberau"})"));
    // "plaene" is there only with --alle, whereas "gruende" is there in either case and is an
    // empty array beside a plan.
    EXPECT_FALSE(j.contains("plaene"));
    EXPECT_EQ(j.at("gruende"), nlohmann::json::array());
}

// Text and JSON come from two separate runs, so the comparison also needs the search to publish
// the same plans in the same order each time.
TEST(GleisortPlanTest, AlleJsonHoldsEveryPublication) {
    const TErgebnis Text = Starte({"--alle", BEISPIEL});
    const TErgebnis e = Starte({"--alle", "--json", BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    const auto [Gueltig, Meldung] = Validiere(e.Ausgabe);
    EXPECT_EQ(Gueltig, 0) << Meldung;
    const auto j = nlohmann::json::parse(e.Ausgabe);
    const auto& Plaene = j.at("plaene");
    ASSERT_EQ(Plaene.size(), 3u);
    std::string Erwartet = Zusammenfassung;
    for (std::size_t i = 0; i < Plaene.size(); ++i) {
        if (i > 0) {
            Erwartet += "\n";
        }
        Erwartet += AlsText(Plaene[i]);
    }
    EXPECT_EQ(Erwartet, Text.Ausgabe);
    // The last publication and "plan" are the same object, steps and all. The first plan needs 7
    // couplings and the last 4, so the list shows the search improving.
    EXPECT_EQ(Plaene.back(), j.at("plan"));
    EXPECT_EQ(Plaene[0].at("kopplungen"), 7);
}

// The validator is not hollow: documents that break the schema are refused.
TEST(GleisortPlanTest, TheSchemaRefusesWhatGleisortPlanNeverWrites) {
    // Each case starts from a document the program wrote itself, so a refusal comes from the one
    // change made to it and not from some other difference.
    const auto Gut = nlohmann::json::parse(Starte({"--json", BEISPIEL}).Ausgabe);
    const std::vector<std::pair<const char*, std::function<void(nlohmann::json&)>>> Faelle = {
        {"take of no wagons", [](auto& j) { j["plan"]["schritte"][0]["anzahl"] = 0; }},
        {"unknown step", [](auto& j) { j["plan"]["schritte"][2]["art"] = "abkuppeln"; }},
        {"type not a letter",
         [](auto& j) { j["aufgabe"]["stationen"][0]["gruppen"][0]["typ"] = "a"; }},
        {"no count", [](auto& j) { j["plan"].erase("kopplungen"); }},
        {"stations swapped",
         [](auto& j) { std::swap(j["aufgabe"]["stationen"][0], j["aufgabe"]["stationen"][1]); }},
        {"reasons beside a plan", [](auto& j) { j["gruende"] = {"kein Plan"}; }},
        {"no plan without a reason", [](auto& j) { j["plan"] = nullptr; }},
        {"no reasons at all", [](auto& j) { j.erase("gruende"); }},
    };
    for (const auto& [Name, Aendere] : Faelle) {
        // A fresh copy for each case; changes made to one shared document would add up, and a
        // later case could be refused for an earlier change.
        nlohmann::json j = Gut;
        Aendere(j);
        // Exactly 1 is asked for, since 2 (no schema) or -1 (no normal exit) would also be "not
        // valid" without the schema having refused anything.
        EXPECT_EQ(Validiere(j.dump()).first, 1) << Name;
    }
}

// Gives each test a folder of its own for input and output files. googletest makes a new object
// for each test and calls SetUp before and TearDown after it, so no file is carried over from one
// test to the next.
class GleisortPlanDateiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder,
        // which matters because TearDown removes it with all it holds.
        Ordner = fs::temp_directory_path() / ("gleisort-plan-test-" + std::to_string(::getpid()));
        fs::create_directories(Ordner);
    }
    void TearDown() override { fs::remove_all(Ordner); }
    // Writes a file and returns its path, ready to be an argument. A second call with the same
    // name replaces the content, so tables of cases that are written before the first run give
    // their files different names. The unnamed stream has closed the file by the time the path is
    // returned.
    std::string Schreibe(const std::string& Inhalt, const std::string& Name = "zugdaten.txt") {
        const fs::path Pfad = Ordner / Name;
        std::ofstream(Pfad, std::ios::binary) << Inhalt;
        return Pfad.string();
    }
    fs::path Ordner;
};

// A run without a plan says so on stdout and why on stderr, one line per reason, and in JSON.
TEST_F(GleisortPlanDateiTest, NoPlanExitsOneAndSaysWhy) {
    // Each case holds the file, the summaries and the reasons in order. The first has too many
    // wagons: one A from each arriving train against one needed. In the second no type is in
    // surplus, but Konsuweiler needs neither train's front group. The third combines both kinds,
    // with singular and plural wording and an arriving train without wagons.
    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> Faelle = {
        {"P\nA\n1\n\nH\nA\n1\n\nK\nA\n1\n\nV\nB\n1\n",
         "Produdorf: A1 \nHerställen: A1 \nKonsuweiler: A1 \nVerberau: B1 \n",
         {"Typ A: 2 Wagen kommen an, gebraucht wird nur 1; so gibt es keinen vollständigen "
          "Plan."}},
        {"P\nA\n1\n\nH\nB\n1\n\nK\nC\n1\n\nV\nA\n1\nB\n1\n",
         "Produdorf: A1 \nHerställen: B1 \nKonsuweiler: C1 \nVerberau: A1 B1 \n",
         {"Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber Konsuweiler braucht weder "
          "Typ A (vorn am Zug aus Produdorf) noch Typ B (vorn am Zug aus Herställen); so lässt "
          "die Reihenfolge der Gruppen keinen Plan zu."}},
        {"P\nX\n2\nY\n1\n\nH\n\nK\n\nV\n",
         "Produdorf: X2 Y1 \nHerställen: \nKonsuweiler: \nVerberau: \n",
         {"Typ X: 2 Wagen kommen an, aber kein abfahrender Zug braucht sie; so gibt es keinen "
          "vollständigen Plan.",
          "Typ Y: 1 Wagen kommt an, aber kein abfahrender Zug braucht ihn; so gibt es keinen "
          "vollständigen Plan.",
          "Jeder Plan beginnt mit einer Übergabe nach Konsuweiler, aber Konsuweiler braucht Typ X "
          "(vorn am Zug aus Produdorf) nicht, und der Zug aus Herställen bringt keine Wagen; so "
          "lässt die Reihenfolge der Gruppen keinen Plan zu."}},
    };
    for (const auto& [Inhalt, Uebersicht, Gruende] : Faelle) {
        SCOPED_TRACE(Uebersicht);
        const std::string Datei = Schreibe(Inhalt);
        std::string Fehler;
        for (const std::string& Grund : Gruende) {
            // Each reason is a line of its own under the program's name, in the order in which the
            // JSON lists them.
            Fehler += "gleisort-plan: " + Grund + "\n";
        }
        const TErgebnis e = Starte({Datei});
        EXPECT_EQ(e.Code, 1);
        EXPECT_EQ(e.Ausgabe, Uebersicht + "\nKein Kopplungsplan gefunden\n");
        EXPECT_EQ(e.Fehler, Fehler);
        // Data for the run with and without --alle; the exit code, the reasons and stderr have to
        // be the same for both.
        for (const auto& Argumente : {std::vector<std::string>{"--json", Datei},
                                      std::vector<std::string>{"--json", "--alle", Datei}}) {
            const TErgebnis j = Starte(Argumente);
            EXPECT_EQ(j.Code, 1);
            EXPECT_EQ(j.Fehler, Fehler);
            const auto [Gueltig, Meldung] = Validiere(j.Ausgabe);
            EXPECT_EQ(Gueltig, 0) << Meldung;
            const auto Objekt = nlohmann::json::parse(j.Ausgabe);
            EXPECT_TRUE(Objekt.at("plan").is_null());
            EXPECT_EQ(Objekt.at("abgebrochen"), false);
            // The vector is compared as a JSON array, so number, order and wording of the reasons
            // all count. These strings carry neither the program's name nor a line end, unlike
            // those on stderr.
            EXPECT_EQ(Objekt.at("gruende"), Gruende);
            // The complete search has proven that there is none.
            EXPECT_TRUE(Objekt.at("untere_schranke").is_null());
            std::string Stationen;
            for (const auto& Station : Objekt.at("aufgabe").at("stationen")) {
                Stationen += Station.at("name").get<std::string>() + ": " +
                             Station.at("text").get<std::string>() + "\n";
            }
            EXPECT_EQ(Stationen, Uebersicht);
            // Three arguments mean that --alle was given. "plaene" is then present even though
            // there is no plan to list.
            EXPECT_EQ(Objekt.contains("plaene"), Argumente.size() == 3);
        }
    }
}

TEST_F(GleisortPlanDateiTest, FailedLoadsExitTwoWithTheMessageOnStderr) {
    const std::vector<std::pair<std::string, std::string>> Faelle = {
        {(Ordner / "fehlt.txt").string(), "gleisort-plan: Datei nicht gefunden.\n"},
        {(Ordner / "fehlt" / "x.txt").string(), "gleisort-plan: Ungültiger Dateiname.\n"},
        {Ordner.string(), "gleisort-plan: Der Name gehört zu einem Ordner.\n"},
        {Schreibe("P\nA\nviele\n"),
         "gleisort-plan: Ungültige numerische Eingabe. Zeile 3, Block 1 (Produdorf).\n"},
    };
    for (const auto& [Pfad, Meldung] : Faelle) {
        const TErgebnis e = Starte({Pfad});
        EXPECT_EQ(e.Code, 2);
        EXPECT_EQ(e.Ausgabe, "") << "nothing on stdout";
        EXPECT_EQ(e.Fehler, Meldung);
    }
}

TEST_F(GleisortPlanDateiTest, PruefenReportsWhatWasReadAndThatItIsValid) {
    const TErgebnis Beispiel = Starte({"--pruefen", BEISPIEL});
    EXPECT_EQ(Beispiel.Code, 0);
    // Here the verdict follows the last station directly, without the empty line that a planning
    // run prints, so Zusammenfassung cannot be reused.
    EXPECT_EQ(Beispiel.Ausgabe, "Produdorf: A3 B2 \nHerställen: C4 \nKonsuweiler: A3 C1 \n"
                                "Verberau: B2 C3 \nZugdaten gültig\n");
    EXPECT_EQ(Beispiel.Fehler, "");

    // A file as the program saves it, with a station without groups, and one that has no plan.
    TZugTabelle Tabelle{};
    // The number of groups per station, in station order. It decides how many entries of a row
    // count: Herställen has 0 and its row stays unused, Produdorf has 2 although the second group
    // holds no wagons.
    TGruppenAnzahl Anzahl{2, 0, 1, 1};
    // 4294967295 is the largest 32-bit unsigned value. It has to survive writing and reading, and
    // the following group of the same type with 0 wagons has to stay a group of its own.
    Tabelle[0][0] = {'A', 4294967295u};
    Tabelle[0][1] = {'A', 0};
    Tabelle[2][0] = {'B', 1};
    Tabelle[3][0] = {'C', 0};
    const TErgebnis Geschrieben =
        Starte({"--pruefen", Schreibe(SchreibeZugdaten(Tabelle, Anzahl))});
    EXPECT_EQ(Geschrieben.Code, 0);
    EXPECT_EQ(Geschrieben.Ausgabe, "Produdorf: A4294967295 A0 \nHerställen: \nKonsuweiler: B1 \n"
                                   "Verberau: C0 \nZugdaten gültig\n");
    EXPECT_EQ(Geschrieben.Fehler, "");

    // Valid, but without a single group: a text of notes, say. The answer stays, with a warning.
    for (const std::string& Inhalt : {std::string("Notizen\n\nzum Rangieren\n"), std::string()}) {
        // A block's first line is its name, so the notes are two blocks with a name and no groups,
        // and the other case is an empty file. Both count as valid and exit with 0; the warning
        // goes to stderr and leaves stdout as for other valid data.
        const TErgebnis Leer = Starte({"--pruefen", Schreibe(Inhalt, "notizen.txt")});
        EXPECT_EQ(Leer.Code, 0);
        EXPECT_EQ(Leer.Ausgabe,
                  "Produdorf: \nHerställen: \nKonsuweiler: \nVerberau: \nZugdaten gültig\n");
        EXPECT_EQ(Leer.Fehler,
                  "gleisort-plan: Warnung: Die Datei enthält keine einzige Wagengruppe.\n");
    }
}

TEST_F(GleisortPlanDateiTest, PruefenExitsTwoWithTheLoadersMessage) {
    const std::vector<std::pair<std::string, std::string>> Faelle = {
        {(Ordner / "fehlt.txt").string(), "gleisort-plan: Datei nicht gefunden.\n"},
        {Ordner.string(), "gleisort-plan: Der Name gehört zu einem Ordner.\n"},
        // The loader's message, then where the file stopped making sense.
        {Schreibe("P\nA\nviele\n"),
         "gleisort-plan: Ungültige numerische Eingabe. Zeile 3, Block 1 (Produdorf).\n"},
        {Schreibe("Notizen\nRangieren am Montag\nab 6 Uhr\n", "notizen.txt"),
         "gleisort-plan: Ungültige numerische Eingabe. Zeile 3, Block 1 (Produdorf).\n"},
        {Schreibe("P\n\nH\n\nK\n\nV\n\nX\n", "fuenf.txt"),
         "gleisort-plan: Mehr als 4 Blöcke in der Datei. Zeile 9, Block 5.\n"},
    };
    for (const auto& [Pfad, Meldung] : Faelle) {
        const TErgebnis e = Starte({"--pruefen", Pfad});
        EXPECT_EQ(e.Code, 2);
        EXPECT_EQ(e.Ausgabe, "");
        EXPECT_EQ(e.Fehler, Meldung);
    }
}

// Writes the plans as gleisort-plan prints them, --alle or only the last.
std::string Druck(const std::vector<TVeroeffentlichung>& Plaene, bool Alle) {
    std::string Text;
    // Without Alle the loop starts at the last plan and runs once. For an empty list size() - 1
    // wraps to the largest value, the condition fails at once and the text stays empty.
    for (std::size_t i = Alle ? 0 : Plaene.size() - 1; i < Plaene.size(); ++i) {
        // Separates a plan from the one before it; the empty line after the summaries is part of
        // the text that callers put in front.
        if (!Text.empty()) {
            Text += "\n";
        }
        for (const auto& Zeile : Plaene[i].Anweisungen) {
            Text += Zeile + "\n";
        }
        Text += "Waggonfolge Konsuweiler: " + Plaene[i].KonsuweilerFolge + "\n";
        Text += "Waggonfolge Verberau: " + Plaene[i].VerberauFolge + "\n";
    }
    return Text;
}

// Works out the expected answer with TPlanungslauf in this process, once to the end and once with
// the limit, and then compares the program with it. The limit of 0 has passed before the run's
// first look at the clock, so both stop at the same step however fast the machine is.
TEST_F(GleisortPlanDateiTest, ZeitlimitPrintsTheBestPlanSoFarAndExitsThree) {
    // A table whose search takes some 3500 steps and publishes eleven plans. A limit that has
    // passed at once stops it at the run's first look at the clock, after 1024 steps.
    const std::string Pfad =
        Schreibe("P\nD\n3\nC\n23\nA\n9\nA\n15\nA\n16\nB\n17\nC\n11\nF\n26\nC\n22\n"
                 "C\n10\n\nH\nB\n19\nA\n2\nC\n0\nB\n14\nC\n0\nA\n7\nE\n30\nD\n17\n"
                 "E\n21\nD\n7\n\nK\nD\n12\nT\n30\nP\n30\nP\n15\nF\n9\nD\n8\nE\n28\n"
                 "C\n34\nB\n10\nA\n35\n\nV\nH\n28\nY\n0\nM\n11\nL\n28\nA\n14\nE\n23\n"
                 "B\n40\nD\n19\nF\n19\nC\n32\n");
    const TAufgabe Aufgabe = LadeZugdaten(Pfad);
    TPlanAufzeichnung Ganz;
    TPlanungslauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, Ganz).Berechne();
    TPlanAufzeichnung BisZurGrenze;
    std::uint32_t Schranke = 0;
    {
        TPlanungslauf Lauf(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl, BisZurGrenze);
        Lauf.SetzeZeitlimit(std::chrono::seconds(0));
        Lauf.Berechne();
        // Had the search finished, there would be no stopped run to compare with, and the bound
        // read next would be that of a complete search.
        ASSERT_TRUE(Lauf.Abgebrochen());
        Schranke = Lauf.UntereSchranke();
    }
    const auto& Bisher = BisZurGrenze.Veroeffentlichungen;
    ASSERT_FALSE(Bisher.empty());
    ASSERT_LT(Bisher.size(), Ganz.Veroeffentlichungen.size()) << "the limit must cut it short";
    // The stopped run has to follow the complete one: its last plan is the one at the same
    // position there, so the limit shortens the list without changing it.
    ASSERT_EQ(Bisher.back(), Ganz.Veroeffentlichungen[Bisher.size() - 1]);
    std::string Kopf;
    for (TStation s = Produdorf; s <= Verberau; ++s) {
        Kopf += StationsName(s) + ": " + Aufgabe.ZugText(s) + "\n";
    }
    Kopf += "\n";
    // The roots' bounds are proven by the first look.
    ASSERT_GT(Schranke, 0u);
    // The bound has to stay below the plan's count. If they were equal, the plan would be proven
    // the best, and the message below could not say that it may not be.
    ASSERT_LT(Schranke, Bisher.back().Daten.Kopplungen);
    const std::string Meldung =
        "gleisort-plan: Zeitlimit erreicht: bester Plan " +
        std::to_string(Bisher.back().Daten.Kopplungen) + " Koppelvorgänge, mindestens " +
        std::to_string(Schranke) +
        " nötig; der Plan ist der beste bis dahin gefundene, nicht unbedingt der beste.\n";

    // stdout differs between the two, all plans so far or just the last, while exit code and
    // message have to be the same.
    for (const bool Alle : {false, true}) {
        SCOPED_TRACE(Alle ? "--alle" : "best only");
        std::vector<std::string> Argumente = {"--zeitlimit", "0", Pfad};
        if (Alle) {
            Argumente.insert(Argumente.begin(), "--alle");
        }
        const TErgebnis e = Starte(Argumente);
        EXPECT_EQ(e.Code, 3);
        EXPECT_EQ(e.Ausgabe, Kopf + Druck(Bisher, Alle));
        EXPECT_EQ(e.Fehler, Meldung);
    }
    {
        // In JSON the stopped search says so beside the best plan so far.
        const TErgebnis e = Starte({"--json", "--zeitlimit", "0", Pfad});
        EXPECT_EQ(e.Code, 3);
        EXPECT_EQ(e.Fehler, Meldung);
        const auto [Gueltig, Text] = Validiere(e.Ausgabe);
        EXPECT_EQ(Gueltig, 0) << Text;
        const auto j = nlohmann::json::parse(e.Ausgabe);
        EXPECT_EQ(j.at("abgebrochen"), true);
        EXPECT_EQ(j.at("untere_schranke"), Schranke);
        // "zeilen" has to equal the recorded instructions one by one, which ties the JSON of the
        // stopped run to the same publication as its text.
        EXPECT_EQ(j.at("plan").at("zeilen"), Bisher.back().Anweisungen);
    }
    // Without a limit, or with one the run does not reach, it is complete.
    for (const std::vector<std::string>& Argumente : {std::vector<std::string>{Pfad},
                                                      {"--zeitlimit=3600", Pfad},
                                                      {"--zeitlimit", "1,5", Pfad}}) {
        // The three calls cover no limit, a generous one behind '=' and one with a decimal comma.
        // A limit that is not reached must leave no trace in exit code, output or stderr.
        const TErgebnis e = Starte(Argumente);
        EXPECT_EQ(e.Code, 0);
        EXPECT_EQ(e.Ausgabe, Kopf + Druck(Ganz.Veroeffentlichungen, false));
        EXPECT_EQ(e.Fehler, "");
    }
}

// 24 steps are fewer than the 1024 before the first look, so the run is complete and exits with 0,
// not 3, although a limit of a microsecond has surely passed.
TEST(GleisortPlanTest, ARunShorterThanTheFirstLookIgnoresTheLimit) {
    // The example takes 24 steps: the run never looks at the clock.
    const TErgebnis e = Starte({"--zeitlimit", "0.000001", BEISPIEL});
    EXPECT_EQ(e.Code, 0);
    EXPECT_EQ(e.Ausgabe, Zusammenfassung + BesterPlan);
}

// On several threads --statistik says how they shared the work; on one it has nothing to say.
TEST_F(GleisortPlanDateiTest, StatistikSaysHowTheThreadsSharedTheWork) {
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart24.txt");
    // Guards the index 4 used next; the tables come from a file, and a shorter one has to fail
    // here instead of reading past the end.
    ASSERT_GT(Satz.size(), 4u);
    const std::string Pfad = Schreibe(SchreibeZugdaten(Satz[4].ZugTabelle, Satz[4].GruppenAnzahl));
    const TErgebnis Viele = Starte({"--statistik", "--threads", "8", Pfad});
    EXPECT_EQ(Viele.Code, 0);
    EXPECT_TRUE(std::regex_match(
        Viele.Fehler,
        std::regex("Suchschritte: [1-9][0-9]*\n"
                   "Rechenzeit: [0-9]+ µs\n"
                   "Verteilung: zurückgestellte Stufen [0-9]+ \\(ein anderer Thread durchsuchte "
                   "sie gerade\\), in ihrer Runde geteilte Stücke [0-9]+, für ihren ersten Plan "
                   "nachgesuchte Stücke [0-9]+\n")))
        << Viele.Fehler;
    const TErgebnis Einer = Starte({"--statistik", "--threads", "1", Pfad});
    // The number of threads may change the statistics on stderr but not the plan on stdout.
    EXPECT_EQ(Einer.Ausgabe, Viele.Ausgabe);
    // The expression has to cover all of stderr, so this also shows that a single thread prints no
    // line about the distribution.
    EXPECT_TRUE(std::regex_match(Einer.Fehler, std::regex("Suchschritte: [1-9][0-9]*\n"
                                                          "Rechenzeit: [0-9]+ µs\n")))
        << Einer.Fehler;
}

// Long trains on several threads: the same plan for every count, proven the best at the end,
// and a limit that stops many threads keeps a valid plan and says how far it may be from the
// best.
TEST_F(GleisortPlanDateiTest, ThreadsGiveTheSamePlanAndTheLimitNamesTheBound) {
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart24.txt");
    ASSERT_FALSE(Satz.empty());
    const std::string Pfad = Schreibe(SchreibeZugdaten(Satz[0].ZugTabelle, Satz[0].GruppenAnzahl));
    // The run on one thread is the reference for the others. It also shows that the search
    // finishes on this table, on which the proven bound further down depends.
    const TErgebnis Einer = Starte({"--threads", "1", Pfad});
    ASSERT_EQ(Einer.Code, 0) << Einer.Fehler;
    for (const std::string Threads : {"2", "8"}) {
        const TErgebnis e = Starte({"--threads=" + Threads, Pfad});
        EXPECT_EQ(e.Code, 0);
        EXPECT_EQ(e.Ausgabe, Einer.Ausgabe) << Threads << " threads";
        EXPECT_EQ(e.Fehler, "");
    }
    const TErgebnis Json = Starte({"--json", "--alle", "--threads", "8", Pfad});
    ASSERT_EQ(Json.Code, 0);
    const auto [Gueltig, Text] = Validiere(Json.Ausgabe);
    EXPECT_EQ(Gueltig, 0) << Text;
    const auto j = nlohmann::json::parse(Json.Ausgabe);
    // A complete search ends with bound and count equal, which is what proves the plan the best.
    EXPECT_EQ(j.at("untere_schranke"), j.at("plan").at("kopplungen"));
    const auto& Plaene = j.at("plaene");
    ASSERT_FALSE(Plaene.empty());
    EXPECT_EQ(Plaene.back(), j.at("plan"));
    for (std::size_t i = 1; i < Plaene.size(); ++i) {
        // Each publication has to be strictly better than the one before it, also when several
        // threads find plans at the same time.
        EXPECT_LT(Plaene[i].at("kopplungen"), Plaene[i - 1].at("kopplungen"));
    }

    // Where eight threads stop varies from run to run, so no fixed plan is expected. What has to
    // hold is the order bound <= best count <= count found, with the best count taken from the
    // complete run above.
    const TErgebnis Gestoppt = Starte({"--json", "--threads", "8", "--zeitlimit", "0", Pfad});
    ASSERT_EQ(Gestoppt.Code, 3);
    const auto g = nlohmann::json::parse(Gestoppt.Ausgabe);
    EXPECT_EQ(g.at("abgebrochen"), true);
    // Has to come before the conversions below, which throw when the plan is null.
    ASSERT_FALSE(g.at("plan").is_null()) << "the first plans come before the first look";
    const std::uint32_t Kopplungen = g.at("plan").at("kopplungen");
    const std::uint32_t Schranke = g.at("untere_schranke");
    EXPECT_LE(Schranke, j.at("plan").at("kopplungen").get<std::uint32_t>());
    EXPECT_GE(Kopplungen, j.at("plan").at("kopplungen").get<std::uint32_t>());
    EXPECT_EQ(Gestoppt.Fehler, "gleisort-plan: Zeitlimit erreicht: bester Plan " +
                                   std::to_string(Kopplungen) + " Koppelvorgänge, mindestens " +
                                   std::to_string(Schranke) +
                                   " nötig; der Plan ist der beste bis dahin gefundene, nicht "
                                   "unbedingt der beste.\n");
}

// Three wagons of type B arrive and one is needed, so the missing plan is a final answer: exit
// code 1 with the reason, not 3 with the message about the limit.
TEST_F(GleisortPlanDateiTest, ZeitlimitKeepsTheAnswerOfARunWithoutPlan) {
    // A surplus of B: no plan, and the search ends at once, before any look at the clock.
    const TErgebnis Ohne =
        Starte({"--zeitlimit", "0", Schreibe("P\nB\n3\n\nH\nA\n1\n\nK\nA\n1\n\nV\nB\n1\n")});
    EXPECT_EQ(Ohne.Code, 1);
    EXPECT_TRUE(Ohne.Ausgabe.ends_with("\nKein Kopplungsplan gefunden\n")) << Ohne.Ausgabe;
    EXPECT_EQ(Ohne.Fehler, "gleisort-plan: Typ B: 3 Wagen kommen an, gebraucht wird nur 1; so "
                           "gibt es keinen vollständigen Plan.\n");
}

// gleisort-plan started in the background with its outputs to files; Vorher runs in the child
// before it becomes the program (an empty text, or why it could not).
pid_t StarteImHintergrund(const std::vector<std::string>& Argumente, const fs::path& Aus,
                          const fs::path& Err, const std::function<bool()>& Vorher = {}) {
    // The program is started without a shell in between, so the process id returned is its own and
    // a signal sent there reaches it directly. The caller has to collect the process with waitpid
    // before it reads the files, which are complete only then.
    const pid_t Kind = ::fork();
    if (Kind == 0) {
        // Truncating matters because rounds of the same test reuse the files, and a shorter output
        // must not be followed by the rest of an older one.
        const int AusFd = ::open(Aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int ErrFd = ::open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The files are opened before Vorher runs, since Vorher may change to a user who could not
        // create them. Code 99 means that this preparation failed, 98 that the program could not
        // be started. The child leaves with _exit because exit would run the test process's exit
        // handlers and flush its copied buffers a second time.
        if (AusFd < 0 || ErrFd < 0 || ::dup2(AusFd, 1) < 0 || ::dup2(ErrFd, 2) < 0 ||
            (Vorher && !Vorher())) {
            ::_exit(99);
        }
        // execv takes pointers to non-const text although it does not change it, hence the casts.
        // The strings belong to Argumente and live until the program replaces the child; the list
        // has to end with a null pointer.
        std::vector<char*> Argv = {const_cast<char*>(GLEISORT_PLAN)};
        for (const std::string& a : Argumente) {
            Argv.push_back(const_cast<char*>(a.c_str()));
        }
        Argv.push_back(nullptr);
        ::execv(GLEISORT_PLAN, Argv.data());
        ::_exit(98);
    }
    return Kind;
}

// Waits until the process catches SIGINT and SIGTERM, which it does while it searches; false
// when it ended before.
bool WarteAufSignalwache(pid_t Prozess) {
    // A monotonic clock, so that a change of the system time neither shortens nor stretches the 60
    // seconds after which waiting is given up with false.
    const auto Ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // In the mask that /proc shows, signal n is bit n - 1: SIGINT (2) gives 0x2 and SIGTERM (15)
    // gives 0x4000, together 0x4002.
    const std::uint64_t Beide = (1u << (SIGINT - 1)) | (1u << (SIGTERM - 1));
    while (std::chrono::steady_clock::now() < Ende) {
        // Opened anew in each round, so that each round reads the current state.
        std::ifstream Status("/proc/" + std::to_string(Prozess) + "/status");
        for (std::string Zeile; std::getline(Status, Zeile);) {
            // An ended child stays as a zombie until its parent collects it, so its status file
            // still exists and says Z. Without this check the wait would last until the deadline.
            if (Zeile.rfind("State:", 0) == 0 && Zeile.find('Z') != std::string::npos) {
                return false; // ended without
            }
            // Both handlers have to be there; with only one installed, the other signal could
            // still end the program in the default way. substr(7) drops "SigCgt:", and stoull
            // skips the blank space before the hexadecimal number.
            if (Zeile.rfind("SigCgt:", 0) == 0 &&
                (std::stoull(Zeile.substr(7), nullptr, 16) & Beide) == Beide) {
                return true;
            }
        }
        // A short pause keeps the delay after the handlers are installed small, so the waiting
        // times in the test count from close to the start of the search.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// SIGINT or SIGTERM during the search ends it as the time limit does: the best plan so far on
// stdout, the signal, its count and the proven bound on stderr, exit code 4. Two signals end the
// program at once, by the second.
TEST_F(GleisortPlanDateiTest, ASignalEndsTheSearchWithTheBestPlanSoFar) {
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart24.txt");
    ASSERT_GT(Satz.size(), 2u);
    // A table that one thread searches for a while.
    const TAufgabe& Aufgabe = Satz[2];
    const std::string Pfad = Schreibe(SchreibeZugdaten(Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl));
    // The complete run shows that the table has a plan, and it supplies the summaries that the
    // interrupted runs have to print too.
    const TErgebnis Ganz = Starte({"--threads", "1", Pfad});
    ASSERT_EQ(Ganz.Code, 0);
    const fs::path Aus = Ordner / "aus.txt";
    const fs::path Err = Ordner / "err.txt";
    // The groups are the signal's name, the plan's count and the proven bound. The numbers depend
    // on the moment of the signal and are checked against the output instead of fixed values.
    const std::regex Meldung("gleisort-plan: Abgebrochen durch (SIGINT|SIGTERM): bester Plan "
                             "([0-9]+) Koppelvorgänge, mindestens ([0-9]+) nötig; der Plan ist "
                             "der beste bis dahin gefundene, nicht unbedingt der beste\\.\n");
    const std::regex OhnePlan("gleisort-plan: Abgebrochen durch (SIGINT|SIGTERM), die Suche wurde "
                              "abgebrochen, bevor sie einen Plan fand; mindestens ([0-9]+) "
                              "Koppelvorgänge nötig\\.\n");
    for (const int Signal : {SIGINT, SIGTERM}) {
        const std::string Name = Signal == SIGINT ? "SIGINT" : "SIGTERM";
        SCOPED_TRACE(Name);
        // A signal before the first plan ends without one; later ones come after it.
        bool MitPlan = false;
        // No single delay suits each machine, so the delays grow until a signal arrives after the
        // first plan. One that comes too early leads to the next delay, one that comes after the
        // end leaves the loop, and MitPlan then tells whether any round hit the search.
        for (const int Warten : {20, 300, 2000}) {
            if (MitPlan) {
                break;
            }
            SCOPED_TRACE("signal " + std::to_string(Warten) + " ms into the search");
            const pid_t Kind = StarteImHintergrund({"--threads", "1", Pfad}, Aus, Err);
            // A signal sent before the handlers are installed would kill the program by default,
            // and the check for a normal exit would fail.
            ASSERT_TRUE(WarteAufSignalwache(Kind));
            std::this_thread::sleep_for(std::chrono::milliseconds(Warten));
            ::kill(Kind, Signal);
            int Status = 0;
            // Collects the child, which completes both files before they are read and frees them
            // for the next round.
            ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
            ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
            if (WEXITSTATUS(Status) == 0) {
                break; // the search was over before the signal
            }
            EXPECT_EQ(WEXITSTATUS(Status), 4);
            const std::string Fehler = Lies(Err);
            const std::string Ausgabe = Lies(Aus);
            // The summaries first, as without a signal.
            EXPECT_TRUE(Ausgabe.starts_with(Ganz.Ausgabe.substr(0, Ganz.Ausgabe.find("\n\n") + 2)));
            std::smatch Teile;
            // A signal before the first plan is a correct outcome with its own text on both
            // streams; it just does not count as the round that this test needs.
            if (std::regex_match(Fehler, Teile, OhnePlan)) {
                EXPECT_EQ(Teile[1], Name);
                EXPECT_TRUE(Ausgabe.ends_with("\n\nKein Kopplungsplan bis zum Abbruch gefunden\n"))
                    << Ausgabe;
                continue;
            }
            ASSERT_TRUE(std::regex_match(Fehler, Teile, Meldung)) << Fehler;
            MitPlan = true;
            EXPECT_EQ(Teile[1], Name);
            // The count named on stderr is looked for in the plan on stdout, so the message and
            // the printed plan have to be about the same result.
            const std::uint32_t Kopplungen = std::stoul(Teile[2]);
            const std::uint32_t Mindestens = std::stoul(Teile[3]);
            // A whole plan with the count it names.
            EXPECT_NE(Ausgabe.find("\nAnzahl der Koppelvorgänge: " + std::to_string(Kopplungen) +
                                   "\nWaggonfolge Konsuweiler: "),
                      std::string::npos)
                << Ausgabe;
            EXPECT_TRUE(Ausgabe.ends_with("\n")) << Ausgabe;
            EXPECT_NE(Ausgabe.find("\nWaggonfolge Verberau: "), std::string::npos);
            EXPECT_LE(Mindestens, Kopplungen);
        }
        EXPECT_TRUE(MitPlan) << "no signal came after the first plan and before the end";
    }
    // The second signal while the first is handled: at once, by that signal.
    const pid_t Kind = StarteImHintergrund({"--threads", "1", Pfad}, Aus, Err);
    // Both handlers have to be in place before the first signal. Two different signals follow,
    // because one of the same number is merged with the first while that is still pending, and the
    // program would then see just one.
    ASSERT_TRUE(WarteAufSignalwache(Kind));
    ::kill(Kind, SIGINT);
    ::kill(Kind, SIGTERM);
    int Status = 0;
    ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
    // The program has to be ended by the signal itself and not exit with 4; which signal it was is
    // checked next, and it has to be the second one.
    ASSERT_TRUE(WIFSIGNALED(Status)) << "exited with " << WEXITSTATUS(Status);
    EXPECT_EQ(WTERMSIG(Status), SIGTERM);
}

// Under a process limit that lets it start no thread, gleisort-plan plans long trains on its own
// thread and prints the same as without the limit.
TEST_F(GleisortPlanDateiTest, AProcessLimitLeavesTheCallingThread) {
    // Changing to another user needs root, and Linux does not hold root to its own process limit,
    // so neither half of the test works for an ordinary user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a process limit binds only a user other than root, whom root makes";
    }
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart24.txt");
    ASSERT_FALSE(Satz.empty());
    const std::string Pfad = Schreibe(SchreibeZugdaten(Satz[0].ZugTabelle, Satz[0].GruppenAnzahl));
    // The program runs as another user later and has to reach and read the input whatever the
    // umask was. The output files need no such change, since the child opens them while it is
    // still root.
    ASSERT_EQ(::chmod(Ordner.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Pfad.c_str(), 0644), 0);
    const TErgebnis Frei = Starte({"--threads", "64", Pfad});
    ASSERT_EQ(Frei.Code, 0) << Frei.Fehler;
    const fs::path Aus = Ordner / "aus.txt";
    const fs::path Err = Ordner / "err.txt";
    const pid_t Kind = StarteImHintergrund({"--threads", "64", Pfad}, Aus, Err, [] {
        // The leak check of the sanitizer build would need a thread of its own at the end.
        const char* Bisher = std::getenv("ASAN_OPTIONS");
        // Keeps options that are already set and appends this one after a colon, for example a=1
        // becomes a=1:detect_leaks=0.
        const std::string Optionen =
            (Bisher != nullptr ? std::string(Bisher) + ":" : std::string()) + "detect_leaks=0";
        ::setenv("ASAN_OPTIONS", Optionen.c_str(), 1);
        // A user id of the tests' own: the process alone counts against the limit.
        const uid_t Benutzer = 61997;
        // Soft and hard limit are both 1, which the process itself uses up, so each attempt to
        // start a thread is refused.
        const rlimit Grenze{1, 1};
        // The order counts: groups and group id can be changed only while the process is still
        // root, so the user id comes after them. Lowering a limit needs no privilege and can come
        // last. The first step that fails ends the chain, and the child exits with 99.
        return ::setgroups(0, nullptr) == 0 && ::setresgid(Benutzer, Benutzer, Benutzer) == 0 &&
               ::setresuid(Benutzer, Benutzer, Benutzer) == 0 &&
               ::setrlimit(RLIMIT_NPROC, &Grenze) == 0;
    });
    int Status = 0;
    ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
    ASSERT_TRUE(WIFEXITED(Status));
    // 98 means that execv itself failed, here because the new user cannot reach the program. A
    // failed preparation, 99, is not skipped and fails the expectation below.
    if (WEXITSTATUS(Status) == 98) {
        GTEST_SKIP() << "the other user cannot run " << GLEISORT_PLAN
                     << ": a folder on its way is closed to others";
    }
    EXPECT_EQ(WEXITSTATUS(Status), 0) << Lies(Err);
    EXPECT_EQ(Lies(Aus), Frei.Ausgabe);
    // Falling back to the calling thread is not reported, so stderr stays as empty as in a run
    // without the limit.
    EXPECT_EQ(Lies(Err), "");
}

// Messages that cannot be written are a failed output too, and help and version that cannot be
// written say so on stderr.
TEST(GleisortPlanTest, AFailedMessageOrHelpExitsSeventyFour) {
    // Each write to /dev/full fails as on a device without space. Written normally, the first
    // command would end with 0 and the second, whose file does not exist, with 2; the failed
    // message has to outweigh both with 74. Starte cannot be used because it sends stderr to a
    // file.
    for (const std::string& Befehl :
         {InAnfuehrung(GLEISORT_PLAN) + " --statistik " + InAnfuehrung(BEISPIEL) +
              " >/dev/null 2>/dev/full",
          InAnfuehrung(GLEISORT_PLAN) + " " + InAnfuehrung(BEISPIEL + std::string("-fehlt")) +
              " >/dev/null 2>/dev/full"}) {
        SCOPED_TRACE(Befehl);
        const int Status = std::system(Befehl.c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 74);
    }
    const fs::path Err =
        fs::temp_directory_path() / ("gleisort-plan-hilfe-" + std::to_string(::getpid()));
    // Here stdout is the full device and stderr still works, so the cause can be reported and read
    // back from the file.
    for (const char* Option : {"--help", "--version"}) {
        SCOPED_TRACE(Option);
        const std::string Befehl = InAnfuehrung(GLEISORT_PLAN) + " " + Option + " >/dev/full 2>" +
                                   InAnfuehrung(Err.string());
        const int Status = std::system(Befehl.c_str());
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 74);
        EXPECT_EQ(Lies(Err), "gleisort-plan: Ausgabe fehlgeschlagen: Datenträger voll.\n");
    }
    fs::remove(Err);
}

// A full device, and a file beyond the file size limit (ulimit -f), which would end the program
// by SIGXFSZ unless it turns that into a failed write.
TEST(GleisortPlanTest, FailedOutputExitsSeventyFour) {
    const fs::path Datei =
        fs::temp_directory_path() / ("gleisort-plan-gross-" + std::to_string(::getpid()));
    const struct {
        const char* Name;
        std::string Ausgabe;
        rlim_t Grenze; // of the file size, RLIM_INFINITY: none
    } Faelle[] = {
        {"full device", "/dev/full", RLIM_INFINITY},
        {"file size limit", Datei.string(), 100},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        // stderr is dropped because this test is about the exit code alone.
        const std::string Befehl = InAnfuehrung(GLEISORT_PLAN) + " " + InAnfuehrung(BEISPIEL) +
                                   " >" + InAnfuehrung(Fall.Ausgabe) + " 2>/dev/null </dev/null";
        // The limit is set in a child, since a process passes its limits on to the programs it
        // starts and this one would otherwise bind the test process too.
        const pid_t Kind = ::fork();
        if (Kind == 0) {
            // As a shell gives it: the limit set, the signal at its default.
            const rlimit Grenze{Fall.Grenze, Fall.Grenze};
            ::signal(SIGXFSZ, SIG_DFL);
            if (::setrlimit(RLIMIT_FSIZE, &Grenze) != 0) {
                ::_exit(99);
            }
            ::execl("/bin/sh", "sh", "-c", Befehl.c_str(), static_cast<char*>(nullptr));
            ::_exit(98);
        }
        int Status = 0;
        ASSERT_EQ(::waitpid(Kind, &Status, 0), Kind);
        // Had SIGXFSZ ended the program, either this check would fail or the shell would report a
        // code above 128, and so not 74. The limit of 100 bytes does cut the output: the summaries
        // with their empty line take 73 bytes and the first line of the plan another 42, which
        // makes 115.
        ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
        EXPECT_EQ(WEXITSTATUS(Status), 74);
    }
    fs::remove(Datei);
}

// Memory that the system refuses (ulimit -v) ends a run over long trains, whose table of explored
// states needs a few hundred MiB of address space, with the message and 70; a short train plans
// within the same limit. AddressSanitizer reserves terabytes of address space and cannot run
// under such a limit.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLEISORT_OHNE_SPEICHERGRENZE
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
#define GLEISORT_OHNE_SPEICHERGRENZE
#endif
TEST_F(GleisortPlanDateiTest, TooLittleMemoryExitsSeventy) {
#ifdef GLEISORT_OHNE_SPEICHERGRENZE
    // Skipping returns from the test, so the code below is still compiled in such a build but not
    // run.
    GTEST_SKIP() << "AddressSanitizer cannot run under a limit of address space";
#endif
    const std::vector<TAufgabe> Satz =
        LiesTabellendatei(std::string(HARTE_TABELLEN) + "/hart24.txt");
    ASSERT_FALSE(Satz.empty());
    const std::string Lang = Schreibe(SchreibeZugdaten(Satz[0].ZugTabelle, Satz[0].GruppenAnzahl));
    // Runs the program under a limit of 163840 KiB, which is 160 MiB of address space. The limit
    // is set in a shell of its own and so does not touch the test process, and exec replaces that
    // shell, so the status is the program's. The command is quoted once more for the shell that
    // std::system starts; stdout is dropped and Ausgabe stays empty.
    const auto MitGrenze = [&](const std::string& Datei, const std::string& Threads) {
        const fs::path Err = Ordner / "fehler.txt";
        const std::string Befehl = "ulimit -v 163840 && exec " + InAnfuehrung(GLEISORT_PLAN) +
                                   " --threads " + Threads + " " + InAnfuehrung(Datei) +
                                   " >/dev/null 2>" + InAnfuehrung(Err.string()) + " </dev/null";
        const int Status = std::system(("/bin/sh -c " + InAnfuehrung(Befehl)).c_str());
        return TErgebnis{WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, "", Lies(Err)};
    };
    // Thread stacks take address space as well, so with many threads memory can run out at another
    // place than with one. Code and message have to be the same for each count.
    for (const std::string Threads : {"1", "8", "1024"}) {
        const TErgebnis e = MitGrenze(Lang, Threads);
        EXPECT_EQ(e.Code, 70) << Threads << " threads";
        EXPECT_EQ(e.Fehler, "gleisort-plan: Zu wenig Arbeitsspeicher.\n") << Threads << " threads";
    }
    // The counterpart under the same limit: the program can start and plan with 160 MiB, so the
    // failures above come from the long trains.
    const TErgebnis Kurz = MitGrenze(BEISPIEL, "1");
    EXPECT_EQ(Kurz.Code, 0) << Kurz.Fehler;
}

TEST(GleisortPlanTest, Usage) {
    // The wrong calls are an unknown option, none or two files, --pruefen without a file or beside
    // an option of the search, and --threads with the file name in the place of its value. Each
    // has to end with 64 before anything reaches stdout.
    for (const std::vector<std::string>& Falsch : {std::vector<std::string>{},
                                                   {"--unbekannt", BEISPIEL},
                                                   {BEISPIEL, BEISPIEL},
                                                   {"--pruefen"},
                                                   {"--pruefen", "--alle", BEISPIEL},
                                                   {"--statistik", "--pruefen", BEISPIEL},
                                                   {"--zeitlimit", "1", "--pruefen", BEISPIEL},
                                                   {"--threads", BEISPIEL},
                                                   {"--threads", "2", "--pruefen", BEISPIEL}}) {
        const TErgebnis e = Starte(Falsch);
        EXPECT_EQ(e.Code, 64);
        EXPECT_EQ(e.Ausgabe, "");
        // Searched for instead of compared as a whole, because a line that names the mistake can
        // stand before the usage text.
        EXPECT_NE(e.Fehler.find("Aufruf: gleisort-plan"), std::string::npos);
    }
    const TErgebnis Hilfe = Starte({"--help"});
    EXPECT_EQ(Hilfe.Code, 0);
    // Help that was asked for goes to stdout with exit code 0; the same text after a wrong call
    // goes to stderr.
    EXPECT_TRUE(Hilfe.Ausgabe.starts_with("Aufruf: gleisort-plan")) << Hilfe.Ausgabe;
    const TErgebnis Version = Starte({"--version"});
    EXPECT_EQ(Version.Code, 0);
    EXPECT_EQ(Version.Ausgabe, "gleisort-plan " PROJEKT_VERSION "\n");
    const TErgebnis Trenner = Starte({"--", BEISPIEL});
    EXPECT_EQ(Trenner.Code, 0) << "a file name after -- is taken as it is";
}

// The values of --zeitlimit and --threads, as the next argument and behind '=' alike: a value
// taken plans as without the option (the example's run never looks at the clock and has no long
// trains), one refused is a wrong call that names it, and so is a value missing at the end.
TEST(GleisortPlanTest, OptionValuesInBothForms) {
    // A refused call repeats the help text on stderr, so it is fetched once and serves as the end
    // of each expected message.
    const std::string Aufruf = Starte({"--help"}).Ausgabe;
    ASSERT_FALSE(Aufruf.empty());
    const TErgebnis Ohne = Starte({BEISPIEL});
    ASSERT_EQ(Ohne.Code, 0);
    struct TOption {
        std::string Name;
        std::string Platzhalter;
        std::vector<std::string> Angenommen;
        std::vector<std::string> Abgelehnt;
        std::string Vor, Nach; // the reason of a refused value around it
    };
    // The values lie on both sides of the limits: 1000000000 is taken and 1000000001 refused, 1
    // and 1024 are taken, 0 and 1025 refused. 007 shows that leading zeros are allowed. "=1" gives
    // --zeitlimit==1, where only the first '=' separates name and value.
    const TOption Optionen[] = {
        {"--zeitlimit",
         "SEKUNDEN",
         {"3600", "1,5", "0.25", "1000000000"},
         {"", "zwei", "-1", "1.2.3", ".", "1e3", "5000000000", "1000000001", "=1"},
         "ungültiges Zeitlimit ",
         " (Sekunden wie 0.5 erwartet)"},
        {"--threads",
         "N",
         {"1", "8", "007", "1024"},
         {"", "0", "-2", "acht", "2.5", "1025", "99999999999"},
         "ungültige Anzahl Threads ",
         " (eine Zahl von 1 bis 1024 erwartet)"},
    };
    for (const TOption& Option : Optionen) {
        for (const bool Abgelehnt : {false, true}) {
            for (const std::string& Wert : Abgelehnt ? Option.Abgelehnt : Option.Angenommen) {
                for (const bool MitGleich : {false, true}) {
                    // As a separate argument, an empty value or one like -1 is still the option's
                    // value and is refused as such; it is neither a missing value nor another
                    // option.
                    const std::vector<std::string> Argumente =
                        MitGleich ? std::vector<std::string>{Option.Name + "=" + Wert, BEISPIEL}
                                  : std::vector<std::string>{Option.Name, Wert, BEISPIEL};
                    SCOPED_TRACE(Argumente[0] + (MitGleich ? "" : " '" + Wert + "'"));
                    const TErgebnis e = Starte(Argumente);
                    if (Abgelehnt) {
                        EXPECT_EQ(e.Code, 64);
                        EXPECT_EQ(e.Ausgabe, "");
                        // The refused value stands unchanged between Vor and Nach. For zwei the
                        // line reads "gleisort-plan: ungültiges Zeitlimit zwei (Sekunden wie 0.5
                        // erwartet)", followed by the usage text.
                        EXPECT_EQ(e.Fehler, "gleisort-plan: " + Option.Vor + Wert + Option.Nach +
                                                "\n" + Aufruf);
                    } else {
                        EXPECT_EQ(e.Code, 0);
                        EXPECT_EQ(e.Ausgabe, Ohne.Ausgabe);
                        EXPECT_EQ(e.Fehler, "");
                    }
                }
            }
        }
        // A value missing at the end; a name that only begins like the option is another one.
        const TErgebnis Fehlt = Starte({BEISPIEL, Option.Name});
        // The file comes first here, so nothing is left after the option that could be taken for
        // its value.
        EXPECT_EQ(Fehlt.Code, 64);
        EXPECT_EQ(Fehlt.Fehler,
                  "gleisort-plan: " + Option.Name + " ohne " + Option.Platzhalter + "\n" + Aufruf);
        // The name has to match up to the '='. The message repeats the whole argument with its
        // value, as in --threadsx=1.
        const TErgebnis Laenger = Starte({Option.Name + "x=1", BEISPIEL});
        EXPECT_EQ(Laenger.Code, 64);
        EXPECT_EQ(Laenger.Fehler,
                  "gleisort-plan: unbekannte Option " + Option.Name + "x=1\n" + Aufruf);
    }
}

} // namespace
