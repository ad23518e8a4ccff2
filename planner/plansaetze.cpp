/*
 * Writes and reads the German lines of a plan from one shared set of sentence pieces, so a changed
 * wording reaches both sides. The Setze functions fill a string that the caller keeps, and the
 * sentences naming two stations all pass through SetzePaar; the functions that return a string
 * build a fresh one, usually by handing a writer to Neu. Reading starts at LiesPlanDaten, which
 * takes the lines apart in order and gives up on the first one that fits no form.
 */
#include "planner/plansaetze.h"

#include <array>
#include <cassert>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

// A line that names a source and a destination: Anfang, the source, Mitte, the destination.
// The writers and the reader below use the same pieces, so a wording lives here alone.
struct TPaarform {
    std::string_view Anfang;
    std::string_view Mitte;
};
constexpr TPaarform UebergabeForm{" von ", " nach "}; // behind the group token
constexpr TPaarform AnkoppelForm{"ankoppeln des Zugs aus ", " an den Zug nach "};
constexpr TPaarform AbkoppelForm{"abkoppeln des Zugs aus ", " vom Zug nach "};
constexpr TPaarform LokForm{"Lok von ", " fährt nach "};
constexpr std::string_view AnzahlAnfang = "Anzahl der Koppelvorgänge: ";

[[maybe_unused]] bool IstQuelle(TStation s) {
    return s == Produdorf || s == Herstaellen;
}

[[maybe_unused]] bool IstZiel(TStation s) {
    return s == Konsuweiler || s == Verberau;
}

std::string_view Name(TStation Station) {
    // Built once at the first call and kept to the end of the program, so the returned views stay
    // valid. The order must follow the station numbers, which are the index.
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
    std::size_t Laenge = 0;
    for (std::string_view t : Teile) {
        Laenge += t.size();
    }
    // clear, and a reserve that is already met, keep the old buffer. No part may therefore be a
    // view into Text itself, whose content is gone from here on.
    Text.clear();
    Text.reserve(Laenge);
    for (std::string_view t : Teile) {
        Text.append(t);
    }
}

// A new string set by one of the Setze functions below.
template <typename... TTeile, typename... TWerte>
std::string Neu(void (*Setze)(std::string&, TTeile...), const TWerte&... Werte) {
    // The writer's parameter types and the values are deduced separately, so UebergabeZeile can
    // pass a std::string where the writer takes a string_view.
    std::string Zeile;
    Setze(Zeile, Werte...);
    return Zeile;
}

void SetzePaar(std::string& Zeile, std::string_view Vorn, const TPaarform& Form, TStation Quelle,
               TStation Ziel) {
    // Vorn is the group token in a take line and empty in the others, which start with
    // Form.Anfang.
    Setze(Zeile, {Vorn, Form.Anfang, Name(Quelle), Form.Mitte, Name(Ziel)});
}

// A group token without a heap: the letter and up to ten digits.
class TToken {
public:
    TToken(char Typ, std::uint32_t Anzahl) {
        Zeichen[0] = Typ;
        // Cannot run out of room: digits10 is 9 for 32 bits, so the array has 11 characters, one
        // for the letter and ten for the largest count, 4294967295.
        Ende = std::to_chars(Zeichen.data() + 1, Zeichen.data() + Zeichen.size(), Anzahl).ptr;
    }
    // The view lives only as long as the token; the callers use it up within the same expression.
    std::string_view Text() const {
        return {Zeichen.data(), static_cast<std::size_t>(Ende - Zeichen.data())};
    }

private:
    std::array<char, 1 + std::numeric_limits<std::uint32_t>::digits10 + 1> Zeichen;
    // Points into this object's own Zeichen, so a token is used where it was built and not copied.
    const char* Ende;
};

// Takes Anfang off the front of Text if it is there.
bool Vorne(std::string_view& Text, std::string_view Anfang) {
    if (!Text.starts_with(Anfang)) {
        return false;
    }
    Text.remove_prefix(Anfang.size());
    return true;
}

// Takes a station's name off the front of Text, one of the stations Von to Bis.
std::optional<TStation> Station(std::string_view& Text, TStation Von, TStation Bis) {
    for (TStation s = Von; s <= Bis; ++s) {
        if (Vorne(Text, Name(s))) {
            return s;
        }
    }
    return std::nullopt;
}

