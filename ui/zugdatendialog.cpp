#include "ui/zugdatendialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <utility>

#include "ui/programmname.h"

namespace {

// The field's check, key by key: what the model would refuse is refused before it is typed.
// A small letter becomes its capital.
class TTypValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Eingabe, int&) const override {
        if (Eingabe.isEmpty()) {
            return Intermediate;
        }
        const std::optional<char> Typ = LiesTyp(Eingabe);
        if (!Typ) {
            return Invalid;
        }
        Eingabe = QChar(*Typ);
        return Acceptable;
    }
};

class TAnzahlValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Eingabe, int&) const override {
        if (Eingabe.isEmpty()) {
            return Intermediate;
        }
        return LiesAnzahl(Eingabe) ? Acceptable : Invalid;
    }
};

// Editors that accept only a type or a count and hand every keystroke to the model at once, so
// that the summaries follow the typing and OK needs no extra Return.
class TGruppenDelegate : public QStyledItemDelegate {
public:
    TGruppenDelegate(std::function<void(const QString&)> Melden, std::function<void()> Geoeffnet,
                     QObject* Eltern)
        : QStyledItemDelegate(Eltern), Melden(std::move(Melden)), Geoeffnet(std::move(Geoeffnet)) {}

    QWidget* createEditor(QWidget* Eltern, const QStyleOptionViewItem&,
                          const QModelIndex& Index) const override {
        Geoeffnet();
        auto* Feld = new QLineEdit(Eltern);
        Feld->setFrame(false);
        Feld->setProperty(SpaltenName, Index.column());
        if (Index.column() == TZugdatenDialog::TypSpalte) {
            Feld->setValidator(new TTypValidator(Feld));
            Feld->setAlignment(Qt::AlignCenter);
        } else {
            Feld->setValidator(new TAnzahlValidator(Feld));
            Feld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        connect(Feld, &QLineEdit::textEdited, this,
                [this, Feld] { emit const_cast<TGruppenDelegate*>(this)->commitData(Feld); });
        // A refused key or paste says why, under the field and in the dialog's hint line, which
        // stays when the tip is gone: a digit too many must not go unnoticed.
        const QString Hinweis = Index.column() == TZugdatenDialog::TypSpalte
                                    ? TZugdatenDialog::TypHinweis
                                    : TZugdatenDialog::AnzahlHinweis;
        connect(Feld, &QLineEdit::inputRejected, Feld, [this, Feld, Hinweis] {
            QToolTip::showText(Feld->mapToGlobal(QPoint(0, Feld->height())), Hinweis, Feld);
            Melden(Hinweis);
        });
        return Feld;
    }

    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
        static_cast<QLineEdit*>(Editor)->setText(Index.data(Qt::EditRole).toString());
    }

