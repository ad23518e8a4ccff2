// The train data file ("Zugdaten") and its loader.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "planner/zugtabelle.h"

// The one failure of a load: a numeric code and a German message without the closing full stop.
class TEAFehler : public std::runtime_error {
public:
    TEAFehler(int Code, const std::string& Meldung) : std::runtime_error(Meldung), Code(Code) {}
    int Code;
};

// Codes 2 to 5 and 106 are those users know from the original tool; codes of the system's own
// failures are its error numbers (errno), which stay below 1000.
inline constexpr int FehlerDateiNichtGefunden = 2;
inline constexpr int FehlerUngueltigerName = 3;
inline constexpr int FehlerZuVieleDateien = 4;
inline constexpr int FehlerZugriffVerweigert = 5;
inline constexpr int FehlerUngueltigeZahl = 106;
inline constexpr int FehlerZuVieleBloecke = 1001;
inline constexpr int FehlerZuVieleGruppen = 1002;

// Where the loader's bytes come from: a file, or memory for tests and fuzzing.
class TByteQuelle {
public:
    virtual ~TByteQuelle() = default;
    // Fills up to Groesse bytes and returns how many; 0 at the end. Throws TEAFehler.
    virtual std::size_t Lies(char* Puffer, std::size_t Groesse) = 0;
};

class TSpeicherQuelle : public TByteQuelle {
public:
    explicit TSpeicherQuelle(std::string_view Daten) : Daten(Daten) {}
    std::size_t Lies(char* Puffer, std::size_t Groesse) override;

private:
    std::string_view Daten;
};

// Reads the blocks of a train data file into Tabelle and Anzahl, which hold the previous content
// on entry. Slots and stations the file does not reach keep what they held.
void LeseZugdaten(TByteQuelle& Quelle, TZugTabelle& Tabelle, TGruppenAnzahl& Anzahl);

// Loads the file at Pfad (the system's bytes, used as they are) into ZugTabelle and
// GruppenAnzahl. All or nothing: on TEAFehler both stay exactly as they were.
void LadeZugdaten(const std::string& Pfad);
// The same from bytes in memory.
void LadeZugdatenAusSpeicher(std::string_view Daten);

// The message as the user sees it: a full stop is added when its last byte is above '.'.
std::string MitPunkt(const std::string& Meldung);
