#include "ui/plandruck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <string>
#include <vector>

#include "planner/plantext.h"
#include "planner/zugtabelle.h"
#include "trainfile/speichern.h"
#include "trainfile/zugdaten.h"
#include "ui/dateiname.h"
#include "ui/gleisbildzeichnung.h"
#include "ui/planbild.h"

namespace {

// The wagon-order line as gleisort-plan prints it.
QString WaggonfolgeText(TStation Ziel, const std::string& Folge) {
    return QString::fromStdString(WaggonfolgeZeile(Ziel, Folge));
}

// The smallest text on paper, in points; the Gleisbild's letters included.
constexpr double KleinstePunkte = 8;

// When the sheet was made, as its head and every foot say it.
QString Erstellt(const TPlanDruck& Inhalt) {
    return Inhalt.Zeitpunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Writes the sheet top to bottom and starts a new page where the next piece does not fit. A
// first pass without a painter only counts the pages, so that every page can say "Seite N von
// M"; each page carries the file, the date and that line at its foot.
class TSeiten {
public:
    TSeiten(QPagedPaintDevice& Geraet, QPainter* Maler, const TPlanDruck& Inhalt, int Gesamt)
        : Geraet(Geraet), p(Maler), Inhalt(Inhalt), Gesamt(Gesamt),
          Punkt(Geraet.logicalDpiY() / 72.0), Flaeche(0, 0, Geraet.width(), Geraet.height()) {
        Beginne();
    }

    int Seiten() const { return Seite; }

    QFont Schrift(double Punkte, bool Fett = false) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(std::max(1, static_cast<int>(Punkte * Punkt)));
        f.setBold(Fett);
        return f;
    }

    // The height of a paragraph (see Absatz).
    double AbsatzHoehe(const QString& Text, double Punkte, bool Fett = false,
                       double Einzug = 0) const {
        const QFontMetricsF fm(Schrift(Punkte, Fett), &Geraet);
        const QRectF Rahmen(0, 0, Flaeche.width() - Einzug * Punkt, 1e9);
        return std::max(fm.height(), fm.boundingRect(Rahmen, Qt::TextWordWrap,
                                                     Text.isEmpty() ? QStringLiteral(" ") : Text)
                                         .height());
    }

    // One paragraph, wrapped at the page's width; Einzug indents it, the number stands left of
    // it. Danach is the height of what must stand on the same page below it (a heading's
    // first lines or picture).
    void Absatz(const QString& Text, double Punkte, bool Fett = false, const QString& Nummer = {},
                double Einzug = 0, double Danach = 0) {
        const double Hoehe = AbsatzHoehe(Text, Punkte, Fett, Einzug);
        Platz(Hoehe + Danach);
        const double Links = Einzug * Punkt;
        if (p != nullptr) {
            p->setFont(Schrift(Punkte, Fett));
            p->setPen(Qt::black);
            if (!Nummer.isEmpty()) {
                p->drawText(QRectF(Flaeche.left(), y, Links - Punkt * 4, Hoehe),
                            Qt::AlignRight | Qt::AlignTop, Nummer);
            }
            p->drawText(QRectF(Flaeche.left() + Links, y, Flaeche.width() - Links, Hoehe),
                        Qt::TextWordWrap, Text);
        }
        y += Hoehe;
    }

    void Abstand(double Punkte) { y += Punkte * Punkt; }

    // A Gleisbild of the page's width, with a frame. Drawn at a window's size and scaled to the
    // page, so that it looks as it does on the screen; taller where long trains would otherwise
    // get letters below the smallest size on paper. The same size for every picture of a model.
    QSizeF BildGroesse(const TGleisbildModell& Modell) const {
        const QSizeF Fenster(880, 352);
        const double PunkteJePixel = Flaeche.width() / Punkt / Fenster.width();
        const double Kleinste = KleinstePunkte / PunkteJePixel;
        const QSizeF Groesse = LesbareGroesse(Modell, Fenster, Kleinste, true);
        const double Hoechstens =
            (Flaeche.height() - FussHoehe()) * Fenster.width() / Flaeche.width();
        return {Groesse.width(), std::min(Groesse.height(), Hoechstens * 0.8)};
    }
    double BildHoehe(const QSizeF& Fenster) const {
        return Flaeche.width() * Fenster.height() / Fenster.width();
    }
    // State Index of the model, drawn at Fenster (from BildGroesse).
    void Bild(const TGleisbildModell& Modell, int Index, const QSizeF& Fenster) {
        const double Hoehe = BildHoehe(Fenster);
        Platz(Hoehe);
        const QRectF r(Flaeche.left(), y, Flaeche.width(), Hoehe);
        if (p != nullptr) {
            p->save();
            p->translate(r.topLeft());
            p->scale(r.width() / Fenster.width(), r.height() / Fenster.height());
            ZeichneGleisbild(*p, QRectF(QPointF(0, 0), Fenster), Modell, Index);
            p->restore();
            p->setPen(QPen(Qt::black, Punkt * 0.5));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r);
        }
        y += Hoehe;
    }

