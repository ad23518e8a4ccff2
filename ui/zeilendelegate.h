// The main window's list rows: of the start layout's height, each step's row with its number.
#pragma once

#include <QStyledItemDelegate>

class QListWidget;
class TDokument;

// 13 pixels at 96 dpi, more where the screen's logical resolution is higher, and never lower than
// the text of the list's font.
int ListenZeilenHoehe(const QWidget* Liste);

// Numbers the rows by the steps of the plan the document says the list shows, so that the
// numbering never depends on what a row's text looks like.
class TZeilenDelegate : public QStyledItemDelegate {
public:
    TZeilenDelegate(QListWidget& Liste, const TDokument& Dokument);

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // Row Zeile as it shows: a step's line with the step's number in front.
    QString AngezeigteZeile(int Zeile) const;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;

private:
    int Hoehe;
    const QAbstractItemModel& Modell;
    const TDokument& Dokument;
};
