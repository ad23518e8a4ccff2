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

// Bytes from memory, at most Stueck per read, and after the first Bis bytes a read that fails
// with the system error Fehler, as a disk or a network file system fails in the middle of a file.
class TStoerQuelle : public TByteQuelle {
public:
    TStoerQuelle(std::string_view Daten, std::size_t Bis, int Fehler, std::size_t Stueck)
        : Daten(Daten.substr(0, std::min(Bis, Daten.size()))), Fehler(Fehler), Stueck(Stueck) {}
    std::size_t Lies(char* Puffer, std::size_t Groesse) override {
        if (Daten.empty()) {
            ++Fehlschlaege;
            throw Systemfehler(Fehler);
        }
        const std::size_t n = std::min({Groesse, Stueck, Daten.size()});
        std::memcpy(Puffer, Daten.data(), n);
        Daten.remove_prefix(n);
        return n;
    }
    int Fehlschlaege = 0; // reads that failed

private:
    std::string_view Daten;
    int Fehler;
    std::size_t Stueck;
};

// The task in Quelle, as LadeZugdaten returns the task in a file.
inline TAufgabe LadeZugdatenAus(TByteQuelle& Quelle) {
    TAufgabe Aufgabe;
    LeseZugdaten(Quelle, Aufgabe.ZugTabelle, Aufgabe.GruppenAnzahl);
    return Aufgabe;
}

inline TAufgabe LadeZugdatenAusSpeicher(std::string_view Daten) {
    TSpeicherQuelle Quelle(Daten);
    return LadeZugdatenAus(Quelle);
}