    void Ende() { Fuss(); }

private:
    void Platz(double Hoehe) {
        if (y + Hoehe > Flaeche.bottom() - FussHoehe() && y > Flaeche.top()) {
            Fuss();
            if (p != nullptr) {
                Geraet.newPage();
            }
            ++Seite;
            Beginne();
        }
    }
    double FussHoehe() const { return 16 * Punkt; }
    void Beginne() { y = Flaeche.top(); }
    void Fuss() {
        if (p == nullptr) {
            return;
        }
        const QRectF Zeile(Flaeche.left(), Flaeche.bottom() - FussHoehe() * 0.7, Flaeche.width(),
                           FussHoehe() * 0.7);
        p->setPen(QPen(Qt::black, Punkt * 0.4));
        p->drawLine(Zeile.topLeft(), Zeile.topRight());
        p->setFont(Schrift(KleinstePunkte));
        p->drawText(Zeile, Qt::AlignLeft | Qt::AlignBottom,
                    QStringLiteral("Kopplungsplan %1, %2").arg(Inhalt.Datei, Erstellt(Inhalt)));
        p->drawText(Zeile, Qt::AlignRight | Qt::AlignBottom,
                    QStringLiteral("Seite %1 von %2").arg(Seite).arg(Gesamt));
    }

    QPagedPaintDevice& Geraet;
    QPainter* p;
    const TPlanDruck& Inhalt;
    const int Gesamt;
    const double Punkt; // device pixels per typographic point
    const QRectF Flaeche;
    double y = 0;
    int Seite = 1;
};

