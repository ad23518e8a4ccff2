// The exact cheapest completion of a search level, over full states: the literal search's moves
// without any bound, each state's cost worked out once. What the fast search's cuts are checked
// against: a lower bound must never exceed it, and states that share a key of the table of
// explored states must share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "planner/kosten.h"
#include "planner/zugtabelle.h"

inline constexpr std::uint32_t KeineVollendung = 1u << 30;

struct TStufe {
    TStation Ziel;
    TStation Quelle;
    TStation AnderesZiel;
    TStation AndereQuelle;
    bool WechselFrei;
};

class TExakt {
public:
    // Besuche is called once for each state entered, with its table, its roles and its cost.
    using TBesuch = std::function<void(const TZugTabelle&, const TStufe&, std::uint32_t)>;

    TExakt(const TGruppenAnzahl& Anzahl, std::size_t MaxZustaende, TBesuch Besuche)
        : Anzahl(Anzahl), MaxZustaende(MaxZustaende), Besuche(std::move(Besuche)) {}

    // Fewest coupling operations of any completion from a level entered with Tabelle and these
    // roles, beyond the level's own count (KeineVollendung: none). False once more than
    // MaxZustaende states were needed; the figures are then incomplete.
    std::uint32_t Kosten(const TZugTabelle& Tabelle, const TStufe& s) {
        const std::string k = Schluessel(Tabelle, s);
        if (const auto i = Bekannt.find(k); i != Bekannt.end()) {
            return i->second;
        }
        if (Bekannt.size() >= MaxZustaende) {
            Zuviel = true;
            return KeineVollendung;
        }
        const std::uint32_t c = Berechne(Tabelle, s);
        Bekannt.emplace(k, c);
        if (Besuche && !Zuviel) {
            Besuche(Tabelle, s, c);
        }
        return c;
    }

    bool Vollstaendig() const { return !Zuviel; }
    std::size_t Zustaende() const { return Bekannt.size(); }

private:
    std::string Schluessel(const TZugTabelle& Tabelle, const TStufe& s) const {
        std::string k{static_cast<char>(s.Ziel), static_cast<char>(s.Quelle),
                      static_cast<char>(s.WechselFrei)};
        for (TStation st = 0; st < StationenAnzahl; ++st) {
            for (std::uint32_t g = 0; g < Anzahl[st]; ++g) {
                const std::uint32_t a = Tabelle[st][g].Anzahl;
                k.append(reinterpret_cast<const char*>(&a), sizeof a);
            }
        }
        return k;
    }

    std::uint32_t Berechne(TZugTabelle Tabelle, const TStufe& s) {
        const std::uint32_t g = ErsteGruppe(Tabelle, s.Quelle, Anzahl);
        if (g >= Anzahl[s.Quelle]) {
            return KeineVollendung;
        }
        const char Typ = Tabelle[s.Quelle][g].Typ;
        const std::uint32_t Bedarf = AnzahlVon(Tabelle, Typ, s.Ziel, Anzahl);
        if (Bedarf == 0) {
            return KeineVollendung;
        }
        std::uint32_t Beste = KeineVollendung;
        const auto Weiter = [&](std::uint32_t Aufwand, const TStufe& Kind) {
            Beste = std::min(Beste, std::min(KeineVollendung, Aufwand + Kosten(Tabelle, Kind)));
        };
        if (Bedarf < Tabelle[s.Quelle][g].Anzahl) {
            Tabelle[s.Quelle][g].Anzahl -= Bedarf;
            BedarfNullen(Typ, s.Ziel, Tabelle, Anzahl);
        } else {
            BedarfMindern(s.Ziel, Tabelle[s.Quelle][g], Tabelle, Anzahl);
            Tabelle[s.Quelle][g].Anzahl = 0;
            if (!IstLeer(Tabelle, s.Quelle, Anzahl)) {
                Weiter(0, s);
            }
        }
        const bool QuelleHatWagen = !IstLeer(Tabelle, s.Quelle, Anzahl);
        const bool AndereHatWagen = !IstLeer(Tabelle, s.AndereQuelle, Anzahl);
        if (!QuelleHatWagen && !AndereHatWagen) {
            return 0;
        }
        const TStufe Beide{s.AnderesZiel, s.AndereQuelle, s.Ziel, s.Quelle, true};
        const TStufe Quellen{s.Ziel, s.AndereQuelle, s.AnderesZiel, s.Quelle, false};
        const TStufe Ziele{s.AnderesZiel, s.Quelle, s.Ziel, s.AndereQuelle, false};
        if (s.WechselFrei) {
            if (AndereHatWagen) {
                Weiter(0, Beide);
                Weiter(KostenUmgruppieren, Quellen);
            }
            if (QuelleHatWagen) {
                Weiter(KostenUmgruppieren, Ziele);
            }
        } else {
            if (AndereHatWagen) {
                TStufe Gewechselt = Beide;
                Gewechselt.WechselFrei = QuelleHatWagen;
                Weiter(KostenKoppelzeile, Gewechselt);
                Weiter(KostenUmkoppeln, Quellen);
            }
            if (QuelleHatWagen) {
                Weiter(KostenUmkoppeln, Ziele);
            }
        }
        return Beste;
    }

    const TGruppenAnzahl Anzahl;
    const std::size_t MaxZustaende;
    TBesuch Besuche;
    bool Zuviel = false;
    std::unordered_map<std::string, std::uint32_t> Bekannt;
};
