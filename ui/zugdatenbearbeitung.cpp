/*
 * Creates the commands for new, edit, save and save as, and carries them out on the document by
 * way of the window. Neu and Bearbeiten meet in Bearbeite, which runs the dialog and hands its
 * table over; both saves meet in SpeichereNach, which asks where needed, writes and then updates
 * the document. The saves report success, so that DarfVerwerfen can stop a command whose unsaved
 * changes were not saved after all.
 */
#include "ui/zugdatenbearbeitung.h"

#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"
#include "ui/dateidialog.h"
#include "ui/dateiname.h"
#include "ui/gleisortform.h"
#include "ui/programmname.h"
#include "ui/zugdatendialog.h"

TZugdatenBearbeitung::TZugdatenBearbeitung(TGleisortForm& Form, TDokument& Dokument,
                                           std::function<QString()> Ordner)
    : QObject(&Form), Form(Form),
      SpeichernImKern([](const std::string& Pfad, const TZugTabelle& T, const TGruppenAnzahl& A) {
          // The save used until SetzeSpeichern puts another in its place.
          return SpeichereZugdaten(Pfad, T, A);
      }),
      Dokument(Dokument), Ordner(std::move(Ordner)) {
    NeuAction = new QAction(QStringLiteral("&Neu"), this);
    NeuAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    NeuAction->setStatusTip(QStringLiteral("Neue Zugdaten eingeben"));
    connect(NeuAction, &QAction::triggered, this, &TZugdatenBearbeitung::Neu);

    BearbeitenAction = new QAction(QStringLiteral("Zugdaten b&earbeiten..."), this);
    BearbeitenAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    BearbeitenAction->setStatusTip(QStringLiteral("Die geladenen Zugdaten ändern"));
    // A lambda, as triggered also passes its checked flag, which a direct connection could hand on
    // as the station. This way the default, Produdorf, applies.
    connect(BearbeitenAction, &QAction::triggered, this, [this] { Bearbeiten(); });

    SpeichernAction = new QAction(QStringLiteral("&Speichern"), this);
    SpeichernAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SpeichernAction->setStatusTip(QStringLiteral("Die Zugdaten in ihre Datei schreiben"));
    connect(SpeichernAction, &QAction::triggered, this, &TZugdatenBearbeitung::Speichern);

    SpeichernUnterAction = new QAction(QStringLiteral("Speichern &unter..."), this);
    SpeichernUnterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SpeichernUnterAction->setStatusTip(QStringLiteral("Die Zugdaten in eine neue Datei schreiben"));
    connect(SpeichernUnterAction, &QAction::triggered, this, &TZugdatenBearbeitung::SpeichernUnter);

    ZugdatenSaveDialog = new QFileDialog(&Form, QStringLiteral("Zugdaten speichern"));
    ZugdatenSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    ZugdatenSaveDialog->setFileMode(QFileDialog::AnyFile);
    DeutscheDateiangaben(*ZugdatenSaveDialog);
    ZugdatenSaveDialog->setNameFilter(QStringLiteral("Zugdaten (*.txt)"));
    ZugdatenSaveDialog->setDefaultSuffix(QStringLiteral("txt"));
    // As with the open dialog: Return on a typed name leaves the completion's popup open.
    connect(ZugdatenSaveDialog, &QDialog::finished, this, [this] {
        for (QCompleter* Ergaenzung : ZugdatenSaveDialog->findChildren<QCompleter*>()) {
            if (Ergaenzung->popup() != nullptr) {
                Ergaenzung->popup()->hide();
            }
        }
    });
}

