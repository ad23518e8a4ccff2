// The train data file ("Zugdaten") and its loader.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"

// The one failure of a load: a numeric code and a German message without the closing full stop.
class TEAFehler : public std::runtime_error {
public:
    TEAFehler(int Code, const std::string& Meldung) : std::runtime_error(Meldung), Code(Code) {}
    int Code;
    // Where the file stopped making sense, for a failure of its data: the line (from 1) and the
    // block (from 0, in station order); 0 and -1 where the failure has no place in the file.
    std::uint64_t Zeile = 0;
    int Block = -1;
};

// The place of a failure as the user reads it, "Zeile 3, Block 1 (Produdorf)"; empty without.
std::string Fehlerort(const TEAFehler& Fehler);

// The codes of a load: 2 to 5 for a file that cannot be opened (not found, bad name, too many
// open files, access denied) and 106 for a number that cannot be read; 1001 and 1002 are the
// table's two limits. Any other failure of the system carries Systemcode of its error number
// (errno), above all of these, so that no code means two things (EIO is 5 as well).
inline constexpr int FehlerDateiNichtGefunden = 2;
inline constexpr int FehlerUngueltigerName = 3;
inline constexpr int FehlerZuVieleDateien = 4;
inline constexpr int FehlerZugriffVerweigert = 5;
inline constexpr int FehlerUngueltigeZahl = 106;
inline constexpr int FehlerZuVieleBloecke = 1001;
inline constexpr int FehlerZuVieleGruppen = 1002;
inline constexpr int FehlerSystem = 10000;
inline constexpr int Systemcode(int Fehler) {
    return FehlerSystem + Fehler;
}

// Where the loader's bytes come from: a file, or memory in the tests and fuzzers.
class TByteQuelle {
public:
    virtual ~TByteQuelle() = default;
    // Fills up to Groesse bytes and returns how many; 0 at the end. Throws TEAFehler.
    virtual std::size_t Lies(char* Puffer, std::size_t Groesse) = 0;
};

// The table and the counts of one failure of the system (an errno), for a load and a save alike:
// 2 to 5 where the loader's codes say the same, otherwise Systemcode(Fehler) with a German text.
// A missing file or folder is told apart by the caller, who knows which of them it looked for.
TEAFehler Systemfehler(int Fehler);

// The folder that holds Pfad as the system reads the name: "." for a bare name, "/" for a name in
// the root.
std::string OrdnerVon(const std::string& Pfad);

// Reads the blocks of a train data file into Tabelle and Anzahl, which it empties first: a
// station whose block the file lacks has no groups, whatever the table held before.
void LeseZugdaten(TByteQuelle& Quelle, TZugTabelle& Tabelle, TGruppenAnzahl& Anzahl);

// A table without a single group (from station Ab on): what a file that is no train data
// mostly loads as.
bool OhneGruppen(const TGruppenAnzahl& Anzahl, TStation Ab = 0);
inline constexpr const char* OhneGruppenText = "Die Datei enthält keine einzige Wagengruppe";

// What a load read of a regular file, or a save wrote: enough to tell later whether the file
// still holds it, and whether a save would write it back as it was.
struct TDateiStand {
    bool Bekannt = false; // a regular file, read to its end or written whole
    std::string Inhalt;   // its first bytes, at most MaxGemerkteBytes
    bool Ganz = false;    // Inhalt is the whole file
    // Of a file too large to keep: where it lives, its size and its change times.
    dev_t Geraet = 0;
    ino_t Knoten = 0;
    off_t Groesse = 0;
    std::int64_t GeaendertNs = 0;
    std::int64_t StatusNs = 0;
};
// Far more than the largest file a save writes (4 stations of 40 groups).
inline constexpr std::size_t MaxGemerkteBytes = 64 * 1024;

// The stand of a file that a save has just written with these bytes.
TDateiStand GeschriebenerStand(std::string Daten);

// Whether the file at Pfad now holds something other than Stand. A file that is gone, cannot
// be read or is no regular file counts as unchanged: nothing in it can be lost by a save, which
// reports such a file on its own. Never blocks on a FIFO.
bool DateiVeraendert(const std::string& Pfad, const TDateiStand& Stand);

// A load of one file into a task of its own, which it never commits: whoever keeps the task
// takes it over, so a load that is abandoned, cancelled or finishes late changes nothing else. Lade
// runs on any one thread; Abbrechen and GeleseneBytes may be called from any thread at any time.
class TLadevorgang {
public:
    // Starts from the empty table.
    TLadevorgang() = default;

    // Reads the file at Pfad (the system's bytes, used as they are) into the table. Returns when
    // the data are read whole or the load was cancelled (Abgebrochen); throws TEAFehler when the
    // file cannot be read or its data are wrong. A pipe or device that has nothing to read yet,
    // a FIFO without a writer among them, is waited on in steps that each look at the cancel.
    void Lade(const std::string& Pfad);
    // The load ends within one read (a few ms for a source that has nothing to give).
    void Abbrechen() noexcept;
    bool Abgebrochen() const noexcept { return AbbruchGewuenscht.load(std::memory_order_relaxed); }
    // Bytes read from the file so far.
    std::uint64_t GeleseneBytes() const noexcept { return Gelesen.load(std::memory_order_relaxed); }

    // The task after a load that was neither cancelled nor failed.
    const TAufgabe& Aufgabe() const { return Geladen; }
    const TZugTabelle& Tabelle() const { return Geladen.ZugTabelle; }
    const TGruppenAnzahl& Anzahl() const { return Geladen.GruppenAnzahl; }
    // What was read of the file, for the questions before a save into it.
    const TDateiStand& Stand() const { return GelesenerStand; }

private:
    TAufgabe Geladen;
    TDateiStand GelesenerStand;
    std::atomic<bool> AbbruchGewuenscht{false};
    std::atomic<std::uint64_t> Gelesen{0};
};

// The task in the file at Pfad: a whole TLadevorgang. Throws TEAFehler.
TAufgabe LadeZugdaten(const std::string& Pfad);

// The message as the user sees it: a full stop is added when its last byte is above '.'.
std::string MitPunkt(const std::string& Meldung);
// The message with its full stop, then its place where it has one, itself with a full stop:
// "Ungültige numerische Eingabe. Zeile 3, Block 1 (Produdorf)."
std::string MitOrt(const TEAFehler& Fehler);
