// An exact reference for tables on which the literal search would run for hours: the levels of
// the search's rules in the literal search's order, plus a memo of the states that it has explored
// and the cost at which it entered each. The table's reads, the take step with its undo and the
// costs of the branches are its own, written from the rules, so that a fault in the literal
// search's take step or in the planner's table operations does not hide in both.
//
// Why its publications are the literal search's: a state (the counts of every group of the four
// stations, the active pairing and the manoeuvre mode) decides everything a level does except
// the records and wagon orders it writes. Once a level has returned from a state entered at cost c,
// every completion from that state costing less than MinKopplungen has been found, so
// MinKopplungen <= c + (the cheapest completion from it). A later entry at cost c2 >= c costs at
// least c2 + that cheapest completion >= MinKopplungen, which only falls, so the literal search
// publishes nothing below it, and leaves MinKopplungen as it was. Skipping it changes nothing.
// No state can be entered again below itself: every level takes wagons before going deeper.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "planner/aufzeichnung.h"
#include "planner/laufdaten.h"
#include "planner/plan.h"
#include "planner/suche_literal.h"
#include "planner/zugtabelle.h"

// The explored states and the cost at which each was entered, kept compact (millions of states
// on the larger tables): keys of one width side by side, found through an open-addressed index.
class TErkundet {
public:
    explicit TErkundet(std::size_t Breite) : Breite(Breite), Index(1024, 0) {}

    // The cost stored for Schluessel, and whether the state is new (then stored with Kosten).
    std::pair<std::uint32_t*, bool> Finde(const std::uint8_t* Schluessel, std::uint32_t Kosten) {
        if (2 * (Kosten_.size() + 1) > Index.size()) {
            Wachse();
        }
        for (std::size_t i = Streuung(Schluessel) & (Index.size() - 1);;
             i = (i + 1) & (Index.size() - 1)) {
            if (Index[i] == 0) {
                Index[i] = static_cast<std::uint32_t>(Kosten_.size() + 1);
                Schluessel_.insert(Schluessel_.end(), Schluessel, Schluessel + Breite);
                Kosten_.push_back(Kosten);
                return {&Kosten_.back(), true};
            }
            const std::size_t e = Index[i] - 1;
            if (std::memcmp(&Schluessel_[e * Breite], Schluessel, Breite) == 0) {
                return {&Kosten_[e], false};
            }
        }
    }
    std::size_t size() const { return Kosten_.size(); }

private:
    std::uint64_t Streuung(const std::uint8_t* s) const {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (std::size_t i = 0; i < Breite; ++i) {
            h = (h ^ s[i]) * 0x100000001B3ull;
        }
        return h ^ (h >> 29);
    }
    void Wachse() {
        std::vector<std::uint32_t> Neu(2 * Index.size(), 0);
        for (std::size_t e = 0; e < Kosten_.size(); ++e) {
            std::size_t i = Streuung(&Schluessel_[e * Breite]) & (Neu.size() - 1);
            while (Neu[i] != 0) {
                i = (i + 1) & (Neu.size() - 1);
            }
            Neu[i] = static_cast<std::uint32_t>(e + 1);
        }
        Index.swap(Neu);
    }

    std::size_t Breite;
    std::vector<std::uint8_t> Schluessel_;
    std::vector<std::uint32_t> Kosten_;
    std::vector<std::uint32_t> Index;
};

class TReferenzsuche {
public:
    TReferenzsuche(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl)
        : Lauf(Tabelle, Anzahl, Aufzeichnung), Tabelle(Tabelle), Anzahl(Anzahl),
          Zaehlbytes(KleineZahlen(Tabelle, Anzahl) ? 1 : 4),
          Erkundet(3 + Zaehlbytes * (Anzahl[0] + Anzahl[1] + Anzahl[2] + Anzahl[3])) {}

