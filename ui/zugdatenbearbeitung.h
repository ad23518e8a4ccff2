// The window's commands that make and keep train data: "Neu", "Zugdaten bearbeiten...",
// "Speichern" and "Speichern unter...", and the question before unsaved changes are lost. It
// knows which file the loaded table belongs to and whether the table still equals that file.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"

class QAction;
class QFileDialog;
class TGleisortForm;

class TZugdatenBearbeitung : public QObject {
    Q_OBJECT

public:
    // Hooks itself to the window's summary labels and to every new task the window shows.
    explicit TZugdatenBearbeitung(TGleisortForm& Form);

    QAction* NeuAction;
    QAction* BearbeitenAction;
    QAction* SpeichernAction;
    QAction* SpeichernUnterAction;
    QFileDialog* ZugdatenSaveDialog;

    // The file the loaded table came from or was saved to last; empty before the first load
    // and after "Neu".
    QString Datei() const { return AktuelleDatei; }
    // The loaded table differs from its file (after "Neu": from the empty table).
    bool IstGeaendert() const;

    // Before the loaded table is replaced or the window closes: with unsaved changes asks
    // whether to save them. False when the user cancels or the save does not succeed; the
    // command that asked then does nothing.
    bool DarfVerwerfen();

    // A load has read its file, whose table is the loaded task now: what the file held, for the
    // questions before the first save into it.
    void DateiGelesen(const TDateiStand& Gelesen);

    // What a save calls in the core; tests hand in their own to reach failures.
    using TSpeichern = std::function<void(const std::string& Pfad, const TZugTabelle& Tabelle,
                                          const TGruppenAnzahl& Anzahl)>;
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
    QString AktuelleDatei;
    // The table as its file holds it; what IstGeaendert compares with.
    TZugTabelle Referenz;
    TGruppenAnzahl ReferenzAnzahl;
    bool EigeneUebernahme = false;
    // What the file held when it was read or saved last, and what a save would not give back
    // of it (empty: nothing).
    TDateiStand Stand;
    std::string Abweichend;
};
