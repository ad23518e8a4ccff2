// One station's groups in the edit dialog, held as the core's values: a row per group with its
// type letter and count. A cell's text exists only for display and editing; an edit arrives as
// text and is checked once, here, before it becomes a value.
#pragma once

#include <QAbstractTableModel>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

#include "planner/zugtabelle.h"

// A group as it stands while the user types: its type or its count may still be missing.
struct TGruppenZeile {
    char Typ = 0; // a capital letter A to Z, or 0 while none is typed
    std::optional<std::uint32_t> Anzahl;

    bool IstVollstaendig() const { return Typ != 0 && Anzahl.has_value(); }
    friend bool operator==(const TGruppenZeile&, const TGruppenZeile&) = default;
};

// One letter a to z or A to Z, as its capital; nothing else is a type.
std::optional<char> LiesTyp(QStringView Text);
// Digits only, up to the largest count a group can hold; leading zeros count for nothing.
std::optional<std::uint32_t> LiesAnzahl(QStringView Text);

class TGruppenModell : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int TypSpalte = 0;
    static constexpr int AnzahlSpalte = 1;

    // The station's first Anzahl groups of Tabelle.
    TGruppenModell(const TZugTabelle& Tabelle, TStation Station, std::uint32_t Anzahl,
                   QObject* Eltern = nullptr);

    const std::vector<TGruppenZeile>& Zeilen() const { return Gruppen; }
    bool IstVollstaendig() const;

    int rowCount(const QModelIndex& Eltern = QModelIndex()) const override;
    int columnCount(const QModelIndex& Eltern = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Rolle = Qt::DisplayRole) const override;
    QVariant headerData(int Abschnitt, Qt::Orientation Richtung,
                        int Rolle = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    // Takes a cell's text (or any value whose text it is): empty for a missing value, otherwise a
    // type or a count. Anything else is refused, the cell keeps its value and Abgelehnt says so.
    // The value already held changes nothing and signals nothing.
    bool setData(const QModelIndex& Index, const QVariant& Wert, int Rolle = Qt::EditRole) override;
    // New rows are empty groups; the table holds no more than MaxGruppen.
    bool insertRows(int Zeile, int Anzahl, const QModelIndex& Eltern = QModelIndex()) override;
    bool removeRows(int Zeile, int Anzahl, const QModelIndex& Eltern = QModelIndex()) override;
    bool moveRows(const QModelIndex& QuellEltern, int Quelle, int Anzahl,
                  const QModelIndex& ZielEltern, int Ziel) override;
    // All rows at once, as an undo puts back an earlier state.
    void SetzeZeilen(std::vector<TGruppenZeile> Neu);

signals:
    void Abgelehnt(const QModelIndex& Index);

private:
    std::vector<TGruppenZeile> Gruppen;
};
