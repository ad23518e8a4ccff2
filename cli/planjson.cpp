/*
 * Turns a task and its published plans into one ordered JSON value for the caller to print.
 * AusgabeAlsJson builds the whole, taking the task from AufgabeAlsJson and each plan from
 * PlanAlsJson, which in turn uses the small helpers for steps and wagon orders. Data flows one way
 * and no state is kept between calls, so the output depends on the arguments alone.
 */
#include "cli/planjson.h"

#include <algorithm>
#include <string>

#include "planner/zugtabelle.h"

namespace {

TJson Gruppe(const TWaggonGruppe& g) {
    // A one-letter string, because the JSON library would write a bare char as a number.
    return {{"typ", std::string(1, g.Typ)}, {"anzahl", g.Anzahl}};
}

const char* Art(TPlanschritt::TArt a) {
    switch (a) {
    case TPlanschritt::TArt::Uebergabe:
        return "uebergabe";
    case TPlanschritt::TArt::BeideAbkoppeln:
        return "beide_abkoppeln";
    case TPlanschritt::TArt::Ankoppeln:
        return "ankoppeln";
    case TPlanschritt::TArt::Abkoppeln:
        return "abkoppeln";
    }
    // Reached only by a value that none of the cases names.
    return "";
}

// The keys depend on the kind: an Uebergabe has all five, BeideAbkoppeln only "art", the other
// kinds "art", "quelle" and "ziel".
TJson Schritt(const TPlanschritt& s) {
    TJson j = {{"art", Art(s.Art)}};
    if (s.Art == TPlanschritt::TArt::Uebergabe) {
        j["typ"] = std::string(1, s.Typ);
        j["anzahl"] = s.Anzahl;
    }
    if (s.Art != TPlanschritt::TArt::BeideAbkoppeln) {
        j["quelle"] = StationsName(s.Quelle);
        j["ziel"] = StationsName(s.Ziel);
    }
    return j;
}

// A departing train's wagon order: the published text and the groups of its takes.
TJson Folge(const TVeroeffentlichung& Plan, TStation Ziel, const std::string& Text) {
    // Made an array explicitly: a default value without elements would print as null, not [].
    TJson Gruppen = TJson::array();
    for (const TPlanschritt& s : Plan.Daten.Schritte) {
        if (s.Art == TPlanschritt::TArt::Uebergabe && s.Ziel == Ziel) {
            Gruppen.push_back(Gruppe({s.Typ, s.Anzahl}));
        }
    }
    return {{"ziel", StationsName(Ziel)}, {"text", Text}, {"gruppen", std::move(Gruppen)}};
}

} // namespace

TJson AufgabeAlsJson(const TAufgabe& Aufgabe) {
    TJson Stationen = TJson::array();
    for (TStation s = Produdorf; s <= Verberau; ++s) {
        TJson Gruppen = TJson::array();
        // The cap keeps the loop inside the table's row even if the count is too large; a count of
        // 0 gives an empty array.
        const std::uint32_t n = std::min<std::uint32_t>(Aufgabe.GruppenAnzahl[s], MaxGruppen);
        for (std::uint32_t g = 0; g < n; ++g) {
            Gruppen.push_back(Gruppe(Aufgabe.ZugTabelle[s][g]));
        }
        // The role rests on the station order: those up to Herstaellen are sources, the later ones
        // destinations.
        Stationen.push_back({{"name", StationsName(s)},
                             {"rolle", s <= Herstaellen ? "ankunft" : "abfahrt"},
                             {"text", Aufgabe.ZugText(s)},
                             {"gruppen", std::move(Gruppen)}});
    }
    return {{"stationen", std::move(Stationen)}};
}

TJson PlanAlsJson(const TVeroeffentlichung& Plan) {
    TJson Loks = TJson::array();
    for (const TLokfahrt& f : Plan.Daten.Loks) {
        Loks.push_back({{"lok", StationsName(f.Lok)}, {"ziel", StationsName(f.Ziel)}});
    }
    TJson Schritte = TJson::array();
    for (const TPlanschritt& s : Plan.Daten.Schritte) {
        Schritte.push_back(Schritt(s));
    }
    // The two wagon orders are objects, not pairs led by a string, so their braces become an
    // array.
    return {{"lokomotiven", std::move(Loks)},
            {"schritte", std::move(Schritte)},
            {"zeilen", Plan.Anweisungen},
            {"kopplungen", Plan.Daten.Kopplungen},
            {"waggonfolgen",
             {Folge(Plan, Konsuweiler, Plan.KonsuweilerFolge),
              Folge(Plan, Verberau, Plan.VerberauFolge)}}};
}

TJson AusgabeAlsJson(const TAufgabe& Aufgabe, const std::vector<TVeroeffentlichung>& Plaene,
                     bool Alle, bool Abgebrochen, std::uint32_t UntereSchranke,
                     const std::vector<std::string>& GruendeOhnePlan) {
    // The last publication counts as the best: of three, "plan" is the third.
    TJson j = {
        {"aufgabe", AufgabeAlsJson(Aufgabe)},
        {"abgebrochen", Abgebrochen},
        {"untere_schranke", UntereSchranke == KeinPlan ? TJson(nullptr) : TJson(UntereSchranke)},
        {"plan", Plaene.empty() ? TJson(nullptr) : PlanAlsJson(Plaene.back())},
        {"gruende", GruendeOhnePlan}};
    // Without Alle the key "plaene" is absent, not null; with it, the last entry repeats "plan".
    if (Alle) {
        TJson Liste = TJson::array();
        for (const TVeroeffentlichung& Plan : Plaene) {
            Liste.push_back(PlanAlsJson(Plan));
        }
        j["plaene"] = std::move(Liste);
    }
    return j;
}
