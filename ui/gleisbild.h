// The Gleisbild: the station after one step of the plan, drawn from the replay's states. One
// drawing routine serves the window, the printer and the PDF.
#pragma once

#include <QBrush>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "planner/plandaten.h"
#include "planner/wiedergabe.h"

class QAction;
class QLabel;
class QPainter;
class QPushButton;
class QRectF;
class QScrollArea;
class QSlider;
class TGleisortForm;
struct TPlanDruck;

// What the picture shows: the states of one plan (the start, then one after each step), each with
// its title line. Without states it shows Hinweis.
struct TGleisbildModell {
    std::array<TLokfahrt, 2> Loks{};
    std::vector<TGleisZustand> Zustaende;
    std::vector<QString> Titel; // one per state
    QString Hinweis;
    // The types of the task in alphabetical order; a type's place here picks its colour.
    std::string Typen;

    bool Leer() const { return Zustaende.empty(); }
};

// The model of a publication on the task it was planned on. Should the replay find a fault, the
// states up to it are shown and the hint names the fault.
TGleisbildModell GleisbildModell(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                                 const TVeroeffentlichung& Plan);
// The model of no plan, with a hint for the reader.
TGleisbildModell LeeresGleisbild(const QString& Hinweis);

// The picture's two scales in a frame of Groesse, the same for every state of the model, so
// that stepping through a plan never changes them: the title line's letters (a long
// instruction gets somewhat smaller ones in the same line) and the blocks' letters (every train
// of every state fits its field), in pixels.
struct TGleisbildMasse {
    double Titel = 0;
    double Block = 0;
};
TGleisbildMasse GleisbildMasse(const TGleisbildModell& Modell, const QSizeF& Groesse);

// The smallest size from Basis on, grown in both directions (or, NurHoeher, in height only),
// at which every text of every state has letters of at least Kleinste pixels.
QSizeF LesbareGroesse(const TGleisbildModell& Modell, const QSizeF& Basis, double Kleinste,
                      bool NurHoeher = false);

// Draws state Index of Modell (or its hint) into Rahmen, scaled to the frame's size; white
// ground, black lines and letters, so that it reads in black and white as well. Masse, when
// given, are GleisbildMasse of the model at the frame's size.
void ZeichneGleisbild(QPainter& Maler, const QRectF& Rahmen, const TGleisbildModell& Modell,
                      int Index, const TGleisbildMasse* Masse = nullptr);

// The fill of the wagon type at place Nummer of the model's types: one of eight colours that
// colour-blind readers tell apart (Okabe and Ito), lightened so that the black letter on it
// stays readable. A task of more than eight types repeats them, hatched from the ninth on.
QBrush TypFarbe(std::size_t Nummer);

// The picture alone, showing one state of its model.
class TGleisbild : public QWidget {
    Q_OBJECT

public:
    explicit TGleisbild(QWidget* Eltern = nullptr);

    void SetzeModell(TGleisbildModell Modell);
    const TGleisbildModell& Modell() const { return DasModell; }
    // Clamped to the model's states.
    void SetzeIndex(int Index);
    int Index() const { return DerIndex; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The smallest letters the window shows, and its size below which no plan is drawn.
    static constexpr double LesbareSchrift = 8;
    static constexpr QSize MindestGroesse{560, 315};

protected:
    void paintEvent(QPaintEvent* Ereignis) override;

private:
    void Beschreibe();

    TGleisbildModell DasModell;
    int DerIndex = 0;
    // The model's scales at the size they were worked out for.
    mutable std::optional<std::pair<QSize, TGleisbildMasse>> Masse;
};

// The window "Gleisbild": the picture with its title line, "Zurück" and "Weiter", a slider over
// all steps; the arrow keys, Pos1 and Ende step as well.
class TGleisbildFenster : public QWidget {
    Q_OBJECT

public:
    explicit TGleisbildFenster(QWidget* Eltern = nullptr);

    void SetzeModell(TGleisbildModell Modell);
    const TGleisbildModell& Modell() const;
    // Shows the state after step Index (0: the start); emits nothing.
    void ZeigeZustand(int Index);
    int Zustand() const;

    TGleisbild* Bild;
    QScrollArea* Rolle;
    QPushButton* ZurueckButton;
    QPushButton* WeiterButton;
    QSlider* SchrittSlider;
    QLabel* PositionLabel;

signals:
    // The user stepped to state Index.
    void ZustandGewaehlt(int Index);

protected:
    void keyPressEvent(QKeyEvent* Ereignis) override;

private:
    void Gehe(int Index);
    void Aktualisiere();
};

// Rows of the main window's list and states of the Gleisbild, for a plan of Schritte steps: the
// two locomotive lines show the start, step line k + 2 the state after step k, the closing lines
// the end. A state is shown at the first row that shows it.
int ZustandDerZeile(int Zeile, int Schritte);
int ZeileDesZustands(int Zustand);
// The number of the step that row Zeile gives, 1 to Schritte, the same in the list, the
// Gleisbild and on paper; 0 for the locomotive lines and the closing lines.
int SchrittDerZeile(int Zeile, int Schritte);
// The steps of a plan of these lines: those between the two locomotive lines and the empty line
// before the closing lines.
int SchritteDerZeilen(const std::vector<QString>& Zeilen);

// The Gleisbild and the printed plan as parts of the main window: their menu entries, the
// window that follows the list's selection, each publication and each load.
class TPlanbild : public QObject {
    Q_OBJECT

public:
    explicit TPlanbild(TGleisortForm& Form);

    QAction* GleisbildAction; // "Plan → Gleisbild"
    QAction* DruckenAction;   // "Datei → Plan drucken..."
    QAction* PdfAction;       // "Datei → Plan als PDF speichern..."
    TGleisbildFenster* Fenster;

    // The form has shown a whole publication. The table it was planned on is the loaded one.
    void PlanGezeigt(TVeroeffentlichung Plan);
    // A new task is loaded: a plan still shown belongs to the earlier data.
    void AufgabeGeladen();
    // Printing and the PDF take a plan once no run or load goes on any more: a run's plans are
    // the best so far until it ends.
    void DruckenFreigeben();

    // The plan shown, or nothing when none is, or when it belongs to the earlier data.
    const std::optional<TVeroeffentlichung>& Plan() const { return DerPlan; }
    // What the printed sheet shows, from the main window as it stands.
    TPlanDruck DruckInhalt();

    // Asks for the PDF's path (Vorschlag proposed); empty when the user cancels. Tests hand in
    // their own.
    std::function<QString(const QString& Vorschlag)> PdfPfadFragen;

    void GleisbildZeigen();
    // The main window moved or grew: a Gleisbild it now covers moves beside it again.
    void HauptfensterGeaendert();
    void Drucken();
    void PdfSpeichern();

private:
    void ZeileGewaehlt(int Zeile);
    void ZustandGewaehlt(int Zustand);
    void ModellSetzen();
    void NebenDasHauptfenster();

    TGleisortForm& Form;
    std::optional<TVeroeffentlichung> DerPlan;
    QString Hinweis;
    // The window's model is built from the plan when the window shows, not at every
    // publication of a run.
    bool ModellVeraltet = true;
    bool Platziert = false;
};
