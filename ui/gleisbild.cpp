/*
 * Draws one state of a plan, describes it in words for screen readers, and steps through the
 * states. The picture widget alone holds the model and the index; the window reads both back from
 * it, so the two cannot disagree. Buttons, slider and step keys all go through Gehe, which has the
 * picture clamp the index, brings the controls up to date and then signals a real change. A call
 * to ZeigeZustand from outside takes the same path without the signal.
 */
#include "ui/gleisbild.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "planner/plan.h"

namespace {

QString Name(TStation s) {
    return QString::fromStdString(StationsName(s));
}

} // namespace

TGleisbild::TGleisbild(QWidget* Eltern) : QWidget(Eltern) {
    setAccessibleName(QStringLiteral("Gleisbild"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    Beschreibe();
}

void TGleisbild::SetzeModell(TGleisbildModell Modell) {
    DasModell = std::move(Modell);
    // The index survives a change of model where it can: 7 becomes 4 with five states, and 0 with
    // none.
    DerIndex =
        std::clamp(DerIndex, 0, std::max(0, static_cast<int>(DasModell.Zustaende.size()) - 1));
    // The scales are remembered by size alone, so at an unchanged size the old model's would still
    // be used.
    Masse.reset();
    GroesseSetzen();
    Beschreibe();
    update();
}

void TGleisbild::SetzeEinpassen(bool Ein) {
    Einpassen = Ein;
    GroesseSetzen();
    // minimumSizeHint depends on Einpassen, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// The minimum depends on the mode and, at 100 %, on the model's titles and trains, so both setters
// call this.
void TGleisbild::GroesseSetzen() {
    // At 100 % never so small that letters become illegible: the window scrolls instead.
    setMinimumSize(Einpassen ? KleinsteGroesse
                             : LesbareGroesse(DasModell, QSizeF(MindestGroesse), LesbareSchrift)
                                   .toSize()
                                   .expandedTo(MindestGroesse));
}

void TGleisbild::SetzeIndex(int Index) {
    const int Letzter = std::max(0, static_cast<int>(DasModell.Zustaende.size()) - 1);
    DerIndex = std::clamp(Index, 0, Letzter);
    Beschreibe();
    update();
}

QSize TGleisbild::sizeHint() const {
    return QSize(760, 420).expandedTo(minimumSize());
}

QSize TGleisbild::minimumSizeHint() const {
    return Einpassen ? KleinsteGroesse : MindestGroesse;
}

void TGleisbild::paintEvent(QPaintEvent*) {
    QPainter Maler(this);
    // Working out the scales lays out the trains of every state, perhaps at several letter sizes.
    // They do not depend on the index, so stepping at the same size reuses them.
    if (!Masse || Masse->first != size()) {
        Masse.emplace(size(), GleisbildMasse(DasModell, QSizeF(size())));
    }
    ZeichneGleisbild(Maler, QRectF(rect()), DasModell, DerIndex, &Masse->second);
}

// For screen readers: the state in words.
void TGleisbild::Beschreibe() {
    // Must come first: without states the index is 0 and there is no element to read.
    if (DasModell.Leer()) {
        setAccessibleDescription(DasModell.Hinweis);
        return;
    }
    const TGleisZustand& z = DasModell.Zustaende[static_cast<std::size_t>(DerIndex)];
    QString Text = DasModell.Titel[static_cast<std::size_t>(DerIndex)] + QStringLiteral(". ");
    for (TStation q : {Produdorf, Herstaellen}) {
        Text += QStringLiteral("Zug aus ") + Name(q) + QStringLiteral(": ") +
                QString::fromStdString(FolgeText(z.Ankunft[q])) + QStringLiteral(". ");
    }
    // The departing trains' arrays start at 0, hence d - Konsuweiler. A value above Herstaellen in
    // Gekoppelt means no coupling.
    for (TStation d : {Konsuweiler, Verberau}) {
        Text +=
            QStringLiteral("Zug nach ") + Name(d) + QStringLiteral(": ") +
            QString::fromStdString(FolgeText(z.Abfahrt[d - Konsuweiler])) +
            (z.Gekoppelt[d - Konsuweiler] <= Herstaellen
                 ? QStringLiteral("gekoppelt an den Zug aus ") + Name(z.Gekoppelt[d - Konsuweiler])
                 : QStringLiteral("nicht gekoppelt")) +
            QStringLiteral(". ");
    }
    setAccessibleDescription(Text.trimmed());
}

TGleisbildFenster::TGleisbildFenster(QWidget* Eltern) : QWidget(Eltern, Qt::Window) {
    setWindowTitle(QStringLiteral("Gleisbild"));
    setAccessibleName(QStringLiteral("Gleisbild"));
    Bild = new TGleisbild(this);
    ZurueckButton = new QPushButton(QStringLiteral("Zurück"), this);
    ZurueckButton->setAccessibleName(QStringLiteral("Zurück"));
    ZurueckButton->setToolTip(QStringLiteral("Zum vorigen Schritt (Pfeil links)"));
    WeiterButton = new QPushButton(QStringLiteral("Weiter"), this);
    WeiterButton->setAccessibleName(QStringLiteral("Weiter"));
    WeiterButton->setToolTip(QStringLiteral("Zum nächsten Schritt (Pfeil rechts)"));
    SchrittSlider = new QSlider(Qt::Horizontal, this);
    SchrittSlider->setAccessibleName(QStringLiteral("Schritt"));
    SchrittSlider->setPageStep(1);
    SchrittSlider->setTickPosition(QSlider::TicksBelow);
    PositionLabel = new QLabel(this);
    PositionLabel->setAccessibleName(QStringLiteral("Position"));
    // Room for three-digit numbers from the start, so that the slider beside it does not change
    // its length while stepping.
    PositionLabel->setMinimumWidth(
        PositionLabel->fontMetrics().horizontalAdvance(QStringLiteral("Schritt 888 von 888")));

    EinpassenBox = new QCheckBox(QStringLiteral("&Einpassen"), this);
    EinpassenBox->setToolTip(
        QStringLiteral("Das ganze Bild ins Fenster einpassen; sonst 100 % mit Rollbalken"));
    EinpassenBox->setFocusPolicy(Qt::NoFocus);
    const QString Schluessel = QStringLiteral("Gleisbild/Einpassen");
    // Set before the signal is connected, so reading the setting does not write it back; the
    // picture therefore has to be told directly.
    EinpassenBox->setChecked(QSettings().value(Schluessel, true).toBool());
    Bild->SetzeEinpassen(EinpassenBox->isChecked());
    connect(EinpassenBox, &QCheckBox::toggled, this, [this, Schluessel](bool Ein) {
        Bild->SetzeEinpassen(Ein);
        QSettings().setValue(Schluessel, Ein);
    });

    auto* Leiste = new QHBoxLayout;
    Leiste->addWidget(ZurueckButton);
    Leiste->addWidget(SchrittSlider, 1);
    Leiste->addWidget(WeiterButton);
    Leiste->addWidget(PositionLabel);
    Leiste->addWidget(EinpassenBox);
    // The picture keeps a readable size; a smaller window scrolls it.
    Rolle = new QScrollArea(this);
    Rolle->setWidget(Bild);
    // The picture grows with the visible area but not below its minimum size; there the scroll
    // bars appear. This is how GroesseSetzen switches between the two modes.
    Rolle->setWidgetResizable(true);
    Rolle->setFrameShape(QFrame::NoFrame);
    Rolle->setFocusPolicy(Qt::NoFocus);
    Rolle->setMinimumSize(200, 120);
    auto* Aufbau = new QVBoxLayout(this);
    Aufbau->addWidget(Rolle, 1);
    Aufbau->addLayout(Leiste);
    setFocusPolicy(Qt::StrongFocus);
    // The buttons keep no focus of their own, so that the arrow keys always step the picture.
    for (QWidget* w : {static_cast<QWidget*>(ZurueckButton), static_cast<QWidget*>(WeiterButton)}) {
        w->setFocusPolicy(Qt::NoFocus);
    }

    connect(ZurueckButton, &QPushButton::clicked, this, [this] { Gehe(ZustandsNummer() - 1); });
    connect(WeiterButton, &QPushButton::clicked, this, [this] { Gehe(ZustandsNummer() + 1); });
    connect(SchrittSlider, &QSlider::valueChanged, this, [this](int Wert) {
        if (Wert != ZustandsNummer()) {
            Gehe(Wert);
        }
    });
    resize(800, 500);
    // No model yet: slider and step buttons start disabled, the position empty.
    Aktualisiere();
}

void TGleisbildFenster::SetzeModell(TGleisbildModell Modell) {
    Bild->SetzeModell(std::move(Modell));
    Aktualisiere();
}

const TGleisbildModell& TGleisbildFenster::Modell() const {
    return Bild->Modell();
}

void TGleisbildFenster::ZeigeZustand(int Index) {
    Bild->SetzeIndex(Index);
    Aktualisiere();
}

int TGleisbildFenster::ZustandsNummer() const {
    return Bild->Index();
}

// Index may lie outside the states, as SetzeIndex clamps it. "Zurück" at the start asks for -1,
// gets 0 and emits nothing. The signal comes last, when picture and controls already show the new
// state.
void TGleisbildFenster::Gehe(int Index) {
    const int Vorher = ZustandsNummer();
    ZeigeZustand(Index);
    if (ZustandsNummer() != Vorher) {
        emit ZustandGewaehlt(ZustandsNummer());
    }
}

void TGleisbildFenster::Aktualisiere() {
    const int n = static_cast<int>(Bild->Modell().Zustaende.size());
    const int i = ZustandsNummer();
    // Setting range and value would otherwise emit valueChanged and run the slider's handler in
    // the middle of this update.
    const QSignalBlocker Sperre(SchrittSlider);
    SchrittSlider->setRange(0, std::max(0, n - 1));
    SchrittSlider->setValue(i);
    SchrittSlider->setEnabled(n > 1);
    ZurueckButton->setEnabled(n > 0 && i > 0);
    WeiterButton->setEnabled(n > 0 && i < n - 1);
    // The start counts as a state but not as a step: with six states, index 5 reads "Schritt 5 von
    // 5".
    PositionLabel->setText(n == 0   ? QString()
                           : i == 0 ? QStringLiteral("Ausgangslage")
                                    : QStringLiteral("Schritt %1 von %2").arg(i).arg(n - 1));
}

void TGleisbildFenster::keyPressEvent(QKeyEvent* e) {
    const int n = static_cast<int>(Bild->Modell().Zustaende.size());
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        Gehe(ZustandsNummer() - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        Gehe(ZustandsNummer() + 1);
        break;
    case Qt::Key_Home:
        Gehe(0);
        break;
    case Qt::Key_End:
        // Without states this is -1, which the clamping turns into 0.
        Gehe(n - 1);
        break;
    default:
        QWidget::keyPressEvent(e);
        // Other keys skip the accept below, so that the base class decides whether they go on to
        // the parent.
        return;
    }
    e->accept();
}
