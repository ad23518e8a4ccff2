/*
 * Runs a command and turns what it throws into a message box, so that a failed command does not
 * throw through Qt's event handling. FuehreAus chooses the texts by the exception's type, and
 * ZeigeFehler builds the box from those that are not empty and waits until it is closed.
 */
#include "ui/fehlerbox.h"

#include <QDir>
#include <QMessageBox>
#include <QStringList>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "planner/programm.h"
#include "trainfile/zugdaten.h"
#include "ui/dateiname.h"
#include "ui/programmname.h"

namespace {

const QString Abgebrochen =
    QStringLiteral("Der Befehl wurde wegen eines unerwarteten Fehlers abgebrochen.");

} // namespace

void FuehreAus(QWidget* Eltern, const QString& Datei, const std::function<void()>& Befehl) {
    try {
        // The first handler that fits wins. std::bad_alloc and std::system_error derive from
        // std::exception, so their handlers must stay above that one.
        Befehl();
    } catch (const TEAFehler& Fehler) {
        const std::string Ort = Fehlerort(Fehler);
        ZeigeFehler(Eltern, QString::fromStdString(MitPunkt(Fehler.what())), {},
                    Ort.empty() ? QString() : QString::fromStdString(Ort) + QLatin1Char('.'),
                    Datei);
    } catch (const std::bad_alloc&) {
        ZeigeFehler(Eltern, QStringLiteral("Zu wenig Arbeitsspeicher."), {}, {}, Datei);
    } catch (const std::system_error& Fehler) {
        // The system's reason in German, not its English text.
        const bool VomSystem = Fehler.code().category() == std::system_category() ||
                               Fehler.code().category() == std::generic_category();
        // Only codes of these two categories go to Systemfehler by their number; in another
        // category the same number can mean a different error, so the exception's own text is
        // shown.
        ZeigeFehler(
            Eltern, Abgebrochen,
            VomSystem ? QString::fromStdString(MitPunkt(Systemfehler(Fehler.code().value()).what()))
                      : QString::fromLocal8Bit(Fehler.what()),
            {}, Datei);
    } catch (const std::exception& Fehler) {
        ZeigeFehler(Eltern, Abgebrochen, QString::fromLocal8Bit(Fehler.what()), {}, Datei);
    } catch (...) {
        ZeigeFehler(Eltern, Abgebrochen, {}, {}, Datei);
    }
}

void ZeigeFehler(QWidget* Eltern, const QString& Meldung, const QString& Einzelheiten,
                 const QString& Ort, const QString& Datei) {
    QMessageBox Box(QMessageBox::Critical, ProgrammTitel, Meldung, QMessageBox::Ok, Eltern);
    // Under the message where in the file it stopped making sense, then the file.
    QStringList Darunter;
    if (!Ort.isEmpty()) {
        Darunter << Ort;
    }
    if (!Datei.isEmpty()) {
        // The name may hold lone surrogates for kept bytes, which are replaced for display.
        Darunter
            << QStringLiteral("Datei: %1").arg(DateinameZumZeigen(QDir::toNativeSeparators(Datei)));
    }
    if (!Darunter.isEmpty()) {
        Box.setInformativeText(Darunter.join(QLatin1Char('\n')));
    }
    // A detailed text makes QMessageBox add a button that unfolds it, so it is set only when there
    // is one.
    if (!Einzelheiten.isEmpty()) {
        Box.setDetailedText(Einzelheiten);
    }
    Box.exec();
}