// The sheet, onto s.
void Schreibe(TSeiten& s, const TPlanDruck& Inhalt) {
    s.Absatz(QStringLiteral("Kopplungsplan Bahnhof Mittelstadt"), 16, true);
    s.Abstand(4);
    s.Absatz(QStringLiteral("Zugdaten: ") + Inhalt.Datei, 10);
    s.Absatz(QStringLiteral("Erstellt: ") + Erstellt(Inhalt), 10);
    if (!Inhalt.Vermerk.isEmpty()) {
        // Before anything of the plan, so that no one follows it as the best without reading it.
        s.Abstand(6);
        s.Absatz(Inhalt.Vermerk, 12, true);
    }
    s.Abstand(8);
    for (TStation i = Produdorf; i <= Verberau; ++i) {
        s.Absatz(QString::fromStdString(StationsName(i)) + QStringLiteral(": ") +
                     Inhalt.Uebersichten[i],
                 10);
    }
    s.Abstand(8);
    // The plan's lines: two locomotive lines, one per step, then after an empty line what closes
    // the list. The steps are the plan's own, numbered as in the list and the Gleisbild.
    std::vector<QString> Zeilen;
    int Schritte = 0;
    if (Inhalt.Plan) {
        for (const std::string& Zeile : Inhalt.Plan->Anweisungen) {
            Zeilen.push_back(QString::fromStdString(Zeile));
        }
        Schritte = static_cast<int>(Inhalt.Plan->Daten.Schritte.size());
    }
    const auto Anweisungen =
        std::min(Zeilen.size(), static_cast<std::size_t>(Schritte) + 2); // up to the empty line
    // A heading stays with the first three lines below it.
    constexpr double Einzug = 28;
    double Anfang = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, Zeilen.size()); ++i) {
        Anfang += s.AbsatzHoehe(Zeilen[i], 10, false, Einzug);
    }
    s.Absatz(QStringLiteral("Anweisungen"), 12, true, {}, 0, Anfang);
    s.Abstand(2);
    for (std::size_t i = 0; i < Anweisungen; ++i) {
        const int Nummer = SchrittDerZeile(static_cast<int>(i), Schritte);
        s.Absatz(Zeilen[i], 10, false, Nummer > 0 ? QStringLiteral("%1.").arg(Nummer) : QString(),
                 Einzug);
    }
    s.Abstand(6);
    for (std::size_t i = std::min(Zeilen.size(), Anweisungen + 1); i < Zeilen.size(); ++i) {
        s.Absatz(Zeilen[i], 10, true);
    }
    // And beside the count, which reads as final on a page of its own.
    if (!Inhalt.Vermerk.isEmpty()) {
        s.Absatz(Inhalt.Vermerk, 10, true);
    }
    s.Absatz(WaggonfolgeText(Konsuweiler, Inhalt.Plan ? Inhalt.Plan->KonsuweilerFolge : ""), 10,
             true);
    s.Absatz(WaggonfolgeText(Verberau, Inhalt.Plan ? Inhalt.Plan->VerberauFolge : ""), 10, true);
    if (!Inhalt.Modell.Leer()) {
        // Each heading on the page of its picture.
        const QSizeF Groesse = s.BildGroesse(Inhalt.Modell);
        const double Bild = s.BildHoehe(Groesse);
        s.Abstand(10);
        s.Absatz(QStringLiteral("Gleisbild am Anfang"), 12, true, {}, 0, Bild);
        s.Bild(Inhalt.Modell, 0, Groesse);
        s.Abstand(10);
        s.Absatz(QStringLiteral("Gleisbild am Ende"), 12, true, {}, 0, Bild);
        s.Bild(Inhalt.Modell, static_cast<int>(Inhalt.Modell.Zustaende.size()) - 1, Groesse);
    }
    s.Ende();
}

} // namespace

bool DruckePlan(QPagedPaintDevice& Geraet, const TPlanDruck& Inhalt) {
    // First the pages counted, then drawn.
    TSeiten Zaehlung(Geraet, nullptr, Inhalt, 0);
    Schreibe(Zaehlung, Inhalt);
    QPainter Maler;
    if (!Maler.begin(&Geraet)) {
        return false;
    }
    TSeiten s(Geraet, &Maler, Inhalt, Zaehlung.Seiten());
    Schreibe(s, Inhalt);
    return Maler.end();
}

bool SpeicherePlanAlsPdf(const QString& Pfad, const TPlanDruck& Inhalt, QString* Grund) {
    TSpeicherSystem System;
    return SpeicherePlanAlsPdf(Pfad, Inhalt, System, Grund);
}

