// The command-line reader both programs share: options and their values in both forms, "--",
// files, and the German reasons of a wrong call.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "planner/argumente.h"

namespace {

using TArt = TArgument::TArt;

// What the programs know between them: options with and without a value.
constexpr TOptionsBeschreibung Optionen[] = {
    {"--help"}, {"--alle"}, {"--zeitlimit", "SEKUNDEN"}, {"--threads", "N"}};

// One TArgument as text: "Option --name=value", "Datei name" or "Falsch reason".
std::string AlsText(const TArgument& Argument) {
    // Has no default, so that a compiler can warn when a kind is added to TArt and not handled
    // here.
    switch (Argument.Art) {
    case TArt::Option:
        // The = is written even when there is no value, so "--alle" becomes "Option --alle=", and
        // an empty value as in "--threads=" has the same shape.
        return "Option " + std::string(Argument.Name) + "=" + Argument.Wert;
    case TArt::Datei:
        return "Datei " + Argument.Wert;
    case TArt::Falsch:
        return "Falsch " + Argument.Wert;
    }
    // Reached only if Art holds none of the three kinds.
    return "?";
}

// Runs each row's arguments through LiesArgumente and compares the results as text, in order. A
// wrong argument is expected as an entry of its own among the others, so the rows also pin down
// that reading goes on after a fault.
TEST(ArgumenteTest, ReadsOptionsValuesFilesAndWrongCallsAlike) {
    struct TFall {
        const char* Name;
        std::vector<std::string> Argumente;
        std::vector<std::string> Gelesen;
    };
    // Only the first = separates name and value, so "--threads==8" has the value "=8". An option
    // that needs a value takes the next argument whatever it looks like, even "--", which then
    // does not end the options.
    const TFall Faelle[] = {
        {"nichts", {}, {}},
        {"Datei", {"zug.txt"}, {"Datei zug.txt"}},
        {"Option ohne Wert", {"--alle", "zug.txt"}, {"Option --alle=", "Datei zug.txt"}},
        {"Wert als nächstes Argument",
         {"--zeitlimit", "0.5", "zug.txt"},
         {"Option --zeitlimit=0.5", "Datei zug.txt"}},
        {"Wert hinter =", {"--threads=8"}, {"Option --threads=8"}},
        {"leerer Wert hinter =", {"--threads="}, {"Option --threads="}},
        {"= gehört zum Wert", {"--threads==8"}, {"Option --threads==8"}},
        {"das nächste Argument ist der Wert, was es auch ist",
         {"--zeitlimit", "--help", "--threads", "--", "-1"},
         {"Option --zeitlimit=--help", "Option --threads=--", "Falsch unbekannte Option -1"}},
        {"Wert fehlt am Ende",
         {"zug.txt", "--threads"},
         {"Datei zug.txt", "Falsch --threads ohne N"}},
        {"Option ohne Wert nimmt kein =", {"--alle=1"}, {"Falsch unbekannte Option --alle=1"}},
        {"nur der ganze Name",
         {"--threadsx=1", "--thread"},
         {"Falsch unbekannte Option --threadsx=1", "Falsch unbekannte Option --thread"}},
        {"unbekannte Option, lang und kurz",
         {"--unbekannt", "-x"},
         {"Falsch unbekannte Option --unbekannt", "Falsch unbekannte Option -x"}},
        {"zweite Datei",
         {"a.txt", "b.txt", "c.txt"},
         {"Datei a.txt", "Falsch nur eine DATEI ist erlaubt", "Falsch nur eine DATEI ist erlaubt"}},
        {"Minus allein ist eine Datei", {"-"}, {"Datei -"}},
        {"leeres Argument", {""}, {"Datei "}},
        {"nach -- nur Dateien", {"--", "--help"}, {"Datei --help"}},
        {"-- nach -- ist eine Datei",
         {"--", "--", "x"},
         {"Datei --", "Falsch nur eine DATEI ist erlaubt"}},
        {"Optionen nach der Datei", {"zug.txt", "--alle"}, {"Datei zug.txt", "Option --alle="}},
        {"weiter hinter einem Fehler",
         {"--x", "--help"},
         {"Falsch unbekannte Option --x", "Option --help="}},
    };
    for (const TFall& Fall : Faelle) {
        // Adds the row's name to a failure message, as all rows share the same EXPECT_EQ.
        SCOPED_TRACE(Fall.Name);
        std::vector<std::string> Gelesen;
        for (const TArgument& Argument : LiesArgumente(Fall.Argumente, Optionen)) {
            Gelesen.push_back(AlsText(Argument));
        }
        // EXPECT rather than ASSERT, so one failing row does not hide the results of the rows
        // after it.
        EXPECT_EQ(Gelesen, Fall.Gelesen);
    }
}

// The names in the result are the program's own, so that it can compare them with its table.
TEST(ArgumenteTest, NamesAreThoseOfTheOptions) {
    // One option carries its value in the same argument and one stands alone, so the name is
    // checked both as part of an argument and as the whole of it.
    const std::vector<std::string> Argumente = {"--zeitlimit=1", "--help"};
    const std::vector<TArgument> Gelesen = LiesArgumente(Argumente, Optionen);
    // Has to stop the test on a mismatch, since the lines below index both entries.
    ASSERT_EQ(Gelesen.size(), 2u);
    // Compares addresses, not text: an equal name that pointed into Argumente would fail. Index 2
    // is "--zeitlimit" and index 0 is "--help", so the order of Optionen matters here.
    EXPECT_EQ(Gelesen[0].Name.data(), Optionen[2].Name.data());
    EXPECT_EQ(Gelesen[1].Name.data(), Optionen[0].Name.data());
}

} // namespace
