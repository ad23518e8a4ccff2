// Which table of explored states a search uses: its thread's own, by key length and train
// length, or the one that the threads of a run over long trains share.
#pragma once

#include <array>
#include <cassert>
#include <memory>

#include "planner/stellungstabelle.h"
#include "planner/suchbudget.h"
#include "planner/wechselgedaechtnis.h"

namespace Suchkern {

// Whether a search uses its thread's own table of explored states or the one that the threads of
// a run over long trains share: the run decides (SucheLangeZuege).
enum class TTabellenwahl { Eigene, Geteilte };

// The tables of explored states of a thread's runs: one for short trains, touched by every run,
// and two for long trains, by key length, made when a run first needs one. Each keeps its
// layout for its whole life, so that a run reuses the pages an earlier one touched.
struct TStellungstabellen {
    TStellungstabelle Kurz{KurzeSchluessel, StellungsBudget};
    std::unique_ptr<TStellungstabelle> LangKurzerSchluessel;
    std::unique_ptr<TStellungstabelle> Lang;
    // A run over long trains on several threads: one table that they share, made by the first
    // search of the run, and what this thread added to it.
    std::array<std::unique_ptr<TStellungstabelle>, 2> GeteilteTabellen; // by key length
    TStellungstabelle* Geteilt = nullptr;
    TStellungstabelle::TNeueEintraege NeueGeteilte;
    // The cheap bound's counts of this thread's searches.
    TWechselgedaechtnis Wechsel;

    // From now on the searches of this thread use the shared table t, with a count of their
    // own new entries from 0.
    void Nutze(TStellungstabelle& t) {
        Geteilt = &t;
        NeueGeteilte = {};
    }

    TStellungstabelle& Fuer(std::size_t Worte, std::uint32_t Gruppen, TTabellenwahl Wahl) {
        if (Wahl == TTabellenwahl::Geteilte) {
            return GeteilteFuer(Worte);
        }
        assert(!Geteilt);
        if (Worte <= KurzeSchluessel && Gruppen <= KurzeZuege) {
            return Kurz;
        }
        auto& t = Worte <= KurzeSchluessel ? LangKurzerSchluessel : Lang;
        if (!t) {
            t = std::make_unique<TStellungstabelle>(Worte <= KurzeSchluessel ? KurzeSchluessel
                                                                             : MaxSchluesselworte,
                                                    StellungsBudgetLang);
        }
        return *t;
    }
    // The table of the run over long trains that this thread helps in, made by its first search.
    TStellungstabelle& GeteilteFuer(std::size_t Worte) {
        if (Geteilt) {
            return *Geteilt;
        }
        // Kept from run to run, emptied by the run that used it (SucheLangeZuege), so that the
        // next one starts at once.
        const std::size_t Art = Worte <= KurzeSchluessel ? 0 : 1;
        auto& t = GeteilteTabellen[Art];
        if (!t) {
            // One shared table at a time: the other length's goes before this one is made.
            GeteilteTabellen[1 - Art].reset();
            t = std::make_unique<TStellungstabelle>(Worte <= KurzeSchluessel ? KurzeSchluessel
                                                                             : MaxSchluesselworte,
                                                    GeteiltesBudget, TStellungstabelle::TGeteilt{});
        }
        Nutze(*t);
        return *Geteilt;
    }
    // The run over long trains has ended: its shared table is emptied for the next one.
    void GibGeteilteAuf() {
        if (Geteilt) {
            Geteilt->Leeren();
        }
        Geteilt = nullptr;
    }
    void Leeren() {
        Wechsel.Leeren();
        Kurz.Leeren();
        for (auto* t : {LangKurzerSchluessel.get(), Lang.get()}) {
            if (t) {
                t->Leeren();
            }
        }
    }
};

} // namespace Suchkern
