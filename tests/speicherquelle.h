// Train data from memory, for the tests and fuzzers: the loader's bytes without a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"

class TSpeicherQuelle : public TByteQuelle {
public:
    explicit TSpeicherQuelle(std::string_view Daten) : Daten(Daten) {}
    std::size_t Lies(char* Puffer, std::size_t Groesse) override {
        const std::size_t n = std::min(Groesse, Daten.size());
        std::memcpy(Puffer, Daten.data(), n);
        Daten.remove_prefix(n);
        return n;
    }

private:
    std::string_view Daten;
};

// Loads the bytes into ZugTabelle and GruppenAnzahl as LadeZugdaten loads a file: read into a
// table of its own, then UebernimmZugdaten. All or nothing.
inline void LadeZugdatenAusSpeicher(std::string_view Daten) {
    TZugTabelle Tabelle{};
    TGruppenAnzahl Anzahl{};
    TSpeicherQuelle Quelle(Daten);
    LeseZugdaten(Quelle, Tabelle, Anzahl);
    UebernimmZugdaten(Tabelle, Anzahl);
}
