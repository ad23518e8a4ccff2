/*
 * An editable two-column table model over the groups of one station, a type letter and a count in
 * each row, with the two parsers for typed text. The constructor copies the rows, so edits change
 * Gruppen and not the table passed in. Typed text reaches setData, which stores it or refuses it
 * with Abgelehnt; a missing value is allowed, coloured by data and reported by IstVollstaendig.
 * Every change of rows runs between the begin and end calls by which views keep their indexes
 * right.
 */
#include "ui/gruppenmodell.h"

#include <QColor>
#include <limits>

// Takes one ASCII letter and folds it to upper case, so 'c' gives 'C' and 'ä' is refused. The
// result is never 0, which stays free to mark a missing type.
std::optional<char> LiesTyp(QStringView Text) {
    if (Text.size() != 1) {
        return std::nullopt;
    }
    const char16_t c = Text[0].unicode();
    if (c >= u'a' && c <= u'z') {
        return static_cast<char>(c - u'a' + 'A');
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char>(c);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> LiesAnzahl(QStringView Text) {
    if (Text.isEmpty()) {
        return std::nullopt;
    }
    for (QChar c : Text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    qsizetype Null = 0;
    // Stops before the last character, so "007" becomes "7" and "000" still leaves "0" to convert.
    while (Null + 1 < Text.size() && Text[Null] == u'0') {
        ++Null;
    }
    // More than ten digits after the zeros can only be too large, however many there are.
    const QStringView Ziffern = Text.mid(Null);
    bool Gelesen = false;
    // Ten digits always fit in qulonglong, so the range check sees the true value: 4294967295
    // passes, 4294967296 does not. For longer text Gelesen stays false and the 0 is not taken for
    // a count.
    const qulonglong Wert = Ziffern.size() <= 10 ? Ziffern.toULongLong(&Gelesen) : 0;
    if (!Gelesen || Wert > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(Wert);
}

TGruppenModell::TGruppenModell(const TZugTabelle& Tabelle, TStation Station, std::uint32_t Anzahl,
                               QObject* Eltern)
    : QAbstractTableModel(Eltern) {
    for (std::uint32_t g = 0; g < Anzahl && g < MaxGruppen; ++g) {
        Gruppen.push_back({Tabelle[Station][g].Typ, Tabelle[Station][g].Anzahl});
    }
}

// An empty list counts as complete.
bool TGruppenModell::IstVollstaendig() const {
    for (const TGruppenZeile& Zeile : Gruppen) {
        if (!Zeile.IstVollstaendig()) {
            return false;
        }
    }
    return true;
}

int TGruppenModell::rowCount(const QModelIndex& Eltern) const {
    return Eltern.isValid() ? 0 : static_cast<int>(Gruppen.size());
}

int TGruppenModell::columnCount(const QModelIndex& Eltern) const {
    return Eltern.isValid() ? 0 : 2;
}

QVariant TGruppenModell::data(const QModelIndex& Index, int Rolle) const {
    // Also checks row and column against the current size, which keeps the unchecked access to
    // Gruppen in range.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const TGruppenZeile& Zeile = Gruppen[static_cast<std::size_t>(Index.row())];
    const bool Typ = Index.column() == TypSpalte;
    // A count of 0 is a value and not missing, unlike a type of 0.
    const bool Fehlt = Typ ? Zeile.Typ == 0 : !Zeile.Anzahl.has_value();
    switch (Rolle) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (Fehlt) {
            return QString();
        }
        return Typ ? QString(QChar(Zeile.Typ)) : QString::number(*Zeile.Anzahl);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Typ ? Qt::Alignment(Qt::AlignCenter)
                                       : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A missing value stands out until it is typed.
        return Fehlt ? QVariant(QColor(0xff, 0xd8, 0xd0)) : QVariant();
    default:
        return {};
    }
}

QVariant TGruppenModell::headerData(int Abschnitt, Qt::Orientation Richtung, int Rolle) const {
    if (Richtung == Qt::Horizontal && Rolle == Qt::DisplayRole) {
        return Abschnitt == TypSpalte ? QStringLiteral("Typ") : QStringLiteral("Anzahl");
    }
    // The rows numbered from 1, as the groups are in every message.
    return QAbstractTableModel::headerData(Abschnitt, Richtung, Rolle);
}

Qt::ItemFlags TGruppenModell::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TGruppenModell::setData(const QModelIndex& Index, const QVariant& Wert, int Rolle) {
    if (Rolle != Qt::EditRole || !checkIndex(Index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const QString Text = Wert.toString();
    // Changes a copy, so refused text leaves the row as it was.
    TGruppenZeile Neu = Gruppen[static_cast<std::size_t>(Index.row())];
    if (Index.column() == TypSpalte) {
        const std::optional<char> Typ = LiesTyp(Text);
        if (!Text.isEmpty() && !Typ) {
            emit Abgelehnt(Index);
            return false;
        }
        Neu.Typ = Typ.value_or(0);
    } else {
        const std::optional<std::uint32_t> Anzahl = LiesAnzahl(Text);
        if (!Text.isEmpty() && !Anzahl) {
            emit Abgelehnt(Index);
            return false;
        }
        Neu.Anzahl = Anzahl;
    }
    TGruppenZeile& Alt = Gruppen[static_cast<std::size_t>(Index.row())];
    // Typing "05" over 5 changes nothing and sends no signal, but still counts as accepted. The
    // background role is included because filling or clearing a cell changes its colour.
    if (Neu != Alt) {
        Alt = Neu;
        emit dataChanged(Index, Index, {Qt::DisplayRole, Qt::EditRole, Qt::BackgroundRole});
    }
    return true;
}

bool TGruppenModell::insertRows(int Zeile, int Anzahl, const QModelIndex& Eltern) {
    // All rows fit or none is inserted. Anzahl < 1 is tested before the cast, which would turn a
    // negative number into a huge one.
    if (Eltern.isValid() || Zeile < 0 || Zeile > rowCount() || Anzahl < 1 ||
        Gruppen.size() + static_cast<std::size_t>(Anzahl) > MaxGruppen) {
        return false;
    }
    // The last row is inclusive: three rows at 2 are announced as 2 to 4.
    beginInsertRows(Eltern, Zeile, Zeile + Anzahl - 1);
    Gruppen.insert(Gruppen.begin() + Zeile, static_cast<std::size_t>(Anzahl), TGruppenZeile{});
    endInsertRows();
    return true;
}

bool TGruppenModell::removeRows(int Zeile, int Anzahl, const QModelIndex& Eltern) {
    if (Eltern.isValid() || Zeile < 0 || Anzahl < 1 || Zeile + Anzahl > rowCount()) {
        return false;
    }
    beginRemoveRows(Eltern, Zeile, Zeile + Anzahl - 1);
    Gruppen.erase(Gruppen.begin() + Zeile, Gruppen.begin() + Zeile + Anzahl);
    endRemoveRows();
    return true;
}

bool TGruppenModell::moveRows(const QModelIndex& QuellEltern, int Quelle, int Anzahl,
                              const QModelIndex& ZielEltern, int Ziel) {
    // A target within the block or at its edges would move nothing, and beginMoveRows forbids it:
    // for rows 2 and 3, Ziel 2, 3 and 4 are refused.
    if (QuellEltern.isValid() || ZielEltern.isValid() || Quelle < 0 || Anzahl < 1 ||
        Quelle + Anzahl > rowCount() || Ziel < 0 || Ziel > rowCount() ||
        (Ziel >= Quelle && Ziel <= Quelle + Anzahl)) {
        return false;
    }
    beginMoveRows(QuellEltern, Quelle, Quelle + Anzahl - 1, ZielEltern, Ziel);
    // Ziel counts rows before the move, as beginMoveRows does.
    const auto Anfang = Gruppen.begin() + Quelle;
    if (Ziel < Quelle) {
        std::rotate(Gruppen.begin() + Ziel, Anfang, Anfang + Anzahl);
    } else {
        // With A B C D, moving row 0 to Ziel 3 gives B C A D: A lands before D, at row 2.
        std::rotate(Anfang, Anfang + Anzahl, Gruppen.begin() + Ziel);
    }
    endMoveRows();
    return true;
}

// Rows beyond MaxGruppen are cut off the end. The reset invalidates the indexes that views hold,
// selection included.
void TGruppenModell::SetzeZeilen(std::vector<TGruppenZeile> Neu) {
    if (Neu.size() > MaxGruppen) {
        Neu.resize(MaxGruppen);
    }
    beginResetModel();
    Gruppen = std::move(Neu);
    endResetModel();
}
