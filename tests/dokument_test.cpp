// The window's document: what replacing the task does to its plan and to "changed", which
// signals say so, and the list's numbering taken from the plan's steps.
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "ui/dokument.h"
#include "ui/zeilendelegate.h"

#include "fenster_hilfen.h"

namespace {

TAufgabe BeispielAufgabe() {
    TAufgabe A;
    A.ZugTabelle[0][0] = {'A', 3};
    A.ZugTabelle[0][1] = {'B', 2};
    A.ZugTabelle[1][0] = {'C', 4};
    A.ZugTabelle[2][0] = {'A', 3};
    A.ZugTabelle[2][1] = {'C', 1};
    A.ZugTabelle[3][0] = {'B', 2};
    A.ZugTabelle[3][1] = {'C', 3};
    A.GruppenAnzahl = {2, 1, 2, 2};
    return A;
}

} // namespace

class DokumentTest : public QObject {
    Q_OBJECT

private slots:
    void NewTaskTakesThePlanButTheListKeepsIt();
    void InvalidTaskChangesNothing();
    void ChangedFollowsLoadEditSaveAndNew();
    void ListNumbersRowsByThePlansSteps();
};

void DokumentTest::NewTaskTakesThePlanButTheListKeepsIt() {
    TDokument Dokument;
    Dokument.SetzeAufgabe(BeispielAufgabe());
    const auto Plaene = ZeichneAuf(BerechneKopplungen, BeispielAufgabe());
    QVERIFY(!Plaene.empty());
    Dokument.SetzeDatei(QStringLiteral("/tmp/a.txt"));
    Dokument.SetzePlan(Plaene.back());
    QCOMPARE(Dokument.PlanDatei(), QStringLiteral("/tmp/a.txt"));
    Dokument.SetzeDatei(QStringLiteral("/tmp/b.txt"));

    QSignalSpy Aufgabe(&Dokument, &TDokument::AufgabeGeaendert);
    QSignalSpy Plan(&Dokument, &TDokument::PlanGeaendert);
    TAufgabe Anders = BeispielAufgabe();
    Anders.ZugTabelle[1][0].Anzahl = 5;
    Dokument.SetzeAufgabe(Anders);
    QCOMPARE(Aufgabe.count(), 1);
    QCOMPARE(Plan.count(), 1);
    QVERIFY(!Dokument.Plan().has_value());
    QVERIFY(Dokument.GezeigterPlan() == Plaene.back());
    // Still the file the plan was made for, not the one loaded since.
    QCOMPARE(Dokument.PlanDatei(), QStringLiteral("/tmp/a.txt"));
    QCOMPARE(Dokument.Aufgabe().ZugTabelle[1][0].Anzahl, 5u);
    // Without a plan to lose, a new task says nothing of the plan.
    Dokument.SetzeAufgabe(BeispielAufgabe());
    QCOMPARE(Aufgabe.count(), 2);
    QCOMPARE(Plan.count(), 1);
}

void DokumentTest::InvalidTaskChangesNothing() {
    TDokument Dokument;
    Dokument.SetzeAufgabe(BeispielAufgabe());
    const auto Plaene = ZeichneAuf(BerechneKopplungen, BeispielAufgabe());
    Dokument.SetzePlan(Plaene.back());
    const TAufgabe Vorher = Dokument.Aufgabe();
    QSignalSpy Aufgabe(&Dokument, &TDokument::AufgabeGeaendert);
    QSignalSpy Plan(&Dokument, &TDokument::PlanGeaendert);
    TAufgabe Falsch = BeispielAufgabe();
    Falsch.GruppenAnzahl[0] = MaxGruppen + 1;
    QVERIFY_THROWS_EXCEPTION(TUngueltigeAufgabe, Dokument.SetzeAufgabe(Falsch));
    QVERIFY(Dokument.Aufgabe().ZugTabelle == Vorher.ZugTabelle);
    QVERIFY(Dokument.Aufgabe().GruppenAnzahl == Vorher.GruppenAnzahl);
    QVERIFY(Dokument.Plan() == Plaene.back());
    QCOMPARE(Aufgabe.count(), 0);
    QCOMPARE(Plan.count(), 0);
}

