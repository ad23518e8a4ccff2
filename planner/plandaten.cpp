/*
 * Converts between a plan's records and its German text lines, in both directions. Reading peels a
 * line from the front, piece by piece, and accepts it only when nothing is left over;
 * LiesPlanDaten does this for two locomotive lines and then for the steps, and one unreadable line
 * voids the whole result. Writing picks the sentence by the record's kind.
 */
#include "planner/plandaten.h"

#include <cassert>
#include <charconv>
#include <string_view>

#include "planner/plan.h"

namespace {

// Used only inside assert, hence maybe_unused for builds with NDEBUG.
[[maybe_unused]] bool IstQuelle(TStation s) {
    return s == Produdorf || s == Herstaellen;
}

[[maybe_unused]] bool IstZiel(TStation s) {
    return s == Konsuweiler || s == Verberau;
}

// Takes Vorne off the front of Text if it is there.
bool Vorne(std::string_view& Text, std::string_view Anfang) {
    if (!Text.starts_with(Anfang)) {
        return false;
    }
    Text.remove_prefix(Anfang.size());
    return true;
}

// Takes a station's name off the front of Text, one of the stations From to Bis.
std::optional<TStation> Station(std::string_view& Text, TStation Von, TStation Bis) {
    // Both ends are included, and Text stays as it was when no name fits.
    for (TStation s = Von; s <= Bis; ++s) {
        if (Vorne(Text, StationsName(s))) {
            return s;
        }
    }
    return std::nullopt;
}

// "<Anfang><source><Mitte><destination>", the whole line.
std::optional<TPlanschritt> Paar(std::string_view Zeile, std::string_view Anfang,
                                 std::string_view Mitte, TPlanschritt::TArt Art) {
    if (!Vorne(Zeile, Anfang)) {
        return std::nullopt;
    }
    // Zeile is this function's own view, so a failed match leaves the caller's line whole for the
    // next form.
    const auto q = Station(Zeile, Produdorf, Herstaellen);
    if (!q || !Vorne(Zeile, Mitte)) {
        return std::nullopt;
    }
    const auto z = Station(Zeile, Konsuweiler, Verberau);
    if (!z || !Zeile.empty()) {
        return std::nullopt;
    }
    return TPlanschritt{Art, *q, *z, 0, 0};
}

std::optional<TPlanschritt> Uebergabe(std::string_view Zeile) {
    // Room for the type and one digit, which also makes reading Zeile[1] below valid.
    if (Zeile.size() < 2) {
        return std::nullopt;
    }
    TPlanschritt s{TPlanschritt::TArt::Uebergabe, 0, 0, Zeile[0], 0};
    const char* Ende = Zeile.data() + Zeile.size();
    const auto [Nach, Fehler] = std::from_chars(Zeile.data() + 1, Ende, s.Anzahl);
    // For A12, Nach stands 3 characters in and Anzahl is 12. A0 is accepted with 2, A07 refused
    // with 3, so each count has one spelling; a sign or an overflow already fails in from_chars.
    if (Fehler != std::errc{} || (Zeile[1] == '0' && Nach - Zeile.data() > 2)) {
        return std::nullopt;
    }
    Zeile.remove_prefix(static_cast<std::size_t>(Nach - Zeile.data()));
    const auto Rest = Paar(Zeile, " von ", " nach ", TPlanschritt::TArt::Uebergabe);
    if (!Rest) {
        return std::nullopt;
    }
    s.Quelle = Rest->Quelle;
    s.Ziel = Rest->Ziel;
    return s;
}

std::optional<TPlanschritt> Schritt(std::string_view Zeile) {
    using A = TPlanschritt::TArt;
    if (Zeile == BeideAbkoppelnZeile) {
        return TPlanschritt{A::BeideAbkoppeln, 0, 0, 0, 0};
    }
    if (auto s = Paar(Zeile, "ankoppeln des Zugs aus ", " an den Zug nach ", A::Ankoppeln)) {
        return s;
    }
    if (auto s = Paar(Zeile, "abkoppeln des Zugs aus ", " vom Zug nach ", A::Abkoppeln)) {
        return s;
    }
    // Whatever is no manoeuvre line must be a take. The coupling and uncoupling sentences cannot
    // pass for one, as no digit follows their first letter.
    return Uebergabe(Zeile);
}

} // namespace

std::string ZeileVon(const TPlanschritt& Schritt) {
    assert(Schritt.Art == TPlanschritt::TArt::BeideAbkoppeln ||
           (IstQuelle(Schritt.Quelle) && IstZiel(Schritt.Ziel)));
    switch (Schritt.Art) {
    case TPlanschritt::TArt::Uebergabe:
        return UebergabeZeile(GruppenToken(Schritt.Typ, Schritt.Anzahl), Schritt.Quelle,
                              Schritt.Ziel);
    case TPlanschritt::TArt::BeideAbkoppeln:
        return std::string(BeideAbkoppelnZeile);
    case TPlanschritt::TArt::Ankoppeln:
        return AnkoppelZeile(Schritt.Quelle, Schritt.Ziel);
    case TPlanschritt::TArt::Abkoppeln:
        return AbkoppelZeile(Schritt.Quelle, Schritt.Ziel);
    }
    // Reached only when Art holds none of the four values.
    return {};
}

std::string LokZeileVon(const TLokfahrt& Fahrt) {
    assert(IstQuelle(Fahrt.Lok) && IstZiel(Fahrt.Ziel));
    return "Lok von " + StationsName(Fahrt.Lok) + " fährt nach " + StationsName(Fahrt.Ziel);
}

std::optional<TPlanDaten> LiesPlanDaten(const std::string* Zeilen, std::size_t Anzahl) {
    if (Anzahl < 2) {
        return std::nullopt;
    }
    TPlanDaten Daten;
    for (std::size_t i = 0; i < 2; ++i) {
        std::string_view Zeile = Zeilen[i];
        if (!Vorne(Zeile, "Lok von ")) {
            return std::nullopt;
        }
        const auto Lok = Station(Zeile, Produdorf, Herstaellen);
        if (!Lok || !Vorne(Zeile, " fährt nach ")) {
            return std::nullopt;
        }
        const auto Ziel = Station(Zeile, Konsuweiler, Verberau);
        if (!Ziel || !Zeile.empty()) {
            return std::nullopt;
        }
        Daten.Loks[i] = {*Lok, *Ziel};
    }
    Daten.Schritte.reserve(Anzahl - 2);
    // The closing lines do not belong in Anzahl: the empty one would already make Schritt fail.
    for (std::size_t i = 2; i < Anzahl; ++i) {
        const auto s = Schritt(Zeilen[i]);
        if (!s) {
            return std::nullopt;
        }
        Daten.Schritte.push_back(*s);
    }
    // Kopplungen is still 0 here, since no line read states it.
    return Daten;
}