    // The model reads the text into a value; a count loses its leading zeros there.
    void setModelData(QWidget* Editor, QAbstractItemModel* Modell,
                      const QModelIndex& Index) const override {
        Modell->setData(Index, static_cast<QLineEdit*>(Editor)->text(), Qt::EditRole);
    }

protected:
    // Undo and redo belong to the dialog, also while a field is open: the field's own undo would
    // change its text behind the model's back. Right at the end of a type goes on to the count,
    // Left at the start of a count back to the type; Tab goes to the table, which moves cell by
    // cell.
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override {
        auto* Feld = qobject_cast<QLineEdit*>(Objekt);
        const bool Taste =
            Ereignis->type() == QEvent::ShortcutOverride || Ereignis->type() == QEvent::KeyPress;
        if (Feld == nullptr || !Taste) {
            return QStyledItemDelegate::eventFilter(Objekt, Ereignis);
        }
        const auto* Tasten = static_cast<QKeyEvent*>(Ereignis);
        if (Ereignis->type() == QEvent::ShortcutOverride) {
            if (Tasten->matches(QKeySequence::Undo) || Tasten->matches(QKeySequence::Redo)) {
                Ereignis->ignore();
                return true;
            }
            return QStyledItemDelegate::eventFilter(Objekt, Ereignis);
        }
        const int Spalte = Feld->property(SpaltenName).toInt();
        const bool Ohne = (Tasten->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (Ohne && !Feld->hasSelectedText() && Tasten->key() == Qt::Key_Right &&
            Spalte == TZugdatenDialog::TypSpalte && Feld->cursorPosition() == Feld->text().size()) {
            emit commitData(Feld);
            emit closeEditor(Feld, EditNextItem);
            return true;
        }
        if (Ohne && !Feld->hasSelectedText() && Tasten->key() == Qt::Key_Left &&
            Spalte == TZugdatenDialog::AnzahlSpalte && Feld->cursorPosition() == 0) {
            emit commitData(Feld);
            emit closeEditor(Feld, EditPreviousItem);
            return true;
        }
        if (Tasten->key() == Qt::Key_Tab || Tasten->key() == Qt::Key_Backtab) {
            QWidget* Tabelle =
                Feld->parentWidget() != nullptr ? Feld->parentWidget()->parentWidget() : nullptr;
            emit commitData(Feld);
            emit closeEditor(Feld, NoHint);
            if (Tabelle != nullptr) {
                QKeyEvent Weiter(QEvent::KeyPress, Tasten->key(), Tasten->modifiers(),
                                 Tasten->text());
                QCoreApplication::sendEvent(Tabelle, &Weiter);
            }
            return true;
        }
        return QStyledItemDelegate::eventFilter(Objekt, Ereignis);
    }

private:
    static constexpr const char* SpaltenName = "gleisortSpalte";
    std::function<void(const QString&)> Melden;
    std::function<void()> Geoeffnet;
};

// A key that only changes what the next key means.
bool NurUmschalter(int Taste) {
    switch (Taste) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// A station's table: asks room for as many rows as it is told, marks the focus also when it has
// no cell to mark it in, and can hold back typed keys that were not meant for its cells.
class TGruppenTabelle : public QTableView {
public:
    TGruppenTabelle() {
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Rows as high as the text needs: a long train shows more of its groups at once.
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    }

    void SetzeWunschzeilen(int Zeilen) {
        Wunschzeilen = Zeilen;
        updateGeometry();
    }

    // After a refused insert, the letters and digits typed next were meant for the new group:
    // they must not start an edit that overwrites the current one. Erinnern repeats why; any
    // other key, a click or leaving the table ends this.
    void HalteTippenZurueck(std::function<void()> Erinnern) { Zurueckhalten = std::move(Erinnern); }

    QSize sizeHint() const override {
        const int Rand = 2 * frameWidth();
        const int Rollbalken = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int Anzahlbreite =
            std::max(horizontalHeader()->sectionSizeHint(TZugdatenDialog::AnzahlSpalte),
                     fontMetrics().horizontalAdvance(QStringLiteral("4294967295")) + 16);
        return {Rand + verticalHeader()->sizeHint().width() +
                    horizontalHeader()->sectionSizeHint(TZugdatenDialog::TypSpalte) + Anzahlbreite +
                    Rollbalken,
                Rand + horizontalHeader()->sizeHint().height() +
                    Wunschzeilen * verticalHeader()->defaultSectionSize()};
    }

protected:
    // Tab goes from cell to cell within the station and leaves the table after its last cell
    // (Umschalt+Tab before its first); Strg+Tab leaves it at once.
    bool event(QEvent* Ereignis) override {
        if (Ereignis->type() != QEvent::KeyPress) {
            return QTableView::event(Ereignis);
        }
        auto* Tasten = static_cast<QKeyEvent*>(Ereignis);
        const bool Vor = Tasten->key() == Qt::Key_Tab;
        if (!Vor && Tasten->key() != Qt::Key_Backtab) {
            return QTableView::event(Ereignis);
        }
        Zurueckhalten = nullptr;
        if (Tasten->modifiers() & Qt::ControlModifier) {
            focusNextPrevChild(Vor);
            return true;
        }
        const int Zeilen = model() != nullptr ? model()->rowCount() : 0;
        const QModelIndex Jetzt = currentIndex();
        if (Zeilen > 0 && Jetzt.isValid()) {
            const int Zelle = Jetzt.row() * 2 + Jetzt.column() + (Vor ? 1 : -1);
            if (Zelle >= 0 && Zelle < Zeilen * 2) {
                setCurrentIndex(model()->index(Zelle / 2, Zelle % 2));
                return true;
            }
        }
        return QTableView::event(Ereignis);
    }

    void keyPressEvent(QKeyEvent* Ereignis) override {
        // Shift on its way to a capital letter changes nothing yet.
        if (Zurueckhalten && NurUmschalter(Ereignis->key())) {
            QTableView::keyPressEvent(Ereignis);
            return;
        }
        const bool Zeichen = !Ereignis->text().isEmpty() && Ereignis->text()[0].isPrint() &&
                             !(Ereignis->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (Zurueckhalten && Zeichen) {
            Zurueckhalten();
            Ereignis->accept();
            return;
        }
        Zurueckhalten = nullptr;
        // A paste on a cell that is only selected goes through its field, so that the field's
        // check refuses what is no type or count and says why, as it does in the open field.
        if (Ereignis->matches(QKeySequence::Paste) && currentIndex().isValid() &&
            state() != QAbstractItemView::EditingState) {
            edit(currentIndex());
            if (auto* Feld = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                Feld->selectAll();
                Feld->paste();
            }
            Ereignis->accept();
            return;
        }
        QTableView::keyPressEvent(Ereignis);
    }

    void mousePressEvent(QMouseEvent* Ereignis) override {
        Zurueckhalten = nullptr;
        QTableView::mousePressEvent(Ereignis);
    }

    void focusInEvent(QFocusEvent* Ereignis) override {
        QTableView::focusInEvent(Ereignis);
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent* Ereignis) override {
        Zurueckhalten = nullptr;
        QTableView::focusOutEvent(Ereignis);
        viewport()->update();
    }

    void paintEvent(QPaintEvent* Ereignis) override {
        QTableView::paintEvent(Ereignis);
        const int Zeilen = model() != nullptr ? model()->rowCount() : 0;
        if (Zeilen > 0 && !hasFocus()) {
            return;
        }
        QPainter Maler(viewport());
        const QRect Flaeche = viewport()->rect();
        if (Zeilen == 0) {
            Maler.setPen(palette().color(QPalette::PlaceholderText));
            Maler.drawText(Flaeche.adjusted(6, 6, -6, -6),
                           Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                           QStringLiteral("Keine Gruppe. Einfg fügt eine ein."));
        }
        // The current cell shows where the focus is; a table without cells shows it here.
        if (hasFocus()) {
            Maler.setPen(QPen(palette().color(QPalette::Highlight), 2));
            Maler.drawRect(Flaeche.adjusted(1, 1, -1, -1));
        }
    }

private:
    int Wunschzeilen = 10;
    std::function<void()> Zurueckhalten;
};

// The four stations' grid. A scroll area takes the height that wrapped texts want at its width
// as the least height of what it holds, and would scroll a long table that could shrink instead.
// Its least height here is that of the tables at their least and the texts whole at the present
// width: only a screen too small for that scrolls.
class TStationsRaster : public QWidget {
public:
    bool hasHeightForWidth() const override { return false; }
    QSize minimumSizeHint() const override {
        QSize Mindest = QWidget::minimumSizeHint();
        if (layout() != nullptr) {
            Mindest.setHeight(std::max(Mindest.height(), layout()->minimumHeightForWidth(
                                                             std::max(width(), Mindest.width()))));
        }
        return Mindest;
    }
};

// One step of the dialog's history: a station's rows before and after it.
class TGruppenSchritt : public QUndoCommand {
public:
    using TZurueck = std::function<void(const std::vector<TGruppenZeile>&, int, int)>;
    TGruppenSchritt(TStation Station, std::vector<TGruppenZeile> Vorher,
                    std::vector<TGruppenZeile> Nachher, int Zeile, int Spalte, int Feld,
                    TZurueck Zurueck)
        : Station(Station), Vorher(std::move(Vorher)), Nachher(std::move(Nachher)), Zeile(Zeile),
          Spalte(Spalte), Feld(Feld), Zurueck(std::move(Zurueck)) {}

    // A cell's edits within one open field are one step; rows' changes each one of their own.
    int id() const override { return Feld >= 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand* Anderer) override {
        const auto* Danach = static_cast<const TGruppenSchritt*>(Anderer);
        if (Danach->Station != Station || Danach->Feld != Feld || Danach->Zeile != Zeile ||
            Danach->Spalte != Spalte) {
            return false;
        }
        Nachher = Danach->Nachher;
        return true;
    }
    void undo() override { Zurueck(Vorher, Zeile, Spalte); }
    void redo() override {
        // Pushed after the change was made: the first redo has nothing to do.
        if (std::exchange(Getan, true)) {
            Zurueck(Nachher, Zeile, Spalte);
        }
    }

private:
    TStation Station;
    std::vector<TGruppenZeile> Vorher;
    std::vector<TGruppenZeile> Nachher;
    int Zeile;
    int Spalte;
    int Feld; // the open field's number; -1 for a change of rows
    TZurueck Zurueck;
    bool Getan = false;
};

// A station's summary as the window will show it: at most three lines under the table, which
// keeps the height; a longer one ends in "…" there and shows whole in the tip. text() is whole.
class TZusammenfassung : public QLabel {
public:
    TZusammenfassung() {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    static constexpr int HoechstensZeilen = 3;

    int heightForWidth(int Breite) const override {
        return std::min(QLabel::heightForWidth(Breite), Hoechstens());
    }
    // Never the column's widest part: the table and its buttons set the width.
    QSize sizeHint() const override { return {SchmalsteBreite(), Hoechstens()}; }
    QSize minimumSizeHint() const override { return {SchmalsteBreite(), Hoechstens()}; }

    // The text as it shows at the label's width.
    QString Angezeigt() const {
        const QRect Innen = contentsRect();
        const auto Passt = [&](const QString& Text) {
            return fontMetrics()
                       .boundingRect(QRect(0, 0, Innen.width(), 1 << 20),
                                     Qt::AlignLeft | Qt::TextWordWrap, Text)
                       .height() <= Hoechstens();
        };
        if (Passt(text())) {
            return text();
        }
        QStringList Teile = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (!Teile.isEmpty() && !Passt(Teile.join(QLatin1Char(' ')) + QStringLiteral(" …"))) {
            Teile.removeLast();
        }
        return Teile.join(QLatin1Char(' ')) + QStringLiteral(" …");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter Maler(this);
        const QString Text = Angezeigt();
        setToolTip(Text == text() ? QString() : text());
        style()->drawItemText(&Maler, contentsRect(),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palette(),
                              isEnabled(), Text, foregroundRole());
    }

private:
    int Hoechstens() const { return HoechstensZeilen * fontMetrics().lineSpacing(); }
    int SchmalsteBreite() const {
        return fontMetrics().horizontalAdvance(QStringLiteral("W4294967295 …"));
    }
};

QString StationsTitel(TStation Station) {
    // The first letter reaches the table with Alt; the four names begin with four letters.
    const QString Name = QStringLiteral("&") + QString::fromStdString(StationsName(Station));
    return Station <= Herstaellen ? Name + QStringLiteral(" (kommt an)")
                                  : Name + QStringLiteral(" (Bedarf)");
}

TGruppenTabelle* Gruppentabelle(QTableView* Tabelle) {
    return static_cast<TGruppenTabelle*>(Tabelle);
}

// Rows each table asks room for: the fullest station's and one for a new group, at least ten.
int Wunschzeilen(const TAufgabe& Vorlage) {
    int Zeilen = 10;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Zeilen = std::max(Zeilen, static_cast<int>(Vorlage.GruppenAnzahl[s]) + 1);
    }
    return std::min(Zeilen, static_cast<int>(MaxGruppen));
}

// Where four columns of two worded buttons side by side do not fit the screen's width
// (1280x1024 scaled by two), each station's buttons are signs in one row, so that all four
// stations show without scrolling sideways; their names stay in the tips.
bool IstKnapp(const QScreen* Schirm, int Abstand) {
    const int Knopfpaar = [] {
        int Breite = 0;
        for (const char* Text : {"Hinzufügen", "Entfernen", "Nach oben", "Nach unten"}) {
            Breite = std::max(Breite, QPushButton(QString::fromUtf8(Text)).sizeHint().width());
        }
        return 2 * Breite + 8;
    }();
    return Schirm != nullptr && static_cast<int>(StationenAnzahl) * Knopfpaar +
                                        (static_cast<int>(StationenAnzahl) - 1) * Abstand + 40 >
                                    Schirm->availableGeometry().width();
}

// A station's four buttons with their tips, two by two, or in one row as signs where it is
// Knapp.
QGridLayout* BaueKnopfraster(TZugdatenDialog::TStationsFeld& Feld, bool Knapp) {
    Feld.HinzufuegenButton = new QPushButton(QStringLiteral("Hinzufügen"));
    Feld.EntfernenButton = new QPushButton(QStringLiteral("Entfernen"));
    Feld.NachObenButton = new QPushButton(QStringLiteral("Nach oben"));
    Feld.NachUntenButton = new QPushButton(QStringLiteral("Nach unten"));
    Feld.HinzufuegenButton->setToolTip(
        QStringLiteral("Gruppe hinter der gewählten einfügen (Einfg)"));
    Feld.EntfernenButton->setToolTip(QStringLiteral("Gewählte Gruppe entfernen (Entf)"));
    Feld.NachObenButton->setToolTip(QStringLiteral("Gewählte Gruppe nach oben (Strg+Pfeil hoch)"));
    Feld.NachUntenButton->setToolTip(
        QStringLiteral("Gewählte Gruppe nach unten (Strg+Pfeil runter)"));
    auto* Knopfraster = new QGridLayout;
    const std::array<QPushButton*, 4> Knoepfe = {Feld.HinzufuegenButton, Feld.EntfernenButton,
                                                 Feld.NachObenButton, Feld.NachUntenButton};
    const std::array<const char*, 4> Zeichen = {"+", "\u2212", "\u2191", "\u2193"};
    for (std::size_t k = 0; k < Knoepfe.size(); ++k) {
        Knoepfe[k]->setAccessibleName(Knoepfe[k]->text());
        if (Knapp) {
            Knoepfe[k]->setText(QString::fromUtf8(Zeichen[k]));
            // Not the worded button's least width, which styles give every push button.
            Knoepfe[k]->setMinimumWidth(Knoepfe[k]->fontMetrics().height() * 2);
            Knopfraster->addWidget(Knoepfe[k], 0, static_cast<int>(k));
        } else {
            Knopfraster->addWidget(Knoepfe[k], static_cast<int>(k / 2), static_cast<int>(k % 2));
        }
    }
    return Knopfraster;
}

// A station's lines under its buttons: the group count and the summary; returns the summary's
// caption.
QLabel* BaueStationstexte(TZugdatenDialog::TStationsFeld& Feld) {
    Feld.BelegungLabel = new QLabel;
    Feld.BelegungLabel->setWordWrap(true);
    auto* Uebersicht = new QLabel(QStringLiteral("Im Fenster:"));
    Feld.ZugTextLabel = new TZusammenfassung;
    Feld.ZugTextLabel->setTextFormat(Qt::PlainText);
    Feld.ZugTextLabel->setWordWrap(true);
    Feld.ZugTextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return Uebersicht;
}

// The scroll area around the four stations' grid; it never takes the focus itself.
QScrollArea* BaueStationsbereich(QWidget* Inhalt) {
    auto* Stationsbereich = new QScrollArea;
    Stationsbereich->setObjectName(QStringLiteral("Stationsbereich"));
    Stationsbereich->setWidget(Inhalt);
    Stationsbereich->setWidgetResizable(true);
    Stationsbereich->setFrameShape(QFrame::NoFrame);
    Stationsbereich->setFocusPolicy(Qt::NoFocus);
    return Stationsbereich;
}

} // namespace

TZugdatenDialog::TZugdatenDialog(const TAufgabe& Vorlage, QWidget* Eltern)
    : QDialog(Eltern), Ausgang(Vorlage.ZugTabelle) {
    setWindowTitle(QStringLiteral("Zugdaten bearbeiten"));
    // 1. The four stations side by side in one grid, so that their tables, buttons and
    // summaries stand in rows whatever their texts' lengths. On a screen too small for it, it
    // scrolls.
    auto* Raster = new QGridLayout(new TStationsRaster);
    auto* Inhalt = new QWidget;
    (new QVBoxLayout(Inhalt))->addWidget(Raster->parentWidget());
    Inhalt->layout()->setContentsMargins(0, 0, 0, 0);
    Raster->setContentsMargins(0, 0, 0, 0);
    Raster->setHorizontalSpacing(3 * Raster->horizontalSpacing() / 2 + 6);
    // 2. Narrower columns and buttons as signs where the screen is too narrow for words.
    const QScreen* Schirm = Eltern != nullptr ? Eltern->window()->screen() : screen();
    const bool Knapp = IstKnapp(Schirm, Raster->horizontalSpacing());
    if (Knapp) {
        Raster->setHorizontalSpacing(Raster->horizontalSpacing() * 2 / 3);
    }
    // 3. Each station's column.
    const int Zeilen = Wunschzeilen(Vorlage);
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        BaueStation(s, Vorlage, Raster, Knapp, Zeilen);
    }
    Raster->setRowStretch(1, 1);
    auto* Stationsbereich = BaueStationsbereich(Inhalt);
    // 4. The warnings and the hint line, then the foot with its buttons.
    QScrollArea* Rollbereich = BaueMeldungen(Schirm);
    QHBoxLayout* Fuss = BaueFuss();
    // 5. The dialog's column: the stations take what room there is.
    auto* Spalte = new QVBoxLayout(this);
    Spalte->addWidget(Stationsbereich, 1);
    Spalte->addWidget(Rollbereich);
    Spalte->addLayout(Fuss);
    // 6. Tab order, the first state of every text and button, and the size.
    SetzeTabfolge(Rollbereich);
    Aktualisiere();
    SetzeAnfangsgroesse();
}

void TZugdatenDialog::BaueStation(TStation Station, const TAufgabe& Vorlage, QGridLayout* Raster,
                                  bool Knapp, int Wunschzeilen) {
    TStationsFeld& Feld = Stationen[Station];
    BaueTabelle(Station, Vorlage, Knapp, Wunschzeilen);
    QGridLayout* Knopfraster = BaueKnopfraster(Feld, Knapp);
    QLabel* Uebersicht = BaueStationstexte(Feld);

    Raster->addWidget(Feld.TitelLabel, 0, Station);
    Raster->addWidget(Feld.GruppenTabelle, 1, Station);
    Raster->addLayout(Knopfraster, 2, Station);
    Raster->addWidget(Feld.BelegungLabel, 3, Station, Qt::AlignTop);
    Raster->addWidget(Uebersicht, 4, Station);
    Raster->addWidget(Feld.ZugTextLabel, 5, Station, Qt::AlignTop);
    Raster->setColumnStretch(Station, 1);

    VerbindeStation(Station);
}

void TZugdatenDialog::BaueTabelle(TStation Station, const TAufgabe& Vorlage, bool Knapp,
                                  int Wunschzeilen) {
    TStationsFeld& Feld = Stationen[Station];
    auto* Gruppen = new TGruppenTabelle;
    Feld.GruppenTabelle = Gruppen;
    Feld.TitelLabel = new QLabel(StationsTitel(Station));
    Feld.TitelLabel->setBuddy(Gruppen);
    QFont Fett = Feld.TitelLabel->font();
    Fett.setBold(true);
    Feld.TitelLabel->setFont(Fett);

    Gruppen->setObjectName(QStringLiteral("Gruppen%1").arg(Station));
    Feld.Modell =
        new TGruppenModell(Vorlage.ZugTabelle, Station, Vorlage.GruppenAnzahl[Station], Gruppen);
    Gruppen->setModel(Feld.Modell);
    Ausgangszeilen[Station] = Feld.Modell->Zeilen();
    // One delegate per table: a delegate's signals go to every view that uses it.
    Bekannt[Station] = Ausgangszeilen[Station];
    Gruppen->setItemDelegate(new TGruppenDelegate(
        [this](const QString& Hinweis) { Melde(Hinweis); }, [this] { ++FeldNummer; }, Gruppen));
    Gruppen->setSelectionBehavior(QAbstractItemView::SelectItems);
    Gruppen->setSelectionMode(QAbstractItemView::SingleSelection);
    Gruppen->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                             QAbstractItemView::EditKeyPressed);
    Gruppen->horizontalHeader()->setSectionResizeMode(TypSpalte, QHeaderView::ResizeToContents);
    Gruppen->horizontalHeader()->setSectionResizeMode(AnzahlSpalte, QHeaderView::Stretch);
    Gruppen->setMinimumWidth(Knapp ? 120 : 150);
    // Tab leaves the table for the next station's; within an open field it still goes on
    // from the type to the count. Arrow keys move between cells.
    Gruppen->setTabKeyNavigation(false);
    Gruppen->SetzeWunschzeilen(Wunschzeilen);
}

