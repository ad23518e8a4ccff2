/*
 * Asks for a place to save in a dialog whose sizes and dates follow the program's default locale.
 * SpeicherortErfragen sets up the dialog, lays a proxy over its file model and waits for the
 * answer. The views then read through the proxy's data(), which rewrites those two columns and
 * leaves the rest to the base class.
 */
#include "ui/dateidialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int GroesseSpalte = 1;
constexpr int DatumSpalte = 3;

} // namespace

QVariant TDeutscheDateiangaben::data(const QModelIndex& Index, int Rolle) const {
    const auto* Dateien = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Roles other than the displayed text, such as icons and alignment, pass through unchanged.
    if (Dateien == nullptr || Rolle != Qt::DisplayRole ||
        (Index.column() != GroesseSpalte && Index.column() != DatumSpalte)) {
        return QIdentityProxyModel::data(Index, Rolle);
    }
    const QModelIndex Quelle = mapToSource(Index);
    if (Index.column() == GroesseSpalte) {
        if (Dateien->isDir(Quelle)) {
            return QIdentityProxyModel::data(Index, Rolle);
        }
        // With the German locale 1219 bytes read "1,19 KiB" (1219 / 1024).
        return QLocale().formattedDataSize(Dateien->size(Quelle));
    }
    const QDateTime Zeit = Dateien->lastModified(Quelle);
    return Zeit.isValid() ? QLocale().toString(Zeit, QLocale::ShortFormat) : QString();
}

void DeutscheDateiangaben(QFileDialog& Dialog) {
    // Dialog is the parent and deletes the proxy.
    Dialog.setProxyModel(new TDeutscheDateiangaben(&Dialog));
}

QString SpeicherortErfragen(QWidget* Eltern, const QString& Titel, const QString& Vorschlag,
                            const QString& Filter) {
    QFileDialog Dialog(Eltern, Titel);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilter(Filter);
    Dialog.selectFile(Vorschlag);
    DeutscheDateiangaben(Dialog);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return Dialog.selectedFiles().first();
}
