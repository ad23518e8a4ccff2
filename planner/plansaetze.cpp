/*
 * Turns plan records and bare values into the German instruction lines. A public setter passes its
 * values on to SetzePaar or straight to Setze, which joins the text pieces in the caller's string,
 * so a search that rewrites the same lines can reuse their buffers. The variants that return a
 * string run the same setters on a new one through Neu, so both ways give the same text.
 * SetzeZeileVon picks the setter by the record's kind.
 */
#include "planner/plansaetze.h"

#include <array>
#include <cassert>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace {

// A line that names a source and a destination: Anfang, the source, Mitte, the destination.
// Every writer below uses these pieces, so a wording lives here alone.
struct TPaarform {
    std::string_view Anfang;
    std::string_view Mitte;
};
// Begins with a space because the token comes before it as Vorn; the other forms open the line
// themselves and are used with an empty Vorn.
constexpr TPaarform UebergabeForm{" von ", " nach "}; // behind the group token
constexpr TPaarform AnkoppelForm{"ankoppeln des Zugs aus ", " an den Zug nach "};
constexpr TPaarform AbkoppelForm{"abkoppeln des Zugs aus ", " vom Zug nach "};
constexpr TPaarform LokForm{"Lok von ", " fährt nach "};
constexpr std::string_view AnzahlAnfang = "Anzahl der Koppelvorgänge: ";

// Called only from asserts, so with NDEBUG it has no caller; the attribute keeps the compiler
// quiet then.
[[maybe_unused]] bool IstQuelle(TStation s) {
    return s == Produdorf || s == Herstaellen;
}

[[maybe_unused]] bool IstZiel(TStation s) {
    return s == Konsuweiler || s == Verberau;
}

std::string_view Name(TStation Station) {
    // Indexed by station number, so the order must follow the stations' values. Built once at the
    // first call and kept until the program ends, which keeps the returned views valid.
    static const std::array<std::string, StationenAnzahl> Namen = {
        StationsName(Produdorf), StationsName(Herstaellen), StationsName(Konsuweiler),
        StationsName(Verberau)};
    if (Station >= StationenAnzahl) [[unlikely]] {
        throw std::invalid_argument("Zeile: Station " + std::to_string(Station) + " gibt es nicht");
    }
    return Namen[Station];
}

// Sets Text to the parts joined, keeping its buffer when it is long enough.
void Setze(std::string& Text, std::initializer_list<std::string_view> Teile) {
    // Adding up the lengths first means the buffer grows at most once. No part may point into
    // Text, since it is cleared before the parts are appended.
    std::size_t Laenge = 0;
    for (std::string_view t : Teile) {
        Laenge += t.size();
    }
    Text.clear();
    Text.reserve(Laenge);
    for (std::string_view t : Teile) {
        Text.append(t);
    }
}

// A new string set by one of the Setze functions below.
template <typename... TTeile, typename... TWerte>
std::string Neu(void (*Setze)(std::string&, TTeile...), const TWerte&... Werte) {
    std::string Zeile;
    Setze(Zeile, Werte...);
    return Zeile;
}

void SetzePaar(std::string& Zeile, std::string_view Vorn, const TPaarform& Form, TStation Quelle,
               TStation Ziel) {
    // Both names are looked up before Setze runs, so an unknown station throws while Zeile still
    // has its old text.
    Setze(Zeile, {Vorn, Form.Anfang, Name(Quelle), Form.Mitte, Name(Ziel)});
}

// A group token without a heap: the letter and up to ten digits.
class TToken {
public:
    TToken(char Typ, std::uint32_t Anzahl) {
        Zeichen[0] = Typ;
        // The largest count, 4294967295, has ten digits and just fits behind the letter, so
        // to_chars cannot run out of room. Typ 'A' with 12 gives "A12".
        Ende = std::to_chars(Zeichen.data() + 1, Zeichen.data() + Zeichen.size(), Anzahl).ptr;
    }
    std::string_view Text() const {
        return {Zeichen.data(), static_cast<std::size_t>(Ende - Zeichen.data())};
    }

private:
    std::array<char, 1 + std::numeric_limits<std::uint32_t>::digits10 + 1> Zeichen;
    // Points into this object's own Zeichen, so a token must be used where it was built, not
    // copied.
    const char* Ende;
};

} // namespace

