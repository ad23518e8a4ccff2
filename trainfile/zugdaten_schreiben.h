// Writing train data files: the bytes that the loader reads back to the same table, what a save
// would not give back of a file, and the save of a table.
#pragma once

#include <string>
#include <string_view>

#include "planner/zugtabelle.h"
#include "trainfile/speichern.h"
#include "trainfile/zugdaten.h"

// A table that no load can produce (a type outside A to Z, more groups than a station holds)
// has no file that loads back to it.
inline constexpr int FehlerUngueltigeTabelle = 1003;

// The file for the table: per station in station order its name (Windows-1252), then each group
// as a line with its type letter and a line with its count in unsigned decimal, then an empty
// line; CR LF line ends, no Ctrl-Z. Throws TEAFehler with FehlerUngueltigeTabelle.
std::string SchreibeZugdaten(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl);

// What a save of the table into the file that held Bytes would not give back, as a German
// reason for the question before it; empty when the save writes the file as it is. Forms that
// hold nothing pass: a terminator line "-", and the end of the file where only stations without
// groups would follow. Ganz: Bytes are the whole file, not only its beginning.
std::string Abweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl);

// Saves the table to Pfad (the system's bytes), through SpeichereDatei, and returns the bytes
// written, which the file holds now: SchreibeZugdaten of the table. Throws TEAFehler with a
// German message.
std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl);
std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl, TSpeicherSystem& System);
