/*
 * Gives the list's rows a fixed height and puts step numbers in front of their texts. The numbers
 * are worked out from the document's plan whenever a row is drawn; the model keeps the bare text.
 */
#include "ui/zeilendelegate.h"

#include <QListWidget>
#include <algorithm>

#include "ui/dokument.h"
#include "ui/planbild.h"

namespace {

constexpr int Textzeile = 13; // text and list row height at 96 dpi

} // namespace

int ListenZeilenHoehe(const QWidget* Liste) {
    // Adding 48, half of 96, rounds to the nearest pixel: at 144 dpi 13 * 144 / 96 = 19.5 becomes
    // 20.
    const int Skaliert = (Textzeile * Liste->logicalDpiY() + 48) / 96;
    return std::max(Skaliert, QFontMetrics(Liste->font()).height());
}

TZeilenDelegate::TZeilenDelegate(QListWidget& Liste, const TDokument& Dokument)
    : QStyledItemDelegate(&Liste), Hoehe(ListenZeilenHoehe(&Liste)), Modell(*Liste.model()),
      Dokument(Dokument) {}

QSize TZeilenDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                const QModelIndex& Index) const {
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), Hoehe};
}

QString TZeilenDelegate::AngezeigteZeile(int Zeile) const {
    const QString Text = Modell.index(Zeile, 0).data().toString();
    const auto& Plan = Dokument.GezeigterPlan();
    const int Schritte = Plan ? static_cast<int>(Plan->Daten.Schritte.size()) : 0;
    const int Nummer = SchrittDerZeile(Zeile, Schritte);
    return Nummer > 0 ? QStringLiteral("%1. %2").arg(Nummer).arg(Text) : Text;
}

void TZeilenDelegate::initStyleOption(QStyleOptionViewItem* Option,
                                      const QModelIndex& Index) const {
    // The base call comes first, as it fills in the model's text and would undo the numbering.
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->text = AngezeigteZeile(Index.row());
}
