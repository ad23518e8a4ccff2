#include "planner/suche.h"

#include "planner/suchstufe.h"

using namespace Suchkern;

namespace {

// The fewest coupling operations that the bounds at both roots of Lauf's task prove (0 when
// neither sees a completion: nothing is proven then before the search has ended).
std::uint32_t Wurzelschranke(TLaufdaten& Lauf, TStellungstabellen& Tabellen) {
    static const TZugfolgen Zugfolge;
    static const TAnweisungen Anweisungen;
    std::vector<TWagen> Zaehlungen;
    TAusgabe Ausgabe;
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, 2, {}, Tabellen, TTabellenwahl::Eigene,
                 Zaehlungen, Ausgabe);
    std::uint32_t Schranke = Unerreichbar;
    for (const TKnoten& a : Wurzelknoten) {
        Schranke = std::min(Schranke, Suche.Blick(a).Schranke);
    }
    return Schranke >= Unerreichbar ? 0 : Schranke;
}

} // namespace

bool HatUeberschuss(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    std::array<bool, 256> Geprueft{};
    for (TStation q : {Produdorf, Herstaellen}) {
        for (std::uint32_t g = 0; g < Anzahl[q]; ++g) {
            const char Typ = Tabelle[q][g].Typ;
            if (Geprueft[static_cast<unsigned char>(Typ)]) {
                continue;
            }
            Geprueft[static_cast<unsigned char>(Typ)] = true;
            std::uint64_t Angebot = 0;
            for (TStation p : {Produdorf, Herstaellen}) {
                for (std::uint32_t h = 0; h < Anzahl[p]; ++h) {
                    if (Tabelle[p][h].Typ == Typ) {
                        Angebot += Tabelle[p][h].Anzahl;
                    }
                }
            }
            const std::uint64_t Bedarf =
                std::uint64_t{AnzahlVon(Tabelle, Typ, Konsuweiler, Anzahl)} +
                AnzahlVon(Tabelle, Typ, Verberau, Anzahl);
            if (Angebot > Bedarf) {
                return true;
            }
        }
    }
    return false;
}

TStufenblick BlickeAufStufe(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Ziel,
                            TStation Quelle, TStation AnderesZiel, TStation AndereQuelle,
                            bool WechselFrei) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, 2);
    struct TStumm : TPlanAnzeige {
        void PlanZeigen(const TVeroeffentlichung&) override {}
    } Stumm;
    TLaufdaten Lauf(Tabelle, Anzahl, Stumm);
    TSuchspeicher Speicher;
    static const TZugfolgen Zugfolge;
    static const TAnweisungen Anweisungen;
    const std::array<TLokfahrt, 2> Loks{TLokfahrt{Quelle, Ziel},
                                        TLokfahrt{AndereQuelle, AnderesZiel}};
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, 2, Loks, Speicher.Inhalt->Stellungen,
                 TTabellenwahl::Eigene, Speicher.Inhalt->Zaehlungen, Speicher.Inhalt->Ausgabe);
    return Suche.Blick({Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, 0});
}

void SucheKopplungen(TLaufdaten& Lauf, TSuchspeicher& Speicher, TStation Ziel, TStation Quelle,
                     TStation AnderesZiel, TStation AndereQuelle, bool WechselFrei,
                     std::uint32_t Kopplungen, const TZugfolgen& Zugfolge,
                     const TAnweisungen& Anweisungen, std::uint32_t Zeilen) {
    PruefeSuchbeginn(Ziel, Quelle, AnderesZiel, AndereQuelle, Zeilen);
    // What was learnt about states holds for the run's task, which both its searches share.
    TSuchspeicher::TInhalt& Inhalt = *Speicher.Inhalt;
    if (!Inhalt.Ueberschuss) {
        Inhalt.Ueberschuss = HatUeberschuss(Lauf.Tabelle, Lauf.Anzahl);
    }
    if (*Inhalt.Ueberschuss) {
        return;
    }
    // The root's active pairing is line 0's locomotive in every plan it publishes.
    const std::array<TLokfahrt, 2> Loks{TLokfahrt{Quelle, Ziel},
                                        TLokfahrt{AndereQuelle, AnderesZiel}};
    TSuche Suche(Lauf, Lauf.Tabelle, Zugfolge, Anweisungen, Zeilen, Loks, Inhalt.Stellungen,
                 TTabellenwahl::Eigene, Inhalt.Zaehlungen, Inhalt.Ausgabe);
    // A run that lasts shows what the roots of the task prove, in a search of its own on the
    // task's table: this one's path is somewhere in its tree by then.
    struct TBlick {
        TLaufdaten& Lauf;
        ~TBlick() { Lauf.BeimErstenBlick = nullptr; }
    } Blick{Lauf};
    if (Lauf.SichtbareSchranke.load(std::memory_order_relaxed) == 0) {
        Lauf.BeimErstenBlick = [&Lauf, &Inhalt] {
            Lauf.SichtbareSchranke.store(Wurzelschranke(Lauf, Inhalt.Stellungen),
                                         std::memory_order_relaxed);
        };
    }
    TLage Lage;
    Suche.Stufe({Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen}, Lage);
}