void TZugdatenDialog::VerbindeStation(TStation Station) {
    const TStation s = Station;
    TStationsFeld& Feld = Stationen[s];
    QTableView* Gruppen = Feld.GruppenTabelle;
    connect(Feld.HinzufuegenButton, &QPushButton::clicked, this, [this, s] { Hinzufuegen(s); });
    connect(Feld.EntfernenButton, &QPushButton::clicked, this, [this, s] { Entfernen(s); });
    connect(Feld.NachObenButton, &QPushButton::clicked, this, [this, s] { Verschiebe(s, -1); });
    connect(Feld.NachUntenButton, &QPushButton::clicked, this, [this, s] { Verschiebe(s, +1); });
    // The same commands from the keyboard while the table (not one of its editors) has the
    // focus; an open editor keeps Delete and the arrows for its text.
    const auto Taste = [this, Gruppen](const QKeySequence& Folge, auto Befehl) {
        auto* Kurz = new QShortcut(Folge, Gruppen);
        Kurz->setContext(Qt::WidgetShortcut);
        connect(Kurz, &QShortcut::activated, this, Befehl);
    };
    Taste(QKeySequence(Qt::Key_Insert), [this, s] { Hinzufuegen(s); });
    Taste(QKeySequence(Qt::Key_Delete), [this, s] { Entfernen(s); });
    Taste(QKeySequence(Qt::CTRL | Qt::Key_Up), [this, s] { Verschiebe(s, -1); });
    Taste(QKeySequence(Qt::CTRL | Qt::Key_Down), [this, s] { Verschiebe(s, +1); });

    // A change that went in makes an earlier refusal old news; a refused one says why.
    connect(Feld.Modell, &TGruppenModell::dataChanged, this, [this] { Melde(QString()); });
    connect(Feld.Modell, &TGruppenModell::dataChanged, this, &TZugdatenDialog::Aktualisiere);
    connect(Feld.Modell, &TGruppenModell::Abgelehnt, this, [this](const QModelIndex& Index) {
        Melde(Index.column() == TypSpalte ? TypHinweis : AnzahlHinweis);
    });
    connect(Gruppen->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TZugdatenDialog::Aktualisiere);
    connect(Feld.Modell, &TGruppenModell::dataChanged, this, [this, s](const QModelIndex& Index) {
        Festhalten(s, Index.row(), Index.column(), true);
    });
    connect(Feld.Modell, &TGruppenModell::rowsInserted, this,
            [this, s](const QModelIndex&, int Erste) { Festhalten(s, Erste, TypSpalte, false); });
    connect(Feld.Modell, &TGruppenModell::rowsRemoved, this,
            [this, s, Gruppen](const QModelIndex&, int Erste) {
                Festhalten(s, Erste, std::max(0, Gruppen->currentIndex().column()), false);
            });
    connect(Feld.Modell, &TGruppenModell::rowsMoved, this,
            [this, s, Gruppen](const QModelIndex&, int Quelle, int, const QModelIndex&, int Ziel) {
                Festhalten(s, Ziel > Quelle ? Ziel - 1 : Ziel,
                           std::max(0, Gruppen->currentIndex().column()), false);
            });
}

