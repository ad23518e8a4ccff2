#include "ui/klientbereich.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <algorithm>

namespace {

// The start layout, in pixels at 96 dpi: six rows 17 apart, the list 14 below the last row,
// the value column ending where the list ends.
constexpr std::array<int, TKlientbereich::ZeilenAnzahl> ZeilenOben{8, 25, 42, 59, 76, 93};
constexpr int Textzeile = 13;
constexpr int LeereBreite = 3; // width of an empty value label
constexpr int ListeOben = 120;
constexpr int ListeLinks = 14;
constexpr int RandRechts = 3;
constexpr int RandUnten = 2;
constexpr int ListeRahmen = 4; // the list's frame, top and bottom together
constexpr int KleinsteZeilen = 4;

int EinzeilenHoehe(const QLabel* Label) {
    return std::max(Textzeile, QFontMetrics(Label->font()).height());
}

int TextBreite(const QLabel* Label) {
    return std::max(LeereBreite, QFontMetrics(Label->font()).horizontalAdvance(Label->text()));
}

// The height the label needs when it wraps at this width; the same flags it draws with.
int UmbruchHoehe(const QLabel* Label, int Breite) {
    constexpr int Unbegrenzt = 1 << 20;
    const QRect Rahmen =
        QFontMetrics(Label->font())
            .boundingRect(QRect(0, 0, Breite, Unbegrenzt),
                          int(Label->alignment()) | Qt::TextWordWrap, Label->text());
    return Rahmen.height();
}

} // namespace

TKlientbereich::TKlientbereich(QWidget* Eltern) : QWidget(Eltern) {}

void TKlientbereich::SetzeInhalt(const std::array<TZeile, ZeilenAnzahl>& NeueZeilen,
                                 QListWidget* NeueListe, int ZeilenHoehe) {
    Zeilen = NeueZeilen;
    Liste = NeueListe;
    ListenZeilenHoehe = ZeilenHoehe;
    Anordnen();
}

bool TKlientbereich::PasstInEineZeile(std::size_t Zeile, int Breite) const {
    const QLabel* Wert = Zeilen[Zeile].Wert;
    return Wert->x() + TextBreite(Wert) <= Breite - RandRechts;
}

int TKlientbereich::WertBreite(std::size_t Zeile, int Breite) const {
    const QLabel* Wert = Zeilen[Zeile].Wert;
    if (PasstInEineZeile(Zeile, Breite)) {
        return TextBreite(Wert); // the label follows its text, trailing blank included
    }
    // Never narrower than a single group, so that a token is not split at a tiny width.
    const int Gruppe = QFontMetrics(Wert->font()).horizontalAdvance(QStringLiteral("W4294967295"));
    return std::max(Gruppe, Breite - RandRechts - Wert->x());
}

std::array<int, TKlientbereich::ZeilenAnzahl> TKlientbereich::WertHoehen(int Breite) const {
    std::array<int, ZeilenAnzahl> Hoehen{};
    for (std::size_t i = 0; i < ZeilenAnzahl; ++i) {
        const QLabel* Wert = Zeilen[i].Wert;
        Hoehen[i] = PasstInEineZeile(i, Breite)
                        ? EinzeilenHoehe(Wert)
                        : std::max(EinzeilenHoehe(Wert), UmbruchHoehe(Wert, WertBreite(i, Breite)));
    }
    return Hoehen;
}

int TKlientbereich::BenoetigteHoehe(int Breite) const {
    int Zuwachs = 0;
    const auto Hoehen = WertHoehen(Breite);
    for (std::size_t i = 0; i < ZeilenAnzahl; ++i) {
        Zuwachs += Hoehen[i] - EinzeilenHoehe(Zeilen[i].Wert);
    }
    return ListeOben + Zuwachs + ListeMindestZeilen * ListenZeilenHoehe + ListeRahmen + RandUnten;
}

QSize TKlientbereich::Mindestgroesse(QSize Hoechstens) const {
    const QSize Start = StartGroesse;
    const int Hoechstbreite = std::max(Start.width(), Hoechstens.width());
    // Wider first: a long text then takes fewer lines, and the list keeps its room.
    int Breite = Start.width();
    constexpr int Zuwachs = 4;
    while (Breite < Hoechstbreite && BenoetigteHoehe(Breite) > Start.height()) {
        Breite = std::min(Hoechstbreite, Breite + Zuwachs);
    }
    const int Hoehe = std::max(Start.height(), BenoetigteHoehe(Breite));
    // On a screen too low for the start layout the list gives up rows, down to a few.
    const int Untergrenze =
        ListeOben + KleinsteZeilen * ListenZeilenHoehe + ListeRahmen + RandUnten;
    return {Breite, std::max(Untergrenze, std::min(Hoehe, Hoechstens.height()))};
}

void TKlientbereich::Anordnen() {
    if (Liste == nullptr) {
        return;
    }
    const int Breite = width();
    const auto Hoehen = WertHoehen(Breite);
    // A row that wraps pushes every row below it, and the list, down by its extra lines; rows
    // of one line stay exactly where the start layout puts them.
    int Zuwachs = 0;
    for (std::size_t i = 0; i < ZeilenAnzahl; ++i) {
        QLabel* Wert = Zeilen[i].Wert;
        const int Oben = ZeilenOben[i] + Zuwachs;
        Zeilen[i].Beschriftung->move(Zeilen[i].Beschriftung->x(), Oben);
        Wert->setWordWrap(!PasstInEineZeile(i, Breite));
        Wert->setGeometry(Wert->x(), Oben, WertBreite(i, Breite), Hoehen[i]);
        Zuwachs += Hoehen[i] - EinzeilenHoehe(Wert);
    }
    const int Oben = ListeOben + Zuwachs;
    Liste->setGeometry(ListeLinks, Oben, std::max(0, Breite - ListeLinks - RandRechts),
                       std::max(0, height() - Oben - RandUnten));
}

void TKlientbereich::resizeEvent(QResizeEvent* Ereignis) {
    QWidget::resizeEvent(Ereignis);
    Anordnen();
}
