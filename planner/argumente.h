// The command line of both programs, read alike: options by name, "--name VALUE" and
// "--name=VALUE" for an option that takes a value, "--" before names that begin with a dash,
// and at most one DATEI. What an option means, and which wrong argument counts, is each
// program's own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option a program knows: its name with the dashes ("--zeitlimit") and, for an option that
// takes a value, what the program's help calls the value ("SEKUNDEN"); empty for one without.
struct TOptionsBeschreibung {
    std::string_view Name;
    std::string_view Wert = {};
};

// One argument as read, or one that makes the call wrong.
struct TArgument {
    enum class TArt { Option, Datei, Falsch };
    TArt Art = TArt::Falsch;
    std::string_view Name; // Option: the Name of its TOptionsBeschreibung
    std::string Wert;      // Option: its value; Datei: the name; Falsch: why the call is wrong
};

// Reads the arguments after the program's name, in their order, one TArgument for each option
// with its value, each file and each wrong argument. "--" itself gives none; after it every
// argument is a file, "--" too. "-" and an empty argument are files. An option with a value
// takes the text behind "=" or the next argument, whatever it is; one without takes no "=".
// Wrong, in German as the programs print it: an option not in Optionen ("unbekannte Option
// --x"), a value missing at the end ("--zeitlimit ohne SEKUNDEN"), a second file ("nur eine
// DATEI ist erlaubt"). Reading goes on behind a wrong argument. The names in the result are
// views of Optionen.
std::vector<TArgument> LiesArgumente(std::span<const std::string> Argumente,
                                     std::span<const TOptionsBeschreibung> Optionen);
