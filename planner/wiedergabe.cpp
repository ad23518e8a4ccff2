/*
 * Runs a plan's steps one at a time against a working copy of the table and stops at the first
 * rule that fails. SpieleAb builds a TAbspielen, whose Los checks the locomotive lines, then for
 * each step compares the text line, lets Pruefe judge the step and only then lets Wende change the
 * state, and closes with PruefeEnde. Pruefe and Wende share the current station state and the
 * remaining needs; Wende relies on what Pruefe has just established, so the two must stay in that
 * order and agree on the rules.
 */
#include "planner/wiedergabe.h"

#include <algorithm>

#include "planner/kosten.h"
#include "planner/plansaetze.h"

namespace {

bool IstQuelle(TStation s) {
    return s == Produdorf || s == Herstaellen;
}

bool IstZiel(TStation s) {
    return s == Konsuweiler || s == Verberau;
}

// Must pass before a step is used further: Gekoppelt and the Ankunft lists index small arrays by
// these stations, so another value would reach outside them. BeideAbkoppeln names no pair, so its
// station fields are not looked at.
bool IstGueltig(const TPlanschritt& s) {
    switch (s.Art) {
    case TPlanschritt::TArt::BeideAbkoppeln:
        return true;
    case TPlanschritt::TArt::Uebergabe:
    case TPlanschritt::TArt::Ankoppeln:
    case TPlanschritt::TArt::Abkoppeln:
        return IstQuelle(s.Quelle) && IstZiel(s.Ziel);
    }
    return false;
}

std::string Aus(TStation Quelle) {
    return "Der Zug aus " + StationsName(Quelle);
}

std::string Nach(TStation Ziel) {
    return "dem Zug nach " + StationsName(Ziel);
}

// The replay's working state beside the published one: the destinations' remaining needs by
// slot, read by the rule of the search (the last slot of a type counts).
class TAbspielen {
public:
    TAbspielen(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
               const TVeroeffentlichung& Plan)
        : Plan(Plan), Bedarf(Tabelle) {
        for (TStation s = 0; s < StationenAnzahl; ++s) {
            // A count above MaxGruppen is cut down here, not reported as Summiere does, so the
            // loops over groups stay within MaxGruppen.
            n[s] = std::min<std::uint32_t>(Anzahl[s], MaxGruppen);
        }
        for (TStation q : {Produdorf, Herstaellen}) {
            for (std::uint32_t g = 0; g < n[q]; ++g) {
                // Groups without wagons are dropped at the start, and Wende removes a group once
                // it is used up. So an empty Ankunft list means that the train has no wagons left,
                // and front() is always a group that can be taken from.
                if (Tabelle[q][g].Anzahl != 0) {
                    Zustand.Ankunft[q].push_back(Tabelle[q][g]);
                }
            }
        }
    }

    TWiedergabe Los();

private:
    // The slot whose need counts for Typ at Ziel, or -1.
    int BedarfsSlot(char Typ, TStation Ziel) const {
        // Runs on after a match so that a later group of the same type wins: with A5 in slot 0 and
        // A3 in slot 2 the result is 2, and the need is 3, not 8.
        int Slot = -1;
        for (std::uint32_t s = 0; s < n[Ziel]; ++s) {
            if (Bedarf[Ziel][s].Typ == Typ) {
                Slot = static_cast<int>(s);
            }
        }
        return Slot;
    }
    TStation& Gekoppelt(TStation Ziel) { return Zustand.Gekoppelt[Ziel - Konsuweiler]; }
    // Empty when the step holds, otherwise the finding's kind and text.
    std::optional<std::pair<TBefundArt, std::string>> Pruefe(const TPlanschritt& s);
    std::optional<std::pair<TBefundArt, std::string>> PruefeEnde() const;
    // Call only after Pruefe returned nothing for the same step and state; it repeats none of the
    // checks.
    void Wende(const TPlanschritt& s);

