// The cheap bound: the changes of destination that each source still needs, and the phases
// that they take.
#include "planner/suchstufe.h"

namespace Suchkern {

TSuche::TRest TSuche::Rest(TStation Quelle) const {
    TRest r;
    std::uint32_t& m = r.m;
    for (std::uint32_t g = Erste[Quelle]; g < n[Quelle]; g = Naechste[Quelle][g], ++m) {
        r.InGruppe[m] = Tabelle[Quelle][g].Anzahl;
        for (int d = 0; d < 2; ++d) {
            r.SlotBei[d][m] = Slot[d][Quelle][g];
            r.Bedarf[d][m] =
                r.SlotBei[d][m] == KeinSlot ? 0 : Tabelle[Konsuweiler + d][r.SlotBei[d][m]].Anzahl;
        }
        r.Teilbar[m] = r.Bedarf[0][m] > 0 && r.Bedarf[1][m] > 0 &&
                       std::uint64_t{r.Bedarf[0][m]} + r.Bedarf[1][m] >= r.InGruppe[m];
    }
    return r;
}

// Fewest changes of destination that the deliveries of the wagons left in Quelle need, once
// with the first delivery to Konsuweiler and once to Verberau. The deliveries form runs to one
// destination each, alternating. Relaxed: the destinations' present needs hold for every run, as
// if the other source and the source's earlier runs took nothing (needs only fall). Within one
// run the wagons of a type that go whole must fit that type's present need together. A run may
// end in a group taken in part (the destination then has some need left for it, and both
// destinations together need all of it); its rest opens the next run, counted as taking nothing.
void TSuche::ZaehleWechsel(TStation Quelle, std::array<std::uint32_t, 2>& Wechsel) const {
    // Changes after the first run, once for a first run to Konsuweiler [0] and once for
    // one to Verberau [1].
    using TPaar = std::array<std::uint32_t, 2>;
    const auto Min = [](TPaar& a, const TPaar& b) {
        a[0] = std::min(a[0], b[0]);
        a[1] = std::min(a[1], b[1]);
    };

    const TRest r = Rest(Quelle);
    const std::uint32_t m = r.m;
    const auto& InGruppe = r.InGruppe;
    const auto& SlotBei = r.SlotBei;
    const auto& Bedarf = r.Bedarf;
    const auto& Teilbar = r.Teilbar;

    // Bei[d][i]: when the runs so far cover the groups before i and the last one went to d
    // (Bei[d][m]: all of them); Teil[d][i]: group i was taken in part there and its rest opens
    // the next run. By destination, so that a run's ends are one stretch of memory.
    std::array<std::array<TPaar, MaxGruppen + 1>, 2> Bei;
    std::array<std::array<TPaar, MaxGruppen + 1>, 2> Teil;
    for (int d = 0; d < 2; ++d) {
        std::fill_n(Bei[d].begin(), m + 1, TPaar{KeinWeg, KeinWeg});
        std::fill_n(Teil[d].begin(), m + 1, TPaar{KeinWeg, KeinWeg});
    }
    const auto Mehr = [](const TPaar& a) {
        return TPaar{std::min(a[0] + 1, KeinWeg), std::min(a[1] + 1, KeinWeg)};
    };

    // A run to d from group j takes the groups j to E - 1 whole (the wagons of a type that it
    // takes whole must fit the type's need together), and may end after each of them; at E, the
    // group that no longer fits, it may end in a take in part. A run from a later group gets at
    // least as far, so one pass finds every run's end.
    std::array<std::array<std::uint64_t, MaxGruppen>, 2> ImAbschnitt; // by slot, j to E - 1
    for (int d = 0; d < 2; ++d) {
        // Only the destination's slots are read: short trains clear little.
        std::fill_n(ImAbschnitt[d].begin(), Lauf.Anzahl[Konsuweiler + d], 0);
    }
    std::array<std::uint32_t, 2> Ende{0, 0};

    for (std::uint32_t j = 0; j < m; ++j) {
        for (int d = 0; d < 2; ++d) {
            // A run to d starts at group j (a change after a run to the other destination that
            // ended before j), or goes on after the rest of group j - 1.
            TPaar Eintritt =
                j == 0 ? (d == 0 ? TPaar{0, KeinWeg} : TPaar{KeinWeg, 0}) : Mehr(Bei[1 - d][j]);
            if (j > 0) {
                Min(Eintritt, Mehr(Teil[1 - d][j - 1]));
            }
            // Its end, from the end of the run from j - 1.
            std::uint32_t& E = Ende[d];
            auto& Im = ImAbschnitt[d];
            if (j > 0 && E > j - 1) {
                Im[SlotBei[d][j - 1]] -= InGruppe[j - 1];
            }
            E = std::max(E, j);
            for (; E < m; ++E) {
                const int s = SlotBei[d][E];
                if (s == KeinSlot || Im[s] + InGruppe[E] > Bedarf[d][E]) {
                    break;
                }
                Im[s] += InGruppe[E];
            }
            if (Eintritt[0] >= KeinWeg && Eintritt[1] >= KeinWeg) {
                continue;
            }
            for (std::uint32_t i = j + 1; i <= E; ++i) {
                Min(Bei[d][i], Eintritt);
            }
            // Taken in part at its end: the run ends there.
            if (E < m && Teilbar[E] && Im[SlotBei[d][E]] < Bedarf[d][E]) {
                Min(Teil[d][E], Eintritt);
            }
        }
        // Runs that end in a part of group j came from runs started at j or before; the rest
        // opens the next run, which may end right after it.
        for (int d = 0; d < 2; ++d) {
            Min(Bei[1 - d][j + 1], Mehr(Teil[d][j]));
        }
    }
    TPaar Beste = m == 0 ? TPaar{0, 0} : Bei[0][m];
    Min(Beste, Bei[1][m]);
    Wechsel = Beste;
}

// A lower bound of what every completion from the level's state costs beyond its Kopplungen:
// the cheapest schedule of phases in which the active source makes at least the runs it needs
// with its first run to Ziel (this level's take goes there), and the other source at least the
// runs it needs with its first run either where it is coupled now or at Ziel.
std::uint32_t TSuche::Mindestkosten(const TKnoten& a, const TLage& Lage, bool AndereLeer) {
    // Each group opens at most two runs, so a source with wagons makes fewer than MaxAbschnitte
    // changes; fewer runs never cost more, so the cap keeps the bound sound in any case.
    const auto Abschnitte = [](std::uint32_t Wechsel) {
        assert(Wechsel < MaxAbschnitte);
        return std::min(Wechsel + 1, MaxAbschnitte);
    };
    const std::uint32_t Q = Lage.Wechsel[a.Quelle][a.Ziel - Konsuweiler];
    if (Q >= KeinWeg) {
        return Unerreichbar;
    }
    if (AndereLeer) {
        return Phasenkosten(Abschnitte(Q), 0, false, a.WechselFrei);
    }
    std::uint32_t Beste = Unerreichbar;
    for (const bool Jetzt : {true, false}) {
        const std::uint32_t A =
            Lage.Wechsel[a.AndereQuelle][(Jetzt ? a.AnderesZiel : a.Ziel) - Konsuweiler];
        if (A < KeinWeg) {
            Beste =
                std::min(Beste, Phasenkosten(Abschnitte(Q), Abschnitte(A), Jetzt, a.WechselFrei));
        }
    }
    return Beste;
}

void TSuche::BereiteWechsel(TLage& Lage) const {
    for (TStation q : {Produdorf, Herstaellen}) {
        if (q == Lage.Unveraendert && Lage.Vorher->WechselBereit) {
            Lage.Wechsel[q] = Lage.Vorher->Wechsel[q];
        } else {
            // What the count is made of: the source's groups from its first on, and the needs
            // that they read.
            TWechselgedaechtnis::TKey Key;
            std::size_t w = 0;
            Key[w++] = q | Erste[q] << 8;
            Key[w++] = Leer(q) ? 0 : Tabelle[q][Erste[q]].Anzahl;
            for (int dS = 0; dS < 2; ++dS) {
                for (std::uint32_t i = 0; i < SchluesselslotAnzahl[dS]; ++i) {
                    const int s = Schluesselslots[dS][i];
                    Key[w++] = (Bezug[q][dS][s] >> Erste[q]) != 0
                                   ? Tabelle[Konsuweiler + dS][s].Anzahl
                                   : 0;
                }
            }
            std::uint64_t Hash = 0x9E3779B97F4A7C15ull;
            for (std::size_t i = 0; i < w; ++i) {
                Hash = (Hash ^ Key[i]) * 0xBF58476D1CE4E5B9ull;
            }
            Hash ^= Hash >> 29;
            if (!Wechselgedaechtnis.Finde(Key, w, Hash, Lage.Wechsel[q])) {
                ZaehleWechsel(q, Lage.Wechsel[q]);
                Wechselgedaechtnis.Merke(Key, w, Hash, Lage.Wechsel[q]);
            }
        }
    }
    Lage.WechselBereit = true;
}

} // namespace Suchkern