// The whole of Zeile in Form: a source and a destination.
std::optional<std::pair<TStation, TStation>> LiesPaar(std::string_view Zeile,
                                                      const TPaarform& Form) {
    if (!Vorne(Zeile, Form.Anfang)) {
        return std::nullopt;
    }
    // The two ranges fix the roles: only the names of sources are tried here, only those of
    // destinations below.
    const auto q = Station(Zeile, Produdorf, Herstaellen);
    if (!q || !Vorne(Zeile, Form.Mitte)) {
        return std::nullopt;
    }
    const auto z = Station(Zeile, Konsuweiler, Verberau);
    // Text behind the destination makes the line unreadable rather than being dropped.
    if (!z || !Zeile.empty()) {
        return std::nullopt;
    }
    return std::pair{*q, *z};
}

std::optional<TPlanschritt> LiesUebergabe(std::string_view Zeile) {
    if (Zeile.size() < 2) {
        return std::nullopt;
    }
    TPlanschritt s{TPlanschritt::TArt::Uebergabe, 0, 0, Zeile[0], 0};
    const char* Ende = Zeile.data() + Zeile.size();
    const auto [Nach, Fehler] = std::from_chars(Zeile.data() + 1, Ende, s.Anzahl);
    // Accepts a count only as TToken writes it: B7 and B10 pass, B0 too, since Nach is then 2
    // characters in; B07 has Nach at 3 and is refused.
    if (Fehler != std::errc{} || (Zeile[1] == '0' && Nach - Zeile.data() > 2)) {
        return std::nullopt;
    }
    Zeile.remove_prefix(static_cast<std::size_t>(Nach - Zeile.data()));
    const auto Paar = LiesPaar(Zeile, UebergabeForm);
    if (!Paar) {
        return std::nullopt;
    }
    std::tie(s.Quelle, s.Ziel) = *Paar;
    return s;
}

std::optional<TPlanschritt> LiesSchritt(std::string_view Zeile) {
    using A = TPlanschritt::TArt;
    if (Zeile == BeideAbkoppelnZeile) {
        return TPlanschritt{A::BeideAbkoppeln, 0, 0, 0, 0};
    }
    // LiesPaar works on its own copy of the view, so each form starts at the beginning of the
    // line.
    for (const auto& [Form, Art] :
         {std::pair{AnkoppelForm, A::Ankoppeln}, std::pair{AbkoppelForm, A::Abkoppeln}}) {
        if (const auto Paar = LiesPaar(Zeile, Form)) {
            return TPlanschritt{Art, Paar->first, Paar->second, 0, 0};
        }
    }
    return LiesUebergabe(Zeile);
}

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
    // The digits are copied into Zeile before Ziffern goes out of scope.
    Setze(Zeile, {AnzahlAnfang, std::string_view(Ziffern.data(),
                                                 static_cast<std::size_t>(Ende - Ziffern.data()))});
}

std::string ZeileVon(const TPlanschritt& Schritt) {
    return Neu(SetzeZeileVon, Schritt);
}

// A caller that writes many lines into the same string allocates only when one outgrows the
// buffer.
void SetzeZeileVon(std::string& Zeile, const TPlanschritt& Schritt) {
    assert(Schritt.Art == TPlanschritt::TArt::BeideAbkoppeln ||
           (IstQuelle(Schritt.Quelle) && IstZiel(Schritt.Ziel)));
    switch (Schritt.Art) {
    case TPlanschritt::TArt::Uebergabe:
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

std::optional<TPlanDaten> LiesPlanDaten(const std::string* Zeilen, std::size_t Anzahl) {
    // Both locomotive lines are required; with them the subtraction below cannot wrap.
    if (Anzahl < 2) {
        return std::nullopt;
    }
    TPlanDaten Daten;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto Paar = LiesPaar(Zeilen[i], LokForm);
        if (!Paar) {
            return std::nullopt;
        }
        Daten.Loks[i] = {Paar->first, Paar->second};
    }
    Daten.Schritte.reserve(Anzahl - 2);
    for (std::size_t i = 2; i < Anzahl; ++i) {
        const auto s = LiesSchritt(Zeilen[i]);
        if (!s) {
            return std::nullopt;
        }
        Daten.Schritte.push_back(*s);
    }
    // No count line is read, so Kopplungen keeps its initial 0.
    return Daten;
}
