#include "ui/zugdatendialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>
#include <limits>

#include "planner/warnungen.h"

namespace {

// One letter A to Z; a small letter is taken as its capital.
class TTypValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Eingabe, int&) const override {
        if (Eingabe.isEmpty()) {
            return Intermediate;
        }
        if (Eingabe.size() != 1) {
            return Invalid;
        }
        const char16_t c = Eingabe[0].unicode();
        if (c >= u'a' && c <= u'z') {
            Eingabe = QChar(c - u'a' + u'A');
            return Acceptable;
        }
        return c >= u'A' && c <= u'Z' ? Acceptable : Invalid;
    }
};

// Digits only, up to the largest count a group can hold.
class TAnzahlValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Eingabe, int&) const override {
        if (Eingabe.isEmpty()) {
            return Intermediate;
        }
        // 20 digits still fit the 64 bits in which the value is checked.
        if (Eingabe.size() > 20) {
            return Invalid;
        }
        for (QChar c : Eingabe) {
            if (c < u'0' || c > u'9') {
                return Invalid;
            }
        }
        return Eingabe.toULongLong() <= std::numeric_limits<std::uint32_t>::max() ? Acceptable
                                                                                  : Invalid;
    }
};

// Editors that accept only a type or a count and hand every keystroke to the table at once, so
// that the summaries follow the typing and OK needs no extra Return.
class TGruppenDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* Eltern, const QStyleOptionViewItem&,
                          const QModelIndex& Index) const override {
        auto* Feld = new QLineEdit(Eltern);
        Feld->setFrame(false);
        if (Index.column() == TZugdatenDialog::TypSpalte) {
            Feld->setValidator(new TTypValidator(Feld));
            Feld->setAlignment(Qt::AlignCenter);
        } else {
            Feld->setValidator(new TAnzahlValidator(Feld));
            Feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        connect(Feld, &QLineEdit::textEdited, this,
                [this, Feld] { emit const_cast<TGruppenDelegate*>(this)->commitData(Feld); });
        // A refused key says why, under the field: a digit too many must not go unnoticed.
        const QString Hinweis = Index.column() == TZugdatenDialog::TypSpalte
                                    ? TZugdatenDialog::TypHinweis
                                    : TZugdatenDialog::AnzahlHinweis;
        connect(Feld, &QLineEdit::inputRejected, Feld, [Feld, Hinweis] {
            QToolTip::showText(Feld->mapToGlobal(QPoint(0, Feld->height())), Hinweis, Feld);
        });
        return Feld;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
        static_cast<QLineEdit*>(Editor)->setText(Index.data(Qt::EditRole).toString());
    }

    // Only what the validator let through reaches the table; a count loses its leading zeros.
    void setModelData(QWidget* Editor, QAbstractItemModel* Modell,
                      const QModelIndex& Index) const override {
        const QString Text = static_cast<QLineEdit*>(Editor)->text();
        QString Wert = Text;
        if (Index.column() == TZugdatenDialog::AnzahlSpalte && !Text.isEmpty()) {
            Wert = QString::number(Text.toULongLong());
        }
        if (Modell->data(Index, Qt::EditRole).toString() != Wert) {
            Modell->setData(Index, Wert, Qt::EditRole);
        }
    }
};

QString StationsTitel(TStation Station) {
    const QString Name = QString::fromStdString(StationsName(Station));
    return Station <= Herstaellen ? Name + QStringLiteral(" (kommt an)")
                                  : Name + QStringLiteral(" (Bedarf)");
}

QTableWidgetItem* NeueZelle(const QString& Text, Qt::Alignment Ausrichtung) {
    auto* Zelle = new QTableWidgetItem(Text);
    Zelle->setTextAlignment(Ausrichtung);
    return Zelle;
}

void SetzeZeile(QTableWidget* Tabelle, int Zeile, const QString& Typ, const QString& Anzahl) {
    Tabelle->setItem(Zeile, TZugdatenDialog::TypSpalte, NeueZelle(Typ, Qt::AlignCenter));
    Tabelle->setItem(Zeile, TZugdatenDialog::AnzahlSpalte,
                     NeueZelle(Anzahl, Qt::AlignRight | Qt::AlignVCenter));
}

QString Zellentext(const QTableWidget* Tabelle, int Zeile, int Spalte) {
    const QTableWidgetItem* Zelle = Tabelle->item(Zeile, Spalte);
    return Zelle ? Zelle->text() : QString();
}

} // namespace

