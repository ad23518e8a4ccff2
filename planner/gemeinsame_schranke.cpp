// The joint bound: the needs that both sources deliver into.
#include "planner/suchstufe.h"

namespace Suchkern {

namespace {

// Sets one lane of a row of lanes, 16-byte aligned, by rewriting its whole block of eight in a
// register: the block is read as a whole right after, and a whole read of a block that was
// just written in part waits for that write to reach the cache.
void SetzeSpur(TWagen* Werte, int Spur, TWagen Wert) {
    using TBlock = TWagen __attribute__((vector_size(16), may_alias));
    static_assert(sizeof(TBlock) == 8 * sizeof(TWagen));
    TBlock* b = reinterpret_cast<TBlock*>(Werte + (Spur & ~7));
    const TBlock Nummer = {0, 1, 2, 3, 4, 5, 6, 7};
    const TBlock Maske = Nummer == static_cast<TWagen>(Spur & 7);
    *b = (*b & ~Maske) | (Wert & Maske);
}

// Whether some lane of u is below Gesehen's, and how many lanes of u are alive (below KeinWert),
// over Breite lanes, a multiple of eight, both rows 16-byte aligned.
void Vergleiche(const TWagen* u, const TWagen* Gesehen, std::uint32_t Breite, bool& Neu,
                std::uint32_t& Lebend) {
    using TBlock = TWagen __attribute__((vector_size(16), may_alias));
    TBlock Kleiner{};
    TBlock Lebt{};
    for (std::uint32_t p = 0; p < Breite; p += 8) {
        const TBlock x = *reinterpret_cast<const TBlock*>(u + p);
        Kleiner |= x < *reinterpret_cast<const TBlock*>(Gesehen + p);
        Lebt -= x != KeinWert; // a true lane is -1
    }
    std::uint32_t n = 0;
    bool k = false;
    for (int i = 0; i < 8; ++i) {
        n += static_cast<std::uint32_t>(Lebt[i]);
        k |= Kleiner[i] != 0;
    }
    Neu = k;
    Lebend = n;
}

// Lanes of a row: a multiple of Block, so that the compiler works on whole blocks.
constexpr std::uint32_t Block = 8;
constexpr std::size_t MaxBreite = (MaxSpuren + Block - 1) / Block * Block;

// Rows of lanes of ZaehleGebunden: row 2i, the next run starts at group i; row 2i + 1, with the
// rest of group i, which the run before took in part. Each lane holds the fewest wagons brought
// so far. Only rows marked in use are read; a row is filled when first marked. A row has room for
// a multiple of Block lanes, the lanes beyond the count at KeinWert; those lanes never change
// and never count as new or alive.
struct TReihen {
    alignas(16) std::array<TWagen, (2 * MaxGruppen + 2) * MaxBreite> Werte;
    // By parity of the row: bit i for row 2i + parity.
    std::array<std::uint64_t, 2> InGebrauch{};
    static_assert(MaxGruppen + 1 <= 64, "one word of marks by parity");
    bool Hat(std::uint32_t e) const { return (InGebrauch[e % 2] >> (e / 2)) & 1; }
    // Row e of Breite lanes, marked in use.
    TWagen* Reihe(std::uint32_t e, std::uint32_t Breite) {
        TWagen* w = Werte.data() + std::size_t{e} * Breite;
        if (!Hat(e)) {
            InGebrauch[e % 2] |= std::uint64_t{1} << (e / 2);
            std::fill_n(w, Breite, KeinWert);
        }
        return w;
    }
};

// The fewest of both, into Ziel: a row of Breite lanes by whole blocks, or L lanes of a row of
// the result.
[[gnu::always_inline]] inline void Min(TWagen* Ziel, const TWagen* Werte, std::uint32_t Breite) {
    for (std::uint32_t b = 0; b < Breite; b += Block) {
        for (std::uint32_t p = b; p < b + Block; ++p) {
            Ziel[p] = std::min(Ziel[p], Werte[p]);
        }
    }
}
[[gnu::always_inline]] inline void MinErgebnis(TWagen* Ziel, const TWagen* Werte, std::uint32_t L) {
    for (std::uint32_t p = 0; p < L; ++p) {
        Ziel[p] = std::min(Ziel[p], Werte[p]);
    }
}

} // namespace

// Both sources deliver into the same needs: whatever they bring to a slot of a destination
// together, no more than its present need (every take is capped by it). For each such slot (a
// lane) this counts, by the number of changes of destination that a source makes with its first
// run to Erstes, the fewest wagons of that slot that its deliveries can bring there; the cheapest
// schedule whose two counts together fit every lane's need is then a lower bound as well.
//
// The runs are those of ZaehleWechsel, layer by layer: layer c holds the runs after c changes.
// A lane adds up the source's deliveries to its slot over all runs. A take there in part brings
// at least one wagon (the other source may have left less than the run's own count suggests);
// the rest of a group opens the next run, counted as taking nothing. Row c of Wenigste holds the
// fewest over every plan with at most c changes (KeinWert: none), for at most Schichten layers.
// The count of layers filled is returned; when it is less, the layers after it would repeat the
// last.
//
// Every lane is a count of its own over the same runs, and a lane's count is the least over
// paths, so the fewest of two rows walked as one run is the fewest of both walked apart: the
// rows that start a run at the same group (the next run's start, the rest of the group before)
// are walked together. Where a run may go does not depend on the lanes: it is worked out once,
// and so is how many changes at least lead from each row to the source's end. A row that cannot
// get there within the layers asked adds nothing to Wenigste and is left out.
std::uint32_t TSuche::ZaehleGebunden(const TRest& r, const TSpuren& Spuren, int Erstes,
                                     std::uint32_t Schichten, TJeWechsel& Wenigste) const {
    assert(Schichten >= 1 && Schichten <= MaxAbschnitte);
    assert(Spuren.Anzahl >= 1 && Spuren.Anzahl <= MaxSpuren);
    const std::uint32_t m = r.m;
    const std::uint32_t L = Spuren.Anzahl;
    const std::uint32_t Breite = (L + Block - 1) / Block * Block;

    // Step 1. The runs, by destination and first group a: the groups a to Ende - 1 go whole; a
    // take in part may end it at each group of Teile (at Ende, the group that no longer fits,
    // the rest of the run's lanes go along); Spur: the lane of each group's slot, or KeineSpur.
    // A run from a later group gets at least as far, so one pass finds every run's end. Within
    // it a group that fits whole leaves its slot's need unmet before the take: it has wagons.
    std::array<std::array<std::uint8_t, MaxGruppen>, 2> Ende;
    std::array<std::array<std::uint64_t, MaxGruppen>, 2> Teile;
    std::array<std::array<std::int8_t, MaxGruppen>, 2> Spur;
    std::uint64_t Teilbar = 0;
    for (std::uint32_t k = 0; k < m; ++k) {
        assert(r.InGruppe[k] > 0); // a source's groups from its first on all hold wagons
        Teilbar |= std::uint64_t{r.Teilbar[k]} << k;
    }
    const auto Bits = [](std::uint32_t Von, std::uint32_t Bis) { // groups Von to Bis - 1
        return ((std::uint64_t{1} << Bis) - 1) & ~((std::uint64_t{1} << Von) - 1);
    };
    for (int d = 0; d < 2; ++d) {
        for (std::uint32_t k = 0; k < m; ++k) {
            const int s = r.SlotBei[d][k];
            Spur[d][k] = s == KeinSlot ? KeineSpur : Spuren.Spur[d][s];
        }
        std::array<std::uint64_t, MaxGruppen> ImAbschnitt{}; // by slot, groups a to E - 1
        std::uint32_t E = 0;
        for (std::uint32_t a = 0; a < m; ++a) {
            E = std::max(E, a);
            for (; E < m; ++E) {
                const int s = r.SlotBei[d][E];
                if (s == KeinSlot || ImAbschnitt[s] + r.InGruppe[E] > r.Bedarf[d][E]) {
                    break;
                }
                ImAbschnitt[s] += r.InGruppe[E];
            }
            Ende[d][a] = static_cast<std::uint8_t>(E);
            std::uint64_t t = Teilbar & Bits(a, E);
            if (E < m && r.Teilbar[E] && ImAbschnitt[r.SlotBei[d][E]] < r.Bedarf[d][E]) {
                t |= std::uint64_t{1} << E;
            }
            Teile[d][a] = t;
            if (E > a) {
                ImAbschnitt[r.SlotBei[d][a]] -= r.InGruppe[a];
            }
        }
    }

    // Step 2. Fewest changes from a row to the source's end, whatever the lanes: Gerade[d][a]
    // for row 2a in a layer to d, Ungerade[d][k] for row 2k + 1. A run from a may end after
    // each group of a to Ende - 1 and in part at each of Teile; Nach[d][k], the fewest after an
    // end at group k but the one in part at Ende.
    constexpr std::uint8_t Nie = 255;
    const auto Mehr = [](std::uint8_t x) { return static_cast<std::uint8_t>(x + (x < Nie)); };
    std::array<std::array<std::uint8_t, MaxGruppen + 1>, 2> Gerade;
    std::array<std::array<std::uint8_t, MaxGruppen>, 2> Ungerade;
    std::array<std::array<std::uint8_t, MaxGruppen>, 2> Nach;
    Gerade[0][m] = Gerade[1][m] = 0;
    for (std::uint32_t a = m; a-- > 0;) {
        for (int d = 0; d < 2; ++d) {
            Ungerade[d][a] = std::min(Gerade[d][a + 1], Mehr(Gerade[1 - d][a + 1]));
        }
        for (int d = 0; d < 2; ++d) {
            const std::uint32_t E = Ende[d][a];
            std::uint8_t g = Nie;
            std::uint8_t x = a + 1 == m ? std::uint8_t{0} : Mehr(Gerade[1 - d][a + 1]);
            if (r.Teilbar[a]) {
                x = std::min(x, Mehr(Ungerade[1 - d][a]));
            }
            Nach[d][a] = x;
            for (std::uint32_t k = a; k < E; ++k) {
                g = std::min(g, Nach[d][k]);
            }
            if (E < m && ((Teile[d][a] >> E) & 1) != 0) {
                g = std::min(g, Mehr(Ungerade[1 - d][E]));
            }
            Gerade[d][a] = g;
        }
    }

    TReihen A, B;
    TReihen* Eintritt = &A;
    TReihen* Folgend = &B;
    // By parity of the layer: the fewest with which a row was taken up. A row entered again two
    // layers later, with no fewer wagons in any lane, leads nowhere new.
    std::array<TReihen, 2> Erkundet;
    std::fill_n(Eintritt->Reihe(0, Breite), L, 0);
    // Whether a row was left out that the layers after the asked ones might need.
    bool Ausgelassen = false;

    alignas(16) std::array<TWagen, MaxBreite> Bisher; // each lane's count with this run's takes
    // Step 3. The run to destination d from group a with the counts in Bisher, of which Lebend
    // lanes are alive: each group it takes adds its wagons to its slot's lane, and where the run
    // may end (a take in part, a need met, the last group) the next layer's rows that still lead
    // to the end within Rest changes (none when it is negative), or the result row W, take the
    // counts so far.
    const auto GeheAbschnitt = [&](std::uint32_t a, int d, std::uint32_t Lebend, TWagen* W,
                                   int Rest) {
        const std::uint32_t E = Ende[d][a];
        const std::uint64_t t = Teile[d][a];
        const auto& Weiter = Gerade[1 - d];
        const auto& Teilweiter = Ungerade[1 - d];
        for (std::uint32_t k = a; k < E; ++k) {
            const int Gezaehlt = Spur[d][k];
            // A take in part ends the run: the rest of the group opens the next one.
            if (((t >> k) & 1) != 0 && Gezaehlt >= 0) {
                if (Teilweiter[k] <= Rest) {
                    // The counted lane: at least one wagon, while its need is not met.
                    const TWagen b = Bisher[Gezaehlt];
                    if (b < Spuren.Deckel[Gezaehlt]) {
                        TWagen& Teil = Folgend->Reihe(2 * k + 1, Breite)[Gezaehlt];
                        Teil = std::min(Teil, static_cast<TWagen>(b + 1));
                    }
                } else {
                    Ausgelassen = true;
                }
            }
            if (Gezaehlt >= 0 && Bisher[Gezaehlt] < KeinWert) {
                const TWagen b = Bisher[Gezaehlt];
                const std::uint64_t Summe = static_cast<std::uint64_t>(b) + r.InGruppe[k];
                if (Summe > static_cast<std::uint64_t>(Spuren.Deckel[Gezaehlt])) {
                    // This lane ends here; the others go on.
                    SetzeSpur(Bisher.data(), Gezaehlt, KeinWert);
                    if (--Lebend == 0) {
                        return;
                    }
                } else {
                    SetzeSpur(Bisher.data(), Gezaehlt, static_cast<TWagen>(Summe));
                }
            }
            // The run may end after this group: the source's end, or the next run's start.
            if (k + 1 == m) {
                MinErgebnis(W, Bisher.data(), L);
            } else if (Weiter[k + 1] <= Rest) {
                Min(Folgend->Reihe(2 * (k + 1), Breite), Bisher.data(), Breite);
            } else {
                Ausgelassen = true;
            }
        }
        // The group that does not fit whole, taken in part: every lane goes along.
        if (E < m && ((t >> E) & 1) != 0) {
            if (Teilweiter[E] <= Rest) {
                TWagen* Teil = Folgend->Reihe(2 * E + 1, Breite);
                const int Gezaehlt = Spur[d][E];
                const TWagen Vorher = Gezaehlt >= 0 ? Teil[Gezaehlt] : 0;
                Min(Teil, Bisher.data(), Breite);
                if (Gezaehlt >= 0) {
                    const TWagen b = Bisher[Gezaehlt];
                    Teil[Gezaehlt] = b < Spuren.Deckel[Gezaehlt]
                                         ? std::min(Vorher, static_cast<TWagen>(b + 1))
                                         : Vorher;
                }
            } else {
                Ausgelassen = true;
            }
        }
    };

    // Step 4. Layer by layer.
    std::uint32_t c = 0;
    for (; c < Schichten; ++c) {
        // Step 4a. Row c of the result starts from row c - 1: a plan with fewer changes has at
        // most c.
        TWagen* W = Wenigste.data() + std::size_t{c} * L;
        if (c == 0) {
            std::fill_n(W, L, KeinWert);
        } else {
            std::copy_n(W - L, L, W);
        }
        const int d = c % 2 == 0 ? Erstes : 1 - Erstes;
        // Changes left after this layer's, and after the next one's (negative: no next one).
        const auto Rest = static_cast<int>(Schichten - 1 - c);
        const int Weiter = Rest - 1;
        const bool Letzte = Rest == 0;
        Folgend->InGebrauch = {};
        bool Offen = false;
        // Step 4b. A row in use of this layer, if it leads to the end in time and has some lane
        // below what it was taken up with before (else it leads nowhere new).
        const auto Nimm = [&](std::uint32_t e, std::uint8_t Aenderungen) -> const TWagen* {
            if (Aenderungen > Rest) {
                Ausgelassen |= !Letzte;
                return nullptr;
            }
            const TWagen* u = Eintritt->Werte.data() + std::size_t{e} * Breite;
            TWagen* Gesehen = Erkundet[c % 2].Reihe(e, Breite);
            bool Neu = false;
            std::uint32_t Lebend = 0;
            Vergleiche(u, Gesehen, Breite, Neu, Lebend);
            if (!Neu) {
                return nullptr;
            }
            Min(Gesehen, u, Breite);
            Offen = true;
            return u;
        };
        // Step 4c. The rows that start at group a: the rest of group a - 1, and row 2a.
        const std::uint64_t Zeilen = Eintritt->InGebrauch[0];
        const std::uint64_t Reste = Eintritt->InGebrauch[1] << 1;
        for (std::uint64_t Bits = Zeilen | Reste; Bits != 0; Bits &= Bits - 1) {
            const auto a = static_cast<std::uint32_t>(__builtin_ctzll(Bits));
            const bool MitRest = ((Reste >> a) & 1) != 0;
            const bool MitZeile = ((Zeilen >> a) & 1) != 0;
            const TWagen* v = MitRest ? Nimm(2 * a - 1, Ungerade[d][a - 1]) : nullptr;
            const TWagen* u = MitZeile ? Nimm(2 * a, Gerade[d][a]) : nullptr;
            // Step 4d. No group left behind the row: a count of the result.
            if (a >= m) {
                if (v) {
                    MinErgebnis(W, v, L);
                }
                if (u) {
                    MinErgebnis(W, u, L);
                }
                continue;
            }
            // Step 4e. The rest of a group taken in part, as a run of its own.
            if (v) {
                if (Gerade[1 - d][a] <= Weiter) {
                    Min(Folgend->Reihe(2 * a, Breite), v, Breite);
                } else {
                    Ausgelassen |= !Letzte;
                }
                if (Gerade[d][a] > Rest) {
                    v = nullptr; // its run leads nowhere in time
                }
            }
            if (!u && !v) {
                continue;
            }
            // Step 4f. The run from group a on, for both rows at once.
            if (u && v) {
                std::copy_n(u, Breite, Bisher.begin());
                Min(Bisher.data(), v, Breite);
            } else {
                std::copy_n(u ? u : v, Breite, Bisher.begin());
            }
            std::uint32_t Lebend = 0;
            for (std::uint32_t p = 0; p < L; ++p) {
                Lebend += Bisher[p] != KeinWert;
            }
            if (Lebend > 0) {
                GeheAbschnitt(a, d, Lebend, W, Weiter);
            }
        }
        // Step 5. Nothing new in this layer: every later one would repeat it. With rows left out,
        // only the layers asked are known to.
        if (!Offen) {
            if (Ausgelassen) {
                for (std::uint32_t i = c + 1; i < Schichten; ++i) {
                    std::copy_n(Wenigste.data() + std::size_t{c} * L, L,
                                Wenigste.data() + std::size_t{i} * L);
                }
                return Schichten;
            }
            break;
        }
        std::swap(Eintritt, Folgend);
    }
    return std::min(c + 1, Schichten);
}

// The joint bound's lanes for the level's table: every slot with some need that the two sources
// together hold more wagons for than it needs.
void TSuche::BereiteSpuren(TLage& Lage) const {
    TSpuren& Spuren = Lage.Spuren;
    Spuren.Anzahl = 0;
    // What the two sources together hold for each slot, in one pass over their groups.
    std::array<std::array<std::uint64_t, MaxGruppen>, 2> Angebot;
    for (int dS = 0; dS < 2; ++dS) {
        for (std::uint32_t i = 0; i < SchluesselslotAnzahl[dS]; ++i) {
            Angebot[dS][Schluesselslots[dS][i]] = 0;
        }
    }
    for (TStation q : {Produdorf, Herstaellen}) {
        for (std::uint32_t g = Erste[q]; g < n[q]; g = Naechste[q][g]) {
            for (int dS = 0; dS < 2; ++dS) {
                if (const int s = Slot[dS][q][g]; s != KeinSlot) {
                    Angebot[dS][s] += Tabelle[q][g].Anzahl;
                }
            }
        }
    }
    for (int dS = 0; dS < 2; ++dS) {
        std::fill_n(Spuren.Spur[dS].begin(), Lauf.Anzahl[Konsuweiler + dS], KeineSpur);
        for (std::uint32_t i = 0; i < SchluesselslotAnzahl[dS]; ++i) {
            const int s = Schluesselslots[dS][i];
            const std::uint32_t Deckel = Tabelle[Konsuweiler + dS][s].Anzahl;
            if (Deckel == 0 || Deckel >= static_cast<std::uint32_t>(KeinWert)) {
                continue; // no run takes from it, or its need is too large for a lane
            }
            if (Angebot[dS][s] > Deckel) { // else the need takes all there is
                Spuren.Spur[dS][s] = static_cast<std::int8_t>(Spuren.Anzahl);
                Spuren.Deckel[Spuren.Anzahl++] = static_cast<TWagen>(Deckel);
            }
        }
    }
    Lage.SpurenBereit = true;
}

// A count from the level's store, or made and put there; Schichten layers at least, unless the
// stored one is complete.
[[gnu::always_inline]] inline std::uint32_t
TSuche::Zaehlung(TLage& Lage, TStation q, int Erstes, std::uint32_t Schichten, TJeWechsel& W) {
    const TSpuren& Spuren = Lage.Spuren;
    const std::uint32_t L = Spuren.Anzahl;
    TGezaehlt& g = Lage.Gezaehlt[q][Erstes];
    if (g.Bereit && (g.Vollstaendig || g.Schichten >= Schichten)) {
        std::copy_n(Zaehlungen.begin() + static_cast<std::ptrdiff_t>(g.Anfang),
                    std::size_t{g.Schichten} * L, W.begin());
        return g.Schichten;
    }
    const std::uint32_t Gefuellt = ZaehleGebunden(Rest(q), Spuren, Erstes, Schichten, W);
    g = {true, Gefuellt < Schichten, Gefuellt, Zaehlungen.size()};
    Zaehlungen.insert(Zaehlungen.end(), W.begin(),
                      W.begin() + static_cast<std::ptrdiff_t>(std::size_t{Gefuellt} * L));
    return Gefuellt;
}

// Mindestkosten, sharpened by the needs that both sources deliver into: for every slot whose
// need is less than what the two sources still hold for it, the active source's count of changes
// allows the other source only counts whose fewest wagons there fit what the active one leaves.
// Schedules cost no less with more runs of either source (Phasenkosten), so each count of the
// active source goes with the fewest changes of the other that every slot allows.
//
// Only schedules cheaper than Schwelle are looked at: the result is the cheapest of them that
// every slot allows, or Schwelle when there is none. That is all a cut needs, and it bounds the
// layers that the counts must fill.
std::uint32_t TSuche::GemeinsameSchranke(const TKnoten& a, TLage& Lage, std::uint32_t Schwelle) {
    assert(Lage.Bereit && Lage.WechselBereit);
    assert(Schwelle > 0);
    const bool AndereLeer = Leer(a.AndereQuelle);

    // Step 1. The active source's fewest changes: none at all, no completion.
    const std::uint32_t Q0 = Lage.Wechsel[a.Quelle][a.Ziel - Konsuweiler];
    if (Q0 >= KeinWeg) {
        return Unerreichbar;
    }
    // Where the other source's first run goes: [0] where it is coupled now, [1] at Ziel.
    const std::array<int, 2> ErstesAndere{a.AnderesZiel - Konsuweiler, a.Ziel - Konsuweiler};
    const int Varianten = AndereLeer ? 1 : 2;
    std::array<std::uint32_t, 2> A0{};
    const auto Kosten = [&](int j, std::uint32_t cQ, std::uint32_t cA) {
        return AndereLeer ? Phasenkosten(std::min(cQ + 1, MaxAbschnitte), 0, false, a.WechselFrei)
                          : Phasenkosten(std::min(cQ + 1, MaxAbschnitte),
                                         std::min(cA + 1, MaxAbschnitte), j == 0, a.WechselFrei);
    };
    // Step 2. The window: counts of changes that some schedule cheaper than Schwelle can have.
    // None: the cheap bound is all there is.
    std::uint32_t BisQ = 0; // cQ <= BisQ
    std::array<std::uint32_t, 2> BisA{};
    bool Offen = false;
    for (int j = 0; j < Varianten; ++j) {
        A0[j] = AndereLeer ? 0 : Lage.Wechsel[a.AndereQuelle][ErstesAndere[j]];
        if (A0[j] >= KeinWeg || Kosten(j, Q0, A0[j]) >= Schwelle) {
            A0[j] = KeinWeg;
            continue;
        }
        Offen = true;
        std::uint32_t c = Q0;
        while (c + 1 < MaxAbschnitte && Kosten(j, c + 1, A0[j]) < Schwelle) {
            ++c;
        }
        BisQ = std::max(BisQ, c);
        BisA[j] = A0[j];
        while (BisA[j] + 1 < MaxAbschnitte && Kosten(j, Q0, BisA[j] + 1) < Schwelle) {
            ++BisA[j];
        }
    }
    if (!Offen) {
        return Mindestkosten(a, Lage, AndereLeer);
    }
    // Step 3. Andere[j][cQ]: fewest changes of the other source that go with cQ changes of the
    // active one within the window (KeinWeg: none).
    std::array<std::array<std::uint32_t, MaxAbschnitte>, 2> Andere;
    for (int j = 0; j < Varianten; ++j) {
        for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
            Andere[j][cQ] = A0[j];
        }
    }
    // The cheapest schedule that the slots so far allow, or Schwelle.
    const auto Billigste = [&] {
        std::uint32_t Beste = Schwelle;
        for (int j = 0; j < Varianten; ++j) {
            for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
                if (Andere[j][cQ] < KeinWeg) {
                    Beste = std::min(Beste, Kosten(j, cQ, Andere[j][cQ]));
                }
            }
        }
        return Beste;
    };

    // Step 4. The lanes: no slot that both sources bring more to than it needs, no sharper
    // bound.
    if (!Lage.SpurenBereit) {
        BereiteSpuren(Lage);
    }
    const TSpuren& Spuren = Lage.Spuren;
    if (Spuren.Anzahl == 0) {
        return Billigste();
    }
    const std::uint32_t L = Spuren.Anzahl;

    // Step 5. The active source's counts, then for each place of the other's first run its
    // counts, and every lane narrows what the other may go with each count of the active one.
    TJeWechsel WQ;
    const std::uint32_t LQ = Zaehlung(Lage, a.Quelle, a.Ziel - Konsuweiler, BisQ + 1, WQ);
    for (int j = 0; j < Varianten; ++j) {
        if (A0[j] >= KeinWeg) {
            continue;
        }
        TJeWechsel WA;
        std::uint32_t LA = 1;
        if (AndereLeer) {
            std::fill_n(WA.begin(), L, 0);
        } else {
            LA = Zaehlung(Lage, a.AndereQuelle, ErstesAndere[j], BisA[j] + 1, WA);
        }
        const auto Wert = [L](const TJeWechsel& W, std::uint32_t Schichten, std::uint32_t c,
                              std::uint32_t p) {
            return W[std::size_t{std::min(c, Schichten - 1)} * L + p];
        };
        for (std::uint32_t p = 0; p < L; ++p) {
            const int Deckel = Spuren.Deckel[p];
            // The other's fewest changes for a rising cQ can only fall: WQ falls with cQ, and WA
            // with cA.
            std::uint32_t cA = BisA[j] + 1;
            for (std::uint32_t cQ = Q0; cQ <= BisQ; ++cQ) {
                const int Bracht = Wert(WQ, LQ, cQ, p);
                if (Bracht > Deckel) {
                    Andere[j][cQ] = KeinWeg;
                    continue;
                }
                while (cA > A0[j] && Wert(WA, LA, cA - 1, p) <= Deckel - Bracht) {
                    --cA;
                }
                Andere[j][cQ] = cA > BisA[j] ? KeinWeg : std::max(Andere[j][cQ], cA);
            }
        }
    }
    // Step 6. The cheapest schedule that every lane allows.
    return Billigste();
}

} // namespace Suchkern