QScrollArea* TZugdatenDialog::BaueMeldungen(const QScreen* Schirm) {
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
    // Five lines of warnings, three on a low screen, where the tables need the room.
    const bool Niedrig = Schirm != nullptr && Schirm->availableGeometry().height() < 700;
    Rollbereich->setFixedHeight((Niedrig ? 3 : 5) * fontMetrics().lineSpacing());

    HinweisLabel = new QLabel;
    HinweisLabel->setObjectName(QStringLiteral("Hinweis"));
    HinweisLabel->setTextFormat(Qt::PlainText);
    HinweisLabel->setWordWrap(true);
    QFont Fett = HinweisLabel->font();
    Fett.setBold(true);
    HinweisLabel->setFont(Fett);
    HinweisLabel->setPalette(Farben);
    return Rollbereich;
}

QHBoxLayout* TZugdatenDialog::BaueFuss() {
    Knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(Knoepfe, &QDialogButtonBox::accepted, this, &TZugdatenDialog::accept);
    connect(Knoepfe, &QDialogButtonBox::rejected, this, &TZugdatenDialog::reject);
    Verlauf = new QUndoStack(this);
    RueckgaengigButton = new QPushButton(QStringLiteral("&Rückgängig"));
    WiederholenButton = new QPushButton(QStringLiteral("Wieder&holen"));
    BindeVerlaufKnopf(RueckgaengigButton, QKeySequence::keyBindings(QKeySequence::Undo),
                      &QUndoStack::undo, &QUndoStack::canUndoChanged);
    QList<QKeySequence> Wieder = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!Wieder.contains(QKeySequence(Qt::CTRL | Qt::Key_Y))) {
        Wieder << QKeySequence(Qt::CTRL | Qt::Key_Y);
    }
    BindeVerlaufKnopf(WiederholenButton, Wieder, &QUndoStack::redo, &QUndoStack::canRedoChanged);
    auto* Fuss = new QHBoxLayout;
    Fuss->addWidget(RueckgaengigButton);
    Fuss->addWidget(WiederholenButton);
    Fuss->addWidget(HinweisLabel, 1);
    Fuss->addWidget(Knoepfe);
    return Fuss;
}

