#include "ui/hintergrund.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "planner/plandaten.h"
#include "planner/planungslauf.h"
#include "planner/suchspeicher.h"
#include "trainfile/zugdaten.h"
#include "ui/planstand.h"
#include "ui/programmname.h"
#include "ui/zahltext.h"

namespace {

// How long the receiver waits for a cancelled worker when it goes away.
constexpr auto ArbeiterFrist = std::chrono::seconds(2);
constexpr int FortschrittTaktMs = 100;

} // namespace

// Hands each publication of the run, made on the worker's thread, to the job for the receiver.
class TWeiterleitung : public TPlanAnzeige {
public:
    explicit TWeiterleitung(THintergrundAuftrag& Auftrag) : Auftrag(Auftrag) {}
    void PlanZeigen(const TVeroeffentlichung& Plan) override;

private:
    THintergrundAuftrag& Auftrag;
};

// One job, shared by the worker and the receiver; whoever lets go last frees it. Everything
// below Sperre is guarded by it. Its kind (a run or a load) says how it is cancelled and what
// its progress reads.
struct THintergrundAuftrag {
    std::mutex Sperre;
    std::condition_variable FertigGemeldet;
    THintergrund* Empfaenger; // nullptr once the receiver has gone
    bool Benachrichtigt = false;
    std::deque<TVeroeffentlichung> Plaene;
    bool Fertig = false;
    THintergrundErgebnis Ergebnis;

    // Set on the receiver's thread only.
    bool AbbruchGewuenscht = false;
    std::thread Arbeiter;
    // A run's search memory; the receiver takes it back once Arbeiter is joined.
    std::shared_ptr<TSuchspeicher> Suchspeicher;

    explicit THintergrundAuftrag(THintergrund* Empfaenger) : Empfaenger(Empfaenger) {}
    virtual ~THintergrundAuftrag() = default;
    THintergrundAuftrag(const THintergrundAuftrag&) = delete;
    THintergrundAuftrag& operator=(const THintergrundAuftrag&) = delete;

    // Asks the work to stop; from any thread.
    virtual void Abbrechen() = 0;
    // The progress dialog's text as the work stands now.
    virtual QString FortschrittText() const = 0;

    // Under Sperre: makes sure the receiver looks once more at what has come.
    void Benachrichtige() {
        if (Empfaenger != nullptr && !Benachrichtigt) {
            Benachrichtigt = true;
            // Queued, so that the call crosses threads inside Qt and carries nothing of ours;
            // what it looks at is guarded by Sperre.
            QMetaObject::invokeMethod(Empfaenger, &THintergrund::Abholen, Qt::QueuedConnection);
        }
    }

    void Veroeffentliche(TVeroeffentlichung&& Plan) {
        const std::lock_guard Halte(Sperre);
        if (Empfaenger != nullptr) {
            Plaene.push_back(std::move(Plan));
            Benachrichtige();
        }
    }

    void Melde(THintergrundErgebnis&& Ende) {
        const std::lock_guard Halte(Sperre);
        Ergebnis = std::move(Ende);
        Fertig = true;
        FertigGemeldet.notify_all();
        Benachrichtige();
    }
};

namespace {

// A planning run over its own copy of the task; it publishes through Weiterleitung.
struct TLaufAuftrag final : THintergrundAuftrag {
    TLaufAuftrag(THintergrund* Empfaenger, const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                 std::shared_ptr<TSuchspeicher> Speicher)
        : THintergrundAuftrag(Empfaenger), Weiterleitung(*this),
          Lauf(Tabelle, Anzahl, Weiterleitung) {
        Lauf.SetzeSuchspeicher(Speicher);
        Suchspeicher = std::move(Speicher);
    }

    void Abbrechen() override { Lauf.Abbrechen(); }
    QString FortschrittText() const override {
        return QStringLiteral("Kopplungen werden berechnet ...\nSuchschritte bisher: %1\n%2")
            .arg(ZahlText(Lauf.Schritte()),
                 BesterPlanBisherText(Lauf.BesteKopplungen(), Lauf.UntereSchranke()));
    }

    TWeiterleitung Weiterleitung;
    TPlanungslauf Lauf;
};

// A load into an empty table of its own.
struct TLadeAuftrag final : THintergrundAuftrag {
    explicit TLadeAuftrag(THintergrund* Empfaenger)
        : THintergrundAuftrag(Empfaenger), Laden(std::make_shared<TLadevorgang>()) {}

