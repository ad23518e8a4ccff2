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
    // With GanzImTipp, a shortened text shows whole in the tool tip, above the tool tip's own.
    void SetzeGanzImTipp(bool Ganz) { GanzImTipp = Ganz; }
    // The tool tip as it shows.
    QString Tipp() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Ereignis) override;
    bool event(QEvent* Ereignis) override;

private:
    Qt::TextElideMode Art;
    bool GanzImTipp = false;
};