void TZugdatenDialog::BindeVerlaufKnopf(QPushButton* Knopf, const QList<QKeySequence>& Tasten,
                                        void (QUndoStack::*Tun)(), void (QUndoStack::*Frei)(bool)) {
    auto* Aktion = new QAction(Knopf->text(), this);
    Aktion->setShortcuts(Tasten);
    Aktion->setEnabled(false);
    addAction(Aktion);
    connect(Aktion, &QAction::triggered, Verlauf, Tun);
    connect(Knopf, &QPushButton::clicked, Verlauf, Tun);
    connect(Verlauf, Frei, Aktion, &QAction::setEnabled);
    connect(Verlauf, Frei, Knopf, &QWidget::setEnabled);
    Knopf->setEnabled(false);
    Knopf->setAutoDefault(false);
    Knopf->setToolTip(Knopf->text().remove(QLatin1Char('&')) + QStringLiteral(" (") +
                      Tasten.first().toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

void TZugdatenDialog::SetzeTabfolge(QWidget* Rollbereich) {
    // One Tab from a table to the next station's table; the buttons after the four tables.
    QWidget* Vorher = Stationen[0].GruppenTabelle;
    for (TStation s = 1; s < StationenAnzahl; ++s) {
        setTabOrder(Vorher, Stationen[s].GruppenTabelle);
        Vorher = Stationen[s].GruppenTabelle;
    }
    for (const TStationsFeld& Feld : Stationen) {
        for (QWidget* Knopf : {Feld.HinzufuegenButton, Feld.EntfernenButton, Feld.NachObenButton,
                               Feld.NachUntenButton}) {
            setTabOrder(Vorher, Knopf);
            Vorher = Knopf;
        }
    }
    for (QPushButton* Knopf : {RueckgaengigButton, WiederholenButton}) {
        setTabOrder(Vorher, Knopf);
        Vorher = Knopf;
    }
    // The button box as a whole: it hands the focus on to its buttons in its own order.
    setTabOrder(Vorher, Rollbereich);
    setTabOrder(Rollbereich, Knoepfe);
}

void TZugdatenDialog::SetzeAnfangsgroesse() {
    // The scroll area's own hint stops far short of its content; the content's is wanted.
    layout()->activate();
    auto* Bereich = findChild<QScrollArea*>(QStringLiteral("Stationsbereich"));
    const auto* Raster =
        static_cast<QGridLayout*>(Stationen[0].TitelLabel->parentWidget()->layout());
    const QSize Ganz = layout()->sizeHint();
    const QMargins Raender = layout()->contentsMargins();
    // Columns wide enough for a table and for the longest summary in four lines.
    int Spalte = 0;
    for (const TStationsFeld& Feld : Stationen) {
        Spalte = std::max(
            {Spalte, Feld.GruppenTabelle->sizeHint().width(),
             Feld.ZugTextLabel->fontMetrics().horizontalAdvance(Feld.ZugTextLabel->text()) / 4});
    }
    const int Breite = StationenAnzahl * Spalte +
                       (StationenAnzahl - 1) * Raster->horizontalSpacing() + Raender.left() +
                       Raender.right();
    Wunschgroesse =
        QSize(std::max({820, Ganz.width(), Breite}), Ganz.height() - Bereich->sizeHint().height() +
                                                         Bereich->widget()->sizeHint().height());
    const QSize Gespeichert = QSettings().value(GroesseSchluessel).toSize();
    if (Gespeichert.isValid()) {
        Wunschgroesse = Gespeichert;
    }

    // Until it is shown, the main window's frame tells best what the window manager adds.
    QWidget* Hauptfenster = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* Schirm = Hauptfenster != nullptr ? Hauptfenster->screen() : screen();
    Rahmen = QSize(2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth),
                   style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    if (Hauptfenster != nullptr && Hauptfenster->isVisible()) {
        Rahmen = Hauptfenster->frameGeometry().size() - Hauptfenster->geometry().size();
    }
    resize(Wunschgroesse.boundedTo(Schirm->availableGeometry().size() - Rahmen));
    EigeneGroesse = size();
}

void TZugdatenDialog::showEvent(QShowEvent* Ereignis) {
    QDialog::showEvent(Ereignis);
    PasseInDenSchirm();
    // Some window managers tell their frame only once the window is mapped.
    QTimer::singleShot(0, this, &TZugdatenDialog::PasseInDenSchirm);
}

void TZugdatenDialog::PasseInDenSchirm() {
    const QRect Frei = screen()->availableGeometry();
    const QRect Aussen = frameGeometry();
    // No frame yet: the window manager has not told it; the estimate stands until it does.
    if (Aussen.size() != size()) {
        Rahmen = Aussen.size() - size();
    }
    resize(Wunschgroesse.boundedTo(Frei.size() - Rahmen));
    EigeneGroesse = size();
    const QSize Ganz = size() + Rahmen;
    const int Links =
        std::max(Frei.left(), std::min(Aussen.left(), Frei.right() + 1 - Ganz.width()));
    const int Oben =
        std::max(Frei.top(), std::min(Aussen.top(), Frei.bottom() + 1 - Ganz.height()));
    if (Links != Aussen.left() || Oben != Aussen.top()) {
        move(Links, Oben);
    }
}

bool TZugdatenDialog::IstVollstaendig() const {
    return std::all_of(Stationen.begin(), Stationen.end(),
                       [](const TStationsFeld& Feld) { return Feld.Modell->IstVollstaendig(); });
}

TAufgabe TZugdatenDialog::Aufgabe() const {
    TAufgabe Ergebnis{Ausgang, {}};
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        const std::vector<TGruppenZeile>& Zeilen = Stationen[s].Modell->Zeilen();
        for (std::size_t g = 0; g < Zeilen.size(); ++g) {
            Ergebnis.ZugTabelle[s][g] = {Zeilen[g].Typ, Zeilen[g].Anzahl.value_or(0)};
        }
        Ergebnis.GruppenAnzahl[s] = static_cast<std::uint32_t>(Zeilen.size());
    }
    return Ergebnis;
}

bool TZugdatenDialog::IstGeaendert() const {
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        if (Stationen[s].Modell->Zeilen() != Ausgangszeilen[s]) {
            return true;
        }
    }
    return false;
}

