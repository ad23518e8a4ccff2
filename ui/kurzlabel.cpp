/*
 * Two plain-text labels that keep a long text from forcing the window wide. One stays on a single
 * line and shortens the text only while painting, so text() keeps the whole; the other wraps and
 * derives its height from its current width, asking the layout again when a resize changes that
 * height.
 */
#include "ui/kurzlabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// At most this many average characters wide, however long the text, and at most this share of
// the window's width in percent.
constexpr int HoechstensZeichen = 32;
constexpr int HoechstensAnteil = 25;

} // namespace

TKurzLabel::TKurzLabel(Qt::TextElideMode Art, QWidget* Eltern) : QLabel(Eltern), Art(Art) {
    // Markup in the text shows as typed, which also keeps the drawn text equal to the one measured
    // by the font metrics.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString TKurzLabel::Angezeigt() const {
    return fontMetrics().elidedText(text(), Art, contentsRect().width());
}

// The smallest of three widths wins: with a 500 pixel text, 7 pixel average characters and an 800
// pixel window, that is min(500, 224, 200) = 200.
QSize TKurzLabel::sizeHint() const {
    const QSize Voll = QLabel::sizeHint();
    const int Anteil = window()->width() * HoechstensAnteil / 100;
    return {std::min({Voll.width(), fontMetrics().averageCharWidth() * HoechstensZeichen, Anteil}),
            Voll.height()};
}

QSize TKurzLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::sizeHint().height()};
}

// Replaces QLabel's own painting, which would draw the uncut text; the shortened form is worked
// out afresh on each paint and so follows the width.
void TKurzLabel::paintEvent(QPaintEvent*) {
    QPainter Maler(this);
    style()->drawItemText(&Maler, contentsRect(), int(alignment()), palette(), isEnabled(),
                          Angezeigt(), foregroundRole());
}

TUmbruchLabel::TUmbruchLabel(QWidget* Eltern) : QLabel(Eltern) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int TUmbruchLabel::HoeheBei(int Breite) const {
    const QMargins Rand = contentsMargins();
    // Margins wider than the label would otherwise leave a zero or negative width to wrap in.
    const int Innen = std::max(1, Breite - Rand.left() - Rand.right());
    const QRect Rahmen = fontMetrics().boundingRect(QRect(0, 0, Innen, 1 << 20),
                                                    int(alignment()) | Qt::TextWordWrap, text());
    // An empty text still gets the height of one line.
    return std::max(fontMetrics().height(), Rahmen.height()) + Rand.top() + Rand.bottom();
}

QSize TUmbruchLabel::sizeHint() const {
    const QMargins Rand = contentsMargins();
    const int Voll = fontMetrics().horizontalAdvance(text()) + Rand.left() + Rand.right();
    return {Voll, HoeheBei(width() > 1 ? width() : Voll)};
}

QSize TUmbruchLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 8,
            HoeheBei(width() > 1 ? width() : sizeHint().width())};
}

void TUmbruchLabel::resizeEvent(QResizeEvent* Ereignis) {
    QLabel::resizeEvent(Ereignis);
    // Another width may need another number of lines.
    if (HoeheBei(width()) != height()) {
        // Makes the layout ask for the size hints again, which now use the new width.
        updateGeometry();
    }
}