TZugdatenDialog::TZugdatenDialog(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                                 QWidget* Eltern)
    : QDialog(Eltern), Ausgang(Tabelle) {
    setWindowTitle(QStringLiteral("Zugdaten bearbeiten"));
    auto* Raster = new QGridLayout;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        TStationsFeld& Feld = Stationen[s];
        auto* Rahmen = new QGroupBox(StationsTitel(s));
        auto* Spalte = new QVBoxLayout(Rahmen);

        Feld.GruppenTabelle = new QTableWidget(0, 2);
        Feld.GruppenTabelle->setObjectName(QStringLiteral("Gruppen%1").arg(s));
        Feld.GruppenTabelle->setHorizontalHeaderLabels(
            {QStringLiteral("Typ"), QStringLiteral("Anzahl")});
        // One delegate per table: a delegate's signals go to every view that uses it.
        Feld.GruppenTabelle->setItemDelegate(new TGruppenDelegate(Feld.GruppenTabelle));
        Feld.GruppenTabelle->setSelectionBehavior(QAbstractItemView::SelectItems);
        Feld.GruppenTabelle->setSelectionMode(QAbstractItemView::SingleSelection);
        Feld.GruppenTabelle->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                             QAbstractItemView::DoubleClicked |
                                             QAbstractItemView::EditKeyPressed);
        Feld.GruppenTabelle->horizontalHeader()->setSectionResizeMode(
            TypSpalte, QHeaderView::ResizeToContents);
        Feld.GruppenTabelle->horizontalHeader()->setSectionResizeMode(AnzahlSpalte,
                                                                      QHeaderView::Stretch);
        Feld.GruppenTabelle->setMinimumWidth(150);
        // Tab leaves the table for the station's buttons and the next station; within an open
        // field it still goes on from the type to the count. Arrow keys move between cells.
        Feld.GruppenTabelle->setTabKeyNavigation(false);
        for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
            Feld.GruppenTabelle->insertRow(static_cast<int>(g));
            SetzeZeile(Feld.GruppenTabelle, static_cast<int>(g), QString(QChar(Tabelle[s][g].Typ)),
                       QString::number(Tabelle[s][g].Anzahl));
        }
        Spalte->addWidget(Feld.GruppenTabelle, 1);

        Feld.HinzufuegenButton = new QPushButton(QStringLiteral("Hinzufügen"));
        Feld.EntfernenButton = new QPushButton(QStringLiteral("Entfernen"));
        Feld.NachObenButton = new QPushButton(QStringLiteral("Nach oben"));
        Feld.NachUntenButton = new QPushButton(QStringLiteral("Nach unten"));
        Feld.HinzufuegenButton->setToolTip(
            QStringLiteral("Gruppe hinter der gewählten einfügen (Einfg)"));
        Feld.EntfernenButton->setToolTip(QStringLiteral("Gewählte Gruppe entfernen (Entf)"));
        Feld.NachObenButton->setToolTip(
            QStringLiteral("Gewählte Gruppe nach oben (Strg+Pfeil hoch)"));
        Feld.NachUntenButton->setToolTip(
            QStringLiteral("Gewählte Gruppe nach unten (Strg+Pfeil runter)"));
        auto* Knopfraster = new QGridLayout;
        Knopfraster->addWidget(Feld.HinzufuegenButton, 0, 0);
        Knopfraster->addWidget(Feld.EntfernenButton, 0, 1);
        Knopfraster->addWidget(Feld.NachObenButton, 1, 0);
        Knopfraster->addWidget(Feld.NachUntenButton, 1, 1);
        Spalte->addLayout(Knopfraster);

        Feld.BelegungLabel = new QLabel;
        Feld.BelegungLabel->setWordWrap(true);
        Spalte->addWidget(Feld.BelegungLabel);
        auto* Uebersicht = new QLabel(QStringLiteral("Im Fenster:"));
        Spalte->addWidget(Uebersicht);
        Feld.ZugTextLabel = new QLabel;
        Feld.ZugTextLabel->setTextFormat(Qt::PlainText);
        Feld.ZugTextLabel->setWordWrap(true);
        Feld.ZugTextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Spalte->addWidget(Feld.ZugTextLabel);
        Raster->addWidget(Rahmen, 0, s);

        connect(Feld.HinzufuegenButton, &QPushButton::clicked, this, [this, s] { Hinzufuegen(s); });
        connect(Feld.EntfernenButton, &QPushButton::clicked, this, [this, s] { Entfernen(s); });
        connect(Feld.NachObenButton, &QPushButton::clicked, this, [this, s] { Verschiebe(s, -1); });
        connect(Feld.NachUntenButton, &QPushButton::clicked, this,
                [this, s] { Verschiebe(s, +1); });
        // The same commands from the keyboard while the table (not one of its editors) has the
        // focus; an open editor keeps Delete and the arrows for its text.
        const auto Taste = [this, &Feld](const QKeySequence& Folge, auto Befehl) {
            auto* Kurz = new QShortcut(Folge, Feld.GruppenTabelle);
            Kurz->setContext(Qt::WidgetShortcut);
            connect(Kurz, &QShortcut::activated, this, Befehl);
        };
        Taste(QKeySequence(Qt::Key_Insert), [this, s] { Hinzufuegen(s); });
        Taste(QKeySequence(Qt::Key_Delete), [this, s] { Entfernen(s); });
        Taste(QKeySequence(Qt::CTRL | Qt::Key_Up), [this, s] { Verschiebe(s, -1); });
        Taste(QKeySequence(Qt::CTRL | Qt::Key_Down), [this, s] { Verschiebe(s, +1); });

        connect(Feld.GruppenTabelle, &QTableWidget::itemChanged, this,
                &TZugdatenDialog::Aktualisiere);
        connect(Feld.GruppenTabelle, &QTableWidget::currentCellChanged, this,
                &TZugdatenDialog::Aktualisiere);
    }

    WarnungLabel = new QLabel;
    WarnungLabel->setObjectName(QStringLiteral("Warnungen"));
    WarnungLabel->setTextFormat(Qt::PlainText);
    WarnungLabel->setWordWrap(true);
    WarnungLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QPalette Farben = WarnungLabel->palette();
    Farben.setColor(QPalette::WindowText, QColor(0xa0, 0x30, 0x00));
    WarnungLabel->setPalette(Farben);
    auto* Rollbereich = new QScrollArea;
    Rollbereich->setWidget(WarnungLabel);
    Rollbereich->setWidgetResizable(true);
    Rollbereich->setFrameShape(QFrame::NoFrame);
    Rollbereich->setFixedHeight(5 * fontMetrics().lineSpacing());
    Raster->addWidget(Rollbereich, 1, 0, 1, StationenAnzahl);

    Knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Knoepfe, &QDialogButtonBox::accepted, this, &TZugdatenDialog::accept);
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &TZugdatenDialog::reject);
    Raster->addWidget(Knoepfe, 2, 0, 1, StationenAnzahl);
    setLayout(Raster);
    resize(820, 520);
    Aktualisiere();
}

