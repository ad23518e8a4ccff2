// A one-line label that shortens its text with an ellipsis where the room is too small, and
// never asks for more room than a share of its window: a long file name in the status bar
// leaves the room beside it to the status. The whole text stays in text().
#pragma once

#include <QLabel>

class TKurzLabel : public QLabel {
    Q_OBJECT

public:
    explicit TKurzLabel(Qt::TextElideMode Art, QWidget* Eltern = nullptr);

    // The text as it shows at the label's width.
    QString Angezeigt() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Ereignis) override;

private:
    Qt::TextElideMode Art;
};

// A label that wraps only where its text does not fit its width, and asks for just the lines
// it needs there: one line in the status bar whenever the text fits, more only for a long one,
// never a wrap that a too narrow guess of Qt's would make.
class TUmbruchLabel : public QLabel {
    Q_OBJECT

public:
    explicit TUmbruchLabel(QWidget* Eltern = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* Ereignis) override;

private:
    int HoeheBei(int Breite) const;
};
