// The Gleisbild on screen: the picture of the station after one step of the plan, and the window
// that steps through the plan.
#pragma once

#include <QSize>
#include <QWidget>
#include <optional>
#include <utility>

#include "ui/gleisbildmodell.h"
#include "ui/gleisbildzeichnung.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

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

    // Einpassen: the picture takes whatever room the window gives it, the smallest too, so
    // that every train shows without scrolling. Otherwise (100 %) it keeps its readable size
    // and a smaller window scrolls it.
    void SetzeEinpassen(bool Ein);
    bool Eingepasst() const { return Einpassen; }

    // The smallest letters the picture shows at 100 %, and its size below which it is not
    // drawn then.
    static constexpr double LesbareSchrift = 8;
    static constexpr QSize MindestGroesse{560, 315};
    // Fitted into the window, never smaller than this.
    static constexpr QSize KleinsteGroesse{160, 90};

protected:
    void paintEvent(QPaintEvent* Ereignis) override;

private:
    void Beschreibe();
    void GroesseSetzen();

    bool Einpassen = true;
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
    // The state shown: 0 the start, k the state after step k.
    int ZustandsNummer() const;

    TGleisbild* Bild;
    QScrollArea* Rolle;
    // "Einpassen": the picture fitted into the window, or at 100 % with scrolling; kept in the
    // settings.
    QCheckBox* EinpassenBox;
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
