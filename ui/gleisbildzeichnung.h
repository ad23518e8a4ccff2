// The drawing of the Gleisbild. One routine serves the window, the printer and the PDF.
#pragma once

#include <QBrush>
#include <QSizeF>
#include <cstddef>

#include "ui/gleisbildmodell.h"

class QPainter;
class QRectF;

// The picture's two scales in a frame of Groesse, the same for every state of the model, so
// that stepping through a plan never changes them: the title line's letters (a long
// instruction gets somewhat smaller ones, then a second line) and the blocks' letters (every
// train of every state fits its field), in pixels.
struct TGleisbildMasse {
    double Titel = 0;
    double Block = 0;
    // Lines of the title field: as many as the longest instruction needs at the title's
    // smallest letters, so that no title is cut short.
    int TitelZeilen = 1;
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
