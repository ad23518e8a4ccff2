// The search's step: a level's take, its children and the undo of the take on return.
#include <utility>

#include "planner/suchstufe.h"

namespace Suchkern {

TSuche::TSuche(TLaufdaten& Lauf, const TZugTabelle& Start, const TZugfolgen& Zugfolge,
               const TAnweisungen& Anweisungen, std::uint32_t Zeilen,
               const std::array<TLokfahrt, 2>& Loks, TStellungstabellen& Tabellen,
               TTabellenwahl Wahl, std::vector<TWagen>& Zaehlungen, TAusgabe& Ausgabe)
    : Lauf(Lauf), StartFolge(Zugfolge), StartZeilen(Zeilen), Loks(Loks),
      NeueEintraege(Tabellen.NeueGeteilte), Wechselgedaechtnis(Tabellen.Wechsel),
      StartAnweisungen(Anweisungen), Ausgabe(Ausgabe), Zaehlungen(Zaehlungen), Tabelle(Start),
      Zeilen(Zeilen) {
    Zaehlungen.clear();
    for (TStation q : {Produdorf, Herstaellen}) {
        n[q] = Lauf.Anzahl[q];
        Erste[q] = ErsteGruppe(Tabelle, q, Lauf.Anzahl);
        std::uint32_t Nach = n[q];
        for (std::uint32_t g = n[q]; g-- > 0;) {
            Naechste[q][g] = Nach;
            if (Tabelle[q][g].Anzahl != 0) {
                Nach = g;
            }
        }
        for (std::uint32_t g = 0; g < n[q]; ++g) {
            Typ[q][g] = Tabelle[q][g].Typ;
        }
    }
    for (TStation z : {Konsuweiler, Verberau}) {
        // The slot that AnzahlVon reads at z, by type letter.
        std::array<std::int8_t, 256> LetzterSlot;
        LetzterSlot.fill(KeinSlot);
        for (std::uint32_t s = 0; s < Lauf.Anzahl[z]; ++s) {
            LetzterSlot[static_cast<unsigned char>(Tabelle[z][s].Typ)] =
                static_cast<std::int8_t>(s);
        }
        std::array<bool, MaxGruppen> ImSchluessel{};
        for (TStation q : {Produdorf, Herstaellen}) {
            for (std::uint32_t g = 0; g < n[q]; ++g) {
                const int Letzter = LetzterSlot[static_cast<unsigned char>(Typ[q][g])];
                Slot[z - Konsuweiler][q][g] = Letzter;
                if (Letzter != KeinSlot) {
                    ImSchluessel[Letzter] = true;
                    Bezug[q][z - Konsuweiler][Letzter] |= std::uint64_t{1} << g;
                }
            }
        }
        for (std::uint32_t s = 0; s < MaxGruppen; ++s) {
            if (ImSchluessel[s]) {
                Schluesselslots[z - Konsuweiler][SchluesselslotAnzahl[z - Konsuweiler]++] =
                    static_cast<int>(s);
            }
        }
        Schluesselworte += SchluesselslotAnzahl[z - Konsuweiler];
    }
    assert(Schluesselworte <= MaxSchluesselworte);
    Stellungen = &Tabellen.Fuer(Schluesselworte, std::max(n[Produdorf], n[Herstaellen]), Wahl);
}

void TSuche::Zerlege(const TKnoten& a, std::uint32_t Tiefe, std::uint32_t Grenze,
                     std::vector<TEinstieg>& Einstiege) {
    if (a.Kopplungen >= Grenze) {
        return;
    }
    const std::uint32_t g = Erste[a.Quelle];
    if (g >= n[a.Quelle]) {
        return;
    }
    const int s = BedarfsSlot(a.Ziel, a.Quelle, g);
    const std::uint32_t Bedarf = s == KeinSlot ? 0 : Tabelle[a.Ziel][s].Anzahl;
    if (Bedarf == 0) {
        return;
    }
    const std::uint32_t InGruppe = Tabelle[a.Quelle][g].Anzahl;
    const std::uint32_t Menge = Bedarf < InGruppe ? Bedarf : InGruppe;
    const bool Vollendet =
        Menge == InGruppe && Naechste[a.Quelle][g] >= n[a.Quelle] && Leer(a.AndereQuelle);
    if (Tiefe == 0 || Vollendet) {
        Einstiege.push_back(
            {a, Tabelle, Erste, Zeilen,
             std::vector<TPlanschritt>(Pfad.begin() + StartZeilen, Pfad.begin() + Zeilen)});
        return;
    }
    const std::uint32_t ZeilenVorher = Zeilen;
    Zeile({TPlanschritt::TArt::Uebergabe, a.Quelle, a.Ziel, Typ[a.Quelle][g], Menge});
    Tabelle[a.Quelle][g].Anzahl -= Menge;
    Tabelle[a.Ziel][s].Anzahl -= Menge;
    if (Menge == InGruppe) {
        Erste[a.Quelle] = Naechste[a.Quelle][g];
        if (!Leer(a.Quelle)) {
            Zerlege(a, Tiefe - 1, Grenze, Einstiege);
        }
    }
    Zweige(a, [&](const TKnoten& Kind, std::uint32_t) {
        Zerlege(Kind, Tiefe - 1, Grenze, Einstiege);
    });
    Erste[a.Quelle] = g;
    Tabelle[a.Quelle][g].Anzahl = InGruppe;
    Tabelle[a.Ziel][s].Anzahl = Bedarf;
    Zeilen = ZeilenVorher;
}

void TSuche::Setze(const TEinstieg& Einstieg) {
    Tabelle = Einstieg.Tabelle;
    Erste = Einstieg.Erste;
    Zeilen = Einstieg.Zeilen;
    std::copy(Einstieg.Pfad.begin(), Einstieg.Pfad.end(), Pfad.begin() + StartZeilen);
    Zaehlungen.clear();
    // The output may hold another search's lines now.
    AusgabeBegonnen = false;
    DarfWarten = Zurueckgestellt = false;
    Verschoben = 0;
}

TStufenblick TSuche::Blick(const TKnoten& a) {
    TStufenblick b{Unerreichbar, TSchluessel{}};
    const std::uint32_t g = Erste[a.Quelle];
    if (g >= n[a.Quelle]) {
        return b;
    }
    const int s = BedarfsSlot(a.Ziel, a.Quelle, g);
    if (s == KeinSlot || Tabelle[a.Ziel][s].Anzahl == 0) {
        return b;
    }
    TLage Lage;
    Bereite(Lage);
    BereiteWechsel(Lage);
    b.Schranke = std::max(Mindestkosten(a, Lage, Leer(a.AndereQuelle)),
                          GemeinsameSchranke(a, Lage, Unerreichbar));
    b.Schluessel = SchluesselFuer(a, Lage);
    std::fill(b.Schluessel.Worte.begin() +
                  static_cast<std::ptrdiff_t>(Stellungen->Schluesselworte()),
              b.Schluessel.Worte.end(), 0u);
    return b;
}

// The three branches of a level after its take, cheapest first, each with its lines written
// behind the take: Kind is called with the child's node and the branch's cost.
template <typename TKind>
[[gnu::always_inline]] inline void TSuche::Zweige(const TKnoten& a, TKind&& Kind) {
    const auto [Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen] = a;
    const std::uint32_t NachUebergabe = Zeilen;
    const bool AndereHatWagen = !Leer(AndereQuelle);
    const bool QuelleHatWagen = !Leer(Quelle);
    using A = TPlanschritt::TArt;
    if (WechselFrei) {
        if (AndereHatWagen) { // 1: exchange both pairings, free of cost
            Kind({AnderesZiel, AndereQuelle, Ziel, Quelle, true, Kopplungen}, 0);
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
            Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
            Kind({Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + KostenUmgruppieren},
                 KostenUmgruppieren);
            Zeilen = NachUebergabe;
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Zeile({A::BeideAbkoppeln, 0, 0, 0, 0});
            Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + KostenUmgruppieren},
                 KostenUmgruppieren);
            Zeilen = NachUebergabe;
        }
    } else {
        if (AndereHatWagen) { // 1: exchange both pairings
            Zeile({A::Ankoppeln, AndereQuelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, AndereQuelle, Ziel, Quelle, QuelleHatWagen,
                  Kopplungen + KostenKoppelzeile},
                 KostenKoppelzeile);
            Zeilen = NachUebergabe;
        }
        if (AndereHatWagen) { // 2: exchange the sources
            Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
            Zeile({A::Ankoppeln, AndereQuelle, Ziel, 0, 0});
            Kind({Ziel, AndereQuelle, AnderesZiel, Quelle, false, Kopplungen + KostenUmkoppeln},
                 KostenUmkoppeln);
            Zeilen = NachUebergabe;
        }
        if (QuelleHatWagen) { // 3: exchange the destinations
            Zeile({A::Abkoppeln, Quelle, Ziel, 0, 0});
            Zeile({A::Ankoppeln, Quelle, AnderesZiel, 0, 0});
            Kind({AnderesZiel, Quelle, Ziel, AndereQuelle, false, Kopplungen + KostenUmkoppeln},
                 KostenUmkoppeln);
            Zeilen = NachUebergabe;
        }
    }
}

