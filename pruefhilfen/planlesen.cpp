/*
 * Reads plan lines by taking known pieces off the front of a string view until nothing is left.
 * Vorne and Station shorten the caller's view, while Paar and the functions above it work on their
 * own copy, so a form that does not match leaves the line whole for the next attempt.
 * LiesPlanDaten reads the two locomotive lines through Paar and the others through Schritt. Only
 * the wording is checked, not whether the plan can be carried out.
 */
#include "pruefhilfen/planlesen.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

// Indexed by station number, so the order matters. No name is the beginning of another, so Station
// can take the first match.
constexpr std::array<std::string_view, StationenAnzahl> Namen = {"Produdorf", "Herställen",
                                                                 "Konsuweiler", "Verberau"};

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
        if (Vorne(Text, Namen[s])) {
            return s;
        }
    }
    return std::nullopt;
}

// The whole of Zeile as Anfang, an arriving train, Mitte, a departing train.
std::optional<std::pair<TStation, TStation>> Paar(std::string_view Zeile, std::string_view Anfang,
                                                  std::string_view Mitte) {
    if (!Vorne(Zeile, Anfang)) {
        return std::nullopt;
    }
    const auto q = Station(Zeile, Produdorf, Herstaellen);
    if (!q || !Vorne(Zeile, Mitte)) {
        return std::nullopt;
    }
    const auto z = Station(Zeile, Konsuweiler, Verberau);
    // Text left after the second station makes the line invalid, so a trailing blank is enough to
    // reject it.
    if (!z || !Zeile.empty()) {
        return std::nullopt;
    }
    return std::pair{*q, *z};
}

// A take line: the type, the count in decimal without leading zeros, " von ", the source,
// " nach ", the destination.
std::optional<TPlanschritt> Uebergabe(std::string_view Zeile) {
    // Guarantees that the type and the first character of the count exist before both are read by
    // index.
    if (Zeile.size() < 2) {
        return std::nullopt;
    }
    TPlanschritt s{TPlanschritt::TArt::Uebergabe, 0, 0, Zeile[0], 0};
    const char* Ende = Zeile.data() + Zeile.size();
    const auto [Nach, Fehler] = std::from_chars(Zeile.data() + 1, Ende, s.Anzahl);
    // from_chars skips no blanks, takes no plus sign and reports a number that does not fit. The
    // second test rejects leading zeros but keeps a plain 0: in "A05" the number ends at offset 3,
    // in "A0" at offset 2.
    if (Fehler != std::errc{} || (Zeile[1] == '0' && Nach - Zeile.data() > 2)) {
        return std::nullopt;
    }
    Zeile.remove_prefix(static_cast<std::size_t>(Nach - Zeile.data()));
    const auto Stationen = Paar(Zeile, " von ", " nach ");
    if (!Stationen) {
        return std::nullopt;
    }
    s.Quelle = Stationen->first;
    s.Ziel = Stationen->second;
    return s;
}

// The order of attempts does not affect the result: a take line has its count at the second
// character, where the fixed forms have a letter.
std::optional<TPlanschritt> Schritt(std::string_view Zeile) {
    using A = TPlanschritt::TArt;
    if (Zeile == "beide Züge abkoppeln") {
        return TPlanschritt{A::BeideAbkoppeln, 0, 0, 0, 0};
    }
    if (const auto p = Paar(Zeile, "ankoppeln des Zugs aus ", " an den Zug nach ")) {
        return TPlanschritt{A::Ankoppeln, p->first, p->second, 0, 0};
    }
    if (const auto p = Paar(Zeile, "abkoppeln des Zugs aus ", " vom Zug nach ")) {
        return TPlanschritt{A::Abkoppeln, p->first, p->second, 0, 0};
    }
    return Uebergabe(Zeile);
}

} // namespace

// One unreadable line discards the whole plan, so a caller never gets part of one. The check for
// two lines also keeps Anzahl - 2 from wrapping around below.
std::optional<TPlanDaten> LiesPlanDaten(const std::string* Zeilen, std::size_t Anzahl) {
    if (Anzahl < 2) {
        return std::nullopt;
    }
    TPlanDaten Daten;
    for (std::size_t i = 0; i < 2; ++i) {
        const auto Lok = Paar(Zeilen[i], "Lok von ", " fährt nach ");
        if (!Lok) {
            return std::nullopt;
        }
        Daten.Loks[i] = {Lok->first, Lok->second};
    }
    Daten.Schritte.reserve(Anzahl - 2);
    for (std::size_t i = 2; i < Anzahl; ++i) {
        const auto s = Schritt(Zeilen[i]);
        if (!s) {
            return std::nullopt;
        }
        Daten.Schritte.push_back(*s);
    }
    return Daten;
}
