#include "ui/gleisortform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <new>

#include "planner/planungslauf.h"
#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"

TGleisortForm* GleisortForm = nullptr;

namespace {

// Layout in pixels at 96 dpi; Qt scales them on high-dpi screens.
constexpr int Textzeile = 13;
constexpr int LeereBreite = 3; // width of an empty value label
constexpr int Knopfbreite = 121;

// "MS Sans Serif" 8 pt where it exists, otherwise the system's sans serif at the same pixel
// height. Where that is so wide that the longest button caption no longer fits its fixed
// button, its semi-condensed face is taken, so that the caption stays readable.
QFont Fensterschrift(const QString& LaengsteBeschriftung, int Breite) {
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
        return QFont(QStringLiteral("MS Sans Serif"), 8);
    }
    QFont Schrift = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    Schrift.setFamilies({QStringLiteral("sans-serif")});
    Schrift.setStyleHint(QFont::SansSerif);
    Schrift.setPixelSize(11); // 8 points at 96 dpi
    constexpr int Knopfrand = 8;
    if (QFontMetrics(Schrift).horizontalAdvance(LaengsteBeschriftung) > Breite - Knopfrand) {
        Schrift.setStretch(QFont::SemiCondensed);
    }
    return Schrift;
}

// A label sized to its whole text, trailing blanks included.
void PasseAn(QLabel* Label) {
    const QFontMetrics Masse(Label->font());
    const int Breite = std::max(LeereBreite, Masse.horizontalAdvance(Label->text()));
    Label->resize(Breite, std::max(Textzeile, Masse.height()));
}

QLabel* NeuesLabel(QWidget* Eltern, const QString& Text, int Links, int Oben) {
    auto* Label = new QLabel(Text, Eltern);
    Label->move(Links, Oben);
    Label->setTextFormat(Qt::PlainText);
    PasseAn(Label);
    return Label;
}

void SetzeText(QLabel* Label, const std::string& Text) {
    Label->setText(QString::fromStdString(Text));
    PasseAn(Label);
}

} // namespace

TGleisortForm::TGleisortForm(QWidget* Eltern) : QWidget(Eltern) {
    setWindowTitle(QStringLiteral("Gleisort Mittelstadt"));
    move(358, 166);
    resize(404, 427);
    QPalette Farben = palette();
    Farben.setColor(QPalette::Window, Farben.color(QPalette::Button));
    setPalette(Farben);
    setAutoFillBackground(true);
    setFont(Fensterschrift(QStringLiteral("Kopplungen berechnen"), Knopfbreite));

    Label1 = NeuesLabel(this, QStringLiteral("Produdorf:"), 150, 8);
    Label2 = NeuesLabel(this, QStringLiteral("Herställen:"), 150, 25);
    Label3 = NeuesLabel(this, QStringLiteral("Konsuweiler:"), 150, 42);
    Label4 = NeuesLabel(this, QStringLiteral("Verberau:"), 150, 76);
    KonsuweilerLabel = NeuesLabel(this, QString(), 225, 42);
    HerstaellenLabel = NeuesLabel(this, QString(), 225, 25);
    ProdudorfLabel = NeuesLabel(this, QString(), 225, 8);
    VerberauLabel = NeuesLabel(this, QString(), 225, 76);
    KonsuZugfolgeLabel = NeuesLabel(this, QString(), 225, 59);
    VerbeZugfolgeLabel = NeuesLabel(this, QString(), 226, 93);
    Label5 = NeuesLabel(this, QStringLiteral("Waggonfolge:"), 150, 59);
    Label6 = NeuesLabel(this, QStringLiteral("Waggonfolge:"), 150, 93);

    AnweisungListBox = new QListWidget(this);
    AnweisungListBox->setGeometry(14, 120, 387, 305);
    AnweisungListBox->setSortingEnabled(false);
    AnweisungListBox->setSelectionMode(QAbstractItemView::SingleSelection);

    DatenLadenButton = new QPushButton(QStringLiteral("Daten laden"), this);
    DatenLadenButton->setGeometry(16, 16, Knopfbreite, 25);
    KopplungsButton = new QPushButton(QStringLiteral("Kopplungen berechnen"), this);
    KopplungsButton->setGeometry(16, 48, Knopfbreite, 25);
    KopplungsButton->setEnabled(false);
    setTabOrder(AnweisungListBox, DatenLadenButton);
    setTabOrder(DatenLadenButton, KopplungsButton);

    ZugdatenOpenDialog = new QFileDialog(this);
    ZugdatenOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed; a file that does not exist fails in the loader, with its message.
    ZugdatenOpenDialog->setFileMode(QFileDialog::AnyFile);
    ZugdatenOpenDialog->setNameFilter(QStringLiteral("Zugdaten (*.txt)"));
    ZugdatenOpenDialog->setDefaultSuffix(QStringLiteral("txt"));
    ZugdatenOpenDialog->setDirectory(QDir::currentPath()); // "." as the folder it names now

    connect(DatenLadenButton, &QPushButton::clicked, this, &TGleisortForm::DatenLadenButtonClick);
    connect(KopplungsButton, &QPushButton::clicked, this, &TGleisortForm::KopplungenButtonClick);

    GleisortForm = this;
    SetzePlanAnzeige(this);
}

