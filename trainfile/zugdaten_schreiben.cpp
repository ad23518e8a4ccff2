#include "trainfile/zugdaten_schreiben.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view ZeilenEnde = "\r\n";

// The station names are UTF-8 in the program and Windows-1252 in the file. They use nothing
// beyond Latin-1, whose code points Windows-1252 shares.
std::string AlsWindows1252(std::string_view Utf8) {
    std::string Text;
    for (std::size_t i = 0; i < Utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(Utf8[i]);
        if ((b == 0xC2 || b == 0xC3) && i + 1 < Utf8.size()) {
            const auto Folge = static_cast<unsigned char>(Utf8[++i]);
            Text += static_cast<char>(((b & 0x03) << 6) | (Folge & 0x3F));
        } else {
            Text += static_cast<char>(b);
        }
    }
    return Text;
}

} // namespace

std::string SchreibeZugdaten(const TZugTabelle& Tabelle, const TGruppenAnzahl& Anzahl) {
    try {
        PruefeAufgabe(Tabelle, Anzahl);
    } catch (const TUngueltigeAufgabe& Fehler) {
        throw TEAFehler(FehlerUngueltigeTabelle, Fehler.what());
    }
    std::string Daten;
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        Daten += AlsWindows1252(StationsName(s));
        Daten += ZeilenEnde;
        for (std::uint32_t g = 0; g < Anzahl[s]; ++g) {
            Daten += Tabelle[s][g].Typ;
            Daten += ZeilenEnde;
            Daten += std::to_string(Tabelle[s][g].Anzahl);
            Daten += ZeilenEnde;
        }
        // Also after the last block and after an empty one: the loader reads it as the block's
        // terminator, and the next header or the end of the file follows.
        Daten += ZeilenEnde;
    }
    return Daten;
}

namespace {

// Walks the lines of a file as the loader reads them and compares each with the line a save
// writes there; stops at the first line that differs.
class TVergleich {
public:
    TVergleich(std::string_view Bytes, bool Ganz) : Bytes(Bytes), Ganz(Ganz) {}

    // The next line's text without its line end; nothing at the end of the bytes or once a
    // difference was found.
    std::optional<std::string_view> Zeile() {
        if (!Grund.empty() || Pos == Bytes.size()) {
            return std::nullopt;
        }
        ++Nummer;
        const std::size_t Ende = Bytes.find('\n', Pos);
        std::string_view Text =
            Bytes.substr(Pos, Ende == std::string_view::npos ? Ende : Ende - Pos);
        Pos = Ende == std::string_view::npos ? Bytes.size() : Ende + 1;
        if (Text.ends_with('\r')) {
            Text.remove_suffix(1);
        } else if (Ende != std::string_view::npos) {
            // Plain words for a crew; the man page names the bytes.
            Grund = "Ab Zeile " + std::to_string(Nummer) +
                    " enden die Zeilen wie unter Linux, gespeichert wird wie unter Windows; die "
                    "Zugdaten bleiben dieselben";
            return std::nullopt;
        }
        return Text;
    }

    // The next line must be Soll.
    bool Erwarte(std::string_view Soll) {
        const auto Text = Zeile();
        if (Text && *Text != Soll) {
            Anders();
        }
        return Grund.empty() && Text.has_value();
    }

    void Anders() {
        if (Grund.empty()) {
            Grund = "Zeile " + std::to_string(Nummer) + " wird beim Speichern anders geschrieben";
        }
    }

    // The loader has stopped reading: what follows must be empty lines at most, and the bytes
    // the whole file.
    void Ende() {
        while (const auto Text = Zeile()) {
            if (!Text->empty()) {
                Grund =
                    "Ab Zeile " + std::to_string(Nummer) + " steht Text, den das Laden nicht liest";
                return;
            }
        }
        if (Grund.empty() && !Ganz) {
            Grund = "Die Datei ist größer als alle Zugdaten";
        }
    }

    // The data end before station Ab, which a save writes only where no station from Ab on has
    // a group.
    void EndeVor(const TGruppenAnzahl& Anzahl, TStation Ab) {
        if (!OhneGruppen(Anzahl, Ab)) {
            Anders();
        }
        Ende();
    }

    std::string Grund;

private:
    std::string_view Bytes;
    bool Ganz;
    std::size_t Pos = 0;
    std::uint64_t Nummer = 0;
};

std::string ErsteAbweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                            const TGruppenAnzahl& Anzahl) {
    TVergleich V(Bytes, Ganz);
    for (TStation s = 0; s < StationenAnzahl; ++s) {
        // The end of the file, or an empty line, where a header line is expected ends the data.
        const auto Kopf = V.Zeile();
        if (!V.Grund.empty()) {
            return V.Grund;
        }
        if (!Kopf || Kopf->empty()) {
            V.EndeVor(Anzahl, s);
            return V.Grund;
        }
        if (*Kopf != AlsWindows1252(StationsName(s))) {
            V.Anders();
            return V.Grund;
        }
        for (std::uint32_t g = 0; g < Anzahl[s] && g < MaxGruppen; ++g) {
            if (!V.Erwarte(std::string(1, Tabelle[s][g].Typ)) ||
                !V.Erwarte(std::to_string(Tabelle[s][g].Anzahl))) {
                V.Anders();
                return V.Grund;
            }
        }
        // The terminator: empty as a save writes it, or "-", which the example file uses.
        const auto Schluss = V.Zeile();
        if (!V.Grund.empty()) {
            return V.Grund;
        }
        if (!Schluss) {
            V.EndeVor(Anzahl, s + 1);
            return V.Grund;
        }
        if (!Schluss->empty() && *Schluss != "-") {
            V.Anders();
            return V.Grund;
        }
    }
    V.Ende();
    return V.Grund;
}

} // namespace

std::string Abweichung(std::string_view Bytes, bool Ganz, const TZugTabelle& Tabelle,
                       const TGruppenAnzahl& Anzahl) {
    const std::string Grund = ErsteAbweichung(Bytes, Ganz, Tabelle, Anzahl);
    // A file that loads as no group at all is hardly train data, whatever its first difference.
    if (!Grund.empty() && OhneGruppen(Anzahl)) {
        return OhneGruppenText;
    }
    return Grund;
}

std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl) {
    TSpeicherSystem System;
    return SpeichereZugdaten(Pfad, Tabelle, Anzahl, System);
}

std::string SpeichereZugdaten(const std::string& Pfad, const TZugTabelle& Tabelle,
                              const TGruppenAnzahl& Anzahl, TSpeicherSystem& System) {
    // The name first: a table that is refused as well still gets the name's message.
    PruefeSpeichername(Pfad);
    std::string Daten = SchreibeZugdaten(Tabelle, Anzahl);
    SpeichereDatei(Pfad, Daten, System);
    return Daten;
}
