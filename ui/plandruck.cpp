#include "ui/plandruck.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"
#include "trainfile/zugdaten_schreiben.h"

namespace {

// Writes the sheet top to bottom and starts a new page where the next piece does not fit.
class TSeiten {
public:
    TSeiten(QPagedPaintDevice& Geraet, QPainter& Maler)
        : Geraet(Geraet), p(Maler), Punkt(Geraet.logicalDpiY() / 72.0),
          Flaeche(0, 0, Geraet.width(), Geraet.height()) {
        Beginne();
    }

    QFont Schrift(double Punkte, bool Fett = false) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPixelSize(std::max(1, static_cast<int>(Punkte * Punkt)));
        f.setBold(Fett);
        return f;
    }

    // One paragraph, wrapped at the page's width; Einzug indents it, the number stands left of
    // it.
    void Absatz(const QString& Text, double Punkte, bool Fett = false, const QString& Nummer = {},
                double Einzug = 0) {
        const QFont f = Schrift(Punkte, Fett);
        const QFontMetricsF fm(f, &Geraet);
        const double Links = Einzug * Punkt;
        const QRectF Rahmen(Flaeche.left() + Links, 0, Flaeche.width() - Links, 1e9);
        const double Hoehe =
            std::max(fm.height(), fm.boundingRect(Rahmen, Qt::TextWordWrap,
                                                  Text.isEmpty() ? QStringLiteral(" ") : Text)
                                      .height());
        Platz(Hoehe);
        p.setFont(f);
        p.setPen(Qt::black);
        if (!Nummer.isEmpty()) {
            p.drawText(QRectF(Flaeche.left(), y, Links - Punkt * 4, Hoehe),
                       Qt::AlignRight | Qt::AlignTop, Nummer);
        }
        p.drawText(QRectF(Rahmen.left(), y, Rahmen.width(), Hoehe), Qt::TextWordWrap, Text);
        y += Hoehe;
    }

    void Abstand(double Punkte) { y += Punkte * Punkt; }

    // A Gleisbild of the page's width, with a frame. Drawn at a window's size and scaled to the
    // page, so that it looks as it does on the screen.
    void Bild(const TGleisbildModell& Modell, int Index) {
        const QSizeF Fenster(900, 360);
        const double Hoehe = Flaeche.width() * Fenster.height() / Fenster.width();
        Platz(Hoehe);
        const QRectF r(Flaeche.left(), y, Flaeche.width(), Hoehe);
        p.save();
        p.translate(r.topLeft());
        p.scale(r.width() / Fenster.width(), r.height() / Fenster.height());
        ZeichneGleisbild(p, QRectF(QPointF(0, 0), Fenster), Modell, Index);
        p.restore();
        p.setPen(QPen(Qt::black, Punkt * 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        y += Hoehe;
    }

    void Ende() { Fuss(); }

private:
    void Platz(double Hoehe) {
        if (y + Hoehe > Flaeche.bottom() - FussHoehe() && y > Flaeche.top()) {
            Fuss();
            Geraet.newPage();
            ++Seite;
            Beginne();
        }
    }
    double FussHoehe() const { return 14 * Punkt; }
    void Beginne() { y = Flaeche.top(); }
    void Fuss() {
        p.setFont(Schrift(8));
        p.setPen(Qt::black);
        p.drawText(QRectF(Flaeche.left(), Flaeche.bottom() - FussHoehe() * 0.8, Flaeche.width(),
                          FussHoehe() * 0.8),
                   Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Seite %1").arg(Seite));
    }

    QPagedPaintDevice& Geraet;
    QPainter& p;
    const double Punkt; // device pixels per typographic point
    const QRectF Flaeche;
    double y = 0;
    int Seite = 1;
};

} // namespace

bool DruckePlan(QPagedPaintDevice& Geraet, const TPlanDruck& Inhalt) {
    QPainter Maler;
    if (!Maler.begin(&Geraet)) {
        return false;
    }
    TSeiten s(Geraet, Maler);
    s.Absatz(QStringLiteral("Kopplungsplan Bahnhof Mittelstadt"), 16, true);
    s.Abstand(4);
    s.Absatz(QStringLiteral("Zugdaten: ") + Inhalt.Datei, 10);
    s.Absatz(QStringLiteral("Erstellt: ") +
                 Inhalt.Zeitpunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
             10);
    s.Abstand(8);
    for (TStation i = Produdorf; i <= Verberau; ++i) {
        s.Absatz(QString::fromStdString(StationsName(i)) + QStringLiteral(": ") +
                     Inhalt.Uebersichten[i],
                 10);
    }
    s.Abstand(8);
    s.Absatz(QStringLiteral("Anweisungen"), 12, true);
    s.Abstand(2);
    // The instruction lines up to the empty line, numbered; then what closes the list.
    const auto Leer = std::find(Inhalt.Zeilen.begin(), Inhalt.Zeilen.end(), QString());
    int Nummer = 0;
    for (auto i = Inhalt.Zeilen.begin(); i != Leer; ++i) {
        s.Absatz(*i, 10, false, QStringLiteral("%1.").arg(++Nummer), 28);
    }
    s.Abstand(6);
    for (auto i = Leer == Inhalt.Zeilen.end() ? Leer : Leer + 1; i != Inhalt.Zeilen.end(); ++i) {
        s.Absatz(*i, 10, true);
    }
    s.Absatz(QStringLiteral("Waggonfolge Konsuweiler: ") + Inhalt.KonsuweilerFolge, 10, true);
    s.Absatz(QStringLiteral("Waggonfolge Verberau: ") + Inhalt.VerberauFolge, 10, true);
    if (!Inhalt.Modell.Leer()) {
        s.Abstand(10);
        s.Absatz(QStringLiteral("Gleisbild am Anfang"), 12, true);
        s.Abstand(2);
        s.Bild(Inhalt.Modell, 0);
        s.Abstand(10);
        s.Absatz(QStringLiteral("Gleisbild am Ende"), 12, true);
        s.Abstand(2);
        s.Bild(Inhalt.Modell, static_cast<int>(Inhalt.Modell.Zustaende.size()) - 1);
    }
    s.Ende();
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
        SpeichereDatei(QFile::encodeName(Pfad).toStdString(),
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
