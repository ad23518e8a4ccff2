// "Zugdaten bearbeiten": the groups of the four stations as tables to edit, with each station's
// summary and the table's warnings shown while typing. The dialog edits a copy; what becomes of
// the result is the window's business.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "planner/zugtabelle.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TZugdatenDialog : public QDialog {
    Q_OBJECT

public:
    TZugdatenDialog(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                    QWidget* Eltern = nullptr);

    // The edited table; only complete while every group has a type and a count.
    bool IstVollstaendig() const;
    TZugTabelle Tabelle() const;
    TGruppenAnzahl Anzahl() const;

    void accept() override;

    // Columns of a station's table.
    static constexpr int TypSpalte = 0;
    static constexpr int AnzahlSpalte = 1;
    // Shown under a field that refused a key.
    static inline const QString TypHinweis =
        QStringLiteral("Ein Typ ist ein Buchstabe von A bis Z.");
    static inline const QString AnzahlHinweis =
        QStringLiteral("Eine Anzahl ist eine ganze Zahl von 0 bis 4294967295.");

    struct TStationsFeld {
        QTableWidget* GruppenTabelle;
        QPushButton* HinzufuegenButton;
        QPushButton* EntfernenButton;
        QPushButton* NachObenButton;
        QPushButton* NachUntenButton;
        QLabel* BelegungLabel; // how many groups, or why no more fit
        QLabel* ZugTextLabel;  // the summary as the window will show it
    };
    std::array<TStationsFeld, StationenAnzahl> Stationen;
    QLabel* WarnungLabel;
    QDialogButtonBox* Knoepfe;

private:
    void Hinzufuegen(TStation Station);
    void Entfernen(TStation Station);
    void Verschiebe(TStation Station, int Richtung);
    // Summaries, group counts, warnings and the state of every button, after any change.
    void Aktualisiere();

    TZugTabelle Ausgang; // slots behind the new counts keep what they held
};