TGleisortForm::~TGleisortForm() {
    if (AktuellePlanAnzeige() == this) {
        SetzePlanAnzeige(nullptr);
    }
    if (GleisortForm == this) {
        GleisortForm = nullptr;
    }
}

void TGleisortForm::AnweisungenLeeren() {
    AnweisungListBox->clear();
}

void TGleisortForm::AnweisungAnhaengen(const std::string& Zeile) {
    AnweisungListBox->addItem(QString::fromStdString(Zeile));
}

void TGleisortForm::KonsuweilerFolgeSetzen(const std::string& Folge) {
    SetzeText(KonsuZugfolgeLabel, Folge);
}

void TGleisortForm::VerberauFolgeSetzen(const std::string& Folge) {
    SetzeText(VerbeZugfolgeLabel, Folge);
}

void TGleisortForm::DatenLadenButtonClick() {
    Ausfuehren([this] {
        if (!ZuletztGewaehlt.isEmpty()) {
            ZugdatenOpenDialog->selectFile(ZuletztGewaehlt); // proposes the file chosen last
        }
        if (ZugdatenOpenDialog->exec() != QDialog::Accepted) {
            return;
        }
        const QStringList Dateien = ZugdatenOpenDialog->selectedFiles();
        if (Dateien.isEmpty()) {
            return;
        }
        ZuletztGewaehlt = Dateien.first();
        // The path as the system's bytes.
        LadeZugdaten(QFile::encodeName(Dateien.first()).toStdString());
        SetzeText(ProdudorfLabel, ZugText(Produdorf));
        SetzeText(HerstaellenLabel, ZugText(Herstaellen));
        SetzeText(KonsuweilerLabel, ZugText(Konsuweiler));
        SetzeText(VerberauLabel, ZugText(Verberau));
        SetzeText(KonsuZugfolgeLabel, "");
        SetzeText(VerbeZugfolgeLabel, "");
        KopplungsButton->setEnabled(true);
    });
}

void TGleisortForm::KopplungenButtonClick() {
    Ausfuehren([] { BerechneKopplungen(); });
}

void TGleisortForm::Ausfuehren(const std::function<void()>& Befehl) {
    try {
        Befehl();
    } catch (const TEAFehler& Fehler) {
        ZeigeFehler(Fehler.what());
    } catch (const std::bad_alloc&) {
        ZeigeFehler("Zu wenig Arbeitsspeicher");
    }
}

void TGleisortForm::ZeigeFehler(const std::string& Meldung) {
    QMessageBox::critical(this, QGuiApplication::applicationDisplayName(),
                          QString::fromStdString(MitPunkt(Meldung)));
}

void RichteAnwendungEin(QApplication& Anwendung) {
    auto* Uebersetzung = new QTranslator(&Anwendung);
    if (Uebersetzung->load(QStringLiteral("qtbase_de"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(Uebersetzung);
    }
}
