#include "ui/kurzlabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// At most this many average characters wide, however long the text.
constexpr int HoechstensZeichen = 32;

} // namespace

TKurzLabel::TKurzLabel(Qt::TextElideMode Art, QWidget* Eltern) : QLabel(Eltern), Art(Art) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString TKurzLabel::Angezeigt() const {
    return fontMetrics().elidedText(text(), Art, contentsRect().width());
}

QSize TKurzLabel::sizeHint() const {
    const QSize Voll = QLabel::sizeHint();
    return {std::min(Voll.width(), fontMetrics().averageCharWidth() * HoechstensZeichen),
            Voll.height()};
}

QSize TKurzLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::sizeHint().height()};
}

void TKurzLabel::paintEvent(QPaintEvent*) {
    QPainter Maler(this);
    style()->drawItemText(&Maler, contentsRect(), int(alignment()), palette(), isEnabled(),
                          Angezeigt(), foregroundRole());
}
