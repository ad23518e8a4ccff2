// Qt's own file dialog in German whatever the system's locale: its sizes and dates are written
// by the system locale, which on a machine without a German one (LANG=C) gives "1.19 KiB" and
// "20 May 2026"; the program's locale is German throughout.
#pragma once

#include <QIdentityProxyModel>
#include <QString>

class QFileDialog;
class QWidget;

// The file dialog's model with its sizes and dates in the application's locale (QLocale()).
class TDeutscheDateiangaben : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& Index, int Rolle = Qt::DisplayRole) const override;
};

// Puts the German sizes and dates into Dialog's views (Qt's dialog; a desktop's own dialog
// writes its own).
void DeutscheDateiangaben(QFileDialog& Dialog);

// "Save as" with Qt's German views where Qt's dialog shows: the path chosen, empty when cancelled.
QString SpeicherortErfragen(QWidget* Eltern, const QString& Titel, const QString& Vorschlag,
                            const QString& Filter);
