#include "ui/gleisbildzeichnung.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "planner/plan.h"
#include "planner/zugtabelle.h"
#include "ui/zahltext.h"

namespace {

QString Name(TStation s) {
    return QString::fromStdString(StationsName(s));
}

// A fixed family, so that the picture looks the same wherever it is drawn; the setup script
// installs it.
QFont Schrift(double Pixel, bool Fett = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    // Qt takes whole pixel sizes above 0, so sizes are rounded: 7.6 and 8.4 both draw at 8.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(Pixel))));
    f.setBold(Fett);
    return f;
}

struct TBlock {
    QString Text;
    bool Lok = false;
    bool Fort = false;     // a locomotive that has left its train
    std::size_t Farbe = 0; // the type's place among the model's types
};

// One of the four trains as the picture shows it.
struct TZugbild {
    QString Name;
    QString Rolle;
    std::vector<TBlock> Bloecke;
};

// The result is indexed by station, arriving trains before departing ones; Ankunft is indexed by
// the station itself, Abfahrt by its distance from Konsuweiler.
std::array<TZugbild, 4> Zugbilder(const TGleisbildModell& m, const TGleisZustand& z) {
    // The departing train that each arriving train's locomotive heads.
    std::array<TStation, 2> LokNach{KeineStation, KeineStation};
    std::array<TStation, 2> LokAus{KeineStation, KeineStation};
    for (const TLokfahrt& f : m.Loks) {
        // Both arrays have two places, so an entry with another station as Lok or Ziel must be
        // kept out; a train left without an entry shows no Rolle.
        if (f.Lok <= Herstaellen && (f.Ziel == Konsuweiler || f.Ziel == Verberau)) {
            LokNach[f.Lok] = f.Ziel;
            LokAus[f.Ziel - Konsuweiler] = f.Lok;
        }
    }
    const auto Farbe = [&m](char Typ) {
        const std::size_t i = m.Typen.find(Typ);
        // A type missing from the model gets the number after the last one, so it shares no place
        // with a known type.
        return i == std::string::npos ? m.Typen.size() : i;
    };
    std::array<TZugbild, 4> b;
    for (TStation q : {Produdorf, Herstaellen}) {
        b[q].Name = QStringLiteral("Zug aus ") + Name(q);
        if (LokNach[q] != KeineStation) {
            b[q].Rolle = QStringLiteral("Lok fährt nach ") + Name(LokNach[q]);
        }
        // An arriving train's locomotive is drawn as gone in all states, a departing train's as
        // present. Locomotives are painted without a type colour, so their 0 is not used.
        b[q].Bloecke.push_back({QStringLiteral("Lok"), true, true, 0});
        for (const TWaggonGruppe& g : z.Ankunft[q]) {
            b[q].Bloecke.push_back({QString::fromStdString(GruppenToken(g.Typ, g.Anzahl)), false,
                                    false, Farbe(g.Typ)});
        }
    }
    for (TStation d : {Konsuweiler, Verberau}) {
        TZugbild& t = b[d];
        t.Name = QStringLiteral("Zug nach ") + Name(d);
        if (LokAus[d - Konsuweiler] != KeineStation) {
            t.Rolle = QStringLiteral("Lok aus ") + Name(LokAus[d - Konsuweiler]);
        }
        t.Bloecke.push_back({QStringLiteral("Lok"), true, false, 0});
        for (const TWaggonGruppe& g : z.Abfahrt[d - Konsuweiler]) {
            t.Bloecke.push_back({QString::fromStdString(GruppenToken(g.Typ, g.Anzahl)), false,
                                 false, Farbe(g.Typ)});
        }
    }
    return b;
}

// Sizes at one scale: s is the pixel size of the letters in the blocks.
struct TMasse {
    // At s = 10 a block is 19 high, rows follow at 23.5 and the caption takes 26.
    double s;
    double Hoehe() const { return s * 1.9; }   // of a block
    double Abstand() const { return s * 0.3; } // between blocks
    double Zeile() const { return Hoehe() + s * 0.45; }
    double Kopf() const { return s * 2.6; } // the train's two caption lines
    // fm must be the metrics of the bold font at size s, which ZeichneBlock uses for wagons. A
    // lower bound keeps short texts from making narrow blocks: at s = 10 it is 30.4 for a
    // locomotive and 21.85 for wagons.
    double Breite(const QFontMetricsF& fm, const TBlock& b) const {
        return std::max(fm.horizontalAdvance(b.Text) + s * 0.9, Hoehe() * (b.Lok ? 1.6 : 1.15));
    }
};

// Rows needed for the blocks in Breite; each block's place as (row, x from the left).
int Reihen(const TMasse& M, const QFontMetricsF& fm, const std::vector<TBlock>& Bloecke,
           double Breite, std::vector<std::pair<int, double>>* Plaetze = nullptr) {
    int Reihe = 0;
    double x = 0;
    for (const TBlock& b : Bloecke) {
        const double w = M.Breite(fm, b);
        // The test for x > 0 lets a block wider than the row stand alone instead of leaving an
        // empty row before it. With Breite 100, a gap of 3 and three blocks of 40, the first two
        // start at 0 and 43; the third would end at 126 and opens row 1, so 2 is returned.
        if (x > 0 && x + w > Breite) {
            ++Reihe;
            x = 0;
        }
        if (Plaetze) {
            Plaetze->push_back({Reihe, x});
        }
        x += w + M.Abstand();
    }
    return Reihe + 1;
}

void ZeichneBlock(QPainter& p, const QRectF& r, const TBlock& b, const TMasse& M) {
    const double Linie = std::max(1.0, M.s / 11);
    if (b.Lok) {
        // A locomotive: a body with a raised cab at its front end.
        QPainterPath Form;
        // The cab takes the right 38 percent at full height; the body begins 35 percent down,
        // which is why the text below is centred in the lower 70 percent.
        const double Kabine = r.width() * 0.38;
        Form.moveTo(r.left(), r.bottom());
        Form.lineTo(r.left(), r.top() + r.height() * 0.35);
        Form.lineTo(r.right() - Kabine, r.top() + r.height() * 0.35);
        Form.lineTo(r.right() - Kabine, r.top());
        Form.lineTo(r.right(), r.top());
        Form.lineTo(r.right(), r.bottom());
        Form.closeSubpath();
        if (b.Fort) {
            p.setPen(QPen(QColor(0x77, 0x77, 0x77), Linie, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(QPen(Qt::black, Linie));
            p.setBrush(QColor(0x3a, 0x3a, 0x3a));
        }
        p.drawPath(Form);
        p.setPen(b.Fort ? QColor(0x55, 0x55, 0x55) : Qt::white);
        p.setFont(Schrift(M.s * 0.8, true));
        p.drawText(r.adjusted(0, r.height() * 0.3, 0, 0), Qt::AlignCenter, b.Text);
        return;
    }
    p.setPen(QPen(Qt::black, Linie));
    p.setBrush(TypFarbe(b.Farbe));
    const double Rund = r.height() * 0.12;
    p.drawRoundedRect(r, Rund, Rund);
    p.setPen(Qt::black);
    p.setFont(Schrift(M.s, true));
    p.drawText(r, Qt::AlignCenter, b.Text);
}

} // namespace

QBrush TypFarbe(std::size_t Nummer) {
    static const std::array<QColor, 8> OkabeIto = {
        QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9), QColor(0x00, 0x9E, 0x73),
        QColor(0xF0, 0xE4, 0x42), QColor(0x00, 0x72, 0xB2), QColor(0xD5, 0x5E, 0x00),
        QColor(0xCC, 0x79, 0xA7), QColor(0x99, 0x99, 0x99)};
    // After eight colours the row starts again, now hatched: number 9 takes the colour of number 1
    // as a hatch, and from 16 on the hatches repeat.
    const QColor c = OkabeIto[Nummer % OkabeIto.size()];
    // Two fifths of the way to white.
    const auto Hell = [](int v) { return v + (255 - v) * 2 / 5; };
    const QColor Hellt(Hell(c.red()), Hell(c.green()), Hell(c.blue()));
    if (Nummer < OkabeIto.size()) {
        return Hellt;
    }
    // A hatch of the colour on white, drawn as a texture so that it scales with the picture.
    QPixmap Muster(8, 8);
    Muster.fill(Qt::white);
    QPainter Maler(&Muster);
    Maler.setPen(QPen(Hellt, 2.5));
    // The long diagonal is x + y = 8; the two short lines continue it from the neighbouring tiles
    // across the corners, so that the hatch has no gaps where tiles meet.
    Maler.drawLine(QPointF(-2, 10), QPointF(10, -2));
    Maler.drawLine(QPointF(-2, 2), QPointF(2, -2));
    Maler.drawLine(QPointF(6, 10), QPointF(10, 6));
    return QBrush(Muster);
}

namespace {

// What follows from the frame alone, given the title's size.
struct TFelder {
    double Rand = 0;
    QRectF Titel;
    double Fussgroesse = 0;
    QRectF Fuss;
    double Oben = 0;
    double Reihenhoehe = 0;
    double Spalte = 0;
    std::array<double, 2> Links{};
};

double Randbreite(const QSizeF& G) {
    return std::max(4.0, std::min(G.width(), G.height()) * 0.02);
}

TFelder Felder(const QRectF& R, double Titelgroesse, int TitelZeilen = 1) {
    TFelder f;
    const double H = R.height();
    const double W = R.width();
    f.Rand = Randbreite(R.size());
    f.Titel = QRectF(R.left() + f.Rand, R.top() + f.Rand * 0.5, W - 2 * f.Rand,
                     Titelgroesse * (0.6 + 1.2 * TitelZeilen));
    // Legend line at the foot: the operations so far, and what the links mean.
    f.Fussgroesse = std::max(6.0, std::min(H / 24, W / 60));
    f.Fuss = QRectF(R.left() + f.Rand, R.bottom() - f.Rand * 0.5 - f.Fussgroesse * 1.8,
                    W - 2 * f.Rand, f.Fussgroesse * 1.8);
    // The body: arriving trains left, departing right, the links in the gap between them.
    f.Oben = f.Titel.bottom() + f.Rand * 0.5;
    f.Reihenhoehe = (f.Fuss.top() - f.Oben) / 2;
    f.Spalte = (W - 2 * f.Rand) * 0.41;
    f.Links = {R.left() + f.Rand, R.right() - f.Rand - f.Spalte};
    return f;
}

// The title gets smaller until the instruction fits, down to this; then it wraps.
double TitelUntergrenze(double Titel) {
    return std::max(7.0, Titel * 0.85);
}

// Lines that Text takes at Groesse in Breite, wrapped at its blanks.
int TitelZeilenVon(const QString& Text, double Groesse, double Breite) {
    const QFontMetricsF fm(Schrift(Groesse, true));
    if (fm.horizontalAdvance(Text) <= Breite) {
        return 1;
    }
    const QRectF Rahmen =
        fm.boundingRect(QRectF(0, 0, Breite, 1e6), Qt::AlignLeft | Qt::TextWordWrap, Text);
    return std::max(1, static_cast<int>(std::lround(Rahmen.height() / fm.lineSpacing())));
}

double TitelSchrift(const QString& Text, double Titel, double Breite) {
    double Groesse = Titel;
    while (Groesse > TitelUntergrenze(Titel) &&
           QFontMetricsF(Schrift(Groesse, true)).horizontalAdvance(Text) > Breite) {
        // The max makes the last pass land on the limit itself, which ends the loop. From 20 the
        // sizes go 19.4, 18.8 and so on, down to 17 at the least.
        Groesse = std::max(TitelUntergrenze(Titel), Groesse * 0.97);
    }
    return Groesse;
}

bool Passt(const TMasse& M, const std::array<TZugbild, 4>& Bilder, const TFelder& f) {
    const QFontMetricsF fm(Schrift(M.s, true));
    for (const TZugbild& b : Bilder) {
        const int r = Reihen(M, fm, b.Bloecke, f.Spalte);
        // In a field 212.5 high at s = 14, five rows need 36.4 + 164.5 = 200.9 of the 206.9
        // available; a sixth would need 233.8.
        if (M.Kopf() + r * M.Zeile() > f.Reihenhoehe - M.s * 0.4) {
            return false;
        }
    }
    return true;
}

} // namespace

TGleisbildMasse GleisbildMasse(const TGleisbildModell& Modell, const QSizeF& Groesse) {
    const double H = Groesse.height();
    const double W = Groesse.width();
    // The title line's room; a long instruction gets smaller letters in it (see TitelSchrift).
    TGleisbildMasse Masse;
    Masse.Titel = std::max(7.0, std::min(H / 20, W / 40));
    const double Titelbreite = Felder(QRectF(QPointF(0, 0), Groesse), Masse.Titel).Titel.width();
    for (const QString& Text : Modell.Titel) {
        Masse.TitelZeilen = std::max(
            Masse.TitelZeilen, TitelZeilenVon(Text, TitelUntergrenze(Masse.Titel), Titelbreite));
    }
    Masse.TitelZeilen = std::min(Masse.TitelZeilen, 4);
    // The largest letters at which every train of every step fits its field.
    const TFelder f = Felder(QRectF(QPointF(0, 0), Groesse), Masse.Titel, Masse.TitelZeilen);
    std::vector<std::array<TZugbild, 4>> Bilder;
    for (const TGleisZustand& z : Modell.Zustaende) {
        Bilder.push_back(Zugbilder(Modell, z));
    }
    TMasse M{std::max(6.0, std::min(H / 18, W / 34))};
    // Down to tiny letters: a picture fitted into a small window shows every train whole.
    for (; M.s > 2; M.s *= 0.92) {
        if (std::all_of(Bilder.begin(), Bilder.end(),
                        [&](const auto& b) { return Passt(M, b, f); })) {
            break;
        }
    }
    Masse.Block = M.s;
    return Masse;
}

QSizeF LesbareGroesse(const TGleisbildModell& Modell, const QSizeF& Basis, double Kleinste,
                      bool NurHoeher) {
    QSizeF Groesse = Basis;
    for (int i = 0; i < 40; ++i) {
        const TGleisbildMasse Masse = GleisbildMasse(Modell, Groesse);
        // The locomotives' captions are the smallest letters, at four fifths of the blocks'.
        // Letters are drawn at whole pixels.
        const auto Gezeichnet = [](double Pixel) {
            return static_cast<double>(std::lround(Pixel));
        };
        const double Fuss =
            Felder(QRectF(QPointF(0, 0), Groesse), Masse.Titel, Masse.TitelZeilen).Fussgroesse;
        if (Gezeichnet(Masse.Block * 0.8) >= Kleinste &&
            Gezeichnet(TitelUntergrenze(Masse.Titel)) >= Kleinste && Gezeichnet(Fuss) >= Kleinste) {
            break;
        }
        Groesse =
            QSizeF(NurHoeher ? Groesse.width() : Groesse.width() * 1.06, Groesse.height() * 1.06);
    }
    return Groesse;
}

namespace {

// The hint in place of a picture: no task, or no such state.
void ZeichneHinweis(QPainter& p, const QRectF& R, const QString& Hinweis, double Titelgroesse,
                    double Rand) {
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.setFont(Schrift(Titelgroesse));
    p.drawText(R.adjusted(Rand, Rand, -Rand, -Rand), Qt::AlignCenter | Qt::TextWordWrap, Hinweis);
}

// Title line: the step's instruction, wrapped at a blank where one line is too short.
void ZeichneTitel(QPainter& p, const QRectF& Titel, const QString& TitelText, double Titelgroesse) {
    p.setPen(Qt::black);
    p.setFont(Schrift(TitelSchrift(TitelText, Titelgroesse, Titel.width()), true));
    p.drawText(Titel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, TitelText);
}

// A station's field: arriving trains in the left column, departing ones in the right.
QRectF StationsFeld(const TFelder& Aufteilung, TStation s) {
    const int Seite = s <= Herstaellen ? 0 : 1;
    const int Reihe = (s == Produdorf || s == Konsuweiler) ? 0 : 1;
    return QRectF(Aufteilung.Links[Seite], Aufteilung.Oben + Reihe * Aufteilung.Reihenhoehe,
                  Aufteilung.Spalte, Aufteilung.Reihenhoehe);
}

// A station's train in its field: its two caption lines, then its blocks on rails, then a word
// where the train has no wagon.
void ZeichneStation(QPainter& p, TStation s, const TZugbild& b, const QRectF& f, double Spalte,
                    const TMasse& M, const QFontMetricsF& fm) {
    // 1. Name and role.
    p.setPen(Qt::black);
    p.setFont(Schrift(M.s * 1.05, true));
    p.drawText(QRectF(f.left(), f.top(), f.width(), M.s * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
               b.Name);
    p.setFont(Schrift(M.s * 0.85));
    p.drawText(QRectF(f.left(), f.top() + M.s * 1.3, f.width(), M.s * 1.2),
               Qt::AlignLeft | Qt::AlignVCenter, b.Rolle);
    std::vector<std::pair<int, double>> Plaetze;
    const int Anzahl = Reihen(M, fm, b.Bloecke, Spalte, &Plaetze);
    const double y0 = f.top() + M.Kopf();
    // 2. Rails under every row of blocks.
    p.setPen(QPen(QColor(0x66, 0x66, 0x66), std::max(1.0, M.s / 8)));
    for (int r = 0; r < Anzahl; ++r) {
        const double y = y0 + r * M.Zeile() + M.Hoehe() + M.s * 0.15;
        p.drawLine(QPointF(f.left(), y), QPointF(f.right(), y));
    }
    // 3. The blocks at their places.
    for (std::size_t i = 0; i < b.Bloecke.size(); ++i) {
        const auto [r, x] = Plaetze[i];
        ZeichneBlock(
            p, QRectF(f.left() + x, y0 + r * M.Zeile(), M.Breite(fm, b.Bloecke[i]), M.Hoehe()),
            b.Bloecke[i], M);
    }
    // 4. The locomotive alone: say that the train is empty.
    if (b.Bloecke.size() == 1) {
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.setFont(Schrift(M.s * 0.9));
        const double x = M.Breite(fm, b.Bloecke[0]) + M.Abstand() * 2;
        p.drawText(QRectF(f.left() + x, y0, f.width() - x, M.Hoehe()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   s <= Herstaellen ? QStringLiteral("leer") : QStringLiteral("noch keine Wagen"));
    }
}

// Links between coupled trains, from the arriving train's field to the departing one's.
void ZeichneKopplungen(QPainter& p, const TGleisZustand& z, const TFelder& Aufteilung,
                       const TMasse& M) {
    const double Rand = Aufteilung.Rand;
    const double Dicke = std::max(1.5, M.s / 4);
    for (TStation d : {Konsuweiler, Verberau}) {
        const TStation q = z.Gekoppelt[d - Konsuweiler];
        if (q > Herstaellen) {
            continue;
        }
        const QRectF Quelle = StationsFeld(Aufteilung, q);
        const QRectF Ziel = StationsFeld(Aufteilung, d);
        const QPointF Von(Quelle.right() + Rand, Quelle.top() + M.Kopf() + M.Hoehe() / 2);
        const QPointF Nach(Ziel.left() - Rand, Ziel.top() + M.Kopf() + M.Hoehe() / 2);
        const bool Leer = z.Ankunft[q].empty();
        p.setPen(QPen(Qt::black, Dicke, Leer ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap));
        p.drawLine(Von, Nach);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(Von, Dicke * 1.3, Dicke * 1.3);
        p.drawEllipse(Nach, Dicke * 1.3, Dicke * 1.3);
    }
}

// Legend line at the foot: the operations so far, and what the links mean.
void ZeichneLegende(QPainter& p, const TFelder& Aufteilung, const TGleisZustand& z) {
    p.setPen(Qt::black);
    p.setFont(Schrift(Aufteilung.Fussgroesse));
    p.drawText(Aufteilung.Fuss, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Koppelvorgänge bisher: %1     ● ━ ● gekoppelt     ● ╍ ● an "
                              "einen leeren Zug gekoppelt")
                   .arg(ZahlText(z.Kopplungen)));
}

} // namespace

void ZeichneGleisbild(QPainter& p, const QRectF& R, const TGleisbildModell& Modell, int Index,
                      const TGleisbildMasse* Vorgabe) {
    const TGleisbildMasse Masse = Vorgabe ? *Vorgabe : GleisbildMasse(Modell, R.size());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(R, Qt::white);
    // Every size follows the frame, so that the picture is the same at any size and resolution.
    const QString TitelText = static_cast<std::size_t>(Index) < Modell.Titel.size()
                                  ? Modell.Titel[static_cast<std::size_t>(Index)]
                                  : QString();
    const TFelder Aufteilung = Felder(R, Masse.Titel, Masse.TitelZeilen);

    if (Modell.Leer() || Index < 0 || Index >= static_cast<int>(Modell.Zustaende.size())) {
        ZeichneHinweis(p, R, Modell.Hinweis, Masse.Titel, Aufteilung.Rand);
        p.restore();
        return;
    }
    const TGleisZustand& z = Modell.Zustaende[static_cast<std::size_t>(Index)];

    // 1. The instruction.
    ZeichneTitel(p, Aufteilung.Titel, TitelText, Masse.Titel);
    // 2. Every station's train in its field.
    const auto Bilder = Zugbilder(Modell, z);
    const TMasse M{Masse.Block};
    const QFontMetricsF fm(Schrift(M.s, true));
    for (TStation s = Produdorf; s <= Verberau; ++s) {
        ZeichneStation(p, s, Bilder[s], StationsFeld(Aufteilung, s), Aufteilung.Spalte, M, fm);
    }
    // 3. The couplings between them.
    ZeichneKopplungen(p, z, Aufteilung, M);
    // 4. The legend.
    ZeichneLegende(p, Aufteilung, z);
    p.restore();
}
