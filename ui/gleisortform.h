// The main window: two commands, the four station summaries, the wagon orders and the
// instruction list of the best plan. A thin layer over the core; while it lives it is the core's
// plan display.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "planner/plan.h"

class QApplication;
class QFileDialog;
class QLabel;
class QListWidget;
class QPushButton;

class TGleisortForm : public QWidget, public TPlanAnzeige {
    Q_OBJECT

public:
    explicit TGleisortForm(QWidget* Eltern = nullptr);
    ~TGleisortForm() override;

    // The plan display's four operations.
    void AnweisungenLeeren() override;
    void AnweisungAnhaengen(const std::string& Zeile) override;
    void KonsuweilerFolgeSetzen(const std::string& Folge) override;
    void VerberauFolgeSetzen(const std::string& Folge) override;

    // Fields in the order of the window's design; the window owns every component.
    QListWidget* AnweisungListBox;
    QPushButton* DatenLadenButton;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* KopplungsButton;
    QLabel* KonsuweilerLabel;
    QLabel* HerstaellenLabel;
    QLabel* ProdudorfLabel;
    QLabel* VerberauLabel;
    QLabel* KonsuZugfolgeLabel;
    QLabel* VerbeZugfolgeLabel;
    QLabel* Label5;
    QLabel* Label6;
    QFileDialog* ZugdatenOpenDialog;

public slots:
    void DatenLadenButtonClick();
    void KopplungenButtonClick();

private:
    // Runs a command; what it raises ends the command and is shown in the error box, so no
    // exception ever reaches Qt's event loop.
    void Ausfuehren(const std::function<void()>& Befehl);
    void ZeigeFehler(const std::string& Meldung);

    QString ZuletztGewaehlt; // proposed when the dialog opens again
};

// The one main window, from its creation to the end of the program.
extern TGleisortForm* GleisortForm;

// Start-up shared by the program and its tests: Qt's own texts in German, whatever the locale.
void RichteAnwendungEin(QApplication& Anwendung);