void TZugdatenDialog::accept() {
    // OK is disabled then, but Return in a field could still reach here.
    if (IstVollstaendig()) {
        QDialog::accept();
    }
}

void TZugdatenDialog::reject() {
    if (IstGeaendert()) {
        // Return and Esc keep the table: one key too many must not cost what was typed.
        QMessageBox Frage(QMessageBox::Question, ProgrammTitel, VerwerfenFrage,
                          QMessageBox::NoButton, this);
        QPushButton* Verwerfen =
            Frage.addButton(QStringLiteral("&Verwerfen"), QMessageBox::DestructiveRole);
        QPushButton* Weiter =
            Frage.addButton(QStringLiteral("&Weiter bearbeiten"), QMessageBox::RejectRole);
        Frage.setDefaultButton(Weiter);
        Frage.setEscapeButton(Weiter);
        Frage.exec();
        if (Frage.clickedButton() != Verwerfen) {
            return;
        }
    }
    QDialog::reject();
}

void TZugdatenDialog::done(int Ergebnis) {
    // Only a size the user chose is kept: one the dialog fitted to a short table would keep
    // the next, long one small.
    if (size() != EigeneGroesse) {
        QSettings().setValue(GroesseSchluessel, size());
    }
    QDialog::done(Ergebnis);
}

