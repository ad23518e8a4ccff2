// The window's commands that make and keep train data: "Neu", "Zugdaten bearbeiten...",
// "Speichern" and "Speichern unter...", and the question before unsaved changes are lost. It
// keeps the document's file side: what the file held and whether the table still equals it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "ui/dokument.h"

class QAction;
class QFileDialog;
class TGleisortForm;

class TZugdatenBearbeitung : public QObject {
    Q_OBJECT

public:
    // Hooks itself to the window's summary labels and to every new task the window shows.
    // Keeps the file's side of Dokument: its reference, what the file held.
    TZugdatenBearbeitung(TGleisortForm& Form, TDokument& Dokument);

    QAction* NeuAction;
    QAction* BearbeitenAction;
    QAction* SpeichernAction;
    QAction* SpeichernUnterAction;
    QFileDialog* ZugdatenSaveDialog;

    // The file the loaded table came from or was saved to last; empty before the first load
    // and after "Neu".
    QString Datei() const { return Dokument.Datei; }
    // The loaded table differs from its file (after "Neu": from the empty table).
    bool IstGeaendert() const;

    // Before the loaded table is replaced or the window closes: with unsaved changes asks
    // whether to save them. False when the user cancels or the save does not succeed; the
    // command that asked then does nothing.
    bool DarfVerwerfen();

    // A load has read its file, whose table is the loaded task now: what the file held, for the
    // questions before the first save into it.
    void DateiGelesen(const TDateiStand& Gelesen);

    // What a save calls in the core; tests hand in their own to reach failures. Returns the
    // bytes the file holds now.
    using TSpeichern = std::function<std::string(
        const std::string& Pfad, const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl)>;
    void SetzeSpeichern(TSpeichern Aufruf) { SpeichernImKern = std::move(Aufruf); }

public slots:
    void Neu();
    // Opens the dialog on the loaded table, with the station's groups in front.
    void Bearbeiten(TStation Station = Produdorf);
    // True when the table is in its file afterwards.
    bool Speichern();
    bool SpeichernUnter();

protected:
    bool eventFilter(QObject* Objekt, QEvent* Ereignis) override;

private:
    // The dialog on this table; on OK its table becomes the loaded task. A new table belongs
    // to no file, and its unsaved changes are those against the empty table.
    void Bearbeite(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Station,
                   bool NeueTabelle);
    bool SpeichereNach(const QString& Pfad);
    // Before a save into the table's own file: asks when the file changed on disk since it was
    // read or saved, or holds more than a save writes back. False: do not save.
    bool DarfUeberschreiben(const QString& Voll, const std::string& Name);
    // A load or an edit made a new task: the window shows it.
    void AufgabeGezeigt(const QString& Datei);
    void MarkeSetzen();

    TGleisortForm& Form;
    TSpeichern SpeichernImKern;
    TDokument& Dokument;
    bool EigeneUebernahme = false;
};