// Step 7 of Stufe: the take from the active source's first group g into slot s (whose need is
// Bedarf), the completion or the ways on from there, and the undo of the take. Returns the
// cheapest that any completion through this level can still cost, from what each way on reports.
[[gnu::always_inline]] inline std::uint32_t
TSuche::Nimm(const TKnoten& a, TLage& Lage, std::uint32_t g, int s, std::uint32_t Bedarf) {
    const auto [Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen] = a;
    std::uint32_t& MinKopplungen = Lauf.MinKopplungen;
    std::uint32_t Billigste = Unerreichbar;
    const auto Weiter = [&Billigste](std::uint32_t Kosten, std::uint32_t Rest) {
        Billigste = std::min(Billigste, std::min(Unerreichbar, Kosten + Rest));
    };

    // Step 7a. Take: all of the group, or the part that the destination still needs.
    const std::uint32_t InGruppe = Tabelle[Quelle][g].Anzahl;
    const std::uint32_t Menge = Bedarf < InGruppe ? Bedarf : InGruppe;
    const std::uint32_t ZeilenVorher = Zeilen;
    Zeile({TPlanschritt::TArt::Uebergabe, Quelle, Ziel, Typ[Quelle][g], Menge});
    // A part take leaves the need at 0, a whole take lowers it by the group's count.
    Tabelle[Quelle][g].Anzahl -= Menge;
    Tabelle[Ziel][s].Anzahl -= Menge;
    TLage Danach;
    Danach.Vorher = &Lage;
    const std::size_t ZaehlungenVorher = Zaehlungen.size();
    if ((Bezug[AndereQuelle][Ziel - Konsuweiler][s] >> Erste[AndereQuelle]) == 0) {
        Danach.Unveraendert = AndereQuelle;
    }
    // The ways on whose states other threads were searching: bit 0 the same level with the
    // next group, bit i the i-th branch.
    unsigned Spaeter = 0;
    std::uint32_t Rest = 0;
    if (Menge == InGruppe) {
        Erste[Quelle] = Naechste[Quelle][g];
        if (!Leer(Quelle)) {
            if (Kind(a, Danach, Rest)) {
                Weiter(0, Rest);
            } else {
                Spaeter = 1;
            }
        }
    }

    // Step 7b. Completion: both sources empty, whatever the destinations still need. Else the
    // branches.
    if (Leer(Quelle) && Leer(AndereQuelle)) {
        Billigste = 0;
        if (Kopplungen < MinKopplungen) {
            MinKopplungen = Kopplungen;
            Veroeffentliche();
        }
    } else {
        unsigned Nummer = 0;
        Zweige(a, [&](const TKnoten& k, std::uint32_t Kosten) {
            ++Nummer;
            if (Kind(k, Danach, Rest)) {
                Weiter(Kosten, Rest);
            } else {
                Spaeter |= 1u << Nummer;
            }
        });
    }

    // Step 7c. The ways put off, now whatever other threads search: most of them are in the
    // table by now.
    if (Spaeter != 0) [[unlikely]] {
        if (Spaeter & 1) {
            Weiter(0, Stufe(a, Danach));
        }
        if (Spaeter > 1) {
            unsigned Nummer = 0;
            Zweige(a, [&](const TKnoten& k, std::uint32_t Kosten) {
                if ((Spaeter >> ++Nummer) & 1) {
                    Weiter(Kosten, Stufe(k, Danach));
                }
            });
        }
    }

    // Step 7d. Undo the take.
    Erste[Quelle] = g;
    Tabelle[Quelle][g].Anzahl = InGruppe;
    Tabelle[Ziel][s].Anzahl = Bedarf;
    Zeilen = ZeilenVorher;
    Zaehlungen.resize(ZaehlungenVorher);
    return Billigste;
}