void DokumentTest::ChangedFollowsLoadEditSaveAndNew() {
    TDokument Dokument;
    QSignalSpy Datei(&Dokument, &TDokument::DateiGeaendert);
    QVERIFY(!Dokument.IstGeaendert());
    Dokument.SetzeAufgabe(BeispielAufgabe());
    QVERIFY(Dokument.IstGeaendert()); // against the empty table it started with
    Dokument.DateiGelesen(GeschriebenerStand("irgendwas"));
    QVERIFY(!Dokument.IstGeaendert());
    QCOMPARE(Datei.count(), 1);
    TAufgabe Anders = BeispielAufgabe();
    Anders.ZugTabelle[3][1].Anzahl = 1;
    Dokument.SetzeAufgabe(Anders);
    QVERIFY(Dokument.IstGeaendert());
    // Back to the file's table by hand: no change left.
    Dokument.SetzeAufgabe(BeispielAufgabe());
    QVERIFY(!Dokument.IstGeaendert());
    Dokument.SetzeAufgabe(Anders);
    Dokument.Gespeichert(GeschriebenerStand("anders"));
    QVERIFY(!Dokument.IstGeaendert());
    QVERIFY(Dokument.Abweichend().empty());
    QCOMPARE(Datei.count(), 2);
    Dokument.OhneDatei();
    QVERIFY(Dokument.IstGeaendert()); // a new table counts against the empty one
    QVERIFY(!Dokument.DateiStand().Bekannt);
    QCOMPARE(Datei.count(), 3);
}

void DokumentTest::ListNumbersRowsByThePlansSteps() {
    TDokument Dokument;
    Dokument.SetzeAufgabe(BeispielAufgabe());
    const auto Plaene = ZeichneAuf(BerechneKopplungen, BeispielAufgabe());
    const TVeroeffentlichung& Plan = Plaene.back();
    Dokument.SetzePlan(Plan);
    QListWidget Liste;
    for (const std::string& Zeile : Plan.Anweisungen) {
        Liste.addItem(QString::fromStdString(Zeile));
    }
    TZeilenDelegate Nummern(Liste, Dokument);
    const int Schritte = static_cast<int>(Plan.Daten.Schritte.size());
    QVERIFY(Schritte > 0);
    const auto Erwartet = [&](int Zeile) {
        const QString Text = QString::fromStdString(Plan.Anweisungen[Zeile]);
        return Zeile >= 2 && Zeile < Schritte + 2
                   ? QStringLiteral("%1. %2").arg(Zeile - 1).arg(Text)
                   : Text;
    };
    for (int Zeile = 0; Zeile < Liste.count(); ++Zeile) {
        QCOMPARE(Nummern.AngezeigteZeile(Zeile), Erwartet(Zeile));
    }
    // A row's text has no say in the count: an empty step line leaves the numbers as they are.
    Liste.item(3)->setText(QString());
    QCOMPARE(Nummern.AngezeigteZeile(4), Erwartet(4));
    QCOMPARE(Nummern.AngezeigteZeile(Schritte + 1), Erwartet(Schritte + 1));
    // The stale plan of the task before keeps its numbers while the list shows it.
    TAufgabe Anders = BeispielAufgabe();
    Anders.ZugTabelle[1][0].Anzahl = 5;
    Dokument.SetzeAufgabe(Anders);
    QCOMPARE(Nummern.AngezeigteZeile(Schritte + 1), Erwartet(Schritte + 1));
}

int main(int argc, char** argv) {
    return FuehreFensterTestAus<DokumentTest>(argc, argv, __FILE__);
}

#include "dokument_test.moc"