bool TZugdatenDialog::IstVollstaendig() const {
    for (const TStationsFeld& Feld : Stationen) {
        for (int z = 0; z < Feld.GruppenTabelle->rowCount(); ++z) {
            if (Zellentext(Feld.GruppenTabelle, z, TypSpalte).isEmpty() ||
                Zellentext(Feld.GruppenTabelle, z, AnzahlSpalte).isEmpty()) {
                return false;
            }
        }
    }
    return true;
}

TZugTabelle TZugdatenDialog::Tabelle() const {
    TZugTabelle Ergebnis = Ausgang;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        const QTableWidget* Gruppen = Stationen[s].GruppenTabelle;
        for (int z = 0; z < Gruppen->rowCount(); ++z) {
            const QString Typ = Zellentext(Gruppen, z, TypSpalte);
            Ergebnis[s][z].Typ = Typ.isEmpty() ? '\0' : static_cast<char>(Typ[0].unicode());
            Ergebnis[s][z].Anzahl =
                static_cast<std::uint32_t>(Zellentext(Gruppen, z, AnzahlSpalte).toULongLong());
        }
    }
    return Ergebnis;
}

TGruppenAnzahl TZugdatenDialog::Anzahl() const {
    TGruppenAnzahl Ergebnis{};
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Ergebnis[s] = static_cast<std::uint32_t>(Stationen[s].GruppenTabelle->rowCount());
    }
    return Ergebnis;
}

void TZugdatenDialog::accept() {
    // OK is disabled then, but Return in a field could still reach here.
    if (IstVollstaendig()) {
        QDialog::accept();
    }
}

void TZugdatenDialog::Hinzufuegen(TStation Station) {
    QTableWidget* Gruppen = Stationen[Station].GruppenTabelle;
    if (Gruppen->rowCount() >= static_cast<int>(MaxGruppen)) {
        return;
    }
    const int Zeile = Gruppen->currentRow() < 0 ? Gruppen->rowCount() : Gruppen->currentRow() + 1;
    {
        const QSignalBlocker Still(Gruppen);
        Gruppen->insertRow(Zeile);
        SetzeZeile(Gruppen, Zeile, QString(), QString());
    }
    Gruppen->setFocus();
    Gruppen->setCurrentCell(Zeile, TypSpalte);
    Gruppen->edit(Gruppen->model()->index(Zeile, TypSpalte));
    Aktualisiere();
}

void TZugdatenDialog::Entfernen(TStation Station) {
    QTableWidget* Gruppen = Stationen[Station].GruppenTabelle;
    const int Zeile = Gruppen->currentRow();
    if (Zeile < 0) {
        return;
    }
    const int Spalte = Gruppen->currentColumn();
    {
        const QSignalBlocker Still(Gruppen);
        Gruppen->removeRow(Zeile);
    }
    if (Gruppen->rowCount() > 0) {
        Gruppen->setCurrentCell(std::min(Zeile, Gruppen->rowCount() - 1), std::max(Spalte, 0));
    }
    Aktualisiere();
}