[[gnu::always_inline]] inline bool TSuche::Kind(const TKnoten& k, TLage& Lage,
                                                std::uint32_t& Rest) {
    DarfWarten = InArbeit != nullptr;
    Rest = Stufe(k, Lage);
    return !std::exchange(Zurueckgestellt, false);
}

std::uint32_t TSuche::Stufe(const TKnoten& a, TLage& Lage) {
    const auto [Ziel, Quelle, AnderesZiel, AndereQuelle, WechselFrei, Kopplungen] = a;
    assert(Quelle <= Herstaellen && AndereQuelle <= Herstaellen && Quelle != AndereQuelle);
    assert(Ziel >= Konsuweiler && AnderesZiel >= Konsuweiler && Ziel != AnderesZiel);
    assert(Zeilen + 3 <= MaxAnweisungen);
    Lauf.ZaehleSuchschritt();
    const bool Darf = std::exchange(DarfWarten, false);
    std::uint32_t& MinKopplungen = Lauf.MinKopplungen;
    // A lower bound of what any completion from here still costs cuts this level when with it
    // no completion could beat the best plan so far.
    const auto Schneidet = [&a, &MinKopplungen](std::uint32_t Schranke) {
        return a.Kopplungen + std::uint64_t{Schranke} >= MinKopplungen;
    };

    // No copies: every change below is undone before this level returns.

    // Step 1. Bound: a path that costs as much as the best plan so far is cut as well.
    if (Kopplungen >= MinKopplungen) {
        return 0;
    }

    // Step 2. The active source has no wagons left: no completion on this path.
    const std::uint32_t g = Erste[Quelle];
    if (g >= n[Quelle]) {
        return Unerreichbar;
    }

    // Step 3. The active destination needs no wagons of this type: the path ends here.
    const int s = BedarfsSlot(Ziel, Quelle, g);
    const std::uint32_t Bedarf = s == KeinSlot ? 0 : Tabelle[Ziel][s].Anzahl;
    if (Bedarf == 0) {
        return Unerreichbar;
    }

    // Step 4. Lower bound from the runs that the sources need and the phases they take; cheap,
    // since all children of a level share what it is computed from. No bound can cut while no
    // plan is known: then not even Unerreichbar cuts.
    if (!Lage.Bereit) {
        Bereite(Lage);
    }
    const bool PlanBekannt = Schneidet(Unerreichbar);
    std::uint32_t Mindestens = 0;
    if (PlanBekannt) {
        if (!Lage.WechselBereit) {
            BereiteWechsel(Lage);
        }
        Mindestens = Mindestkosten(a, Lage, Leer(AndereQuelle));
        if (Schneidet(Mindestens)) {
            return Mindestens;
        }
    }

    // Step 5. Explored states. After a state was explored at cost c, every completion from it
    // costs at least what that exploration stored; a path that enters it again publishes
    // nothing unless it could still beat MinKopplungen.
    const TSchluessel Schluessel = SchluesselFuer(a, Lage);
    const std::uint64_t Hash = Schluessel.Hash(Lage.Rumpf);
    if (const auto Bekannt = Stellungen->Schranke(Schluessel, Hash);
        Bekannt && Schneidet(*Bekannt)) {
        return *Bekannt;
    }

    // Step 5a. A state that another thread is searching now: put off where the parent can come
    // back to it after its other ways. Else it is marked as this thread's until this level
    // returns.
    TInArbeit::TMarke Marke;
    if (InArbeit && !InArbeit->Betritt(Hash, Marke) && Darf) {
        ++Verschoben;
        Zurueckgestellt = true;
        return 0;
    }

    // Step 6. The sharper bound from the needs that both sources share costs far more than the
    // cheap one. It is asked only where the cheap one and the table could not cut, and only at
    // gaps where it has mostly cut so far. What it finds goes into the table.
    if (PlanBekannt && Gemeinsam.Fragen(MinKopplungen - Kopplungen - Mindestens)) {
        const std::uint32_t Schwelle = MinKopplungen - Kopplungen;
        const std::uint32_t Geteilt = GemeinsameSchranke(a, Lage, Schwelle);
        Gemeinsam.Merke(Schwelle - Mindestens, Geteilt >= Schwelle);
        if (Geteilt >= Schwelle) {
            Stellungen->Speichere(Schluessel, Hash, Geteilt, 0, NeueEintraege);
            return Geteilt;
        }
    }

    // Step 7. The take, the completion or the ways on, and the undo (Nimm).
    const std::uint64_t SchritteVorher = Lauf.Suchschritte;
    const std::uint32_t Billigste = Nimm(a, Lage, g, s, Bedarf);

    // Step 8. Remember what this state taught. No completion from it costs less than
    // MinKopplungen - Kopplungen (MinKopplungen never fell below Kopplungen here), nor less than
    // the cheapest that its ways on reported.
    assert(MinKopplungen >= Kopplungen);
    const std::uint32_t Schranke =
        std::max(Billigste, std::min(Unerreichbar, MinKopplungen - Kopplungen));
    if (Schranke > 0) {
        Stellungen->Speichere(Schluessel, Hash, Schranke, Lauf.Suchschritte - SchritteVorher,
                              NeueEintraege);
    }
    return Schranke;
}

} // namespace Suchkern
