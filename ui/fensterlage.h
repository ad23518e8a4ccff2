// Where the windows go on a screen: inside its free area, and the Gleisbild beside the main window
// wherever the screen has room for both. Plain geometry, so that every case can be worked through
// without a window system; all rectangles are outer ones, frame included.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame the window manager puts around Fenster; before the window is framed, a frame as
// the usual window managers draw one.
QMargins Fensterrahmen(const QWidget& Fenster);

// Aussen moved, and where it is larger cut, to lie inside Frei.
QRect InDenBereich(const QRect& Aussen, const QRect& Frei);

// Below this the Gleisbild is not put beside the main window but above or below it.
inline constexpr int GleisbildLesbar = 480;
// From this width on the whole picture shows without scrolling sideways: its least width
// (TGleisbild::MindestGroesse) with the window's margins and frame. Where moving the main
// window aside gives this much, that comes before a narrower Gleisbild beside it.
inline constexpr int GleisbildGanz = 600;
inline constexpr int GleisbildLesbarHoch = 300;
inline constexpr int FensterLuecke = 8;

struct TGleisbildLage {
    QRect Haupt;     // the main window, moved where the Gleisbild needs the room
    QRect Gleisbild; // the Gleisbild
};

// Right of the main window, else left of it, where the room there is at least
// GleisbildGanz wide; else the main window moves aside as far as that gives GleisbildGanz;
// then the same with GleisbildLesbar; else the main window moves aside, towards the edge, as far as
// the two fit side by side, or, where the screen is too narrow for that, the two stand one above
// the other; only where the screen has room for neither does the Gleisbild cover the main window.
// Wunsch is the Gleisbild's outer size it would like; it is narrowed or lowered to the room.
TGleisbildLage GleisbildLage(const QRect& Haupt, QSize Wunsch, const QRect& Frei);
