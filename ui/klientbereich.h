// The main window's client area: the controls where the start layout puts them, value labels
// that wrap within their column when a text does not fit, and the instruction list below them,
// taking whatever room the window gives.
#pragma once

#include <QSize>
#include <QWidget>
#include <array>

class QLabel;
class QListWidget;

class TKlientbereich : public QWidget {
    Q_OBJECT

public:
    // The client area of the start layout, in pixels at 96 dpi.
    static constexpr QSize StartGroesse{404, 427};
    // Rows that the list keeps at least beside long texts: a plan stays readable, and the window
    // rather widens than wraps a text into many short lines.
    static constexpr int ListeMindestZeilen = 12;

    struct TZeile {
        QLabel* Beschriftung;
        QLabel* Wert;
    };
    // The six rows from top to bottom, and the list below them.
    static constexpr std::size_t ZeilenAnzahl = 6;

    explicit TKlientbereich(QWidget* Eltern = nullptr);

    void SetzeInhalt(const std::array<TZeile, ZeilenAnzahl>& Zeilen, QListWidget* Liste,
                     int ListenZeilenHoehe);

    // Places every control for the current size.
    void Anordnen();
    // The height at which every text is whole at this width and the list keeps its minimum.
    int BenoetigteHoehe(int Breite) const;
    // The smallest size, starting from the start layout's, at which every text is whole: first
    // wider (up to Hoechstens), then taller, but never taller than Hoechstens (the list then
    // has fewer rows). Equal to StartGroesse whenever the texts and the screen leave room.
    QSize Mindestgroesse(QSize Hoechstens) const;

protected:
    void resizeEvent(QResizeEvent* Ereignis) override;

private:
    // Height of each value label at this client width; wrapped rows are taller than one line.
    std::array<int, ZeilenAnzahl> WertHoehen(int Breite) const;
    int WertBreite(std::size_t Zeile, int Breite) const;
    bool PasstInEineZeile(std::size_t Zeile, int Breite) const;

    std::array<TZeile, ZeilenAnzahl> Zeilen{};
    QListWidget* Liste = nullptr;
    int ListenZeilenHoehe = 13;
};