    // Both assignments as the planning run makes them; the publications in order.
    const std::vector<TVeroeffentlichung>& Plane() {
        Lauf.Beginne(std::nullopt, TLaufdaten::KeineGrenze);
        for (const std::array<TLokfahrt, 2>& Zuordnung : {ErsteZuordnung, ZweiteZuordnung}) {
            Loks = Zuordnung;
            SetzeLokZeilen(Anweisungen, Loks);
            Stufe(Loks[0].Ziel, Loks[0].Lok, Loks[1].Ziel, Loks[1].Lok, true, 0, 2);
        }
        Lauf.Beende();
        return Aufzeichnung.Veroeffentlichungen;
    }

    std::uint32_t MinKopplungen() const { return Lauf.MinKopplungen; }
    std::size_t Zustaende() const { return Erkundet.size(); }

private:
    // Counts only fall, so a table whose counts all fit a byte keeps them in one.
    static bool KleineZahlen(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
                if (Tabelle[s][g].Anzahl > 255) {
                    return false;
                }
            }
        }
        return true;
    }

    // Coupling operations of the branches' lines: "beide Züge abkoppeln" counts two, each coupling
    // or uncoupling line one.
    static constexpr std::uint32_t Umgruppieren = 3; // both uncoupled, then one coupling line
    static constexpr std::uint32_t Koppelzeile = 1;  // one coupling line
    static constexpr std::uint32_t Umkoppeln = 2;    // one uncoupling line, one coupling line

    // The first group of Station that still has wagons, or Anzahl[Station] when it has none.
    std::uint32_t ErsteMitWagen(TStation Station) const {
        std::uint32_t g = 0;
        while (g < Anzahl[Station] && Tabelle[Station][g].Anzahl == 0) {
            ++g;
        }
        return g;
    }
    bool Leer(TStation Station) const { return ErsteMitWagen(Station) == Anzahl[Station]; }
    // The slot that holds a destination's need of a type: the last one with its letter, or
    // Anzahl[Station] when none has it.
    std::uint32_t BedarfsPlatz(TStation Station, char Typ) const {
        for (std::uint32_t i = Anzahl[Station]; i > 0; --i) {
            if (Tabelle[Station][i - 1].Typ == Typ) {
                return i - 1;
            }
        }
        return Anzahl[Station];
    }

    using A = TPlanschritt::TArt;
    static constexpr TPlanschritt Manoever(A Art, TStation Quelle, TStation Ziel) {
        return {Art, Quelle, Ziel, 0, 0};
    }

    // The whole state: roles, mode and every count.
    const std::uint8_t* Schluessel(TStation Ziel, TStation Quelle, bool WechselFrei) {
        Puffer.clear();
        Puffer.push_back(Ziel);
        Puffer.push_back(Quelle);
        Puffer.push_back(WechselFrei);
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
                const std::uint32_t a = Tabelle[s][g].Anzahl;
                for (std::size_t k = 0; k < Zaehlbytes; ++k) {
                    Puffer.push_back(static_cast<std::uint8_t>(a >> (8 * k)));
                }
            }
        }
        return Puffer.data();
    }

    // One level, as the literal search makes it. The records behind Schritt and the wagon orders
    // are changed in place and restored, which is what its copies amount to: a level reads only
    // records before its Schritt.
    void Stufe(TStation Ziel, TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
               bool WechselFrei, std::uint32_t Kopplungen, std::uint32_t Schritt) {
        std::uint32_t& Min = Lauf.MinKopplungen;
        if (Kopplungen >= Min) {
            return;
        }
        const std::uint32_t g = ErsteMitWagen(Quelle);
        if (g >= Anzahl[Quelle]) {
            return;
        }
        const char Typ = Tabelle[Quelle][g].Typ;
        const std::uint32_t Platz = BedarfsPlatz(Ziel, Typ);
        if (Platz == Anzahl[Ziel] || Tabelle[Ziel][Platz].Anzahl == 0) {
            return;
        }
        // The memo: a state entered before at no higher cost publishes nothing now.
        const auto [Eintrag, Neu] =
            Erkundet.Finde(Schluessel(Ziel, Quelle, WechselFrei), Kopplungen);
        if (!Neu) {
            if (*Eintrag <= Kopplungen) {
                return;
            }
            *Eintrag = Kopplungen;
        }

        // The take: the whole group when the destination needs at least as many, else the part it
        // needs; the destination's need falls by as many (to 0 for a part). Both counts are put
        // back before the level returns, and the wagon order is cut back to its length before.
        std::uint32_t& Vorrat = Tabelle[Quelle][g].Anzahl;
        std::uint32_t& Bedarf = Tabelle[Ziel][Platz].Anzahl;
        const std::uint32_t VorratVorher = Vorrat;
        const std::uint32_t BedarfVorher = Bedarf;
        const std::size_t FolgeVorher = Zugfolge[Ziel].size();
        const bool Ganz = Bedarf >= Vorrat;
        const std::uint32_t Menge = Ganz ? Vorrat : Bedarf;
        Vorrat -= Menge;
        Bedarf -= Menge;
        Zugfolge[Ziel] += Typ + std::to_string(Menge) + ' ';
        Pfad[Schritt] = TPlanschritt{A::Uebergabe, Quelle, Ziel, Typ, Menge};
        ++Schritt;
        if (Ganz && !Leer(Quelle)) {
            Stufe(Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen, Schritt);
        }

        const bool QuelleHatWagen = !Leer(Quelle);
        const bool AndereHatWagen = !Leer(AndereQuelle);
        if (!QuelleHatWagen && !AndereHatWagen) {
            if (Kopplungen < Min) {
                Min = Kopplungen;
                VeroeffentlichePfad(Lauf, Anweisungen, 2, Loks, Pfad, Schritt, Zugfolge);
            }
        } else if (WechselFrei) {
            if (AndereHatWagen) {
                Stufe(AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen, Schritt);
            }
            if (AndereHatWagen) {
                Pfad[Schritt] = Manoever(A::BeideAbkoppeln, 0, 0);
                Pfad[Schritt + 1] = Manoever(A::Ankoppeln, AndereQuelle, Ziel);
                Stufe(Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + Umgruppieren,
                      Schritt + 2);
            }
            if (QuelleHatWagen) {
                Pfad[Schritt] = Manoever(A::BeideAbkoppeln, 0, 0);
                Pfad[Schritt + 1] = Manoever(A::Ankoppeln, Quelle, AnderesZiel);
                Stufe(AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + Umgruppieren,
                      Schritt + 2);
            }
        } else {
            if (AndereHatWagen) {
                Pfad[Schritt] = Manoever(A::Ankoppeln, AndereQuelle, AnderesZiel);
                Stufe(AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                      Kopplungen + Koppelzeile, Schritt + 1);
            }
            if (AndereHatWagen) {
                Pfad[Schritt] = Manoever(A::Abkoppeln, Quelle, Ziel);
                Pfad[Schritt + 1] = Manoever(A::Ankoppeln, AndereQuelle, Ziel);
                Stufe(Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + Umkoppeln,
                      Schritt + 2);
            }
            if (QuelleHatWagen) {
                Pfad[Schritt] = Manoever(A::Abkoppeln, Quelle, Ziel);
                Pfad[Schritt + 1] = Manoever(A::Ankoppeln, Quelle, AnderesZiel);
                Stufe(AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + Umkoppeln,
                      Schritt + 2);
            }
        }
        Vorrat = VorratVorher;
        Bedarf = BedarfVorher;
        Zugfolge[Ziel].resize(FolgeVorher);
    }

    TPlanAufzeichnung Aufzeichnung;
    TLaufdaten Lauf;
    TZugTabelle Tabelle;
    const TGruppenAnzahl Anzahl;
    const std::size_t Zaehlbytes;
    TAnweisungen Anweisungen; // the locomotive lines
    std::array<TLokfahrt, 2> Loks{};
    TPfad Pfad{};
    TZugfolgen Zugfolge;
    TErkundet Erkundet;
    std::vector<std::uint8_t> Puffer;
};