    void Abbrechen() override { Laden->Abbrechen(); }
    QString FortschrittText() const override {
        const std::uint64_t Bytes = Laden->GeleseneBytes();
        return QStringLiteral("Zugdaten werden gelesen ...\nGelesen: %1 %2")
            .arg(ZahlText(Bytes), Bytes == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"));
    }

    std::shared_ptr<TLadevorgang> Laden;
};

} // namespace

void TWeiterleitung::PlanZeigen(const TVeroeffentlichung& Plan) {
    Auftrag.Veroeffentliche(TVeroeffentlichung(Plan));
}

THintergrund::THintergrund(QWidget* Fenster)
    : QObject(Fenster), Fenster(Fenster), Verzoegerung(new QTimer(this)), Takt(new QTimer(this)) {
    Verzoegerung->setSingleShot(true);
    Verzoegerung->setInterval(FortschrittNachMs);
    connect(Verzoegerung, &QTimer::timeout, this, &THintergrund::ZeigeFortschritt);
    Takt->setInterval(FortschrittTaktMs);
    // Esc in the window cancels the job, as Esc in the progress dialog does.
    Esc = new QShortcut(QKeySequence(Qt::Key_Escape), Fenster);
    Esc->setEnabled(false);
    connect(Esc, &QShortcut::activated, this, &THintergrund::Abbrechen);
    connect(Takt, &QTimer::timeout, this, &THintergrund::FortschrittAktualisieren);
}

THintergrund::~THintergrund() {
    delete Dialog;
    if (Auftrag == nullptr) {
        return;
    }
    const std::shared_ptr<THintergrundAuftrag> A = std::exchange(Auftrag, nullptr);
    A->Abbrechen();
    std::unique_lock Halte(A->Sperre);
    A->Empfaenger = nullptr;
    const bool Fertig =
        A->FertigGemeldet.wait_for(Halte, ArbeiterFrist, [&A] { return A->Fertig; });
    Halte.unlock();
    if (Fertig) {
        A->Arbeiter.join();
    } else {
        // Blocked in the system: it holds its own share of the job and ends on its own.
        A->Arbeiter.detach();
    }
}

void THintergrund::StarteLauf(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                              TPlanAnzeige& Ziel, TRechnung Rechnung, TEnde NachEnde) {
    if (Auftrag != nullptr) {
        throw std::logic_error("Es läuft schon eine Berechnung oder ein Ladevorgang.");
    }
    auto A = std::make_shared<TLaufAuftrag>(
        this, Tabelle, Anzahl,
        Suchspeicher != nullptr ? Suchspeicher : std::make_shared<TSuchspeicher>());
    // Out with the run from here on; an invalid task kept it.
    Suchspeicher = nullptr;
    Anzeige = &Ziel;
    Ende = std::move(NachEnde);
    TLaufAuftrag* Roh = A.get();
    Starte(std::move(A), [Roh, Rechnung = std::move(Rechnung)] {
        THintergrundErgebnis Ergebnis;
        try {
            Rechnung(Roh->Lauf);
        } catch (...) {
            Ergebnis.Fehler = std::current_exception();
        }
        Ergebnis.LaufUnvollstaendig = Roh->Lauf.Abgebrochen();
        Ergebnis.BesteKopplungen = Roh->Lauf.BesteKopplungen();
        Ergebnis.UntereSchranke = Roh->Lauf.UntereSchranke();
        Ergebnis.Schritte = Roh->Lauf.Schritte();
        Roh->Melde(std::move(Ergebnis));
    });
}

void THintergrund::StarteLaden(const std::string& Pfad, TLadung Ladung, TEnde NachEnde) {
    if (Auftrag != nullptr) {
        throw std::logic_error("Es läuft schon eine Berechnung oder ein Ladevorgang.");
    }
    auto A = std::make_shared<TLadeAuftrag>(this);
    Anzeige = nullptr;
    Ende = std::move(NachEnde);
    TLadeAuftrag* Roh = A.get();
    Starte(std::move(A), [Roh, Pfad, Ladung = std::move(Ladung)] {
        THintergrundErgebnis Ergebnis;
        try {
            Ladung(*Roh->Laden, Pfad);
            if (!Roh->Laden->Abgebrochen()) {
                Ergebnis.Ladevorgang = Roh->Laden;
            }
        } catch (...) {
            Ergebnis.Fehler = std::current_exception();
        }
        Roh->Melde(std::move(Ergebnis));
    });
}

void THintergrund::Starte(std::shared_ptr<THintergrundAuftrag> Neu, std::function<void()> Arbeit) {
    // The worker holds a share of its job, so that the job outlives a receiver that went away.
    try {
        Neu->Arbeiter = std::thread([Arbeit = std::move(Arbeit), Anteil = Neu] { Arbeit(); });
    } catch (const std::system_error& Fehler) {
        // No thread can start (a process limit): nothing began, the window stays as it was.
        Anzeige = nullptr;
        Ende = nullptr;
        if (Neu->Suchspeicher != nullptr && Suchspeicher == nullptr) {
            Suchspeicher = std::move(Neu->Suchspeicher);
        }
        throw TEAFehler(Systemcode(Fehler.code().value()),
                        "Es kann kein weiterer Thread gestartet werden (das System erlaubt diesem "
                        "Benutzer keine weiteren Prozesse); bitte andere Programme beenden und "
                        "erneut versuchen");
    }
    Auftrag = std::move(Neu);
    Esc->setEnabled(true);
    Verzoegerung->start();
    emit BeschaeftigtGeaendert(true);
}

void THintergrund::Abbrechen() {
    if (Auftrag == nullptr || Auftrag->AbbruchGewuenscht) {
        return;
    }
    Auftrag->AbbruchGewuenscht = true;
    Auftrag->Abbrechen();
    Verzoegerung->stop();
    if (Dialog != nullptr) {
        Dialog->hide();
    }
}

void THintergrund::Abholen() {
    const std::shared_ptr<THintergrundAuftrag> A = Auftrag;
    if (A == nullptr) {
        return;
    }
    std::deque<TVeroeffentlichung> Plaene;
    bool Fertig = false;
    THintergrundErgebnis Ergebnis;
    {
        const std::lock_guard Halte(A->Sperre);
        Plaene.swap(A->Plaene);
        A->Benachrichtigt = false;
        Fertig = A->Fertig;
        if (Fertig) {
            Ergebnis = std::move(A->Ergebnis);
        }
    }
    // Each publication as the run made it, in its order.
    for (const TVeroeffentlichung& Plan : Plaene) {
        if (Anzeige == nullptr || Auftrag != A) {
            break;
        }
        try {
            Anzeige->PlanZeigen(Plan);
        } catch (...) {
            // The display failed: the run ends, and its end carries the failure.
            A->Abbrechen();
            Anzeige = nullptr;
            FehlerDerAnzeige = std::current_exception();
        }
    }
    if (Fertig && Auftrag == A) {
        A->Arbeiter.join();
        // The run's thread has ended: nothing searches in its memory any more.
        if (A->Suchspeicher != nullptr) {
            Suchspeicher = std::move(A->Suchspeicher);
        }
        if (FehlerDerAnzeige && !Ergebnis.Fehler) {
            Ergebnis.Fehler = FehlerDerAnzeige;
        }
        Ergebnis.Abgebrochen = A->AbbruchGewuenscht;
        if (Ergebnis.Abgebrochen) {
            // Cancelled: nothing of the job counts any more but the plans it published.
            Ergebnis.Fehler = nullptr;
            Ergebnis.Ladevorgang = nullptr;
        }
        Beenden(std::move(Ergebnis));
    }
}

void THintergrund::Beenden(THintergrundErgebnis Ergebnis) {
    Esc->setEnabled(false);
    Verzoegerung->stop();
    Takt->stop();
    if (Dialog != nullptr) {
        Dialog->disconnect(this);
        Dialog->hide();
        Dialog->deleteLater();
        Dialog = nullptr;
    }
    Auftrag = nullptr;
    Anzeige = nullptr;
    FehlerDerAnzeige = nullptr;
    const TEnde NachEnde = std::exchange(Ende, nullptr);
    emit BeschaeftigtGeaendert(false);
    if (NachEnde) {
        NachEnde(Ergebnis);
    }
}

QProgressDialog* THintergrund::Fortschritt() const {
    return Dialog;
}

QString THintergrund::FortschrittText() const {
    return Auftrag == nullptr ? QString() : Auftrag->FortschrittText();
}

void THintergrund::ZeigeFortschritt() {
    if (Auftrag == nullptr || Auftrag->AbbruchGewuenscht) {
        return;
    }
    if (Dialog == nullptr) {
        Dialog = new QProgressDialog(Fenster);
        Dialog->setWindowTitle(ProgrammTitel);
        // Not modal: the window stays usable as far as its commands allow, and closing it
        // cancels the job as at any other time.
        Dialog->setWindowModality(Qt::NonModal);
        Dialog->setAutoClose(false);
        Dialog->setAutoReset(false);
        Dialog->setMinimumDuration(0);
        Dialog->setRange(0, 0); // no end that could be foretold: a busy bar
        // It must not take the keys meant for the window: shown without activating, its button
        // takes no focus and is no default, so that a stray Return or Space cancels nothing.
        // Esc (here or in the window) and a click on "Abbrechen" do.
        Dialog->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* Knopf = new QPushButton(QStringLiteral("Abbrechen"), Dialog);
        Knopf->setFocusPolicy(Qt::NoFocus);
        Knopf->setAutoDefault(false);
        Dialog->setCancelButton(Knopf);
        // The window's Esc serves the dialog as well; the dialog's own would make the key
        // ambiguous, and Qt then gives it to neither.
        for (QShortcut* Eigene : Dialog->findChildren<QShortcut*>()) {
            Eigene->setEnabled(false);
        }
        Dialog->setAccessibleName(QStringLiteral("Fortschritt"));
        // Wide enough for its title and the largest figures.
        Dialog->setMinimumWidth(Dialog->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 44);
        connect(Dialog, &QProgressDialog::canceled, this, &THintergrund::Abbrechen);
        connect(Dialog, &QDialog::rejected, this, &THintergrund::Abbrechen);
    }
    Dialog->setLabelText(FortschrittText());
    Dialog->show();
    Takt->start();
}

void THintergrund::FortschrittAktualisieren() {
    if (Dialog != nullptr && Auftrag != nullptr) {
        Dialog->setLabelText(FortschrittText());
    }
}
