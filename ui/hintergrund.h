// Work off the window's thread: one planning run or one load at a time, each in a thread of its
// own, with a progress dialog when it takes longer than a moment. What the worker produces
// (published plans, the end, an exception) reaches the window's thread queued and in order; the
// worker touches nothing outside its own job.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "planner/anzeige.h"
#include "planner/zugtabelle.h"

class QProgressDialog;
class QShortcut;
class QTimer;
class TPlanungslauf;
class TLadevorgang;
class TSuchspeicher;
struct THintergrundAuftrag;

// How a job ended, as the window's thread sees it.
struct THintergrundErgebnis {
    // The user cancelled (Abbrechen, the dialog's button, or the receiver went away).
    bool Abgebrochen = false;
    // Whatever the job threw; empty when it returned.
    std::exception_ptr Fehler;
    // Of a run: whether it stopped before its search was complete, its figures at the end.
    bool LaufUnvollstaendig = false;
    std::uint32_t BesteKopplungen = KeinPlan;
    std::uint32_t UntereSchranke = 0; // proven fewest coupling operations; 0: none proven
    std::uint64_t Schritte = 0;
    // Of a load that was neither cancelled nor failed: the table it read.
    std::shared_ptr<const TLadevorgang> Ladevorgang;
};

class THintergrund : public QObject {
    Q_OBJECT

public:
    using TRechnung = std::function<void(TPlanungslauf& Lauf)>;
    using TLadung = std::function<void(TLadevorgang& Vorgang, const std::string& Pfad)>;
    using TEnde = std::function<void(const THintergrundErgebnis& Ergebnis)>;

    // The progress dialog opens over Fenster.
    explicit THintergrund(QWidget* Fenster);
    // Cancels a job that still runs and waits for its worker a little while; a worker that stays
    // blocked in the system after that is left to end on its own and touches nothing any more.
    ~THintergrund() override;

    // Starts a planning run over a copy of the task. Each plan it publishes is handed to Anzeige
    // on this thread, call by call as the run made them; Ende comes after the last one. Throws
    // (on this thread, starting nothing) when a job runs already or the task is outside the
    // table's limits, and TEAFehler with a German message when no thread can start. The run
    // searches in the memory that the runs before it used.
    void StarteLauf(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TPlanAnzeige& Anzeige,
                    TRechnung Rechnung, TEnde Ende);
    // Starts a load of Pfad into an empty table of its own, which it never commits.
    void StarteLaden(const std::string& Pfad, TLadung Ladung, TEnde Ende);

    // Asks the job to stop; its end follows as Ende with Abgebrochen set. The worker stops within
    // a few milliseconds.
    void Abbrechen();
    bool Beschaeftigt() const { return Auftrag != nullptr; }

    // The progress dialog while it shows, else nullptr.
    QProgressDialog* Fortschritt() const;
    // Its text as it stands now.
    QString FortschrittText() const;

    // The search memory kept for the next run; nullptr before the first run and while a run
    // holds it.
    const TSuchspeicher* FreierSuchspeicher() const { return Suchspeicher.get(); }

    // How long a job runs before the progress dialog shows.
    static constexpr int FortschrittNachMs = 200;

signals:
    // A job began or ended.
    void BeschaeftigtGeaendert(bool Beschaeftigt);

private:
    friend struct THintergrundAuftrag;
    // On this thread: hands on what the worker has sent since the last look.
    void Abholen();

    void Starte(std::shared_ptr<THintergrundAuftrag> Neu, std::function<void()> Arbeit);
    void ZeigeFortschritt();
    void FortschrittAktualisieren();
    void Beenden(THintergrundErgebnis Ergebnis);

    QWidget* Fenster;
    std::shared_ptr<THintergrundAuftrag> Auftrag;
    // One run after another reuses it: it goes with a run and comes back only once that run's
    // thread has been joined, so that no two runs ever search in it at once. A run that starts
    // while it is out gets one of its own; a run left behind keeps its own share.
    std::shared_ptr<TSuchspeicher> Suchspeicher;
    TEnde Ende;
    TPlanAnzeige* Anzeige = nullptr;
    std::exception_ptr FehlerDerAnzeige;
    QTimer* Verzoegerung;
    QTimer* Takt;
    QShortcut* Esc;
    QPointer<QProgressDialog> Dialog;
};
