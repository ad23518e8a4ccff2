/*
 * Builds the two German help texts as rich text for whoever displays them. Both functions are
 * stateless: each call returns a QString made from literals fixed at compile time, so they can be
 * called in any order. The format description is entirely constant, while the about text fills
 * three placeholders with the program title, the build's version and the version of Qt.
 */
#include "ui/hilfetexte.h"

#include <QtGlobal>

#include "ui/programmname.h"

#ifndef GLEISORT_VERSION
// Used only when the build defines no version. A definition from the build must be a quoted string
// literal too, because QStringLiteral below accepts nothing else.
#define GLEISORT_VERSION "0"
#endif

// Limits, station names and the menu and button captions are plain prose here, tied to no
// constant, so a change to any of them elsewhere has to be repeated in this text by hand. The
// example balances: arriving A3, B2 and C4 equal the departing A3, B2 and C1 + C3. Changing a
// count means changing the summary before it and the plan figure after it as well.
QString DateiformatText() {
    // The adjacent literals join with nothing between them, so a prose line needs its own trailing
    // blank, and the lines inside the pre element need their \n.
    return QStringLiteral(
        "<h3>Zugdaten-Dateien</h3>"
        "<p>Eine Zugdaten-Datei ist eine Textdatei (Endung <tt>.txt</tt>) mit bis zu vier "
        "Blöcken in fester Reihenfolge: die ankommenden Züge aus <b>Produdorf</b> und aus "
        "<b>Herställen</b>, dann der Bedarf der abfahrenden Züge nach <b>Konsuweiler</b> und "
        "nach <b>Verberau</b>. Allein die Stelle eines Blocks bestimmt seinen Bahnhof. "
        "Die Zeilen dürfen wie unter Windows oder wie unter Linux enden.</p>"
        "<p>Ein Block besteht aus</p>"
        "<ul>"
        "<li>einer <b>Kopfzeile</b> mit beliebigem, nicht leerem Text (meist dem "
        "Bahnhofsnamen); eine leere Zeile an ihrer Stelle beendet die Datei,</li>"
        "<li>bis zu <b>40 Wagengruppen</b>, jede als Zeile mit dem Wagentyp (ein "
        "Großbuchstabe A bis Z am Zeilenanfang, der Rest der Zeile zählt nicht) und der "
        "Anzahl der Wagen ab der nächsten Zeile; bei Produdorf und Herställen ist das die "
        "Anzahl im Zug, bei Konsuweiler und Verberau die Anzahl, die der Zug braucht,</li>"
        "<li>einer <b>Endzeile</b>, die nicht mit einem Großbuchstaben beginnt, zum "
        "Beispiel leer oder <tt>-</tt>.</li>"
        "</ul>"
        "<p>Eine Anzahl ist eine ganze Zahl von 0 bis 4294967295. Ältere Dateien dürfen "
        "auch ein Vorzeichen oder eine Hexadezimalzahl (mit <tt>$</tt> oder <tt>0x</tt> "
        "davor) enthalten; eine negative Zahl ergibt dabei eine riesige Anzahl (-1 wird zu "
        "4294967295), also besser nur Ziffern schreiben. Ein Dateiende-Zeichen, wie alte "
        "DOS-Programme es schreiben, beendet die Daten. Mehr als vier Blöcke oder mehr als "
        "40 Gruppen in einem Block weist das Programm ab, ebenso eine Anzahl, die keine Zahl "
        "ist; die Meldung nennt dann die Zeile und den Block. Ein Bahnhof, dessen Block die "
        "Datei nicht hat, hat keine Gruppen.</p>"
        "<p>Beispiel (<tt>examples/beispiel.txt</tt>): Produdorf bringt drei Wagen vom Typ A "
        "und zwei vom Typ B, Herställen vier vom Typ C; Konsuweiler braucht A3 und C1, "
        "Verberau B2 und C3.</p>"
        "<pre>"
        "Produdorf\n"
        "A\n"
        "3\n"
        "B\n"
        "2\n"
        "\n"
        "Herställen\n"
        "C\n"
        "4\n"
        "-\n"
        "Konsuweiler\n"
        "A\n"
        "3\n"
        "C\n"
        "1\n"
        "\n"
        "Verberau\n"
        "B\n"
        "2\n"
        "C\n"
        "3\n"
        "</pre>"
        "<p>Nach „Daten laden“ zeigt das Fenster A3 B2, C4, A3 C1 und B2 C3; "
        "„Kopplungen berechnen“ findet dafür einen Plan mit 4 Koppelvorgängen.</p>"
        "<p>Zugdaten lassen sich auch im Programm eingeben und ändern („Datei → Neu“, "
        "„Datei → Zugdaten bearbeiten...“). Gespeichert werden sie immer in derselben Form: "
        "alle vier Blöcke, als Kopfzeile der Bahnhofsname, je Gruppe eine Zeile mit dem "
        "Buchstaben und eine mit der Anzahl (nur Ziffern), nach jedem Block eine leere Zeile, "
        "mit Zeilenenden wie unter Windows. Enthält die Datei mehr als das oder steht es anders "
        "darin, fragt das erste "
        "Speichern in sie, bevor es das überschreibt.</p>");
}

QString UeberText() {
    // One arg call with three strings replaces all markers in a single pass, so a percent sign in
    // an inserted value is not taken for a marker. qVersion() reports the Qt library loaded at run
    // time, which can differ from the one compiled against.
    return QStringLiteral(
               "<h3>%1 %2</h3>"
               "<p>Plant eine Rangieraufgabe im Bahnhof Mittelstadt: Zwei Güterzüge kommen an "
               "(aus Produdorf und aus Herställen), zwei fahren ab (nach Konsuweiler und nach "
               "Verberau). Gleisort lädt die Zugdaten und sucht für beide Zuordnungen der "
               "Lokomotiven den Plan mit den wenigsten Koppelvorgängen.</p>"
               "<p>Lizenz: MIT. Das Programm wird ohne jede Gewährleistung bereitgestellt.</p>"
               "<p>Erstellt mit Qt %3.</p>")
        .arg(ProgrammTitel, QStringLiteral(GLEISORT_VERSION), QString::fromLatin1(qVersion()));
}
