// Random train tables for the differential test, the fuzz-free benchmark and its README table.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <random>
#include <vector>

#include "planner/aufgabe.h"

struct TErzeugung {
    std::uint32_t MinQuellgruppen = 1;
    std::uint32_t MaxQuellgruppen = 6;
    std::uint32_t MaxZielgruppen = 10;
    std::uint32_t Typen = 4;      // letters A, B, ... in use
    std::uint32_t MaxAnzahl = 6;  // counts 0 to this
    bool ZielgruppenVoll = false; // every destination with MaxZielgruppen groups
};

// Sources with random groups; destinations either random, or derived from the sources' supply
// (split between both destinations, then made longer or shorter at random), with a type now and
// then listed twice, the earlier entry a decoy.
inline TAufgabe ErzeugeAufgabe(std::mt19937_64& Zufall, const TErzeugung& Art) {
    const auto Wuerfel = [&](std::uint32_t a, std::uint32_t b) {
        return std::uniform_int_distribution<std::uint32_t>(a, b)(Zufall);
    };
    TAufgabe A;
    std::array<std::uint64_t, 26> Vorrat{};
    for (TStation q : {Produdorf, Herstaellen}) {
        A.GruppenAnzahl[q] = Wuerfel(Art.MinQuellgruppen, Art.MaxQuellgruppen);
        for (std::uint32_t g = 0; g < A.GruppenAnzahl[q]; ++g) {
            const auto t = Wuerfel(0, Art.Typen - 1);
            // Zero counts now and then, otherwise at least one wagon.
            const std::uint32_t n = Wuerfel(0, 9) == 0 ? 0 : Wuerfel(1, Art.MaxAnzahl);
            A.ZugTabelle[q][g] = {static_cast<char>('A' + t), n};
            Vorrat[t] += n;
        }
    }
    const bool Abgeleitet = Wuerfel(0, 3) != 0;
    std::array<std::vector<TWaggonGruppe>, 2> Bedarf;
    if (Abgeleitet) {
        for (std::uint32_t t = 0; t < Art.Typen; ++t) {
            if (Vorrat[t] == 0 && Wuerfel(0, 2) != 0) {
                continue;
            }
            const auto Teil = static_cast<std::uint32_t>(
                Wuerfel(0, 4) == 0 ? 0 : Wuerfel(0, static_cast<std::uint32_t>(Vorrat[t])));
            std::array<std::uint32_t, 2> n = {Teil, static_cast<std::uint32_t>(Vorrat[t]) - Teil};
            const auto Laenge = Wuerfel(0, 9);
            if (Laenge == 0) {
                n[Wuerfel(0, 1)] += Wuerfel(1, 3); // a need longer than the supply
            } else if (Laenge == 1 && n[0] + n[1] > 0) {
                auto& m = n[0] > 0 ? n[0] : n[1]; // a need shorter than the supply
                --m;
            }
            for (int d = 0; d < 2; ++d) {
                if (n[d] > 0) {
                    Bedarf[d].push_back({static_cast<char>('A' + t), n[d]});
                }
            }
        }
    } else {
        for (int d = 0; d < 2; ++d) {
            const auto k = Wuerfel(1, Art.MaxZielgruppen);
            for (std::uint32_t i = 0; i < k; ++i) {
                Bedarf[d].push_back({static_cast<char>('A' + Wuerfel(0, Art.Typen - 1)),
                                     Wuerfel(0, Art.MaxAnzahl)});
            }
        }
    }
    for (int d = 0; d < 2; ++d) {
        auto& b = Bedarf[d];
        std::shuffle(b.begin(), b.end(), Zufall);
        // A decoy entry of a type before its real one: only the last entry of a type counts.
        if (!b.empty() && b.size() < Art.MaxZielgruppen && Wuerfel(0, 5) == 0) {
            const auto i = Wuerfel(0, static_cast<std::uint32_t>(b.size() - 1));
            b.insert(b.begin() + i, TWaggonGruppe{b[i].Typ, Wuerfel(0, Art.MaxAnzahl)});
        }
        while (Art.ZielgruppenVoll && b.size() < Art.MaxZielgruppen) {
            // Filler entries in front: one whose type is listed again behind it never counts.
            b.insert(b.begin(), TWaggonGruppe{static_cast<char>('A' + Wuerfel(0, 25)),
                                              Wuerfel(0, Art.MaxAnzahl)});
        }
        if (b.size() > Art.MaxZielgruppen) {
            b.resize(Art.MaxZielgruppen);
        }
        if (b.empty()) {
            b.push_back({'A', 0});
        }
        const TStation z = static_cast<TStation>(Konsuweiler + d);
        A.GruppenAnzahl[z] = static_cast<std::uint32_t>(b.size());
        std::copy(b.begin(), b.end(), A.ZugTabelle[z].begin());
    }
    return A;
}

// Sources of exactly Gruppen groups each, counts 1 to MaxAnzahl, of Typen types; the demand
// fitted to the supply: each type's wagons split at random between the two destinations, each
// destination listing its types once, in random order. Such a table has complete plans.
inline TAufgabe ErzeugePassendeAufgabe(std::mt19937_64& Zufall, std::uint32_t Gruppen,
                                       std::uint32_t Typen, std::uint32_t MaxAnzahl) {
    const auto Wuerfel = [&](std::uint32_t a, std::uint32_t b) {
        return std::uniform_int_distribution<std::uint32_t>(a, b)(Zufall);
    };
    assert(Gruppen <= MaxGruppen && Typen <= MaxGruppen && Typen <= 26);
    TAufgabe A;
    std::array<std::uint32_t, 26> Vorrat{};
    for (TStation q : {Produdorf, Herstaellen}) {
        A.GruppenAnzahl[q] = Gruppen;
        for (std::uint32_t g = 0; g < Gruppen; ++g) {
            const auto t = Wuerfel(0, Typen - 1);
            const auto n = Wuerfel(1, MaxAnzahl);
            A.ZugTabelle[q][g] = {static_cast<char>('A' + t), n};
            Vorrat[t] += n;
        }
    }
    std::array<std::vector<TWaggonGruppe>, 2> Bedarf;
    for (std::uint32_t t = 0; t < Typen; ++t) {
        if (Vorrat[t] == 0) {
            continue;
        }
        const auto Teil = Wuerfel(0, Vorrat[t]);
        if (Teil > 0) {
            Bedarf[0].push_back({static_cast<char>('A' + t), Teil});
        }
        if (Teil < Vorrat[t]) {
            Bedarf[1].push_back({static_cast<char>('A' + t), Vorrat[t] - Teil});
        }
    }
    for (int d = 0; d < 2; ++d) {
        auto& b = Bedarf[d];
        std::shuffle(b.begin(), b.end(), Zufall);
        if (b.empty()) {
            b.push_back({'A', 0});
        }
        const TStation z = static_cast<TStation>(Konsuweiler + d);
        A.GruppenAnzahl[z] = static_cast<std::uint32_t>(b.size());
        std::copy(b.begin(), b.end(), A.ZugTabelle[z].begin());
    }
    return A;
}