void TZugdatenDialog::Melde(const QString& Hinweis) {
    HinweisLabel->setText(Hinweis);
}

void TZugdatenDialog::Festhalten(TStation Station, int Zeile, int Spalte, bool Zelle) {
    const std::vector<TGruppenZeile>& Jetzt = Stationen[Station].Modell->Zeilen();
    if (Spielt || Jetzt == Bekannt[Station]) {
        return;
    }
    std::vector<TGruppenZeile> Vorher = std::exchange(Bekannt[Station], Jetzt);
    Verlauf->push(new TGruppenSchritt(
        Station, std::move(Vorher), Jetzt, Zeile, Spalte, Zelle ? FeldNummer : -1,
        [this, Station](const std::vector<TGruppenZeile>& Zeilen, int Z, int S) {
            Zurueckspielen(Station, Zeilen, Z, S);
        }));
}

void TZugdatenDialog::Zurueckspielen(TStation Station, const std::vector<TGruppenZeile>& Zeilen,
                                     int Zeile, int Spalte) {
    TStationsFeld& Feld = Stationen[Station];
    // An open field closes with the reset; what it held is in the step already.
    Spielt = true;
    Feld.Modell->SetzeZeilen(Zeilen);
    Spielt = false;
    Bekannt[Station] = Zeilen;
    const int Zahl = Feld.Modell->rowCount();
    Feld.GruppenTabelle->setFocus();
    if (Zahl > 0) {
        Feld.GruppenTabelle->setCurrentIndex(
            Feld.Modell->index(std::clamp(Zeile, 0, Zahl - 1), std::clamp(Spalte, 0, 1)));
    }
    Melde(QString());
    Aktualisiere();
}