bool TZugdatenBearbeitung::DarfVerwerfen() {
    if (!IstGeaendert()) {
        return true;
    }
    QMessageBox Frage(QMessageBox::Warning, ProgrammTitel,
                      QStringLiteral("Die Zugdaten wurden geändert. Änderungen speichern?"),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &Form);
    // Each answer with its key: Alt+S, Alt+V, Alt+A.
    Frage.button(QMessageBox::Save)->setText(QStringLiteral("&Speichern"));
    Frage.button(QMessageBox::Discard)->setText(QStringLiteral("&Verwerfen"));
    Frage.button(QMessageBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
    Frage.setDefaultButton(QMessageBox::Save);
    Frage.setEscapeButton(QMessageBox::Cancel);
    switch (Frage.exec()) {
    case QMessageBox::Save:
        // The save's result is the answer: a cancelled file dialog or a declined overwrite gives
        // false, and the table stays loaded.
        return Speichern();
    case QMessageBox::Discard:
        return true;
    // Cancel ends here, and with it Esc, which is bound to that button.
    default:
        return false;
    }
}

void TZugdatenBearbeitung::Neu() {
    if (Form.Beschaeftigt()) {
        return; // a run or a load goes on
    }
    Form.Ausfuehren([this] {
        // Asked inside Ausfuehren. Choosing to save here reaches SpeichereNach, which calls
        // Ausfuehren again, so that function has to bear being nested.
        if (DarfVerwerfen()) {
            Bearbeite({}, {}, Produdorf, true);
        }
    });
}

void TZugdatenBearbeitung::Bearbeiten(TStation Station) {
    if (Form.Beschaeftigt()) {
        return;
    }
    Form.Ausfuehren([this, Station] {
        // No DarfVerwerfen here: the dialog starts from the loaded table with its unsaved changes,
        // so nothing is thrown away.
        Bearbeite(Dokument.Aufgabe().ZugTabelle, Dokument.Aufgabe().GruppenAnzahl, Station, false);
    });
}

// Tabelle and Anzahl may refer into the loaded task itself, which UebernimmZugdaten replaces; read
// them before that call, not after.
void TZugdatenBearbeitung::Bearbeite(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl,
                                     TStation Station, bool NeueTabelle) {
    TZugdatenDialog Dialog({Tabelle, Anzahl}, &Form);
    Dialog.Stationen[Station].GruppenTabelle->setFocus();
    if (Dialog.exec() != QDialog::Accepted) {
        return;
    }
    // Replaced whole or not at all, in the one place where a load commits too.
    Form.UebernimmZugdaten(Dialog.Aufgabe());
    // Only after OK, so that a cancelled "Neu" leaves the loaded table with its file.
    if (NeueTabelle) {
        Dokument.OhneDatei();
    }
    Form.NeueAufgabeZeigen(NeueTabelle ? QString() : Dokument.Datei());
}

bool TZugdatenBearbeitung::Speichern() {
    if (Dokument.Datei().isEmpty()) {
        return SpeichernUnter();
    }
    return SpeichereNach(Dokument.Datei());
}

bool TZugdatenBearbeitung::SpeichernUnter() {
    if (Dokument.Datei().isEmpty()) {
        // Ordner is called at each such save, so the folder is the one that holds at that moment,
        // not the one at start-up.
        ZugdatenSaveDialog->setDirectory(Ordner());
        ZugdatenSaveDialog->selectFile(QString());
    } else {
        ZugdatenSaveDialog->setDirectory(QFileInfo(Dokument.Datei()).absolutePath());
        ZugdatenSaveDialog->selectFile(Dokument.Datei());
    }
    // The dialog asks before it replaces a file that exists.
    if (ZugdatenSaveDialog->exec() != QDialog::Accepted) {
        return false;
    }
    const QStringList Dateien = ZugdatenSaveDialog->selectedFiles();
    // Picking the loaded file again does not get round DarfUeberschreiben: SpeichereNach compares
    // the path with the document's, whichever command it came from.
    return !Dateien.isEmpty() && SpeichereNach(DateinameVonQt(Dateien.first()));
}

// Asks at most one question. A file changed on disk comes first, and agreeing to overwrite it
// skips the question about lost content, which rests on what the load had found.
bool TZugdatenBearbeitung::DarfUeberschreiben(const QString& Voll, const std::string& Name) {
    const QString Anzeige = DateinameZumZeigen(QDir::toNativeSeparators(Voll));
    if (DateiVeraendert(Name, Dokument.DateiStand())) {
        QMessageBox Frage(
            QMessageBox::Warning, ProgrammTitel,
            QStringLiteral("Die Datei %1 wurde seit dem Laden verändert.").arg(Anzeige),
            QMessageBox::NoButton, &Form);
        Frage.setInformativeText(
            IstGeaendert()
                ? QStringLiteral("„Überschreiben“ ersetzt sie durch die Zugdaten hier. „Neu laden“ "
                                 "lädt sie und verwirft die Änderungen hier.")
                : QStringLiteral("„Überschreiben“ ersetzt sie durch die Zugdaten hier. „Neu laden“ "
                                 "lädt sie."));
        QPushButton* Ueberschreiben =
            Frage.addButton(QStringLiteral("Überschreiben"), QMessageBox::DestructiveRole);
        QPushButton* NeuLaden =
            Frage.addButton(QStringLiteral("Neu laden"), QMessageBox::ResetRole);
        QPushButton* Abbrechen = Frage.addButton(QMessageBox::Cancel);
        // Return and Esc both land on cancel, so a stray key neither overwrites the file nor loads
        // it over the table.
        Frage.setDefaultButton(Abbrechen);
        Frage.setEscapeButton(Abbrechen);
        Frage.exec();
        if (Frage.clickedButton() == NeuLaden) {
            // Reloading still returns false below, as the table to be saved is given up. A "Neu"
            // that was waiting for the save therefore stops too.
            Form.LadeDatei(Voll);
        }
        // Overwriting replaces what is there now, whatever the load had found in the file.
        return Frage.clickedButton() == Ueberschreiben;
    }
    // Nothing in the file that a save would lose: no question.
    if (Dokument.Abweichend().empty()) {
        return true;
    }
    QMessageBox Frage(
        QMessageBox::Warning, ProgrammTitel,
        QStringLiteral("Die Datei %1 enthält mehr als die Zugdaten oder schreibt sie "
                       "anders; beim Speichern geht das verloren. Trotzdem speichern?")
            .arg(Anzeige),
        QMessageBox::Yes | QMessageBox::No, &Form);
    Frage.setInformativeText(QString::fromStdString(MitPunkt(Dokument.Abweichend())));
    Frage.setDefaultButton(QMessageBox::No);
    Frage.setEscapeButton(QMessageBox::No);
    return Frage.exec() == QMessageBox::Yes;
}

bool TZugdatenBearbeitung::SpeichereNach(const QString& Pfad) {
    // Becomes true in the last step of the command below, so a declined question or a failure on
    // the way leaves it false.
    bool Gespeichert = false;
    // Not read again here; as a local it lives until Ausfuehren has returned, error handling
    // included.
    const TGleisortForm::TDateiImFehler Ziel(Form, AbsoluterDateiname(Pfad));
    Form.Ausfuehren([&] {
        const QString Voll = AbsoluterDateiname(Pfad);
        // The path as the system's bytes, as the loader takes it.
        const std::string Name = DateinameFuerSystem(Voll);
        // Only the table's own file is checked here; for another path the save dialog has already
        // asked about replacing. Both names are compared in full, so Pfad is made absolute first.
        if (Voll == Dokument.Datei() && !DarfUeberschreiben(Voll, Name)) {
            return;
        }
        // The write is an argument and so runs before Gespeichert. If it throws, the document is
        // not marked as saved and its changes still count as unsaved. The bytes it returns become
        // the new state that later comparisons with the file start from.
        Dokument.Gespeichert(GeschriebenerStand(SpeichernImKern(Name, Dokument.Aufgabe().ZugTabelle,
                                                                Dokument.Aufgabe().GruppenAnzahl)));
        Form.DateiGespeichert(Voll);
        Gespeichert = true;
    });
    return Gespeichert;
}