bool SpeicherePlanAlsPdf(const QString& Pfad, const TPlanDruck& Inhalt, TSpeicherSystem& System,
                         QString* Grund) {
    // The painter reports no failed write, so the PDF goes to memory, which does not fail, and
    // from there through a save that checks every step.
    QBuffer Puffer;
    Puffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter Schreiber(&Puffer);
        Schreiber.setPageSize(QPageSize(QPageSize::A4));
        Schreiber.setPageMargins(QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter);
        Schreiber.setResolution(300);
        Schreiber.setTitle(QStringLiteral("Kopplungsplan ") + Inhalt.Datei);
        Schreiber.setCreator(QStringLiteral("Gleisort"));
        if (!DruckePlan(Schreiber, Inhalt)) {
            if (Grund != nullptr) {
                *Grund = QStringLiteral("Der Plan ließ sich nicht zeichnen.");
            }
            return false;
        }
    }
    const QByteArray& Daten = Puffer.data();
    try {
        SpeichereDatei(DateinameFuerSystem(Pfad),
                       std::string_view(Daten.constData(), static_cast<std::size_t>(Daten.size())),
                       System);
    } catch (const TEAFehler& Fehler) {
        if (Grund != nullptr) {
            *Grund = QString::fromStdString(MitPunkt(Fehler.what()));
        }
        return false;
    }
    return true;
}

QString PlanVorschlag(const QString& Datei) {
    if (Datei.isEmpty()) {
        return QDir::current().absoluteFilePath(QStringLiteral("Plan.pdf"));
    }
    const QFileInfo Daten(Datei);
    return Daten.absolutePath() + QStringLiteral("/") + Daten.completeBaseName() +
           QStringLiteral("-Plan.pdf");
}

QString PlanDrucken(QWidget& Eltern, const QString& Datei,
                    const std::function<TPlanDruck()>& Inhalt) {
    QPrinter Drucker(QPrinter::HighResolution);
    Drucker.setPageSize(QPageSize(QPageSize::A4));
    const QString Vorschlag = PlanVorschlag(Datei);
    // The name for "print to file", as the PDF command proposes it.
    Drucker.setDocName(QFileInfo(Vorschlag).completeBaseName());
    QPrintDialog Dialog(&Drucker, &Eltern);
    Dialog.setWindowTitle(QStringLiteral("Plan drucken"));
    // Qt's dialog proposes that name in the current or the home folder; the PDF's folder is the
    // data file's. Its file field is found by name where Qt's own dialog shows.
    if (auto* Dateifeld = Dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
        Dateifeld->setText(QDir::toNativeSeparators(Vorschlag));
    }
    if (Dialog.exec() != QDialog::Accepted) {
        return {};
    }
    if (!DruckePlan(Drucker, Inhalt())) {
        QMessageBox::critical(&Eltern, QStringLiteral("Plan drucken"),
                              QStringLiteral("Der Plan konnte nicht gedruckt werden."));
        return {};
    }
    return Drucker.outputFileName().isEmpty()
               ? QStringLiteral("Plan an den Drucker %1 geschickt").arg(Drucker.printerName())
               : QStringLiteral("Plan gedruckt in %1")
                     .arg(DateinameZumZeigen(QDir::toNativeSeparators(Drucker.outputFileName())));
}

QString PlanAlsPdfSpeichern(QWidget& Eltern, const QString& Datei,
                            const std::function<QString(const QString& Vorschlag)>& PfadFragen,
                            const std::function<TPlanDruck()>& Inhalt) {
    QString Pfad = PfadFragen(PlanVorschlag(Datei));
    if (Pfad.isEmpty()) {
        return {};
    }
    if (QFileInfo(Pfad).suffix().isEmpty()) {
        Pfad += QStringLiteral(".pdf");
    }
    QString Grund;
    if (!SpeicherePlanAlsPdf(Pfad, Inhalt(), &Grund)) {
        QMessageBox::critical(&Eltern, QStringLiteral("Plan als PDF speichern"),
                              QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\n%2")
                                  .arg(DateinameZumZeigen(QDir::toNativeSeparators(Pfad)), Grund));
        return {};
    }
    return QStringLiteral("Plan als PDF gespeichert: %1")
        .arg(DateinameZumZeigen(QDir::toNativeSeparators(Pfad)));
}
