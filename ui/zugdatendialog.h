// "Zugdaten bearbeiten": the groups of the four stations as tables to edit, with each station's
// summary and the table's warnings shown while typing. The dialog edits a copy held as values, one
// model per station (ui/gruppenmodell.h); its result is a task, and what becomes of it is the
// window's business. Nothing typed is dropped without a question, and a key or
// a paste that the table refuses says why in the hint line.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <array>

#include <vector>

#include "planner/aufgabe.h"
#include "planner/zugtabelle.h"
#include "ui/gruppenmodell.h"

class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QKeySequence;
class QLabel;
class QPushButton;
class QScreen;
class QScrollArea;
class QTableView;
class QUndoStack;

class TZugdatenDialog : public QDialog {
    Q_OBJECT

public:
    explicit TZugdatenDialog(const TAufgabe& Vorlage, QWidget* Eltern = nullptr);

    // The edited task; only complete while every group has a type and a count. Slots behind
    // the new group counts keep what they held.
    bool IstVollstaendig() const;
    TAufgabe Aufgabe() const;

    // The table differs from the one the dialog opened with.
    bool IstGeaendert() const;

    void accept() override;
    // Abbrechen, Esc, the window's close button: with changes asks first.
    void reject() override;
    void done(int Ergebnis) override;

protected:
    void showEvent(QShowEvent* Ereignis) override;

public:
    // Columns of a station's table.
    static constexpr int TypSpalte = TGruppenModell::TypSpalte;
    static constexpr int AnzahlSpalte = TGruppenModell::AnzahlSpalte;
    // Shown under a field that refused a key or a paste, and in the hint line.
    static inline const QString TypHinweis =
        QStringLiteral("Ein Typ ist ein Buchstabe von A bis Z.");
    static inline const QString AnzahlHinweis =
        QStringLiteral("Eine Anzahl ist eine ganze Zahl von 0 bis 4294967295.");
    static inline const QString VerwerfenFrage =
        QStringLiteral("Die Zugdaten in diesem Dialog wurden geändert. Änderungen verwerfen?");
    // Where the dialog's size is kept from one opening to the next.
    static inline const QString GroesseSchluessel = QStringLiteral("Zugdatendialog/Groesse");

    struct TStationsFeld {
        QLabel* TitelLabel; // with the mnemonic that reaches the table
        QTableView* GruppenTabelle;
        TGruppenModell* Modell; // the station's groups, which the table shows
        QPushButton* HinzufuegenButton;
        QPushButton* EntfernenButton;
        QPushButton* NachObenButton;
        QPushButton* NachUntenButton;
        QLabel* BelegungLabel; // how many groups, or why no more fit
        QLabel* ZugTextLabel;  // the summary as the window will show it
    };
    std::array<TStationsFeld, StationenAnzahl> Stationen;
    QLabel* WarnungLabel;
    QLabel* HinweisLabel; // why the last key or paste was refused
    QDialogButtonBox* Knoepfe;
    // Every change of a cell, every insert, removal and move, to be taken back (Strg+Z) and
    // done again (Strg+Umschalt+Z, Strg+Y). What is typed into one open field is one step.
    QUndoStack* Verlauf;
    QPushButton* RueckgaengigButton;
    QPushButton* WiederholenButton;

private:
    // Steps of building the dialog. A station's column: its table, buttons and texts in Raster,
    // then their connections.
    void BaueStation(TStation Station, const TAufgabe& Vorlage, QGridLayout* Raster, bool Knapp,
                     int Wunschzeilen);
    // The station's title and table with its model, holding Vorlage's groups.
    void BaueTabelle(TStation Station, const TAufgabe& Vorlage, bool Knapp, int Wunschzeilen);
    // The station's buttons, keys and model to the dialog's commands, hints and history.
    void VerbindeStation(TStation Station);
    // WarnungLabel in its scroll area, which is returned, and HinweisLabel.
    QScrollArea* BaueMeldungen(const QScreen* Schirm);
    // Verlauf with its two buttons, the hint line and OK and Abbrechen, in one row.
    QHBoxLayout* BaueFuss();
    // Knopf and a key of the dialog do Tun in Verlauf, usable while Frei says so.
    void BindeVerlaufKnopf(QPushButton* Knopf, const QList<QKeySequence>& Tasten,
                           void (QUndoStack::*Tun)(), void (QUndoStack::*Frei)(bool));
    // Tab from table to table, then over the buttons to the button box.
    void SetzeTabfolge(QWidget* Rollbereich);

    void Hinzufuegen(TStation Station);
    void Entfernen(TStation Station);
    void Verschiebe(TStation Station, int Richtung);
    // Summaries, group counts, warnings and the state of every button, after any change.
    void Aktualisiere();
    void Melde(const QString& Hinweis);
    // A station's rows changed: the step goes into Verlauf. Zeile and Spalte: the cell it changed.
    void Festhalten(TStation Station, int Zeile, int Spalte, bool Zelle);
    // Puts a station's rows back as a step of Verlauf left them, the cell it changed current.
    void Zurueckspielen(TStation Station, const std::vector<TGruppenZeile>& Zeilen, int Zeile,
                        int Spalte);
    // Large enough for the fullest station, as far as the screen leaves room; a size the user
    // chose earlier wins, again within the screen.
    void SetzeAnfangsgroesse();
    // Moves a frame that reaches past the screen's free area back into it, smaller if need be.
    void PasseInDenSchirm();

    TZugTabelle Ausgang; // slots behind the new counts keep what they held
    QSize Wunschgroesse;
    // The size the dialog last gave itself: a size other than this at the end is the user's.
    QSize EigeneGroesse;
    QSize Rahmen; // what the window manager adds around the dialog, known or estimated
    // Every station's groups at the start: what IstGeaendert compares with.
    std::array<std::vector<TGruppenZeile>, StationenAnzahl> Ausgangszeilen;
    // Every station's rows after the last step that Verlauf knows of.
    std::array<std::vector<TGruppenZeile>, StationenAnzahl> Bekannt;
    bool Spielt = false; // Verlauf puts rows back; that is no new step
    int FeldNummer = 0;  // counts the fields opened: one field's keys merge into one step
};