std::string GruppenToken(char Typ, std::uint32_t Anzahl) {
    return std::string(TToken(Typ, Anzahl).Text());
}

void GruppenTokenAnhaengen(std::string& Text, char Typ, std::uint32_t Anzahl) {
    Text.append(TToken(Typ, Anzahl).Text());
}

std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel) {
    return Neu(SetzeUebergabeZeile, Token, Quelle, Ziel);
}

void SetzeUebergabeZeile(std::string& Zeile, std::string_view Token, TStation Quelle,
                         TStation Ziel) {
    SetzePaar(Zeile, Token, UebergabeForm, Quelle, Ziel);
}

std::string AnkoppelZeile(TStation Quelle, TStation Ziel) {
    return Neu(SetzeAnkoppelZeile, Quelle, Ziel);
}

void SetzeAnkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel) {
    SetzePaar(Zeile, {}, AnkoppelForm, Quelle, Ziel);
}

std::string AbkoppelZeile(TStation Quelle, TStation Ziel) {
    return Neu(SetzeAbkoppelZeile, Quelle, Ziel);
}

void SetzeAbkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel) {
    SetzePaar(Zeile, {}, AbkoppelForm, Quelle, Ziel);
}

std::string AnzahlZeile(std::uint32_t Kopplungen) {
    return Neu(SetzeAnzahlZeile, Kopplungen);
}

void SetzeAnzahlZeile(std::string& Zeile, std::uint32_t Kopplungen) {
    std::array<char, std::numeric_limits<std::uint32_t>::digits10 + 1> Ziffern;
    const char* Ende =
        std::to_chars(Ziffern.data(), Ziffern.data() + Ziffern.size(), Kopplungen).ptr;
    Setze(Zeile, {AnzahlAnfang, std::string_view(Ziffern.data(),
                                                 static_cast<std::size_t>(Ende - Ziffern.data()))});
}

std::string ZeileVon(const TPlanschritt& Schritt) {
    return Neu(SetzeZeileVon, Schritt);
}

void SetzeZeileVon(std::string& Zeile, const TPlanschritt& Schritt) {
    // The line that uncouples both trains names no stations, so its record is exempt.
    assert(Schritt.Art == TPlanschritt::TArt::BeideAbkoppeln ||
           (IstQuelle(Schritt.Quelle) && IstZiel(Schritt.Ziel)));
    switch (Schritt.Art) {
    case TPlanschritt::TArt::Uebergabe:
        // The temporary token lives until the call returns, by which time its text has been copied
        // into Zeile.
        SetzeUebergabeZeile(Zeile, TToken(Schritt.Typ, Schritt.Anzahl).Text(), Schritt.Quelle,
                            Schritt.Ziel);
        return;
    case TPlanschritt::TArt::BeideAbkoppeln:
        Zeile = BeideAbkoppelnZeile;
        return;
    case TPlanschritt::TArt::Ankoppeln:
        SetzeAnkoppelZeile(Zeile, Schritt.Quelle, Schritt.Ziel);
        return;
    case TPlanschritt::TArt::Abkoppeln:
        SetzeAbkoppelZeile(Zeile, Schritt.Quelle, Schritt.Ziel);
        return;
    }
}

std::string LokZeileVon(const TLokfahrt& Fahrt) {
    assert(IstQuelle(Fahrt.Lok) && IstZiel(Fahrt.Ziel));
    std::string Zeile;
    SetzePaar(Zeile, {}, LokForm, Fahrt.Lok, Fahrt.Ziel);
    return Zeile;
}