    const TVeroeffentlichung& Plan;
    // A full copy of the table, of which only the destination rows are read and counted down; the
    // caller's table stays as it is.
    TZugTabelle Bedarf;
    std::array<std::uint32_t, StationenAnzahl> n{};
    TGleisZustand Zustand;
};

// Uses up the working state, so it serves for one replay per object.
TWiedergabe TAbspielen::Los() {
    TWiedergabe W;
    // Moves W out together with the states collected so far, so each caller has to return the
    // result at once.
    const auto Befund = [&W](TBefundArt Art, std::size_t Schritt, std::string Meldung) {
        W.Befund = TBefund{Art, Schritt, std::move(Meldung)};
        return std::move(W);
    };
    const TPlanDaten& d = Plan.Daten;
    const std::vector<std::string>& Zeilen = Plan.Anweisungen;

    // The locomotive lines: each arriving train's locomotive to its own departing train.
    const auto& [Erste, Zweite] = d.Loks;
    // Two different sources and two different destinations make the pairing one to one, so both
    // departing trains are coupled when the first step is judged.
    if (!IstQuelle(Erste.Lok) || !IstQuelle(Zweite.Lok) || Erste.Lok == Zweite.Lok ||
        !IstZiel(Erste.Ziel) || !IstZiel(Zweite.Ziel) || Erste.Ziel == Zweite.Ziel) {
        return Befund(TBefundArt::Lokzuordnung, 0,
                      "Die Lokzeilen ordnen nicht jedem abfahrenden Zug eine eigene Lok zu.");
    }
    if (Zeilen.size() < 2 || Zeilen[0] != LokZeileVon(Erste) || Zeilen[1] != LokZeileVon(Zweite)) {
        return Befund(TBefundArt::Lokzuordnung, 0, "Die Lokzeilen passen nicht zur Lokzuordnung.");
    }
    // These first couplings add nothing to Kopplungen; only steps do, through Wende.
    for (const TLokfahrt& Fahrt : d.Loks) {
        Gekoppelt(Fahrt.Ziel) = Fahrt.Lok;
    }
    W.Zustaende.reserve(d.Schritte.size() + 1);
    W.Zustaende.push_back(Zustand);

    for (std::size_t k = 0; k < d.Schritte.size(); ++k) {
        const TPlanschritt& s = d.Schritte[k];
        if (!IstGueltig(s)) {
            return Befund(TBefundArt::Zeile, k, "Der Schritt nennt keinen gültigen Bahnhof.");
        }
        // Step k has its text at k + 2, behind the two locomotive lines. The length is tested
        // first, so a list that is too short gives a finding instead of a read past its end.
        if (Zeilen.size() <= k + 2 || Zeilen[k + 2] != ZeileVon(s)) {
            return Befund(TBefundArt::Zeile, k, "Die Zeile „" + ZeileVon(s) + "“ fehlt hier.");
        }
        if (auto Fehler = Pruefe(s)) {
            return Befund(Fehler->first, k, std::move(Fehler->second));
        }
        // The state is stored only after a step has held, so on a finding the last stored state is
        // the one the failing step met.
        Wende(s);
        W.Zustaende.push_back(Zustand);
    }

    const std::size_t n = d.Schritte.size();
    // With 3 steps the list has 8 lines: 0 and 1 for the locomotives, 2 to 4 for the steps, 5
    // blank, 6 the closing line, 7 the count. The size is compared first because the two index
    // reads, and back() in PruefeEnde, depend on it.
    if (Zeilen.size() != n + 5 || !Zeilen[n + 2].empty() || Zeilen[n + 3] != AbschlussZeile) {
        return Befund(TBefundArt::Zeile, n,
                      "Die Liste endet nicht mit Leerzeile, „" + std::string(AbschlussZeile) +
                          "“ und der Anzahl.");
    }
    if (auto Fehler = PruefeEnde()) {
        return Befund(Fehler->first, n, std::move(Fehler->second));
    }
    return W;
}

std::optional<std::pair<TBefundArt, std::string>> TAbspielen::Pruefe(const TPlanschritt& s) {
    using A = TPlanschritt::TArt;
    using R = std::pair<TBefundArt, std::string>;
    switch (s.Art) {
    case A::Uebergabe: {
        if (Gekoppelt(s.Ziel) != s.Quelle) {
            return R{TBefundArt::Kopplung,
                     Aus(s.Quelle) + " ist nicht an " + Nach(s.Ziel) + " gekoppelt."};
        }
        const auto& Vorrat = Zustand.Ankunft[s.Quelle];
        if (Vorrat.empty()) {
            return R{TBefundArt::NichtVorn, Aus(s.Quelle) + " hat keine Wagen mehr."};
        }
        const TWaggonGruppe& Vorn = Vorrat.front();
        // A take may split the front group but never reach into the next one: from A5 in front, A3
        // is allowed and leaves A2, while A6 is refused even if more A wagons follow.
        if (Vorn.Typ != s.Typ || s.Anzahl == 0 || s.Anzahl > Vorn.Anzahl) {
            return R{TBefundArt::NichtVorn, "Vorn am Zug aus " + StationsName(s.Quelle) +
                                                " steht " + GruppenToken(Vorn.Typ, Vorn.Anzahl) +
                                                ", nicht " + GruppenToken(s.Typ, s.Anzahl) + "."};
        }
        const int Slot = BedarfsSlot(s.Typ, s.Ziel);
        // A type the destination does not list counts as a need of 0. As s.Anzahl is at least 1
        // here, such a take is refused, which is why Wende can use the slot without testing for
        // -1.
        const std::uint32_t Noch = Slot < 0 ? 0 : Bedarf[s.Ziel][Slot].Anzahl;
        if (s.Anzahl > Noch) {
            return R{TBefundArt::UeberBedarf,
                     "Der Zug nach " + StationsName(s.Ziel) + " braucht vom Typ " +
                         std::string(1, s.Typ) + " noch " + std::to_string(Noch) +
                         " Wagen, nicht " + std::to_string(s.Anzahl) + "."};
        }
        return std::nullopt;
    }
    case A::BeideAbkoppeln:
        if (Gekoppelt(Konsuweiler) == KeineStation || Gekoppelt(Verberau) == KeineStation) {
            return R{TBefundArt::Kopplung, "Es sind nicht beide Züge gekoppelt."};
        }
        return std::nullopt;
    case A::Ankoppeln: {
        // Looks at both destinations, so coupling a train again to the one it already has is
        // refused too.
        for (TStation z : {Konsuweiler, Verberau}) {
            if (Gekoppelt(z) == s.Quelle) {
                return R{TBefundArt::Kopplung,
                         Aus(s.Quelle) + " ist schon an " + Nach(z) + " gekoppelt."};
            }
        }
        const TStation Dort = Gekoppelt(s.Ziel);
        // An arriving train without wagons does not block the place; Wende then simply overwrites
        // it, with no uncoupling step in between.
        if (Dort != KeineStation && !Zustand.Ankunft[Dort].empty()) {
            return R{TBefundArt::Kopplung, "An " + Nach(s.Ziel) + " ist noch der Zug aus " +
                                               StationsName(Dort) + " gekoppelt."};
        }
        return std::nullopt;
    }
    case A::Abkoppeln:
        if (Gekoppelt(s.Ziel) != s.Quelle) {
            return R{TBefundArt::Kopplung,
                     Aus(s.Quelle) + " ist nicht an " + Nach(s.Ziel) + " gekoppelt."};
        }
        return std::nullopt;
    }
    return R{TBefundArt::Zeile, "Unbekannte Art von Schritt."};
}

void TAbspielen::Wende(const TPlanschritt& s) {
    using A = TPlanschritt::TArt;
    Zustand.Kopplungen += KostenVon(s);
    switch (s.Art) {
    case A::Uebergabe: {
        auto& Vorrat = Zustand.Ankunft[s.Quelle];
        // Neither this subtraction nor the one from the need can wrap below zero, since Pruefe has
        // limited s.Anzahl by both.
        Vorrat.front().Anzahl -= s.Anzahl;
        if (Vorrat.front().Anzahl == 0) {
            Vorrat.erase(Vorrat.begin());
        }
        Bedarf[s.Ziel][BedarfsSlot(s.Typ, s.Ziel)].Anzahl -= s.Anzahl;
        // Takes are not merged: A3 followed by A2 stays two groups, and the published wagon order
        // has to show them separately to match.
        Zustand.Abfahrt[s.Ziel - Konsuweiler].push_back({s.Typ, s.Anzahl});
        break;
    }
    case A::BeideAbkoppeln:
        Zustand.Gekoppelt = {KeineStation, KeineStation};
        break;
    case A::Ankoppeln:
        Gekoppelt(s.Ziel) = s.Quelle;
        break;
    case A::Abkoppeln:
        Gekoppelt(s.Ziel) = KeineStation;
        break;
    }
}

std::optional<std::pair<TBefundArt, std::string>> TAbspielen::PruefeEnde() const {
    using R = std::pair<TBefundArt, std::string>;
    // Leftover wagons are reported ahead of differing texts or counts, as only the first finding
    // is returned.
    for (TStation q : {Produdorf, Herstaellen}) {
        if (!Zustand.Ankunft[q].empty()) {
            return R{TBefundArt::QuelleNichtLeer, Aus(q) + " hat am Ende noch Wagen."};
        }
    }
    const std::array<const std::string*, 2> Texte = {&Plan.KonsuweilerFolge, &Plan.VerberauFolge};
    for (TStation z : {Konsuweiler, Verberau}) {
        const std::string Erhalten = FolgeText(Zustand.Abfahrt[z - Konsuweiler]);
        if (Erhalten != *Texte[z - Konsuweiler]) {
            return R{TBefundArt::Waggonfolge, "Der Zug nach " + StationsName(z) + " erhält „" +
                                                  Erhalten + "“, die Waggonfolge sagt „" +
                                                  *Texte[z - Konsuweiler] + "“."};
        }
    }
    const std::string Zeile = AnzahlZeile(Zustand.Kopplungen);
    // The total has to agree in two places, the number in the plan's data and the last text line.
    if (Plan.Daten.Kopplungen != Zustand.Kopplungen || Plan.Anweisungen.back() != Zeile) {
        return R{TBefundArt::Kopplungszahl, "Die Schritte kosten " +
                                                std::to_string(Zustand.Kopplungen) +
                                                " Koppelvorgänge, die Anzahl sagt anderes."};
    }
    return std::nullopt;
}

} // namespace

TWiedergabe SpieleAb(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                     const TVeroeffentlichung& Plan) {
    return TAbspielen(Tabelle, Anzahl, Plan).Los();
}

// No groups give an empty text. PruefeEnde compares the result character by character, so the
// blank after the last token matters.
std::string FolgeText(const std::vector<TWaggonGruppe>& Gruppen) {
    std::string Text;
    for (const TWaggonGruppe& g : Gruppen) {
        GruppenTokenAnhaengen(Text, g.Typ, g.Anzahl);
        Text.push_back(' ');
    }
    return Text;
}
