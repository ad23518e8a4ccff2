#include "ui/fensterlage.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>

QMargins Fensterrahmen(const QWidget& Fenster) {
    const QRect Aussen = Fenster.frameGeometry();
    const QRect Innen = Fenster.geometry();
    const QWindow* Handle = Fenster.windowHandle();
    if (Fenster.isVisible() && Handle != nullptr && Handle->isExposed()) {
        return {Innen.left() - Aussen.left(), Innen.top() - Aussen.top(),
                Aussen.right() - Innen.right(), Aussen.bottom() - Innen.bottom()};
    }
    // Not framed yet: a title bar and thin borders, on the large side. (A window without a
    // window manager has no frame once shown.)
    return {4, 30, 4, 4};
}

QRect InDenBereich(const QRect& Aussen, const QRect& Frei) {
    const QSize Groesse = Aussen.size().boundedTo(Frei.size());
    const int Links =
        std::clamp(Aussen.left(), Frei.left(), Frei.left() + Frei.width() - Groesse.width());
    const int Oben =
        std::clamp(Aussen.top(), Frei.top(), Frei.top() + Frei.height() - Groesse.height());
    return {QPoint(Links, Oben), Groesse};
}

TGleisbildLage GleisbildLage(const QRect& HauptVorher, QSize Wunsch, const QRect& Frei) {
    QRect Haupt = InDenBereich(HauptVorher, Frei);
    Wunsch = Wunsch.boundedTo(Frei.size());
    const int Rechts = Frei.left() + Frei.width() - (Haupt.left() + Haupt.width()) - FensterLuecke;
    const int Links = Haupt.left() - Frei.left() - FensterLuecke;
    const auto Oben = [&](int Hoehe) {
        return std::clamp(Haupt.top(), Frei.top(), Frei.top() + Frei.height() - Hoehe);
    };
    // Beside it as it stands: the side where it is whole, else the wider side.
    const auto RechtsDaneben = [&](int Breite) {
        return TGleisbildLage{Haupt, QRect(Haupt.left() + Haupt.width() + FensterLuecke,
                                           Oben(Wunsch.height()), Breite, Wunsch.height())};
    };
    const auto LinksDaneben = [&](int Breite) {
        return TGleisbildLage{Haupt, QRect(Haupt.left() - FensterLuecke - Breite,
                                           Oben(Wunsch.height()), Breite, Wunsch.height())};
    };
    if (Rechts >= Wunsch.width()) {
        return RechtsDaneben(Wunsch.width());
    }
    if (Links >= Wunsch.width()) {
        return LinksDaneben(Wunsch.width());
    }
    // Beside it as it stands, else side by side once the main window moves towards the edge:
    // first with room for the whole picture, then with room to read it scrolled.
    const int Nebeneinander = Frei.width() - Haupt.width() - FensterLuecke;
    for (const int Mindestens : {GleisbildGanz, GleisbildLesbar}) {
        if (std::max(Rechts, Links) >= Mindestens) {
            return Rechts >= Links ? RechtsDaneben(Rechts) : LinksDaneben(Links);
        }
        if (Nebeneinander >= Mindestens) {
            const int Breite = std::min(Wunsch.width(), Nebeneinander);
            if (Rechts >= Links) {
                Haupt.moveLeft(std::max(Frei.left(), Frei.left() + Frei.width() - Haupt.width() -
                                                         FensterLuecke - Breite));
                return RechtsDaneben(Breite);
            }
            Haupt.moveLeft(std::min(Frei.left() + Breite + FensterLuecke,
                                    Frei.left() + Frei.width() - Haupt.width()));
            return LinksDaneben(Breite);
        }
    }
    // One above the other: below where there is room for it, else above, else the main window
    // moves up as far as it takes.
    const int Untereinander = Frei.height() - Haupt.height() - FensterLuecke;
    if (Untereinander >= GleisbildLesbarHoch) {
        const int Hoehe = std::min(Wunsch.height(), Untereinander);
        const int Unten =
            Frei.top() + Frei.height() - (Haupt.top() + Haupt.height()) - FensterLuecke;
        const int Drueber = Haupt.top() - Frei.top() - FensterLuecke;
        const int Spalte =
            std::clamp(Haupt.left(), Frei.left(), Frei.left() + Frei.width() - Wunsch.width());
        if (Unten < Hoehe && Drueber >= Hoehe) {
            return {Haupt,
                    QRect(Spalte, Haupt.top() - FensterLuecke - Hoehe, Wunsch.width(), Hoehe)};
        }
        if (Unten < Hoehe) {
            Haupt.moveTop(Frei.top() + Frei.height() - Haupt.height() - FensterLuecke - Hoehe);
        }
        return {Haupt,
                QRect(Spalte, Haupt.top() + Haupt.height() + FensterLuecke, Wunsch.width(), Hoehe)};
    }
    // No room for both: over the main window, at the screen's edge away from its buttons.
    return {Haupt,
            QRect(Frei.left() + Frei.width() - Wunsch.width(),
                  Frei.top() + Frei.height() - Wunsch.height(), Wunsch.width(), Wunsch.height())};
}