void TZugdatenDialog::Verschiebe(TStation Station, int Richtung) {
    QTableWidget* Gruppen = Stationen[Station].GruppenTabelle;
    const int Zeile = Gruppen->currentRow();
    const int Ziel = Zeile + Richtung;
    if (Zeile < 0 || Ziel < 0 || Ziel >= Gruppen->rowCount()) {
        return;
    }
    const int Spalte = Gruppen->currentColumn();
    {
        const QSignalBlocker Still(Gruppen);
        const QString Typ = Zellentext(Gruppen, Zeile, TypSpalte);
        const QString Anzahl = Zellentext(Gruppen, Zeile, AnzahlSpalte);
        SetzeZeile(Gruppen, Zeile, Zellentext(Gruppen, Ziel, TypSpalte),
                   Zellentext(Gruppen, Ziel, AnzahlSpalte));
        SetzeZeile(Gruppen, Ziel, Typ, Anzahl);
    }
    Gruppen->setCurrentCell(Ziel, std::max(Spalte, 0));
    Aktualisiere();
}

void TZugdatenDialog::Aktualisiere() {
    const TZugTabelle Stand = Tabelle();
    const TGruppenAnzahl Zahlen = Anzahl();
    QStringList Meldungen;
    bool Vollstaendig = true;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        TStationsFeld& Feld = Stationen[s];
        QTableWidget* Gruppen = Feld.GruppenTabelle;
        const int Zeilen = Gruppen->rowCount();
        const int Aktuell = Gruppen->currentRow();
        const bool Voll = Zeilen >= static_cast<int>(MaxGruppen);
        Feld.HinzufuegenButton->setEnabled(!Voll);
        Feld.EntfernenButton->setEnabled(Aktuell >= 0);
        Feld.NachObenButton->setEnabled(Aktuell > 0);
        Feld.NachUntenButton->setEnabled(Aktuell >= 0 && Aktuell + 1 < Zeilen);
        const QString Grenze = QStringLiteral("Höchstens %1 Wagengruppen je Bahnhof: mehr kann "
                                              "eine Zugdaten-Datei nicht enthalten.")
                                   .arg(MaxGruppen);
        Feld.HinzufuegenButton->setToolTip(
            Voll ? Grenze : QStringLiteral("Gruppe hinter der gewählten einfügen (Einfg)"));
        Feld.BelegungLabel->setText(
            Voll ? QStringLiteral("Voll. ") + Grenze
                 : QStringLiteral("%1 von %2 Gruppen").arg(Zeilen).arg(MaxGruppen));

        // Missing values: marked in the table, named below, and shown as ? in the summary.
        bool StationVollstaendig = true;
        QString Text;
        const QSignalBlocker Still(Gruppen);
        for (int z = 0; z < Zeilen; ++z) {
            for (int Spalte : {TypSpalte, AnzahlSpalte}) {
                QTableWidgetItem* Zelle = Gruppen->item(z, Spalte);
                const bool Fehlt = Zelle->text().isEmpty();
                Zelle->setData(Qt::BackgroundRole,
                               Fehlt ? QVariant(QColor(0xff, 0xd8, 0xd0)) : QVariant());
                if (Fehlt) {
                    StationVollstaendig = false;
                    Meldungen << QStringLiteral("%1, Gruppe %2: %3 fehlt.")
                                     .arg(QString::fromStdString(StationsName(s)))
                                     .arg(z + 1)
                                     .arg(Spalte == TypSpalte ? QStringLiteral("der Typ")
                                                              : QStringLiteral("die Anzahl"));
                }
            }
            const QString Typ = Zellentext(Gruppen, z, TypSpalte);
            const QString Zahl = Zellentext(Gruppen, z, AnzahlSpalte);
            Text += (Typ.isEmpty() ? QStringLiteral("?") : Typ) +
                    (Zahl.isEmpty() ? QStringLiteral("?") : Zahl) + QLatin1Char(' ');
        }
        if (StationVollstaendig) {
            Text = QString::fromStdString(ZugText(Stand, Zahlen, s));
        }
        Feld.ZugTextLabel->setText(Text);
        Vollstaendig = Vollstaendig && StationVollstaendig;
    }
    if (Vollstaendig) {
        for (const std::string& Warnung : Warnungen(Stand, Zahlen)) {
            Meldungen << QString::fromStdString(Warnung);
        }
    }
    WarnungLabel->setText(Meldungen.join(QLatin1Char('\n')));
    Knoepfe->button(QDialogButtonBox::Ok)->setEnabled(Vollstaendig);
}
