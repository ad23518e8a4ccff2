// The window's commands that make and keep train data: "Neu", "Zugdaten bearbeiten...",
// "Speichern" and "Speichern unter...", and the question before unsaved changes are lost. It
// changes the document's file side: what the file held and whether the table still equals it.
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
    // Works on Dokument, in Form's commands. Ordner names the folder that a save of a table
    // from no file starts in.
    TZugdatenBearbeitung(TGleisortForm& Form, TDokument& Dokument, std::function<QString()> Ordner);

    QAction* NeuAction;
    QAction* BearbeitenAction;
    QAction* SpeichernAction;
    QAction* SpeichernUnterAction;
    QFileDialog* ZugdatenSaveDialog;

    // The file the loaded table came from or was saved to last; empty before the first load
    // and after "Neu".
    QString Datei() const { return Dokument.Datei(); }
    // The loaded table differs from its file (after "Neu": from the empty table).
    bool IstGeaendert() const { return Dokument.IstGeaendert(); }

    // Before the loaded table is replaced or the window closes: with unsaved changes asks
    // whether to save them. False when the user cancels or the save does not succeed; the
    // command that asked then does nothing.
    bool DarfVerwerfen();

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

private:
    // The dialog on this table; on OK its table becomes the loaded task. A new table belongs
    // to no file, and its unsaved changes are those against the empty table.
    void Bearbeite(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl, TStation Station,
                   bool NeueTabelle);
    bool SpeichereNach(const QString& Pfad);
    // Before a save into the table's own file: asks when the file changed on disk since it was
    // read or saved, or holds more than a save writes back. False: do not save.
    bool DarfUeberschreiben(const QString& Voll, const std::string& Name);

    TGleisortForm& Form;
    TSpeichern SpeichernImKern;
    TDokument& Dokument;
    std::function<QString()> Ordner;
};
