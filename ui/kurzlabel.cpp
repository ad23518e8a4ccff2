/*
 * Paints the label's text shortened to the current width while text() keeps it whole. Angezeigt()
 * shortens afresh on each call, and both paintEvent() and Tipp() go through it, so what is painted
 * and what the tool tip takes for shortened agree. The size hints limit the width that a layout is
 * asked for.
 */
#include "ui/kurzlabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace {

// At most this many average characters wide, however long the text, and at most this share of
// the window's width in percent.
constexpr int HoechstensZeichen = 32;
constexpr int HoechstensAnteil = 25;

} // namespace

TKurzLabel::TKurzLabel(Qt::TextElideMode Art, QWidget* Eltern) : QLabel(Eltern), Art(Art) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString TKurzLabel::Angezeigt() const {
    return fontMetrics().elidedText(text(), Art, contentsRect().width());
}

// The smallest of three widths wins: in a window 1000 pixels wide the share caps it at 250, even
// where 32 average characters would need more.
QSize TKurzLabel::sizeHint() const {
    const QSize Voll = QLabel::sizeHint();
    const int Anteil = window()->width() * HoechstensAnteil / 100;
    return {std::min({Voll.width(), fontMetrics().averageCharWidth() * HoechstensZeichen, Anteil}),
            Voll.height()};
}

QSize TKurzLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::sizeHint().height()};
}

QString TKurzLabel::Tipp() const {
    if (!GanzImTipp || Angezeigt() == text()) {
        return toolTip();
    }
    return toolTip().isEmpty() ? text() : text() + QStringLiteral("\n\n") + toolTip();
}

bool TKurzLabel::event(QEvent* Ereignis) {
    if (Ereignis->type() == QEvent::ToolTip && GanzImTipp) {
        const QString Text = Tipp();
        // Returning true keeps QLabel from showing its own tip instead.
        if (Text.isEmpty()) {
            QToolTip::hideText();
            Ereignis->ignore();
        } else {
            QToolTip::showText(static_cast<QHelpEvent*>(Ereignis)->globalPos(), Text, this);
        }
        return true;
    }
    return QLabel::event(Ereignis);
}

void TKurzLabel::paintEvent(QPaintEvent*) {
    QPainter Maler(this);
    style()->drawItemText(&Maler, contentsRect(), int(alignment()), palette(), isEnabled(),
                          Angezeigt(), foregroundRole());
}
