/*
 * Holds the loaded task, a reference copy of the table to compare it with, and the plan, and
 * announces changes by signals. SetzeAufgabe leaves the reference alone, so an edit shows up in
 * IstGeaendert, while a load has to call DateiGelesen afterwards. Each setter changes its members
 * before it emits, because directly connected slots run at once and read the document.
 */
#include "ui/dokument.h"

#include "trainfile/zugdaten_schreiben.h"

namespace {

// Equal as tasks: the same group counts and the same groups within them. Slots behind a
// station's count hold whatever an earlier load left there and count for nothing.
bool GleicheAufgabe(const TZugTabelle& T1, const TGruppenAnzahl& A1, const TZugTabelle& T2,
                    const TGruppenAnzahl& A2) {
    if (A1 != A2) {
        return false;
    }
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        for (std::uint32_t g = 0; g < A1[s] && g < MaxGruppen; ++g) {
            if (!(T1[s][g] == T2[s][g])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// DieAufgabe is declared before Referenz and so is built first; copying from it makes a new
// document start as unchanged.
TDokument::TDokument(QObject* Eltern)
    : QObject(Eltern), Referenz(DieAufgabe.ZugTabelle), ReferenzAnzahl(DieAufgabe.GruppenAnzahl) {}

void TDokument::SetzeAufgabe(const TAufgabe& Neu) {
    // Stands first because it may throw, and the old plan must then still be there.
    DieAufgabe.UebernimmZugdaten(Neu);
    const bool HattePlan = DerPlan.has_value();
    DerPlan.reset();
    emit AufgabeGeaendert();
    if (HattePlan) {
        emit PlanGeaendert();
    }
}

void TDokument::SetzeDatei(const QString& Datei) {
    DieDatei = Datei;
    emit DateiGeaendert();
}

bool TDokument::IstGeaendert() const {
    return !GleicheAufgabe(DieAufgabe.ZugTabelle, DieAufgabe.GruppenAnzahl, Referenz,
                           ReferenzAnzahl);
}

void TDokument::DateiGelesen(const TDateiStand& Gelesen) {
    Referenz = DieAufgabe.ZugTabelle;
    ReferenzAnzahl = DieAufgabe.GruppenAnzahl;
    Stand_ = Gelesen;
    // Compares the file's bytes with the table in DieAufgabe, so the task read from them must
    // already be set.
    Abweichung_ = Stand_.Bekannt ? Abweichung(Stand_.Inhalt, Stand_.Ganz, DieAufgabe.ZugTabelle,
                                              DieAufgabe.GruppenAnzahl)
                                 : std::string();
    emit DateiGeaendert();
}

void TDokument::Gespeichert(const TDateiStand& Geschrieben) {
    Referenz = DieAufgabe.ZugTabelle;
    ReferenzAnzahl = DieAufgabe.GruppenAnzahl;
    Stand_ = Geschrieben;
    Abweichung_.clear();
    emit DateiGeaendert();
}

void TDokument::OhneDatei() {
    Referenz = {};
    ReferenzAnzahl = {};
    Stand_ = {};
    Abweichung_.clear();
    emit DateiGeaendert();
}

void TDokument::SetzePlan(const TVeroeffentlichung& Neu) {
    DerPlan = Neu;
    Gezeigt = Neu;
    // Kept apart from DieDatei, which may move on to another file while Gezeigt still shows this
    // plan.
    DiePlanDatei = DieDatei;
    emit PlanGeaendert();
}

void TDokument::SetzeStand(const TPlanStand& Neu) {
    DerStand = Neu;
    emit StandGeaendert();
}