void TZugdatenDialog::Hinzufuegen(TStation Station) {
    QTableView* Gruppen = Stationen[Station].GruppenTabelle;
    TGruppenModell* Modell = Stationen[Station].Modell;
    if (Modell->rowCount() >= static_cast<int>(MaxGruppen)) {
        const QString Grund =
            QStringLiteral("%1 ist voll: Höchstens %2 Wagengruppen je Bahnhof, es kommt keine "
                           "Gruppe dazu.")
                .arg(QString::fromStdString(StationsName(Station)))
                .arg(MaxGruppen);
        Melde(Grund);
        Gruppentabelle(Gruppen)->HalteTippenZurueck([this, Grund] { Melde(Grund); });
        return;
    }
    const int Aktuell = Gruppen->currentIndex().row();
    const int Zeile = Aktuell < 0 ? Modell->rowCount() : Aktuell + 1;
    Modell->insertRow(Zeile);
    Gruppen->setFocus();
    Gruppen->setCurrentIndex(Modell->index(Zeile, TypSpalte));
    Gruppen->edit(Modell->index(Zeile, TypSpalte));
    Melde(QString());
    Aktualisiere();
}

void TZugdatenDialog::Entfernen(TStation Station) {
    QTableView* Gruppen = Stationen[Station].GruppenTabelle;
    TGruppenModell* Modell = Stationen[Station].Modell;
    const int Zeile = Gruppen->currentIndex().row();
    if (Zeile < 0) {
        return;
    }
    const int Spalte = Gruppen->currentIndex().column();
    Modell->removeRow(Zeile);
    if (Modell->rowCount() > 0) {
        Gruppen->setCurrentIndex(
            Modell->index(std::min(Zeile, Modell->rowCount() - 1), std::max(Spalte, 0)));
    }
    Melde(QString());
    Aktualisiere();
}

void TZugdatenDialog::Verschiebe(TStation Station, int Richtung) {
    QTableView* Gruppen = Stationen[Station].GruppenTabelle;
    TGruppenModell* Modell = Stationen[Station].Modell;
    const int Zeile = Gruppen->currentIndex().row();
    const int Ziel = Zeile + Richtung;
    if (Zeile < 0 || Ziel < 0 || Ziel >= Modell->rowCount()) {
        return;
    }
    const int Spalte = Gruppen->currentIndex().column();
    // Downwards the model counts the target before the move: one row further.
    Modell->moveRow(QModelIndex(), Zeile, QModelIndex(), Richtung > 0 ? Ziel + 1 : Ziel);
    Gruppen->setCurrentIndex(Modell->index(Ziel, std::max(Spalte, 0)));
    Melde(QString());
    Aktualisiere();
}

void TZugdatenDialog::Aktualisiere() {
    const TAufgabe Stand = Aufgabe();
    QStringList Meldungen;
    bool Vollstaendig = true;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        TStationsFeld& Feld = Stationen[s];
        const std::vector<TGruppenZeile>& Zeilen = Feld.Modell->Zeilen();
        const int Aktuell = Feld.GruppenTabelle->currentIndex().row();
        const bool Voll = Zeilen.size() >= MaxGruppen;
        Feld.HinzufuegenButton->setEnabled(!Voll);
        Feld.EntfernenButton->setEnabled(Aktuell >= 0);
        Feld.NachObenButton->setEnabled(Aktuell > 0);
        Feld.NachUntenButton->setEnabled(Aktuell >= 0 &&
                                         static_cast<std::size_t>(Aktuell) + 1 < Zeilen.size());
        const QString Grenze = QStringLiteral("Höchstens %1 Wagengruppen je Bahnhof: mehr kann "
                                              "eine Zugdaten-Datei nicht enthalten.")
                                   .arg(MaxGruppen);
        Feld.HinzufuegenButton->setToolTip(
            Voll ? Grenze : QStringLiteral("Gruppe hinter der gewählten einfügen (Einfg)"));
        // Full: one short line, the reason in its tip; the table keeps the room.
        Feld.BelegungLabel->setText(
            Voll ? QStringLiteral("%1 von %1 Gruppen: voll").arg(MaxGruppen)
                 : QStringLiteral("%1 von %2 Gruppen").arg(Zeilen.size()).arg(MaxGruppen));
        Feld.BelegungLabel->setToolTip(Voll ? Grenze : QString());

        // Missing values: marked in the table by the model, named below, and shown as ? in the
        // summary.
        QString Text;
        for (std::size_t z = 0; z < Zeilen.size(); ++z) {
            const TGruppenZeile& Zeile = Zeilen[z];
            for (const bool Typ : {true, false}) {
                if (Typ ? Zeile.Typ == 0 : !Zeile.Anzahl) {
                    Meldungen << QStringLiteral("%1, Gruppe %2: %3 fehlt.")
                                     .arg(QString::fromStdString(StationsName(s)))
                                     .arg(z + 1)
                                     .arg(Typ ? QStringLiteral("der Typ")
                                              : QStringLiteral("die Anzahl"));
                }
            }
            Text += (Zeile.Typ != 0 ? QString(QChar(Zeile.Typ)) : QStringLiteral("?")) +
                    (Zeile.Anzahl ? QString::number(*Zeile.Anzahl) : QStringLiteral("?")) +
                    QLatin1Char(' ');
        }
        if (Feld.Modell->IstVollstaendig()) {
            Text = QString::fromStdString(Stand.ZugText(s));
        } else {
            Vollstaendig = false;
        }
        Feld.ZugTextLabel->setText(Text);
    }
    if (Vollstaendig) {
        for (const std::string& Warnung : Stand.Warnungen()) {
            Meldungen << QString::fromStdString(Warnung);
        }
    }
    WarnungLabel->setText(Meldungen.join(QLatin1Char('\n')));
    Knoepfe->button(QDialogButtonBox::Ok)->setEnabled(Vollstaendig);
}
