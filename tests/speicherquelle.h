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

// The task in the bytes, as LadeZugdaten returns the task in a file.
inline TAufgabe LadeZugdatenAusSpeicher(std::string_view Daten) {
    TAufgabe Aufgabe;
    TSpeicherQuelle Quelle(Daten);
    LeseZugdaten(Quelle, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
    return Aufgabe;
}
