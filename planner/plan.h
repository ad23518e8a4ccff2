// The plan record, the exact text of every line, and the publication of a better plan.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "planner/plandaten.h"
#include "planner/zugtabelle.h"

// No path of the search writes beyond line 91, so 100 lines always suffice.
inline constexpr std::size_t MaxAnweisungen = 100;
using TAnweisungen = std::array<std::string, MaxAnweisungen>;

// Wagon order of each departing train, indexed by the destination station 2 or 3.
struct TZugfolgen {
    std::array<std::string, 2> Folge;

    std::string& operator[](TStation Ziel) {
        assert(Ziel == Konsuweiler || Ziel == Verberau);
        return Folge[Ziel - Konsuweiler];
    }
    const std::string& operator[](TStation Ziel) const {
        assert(Ziel == Konsuweiler || Ziel == Verberau);
        return Folge[Ziel - Konsuweiler];
    }
    friend bool operator==(const TZugfolgen&, const TZugfolgen&) = default;
};

// Coupling operations that the manoeuvre lines stand for.
inline constexpr std::uint32_t KostenBeideAbkoppeln = 2;
inline constexpr std::uint32_t KostenKoppelzeile = 1;
// A regrouping: with both trains coupled "beide Züge abkoppeln" and a coupling line, with one
// coupled its uncoupling line and a coupling line.
inline constexpr std::uint32_t KostenUmgruppieren = KostenBeideAbkoppeln + KostenKoppelzeile;
inline constexpr std::uint32_t KostenUmkoppeln = 2 * KostenKoppelzeile;

// The type letter followed by the count, e.g. A3.
std::string GruppenToken(char Typ, std::uint32_t Anzahl);
// Token + " von " + source + " nach " + destination.
std::string UebergabeZeile(const std::string& Token, TStation Quelle, TStation Ziel);
std::string AnkoppelZeile(TStation Quelle, TStation Ziel);
std::string AbkoppelZeile(TStation Quelle, TStation Ziel);
// The same texts written into a string that keeps its buffer, for a caller that rebuilds lines
// often: the token appended, the lines replacing what Zeile held.
void GruppenTokenAnhaengen(std::string& Text, char Typ, std::uint32_t Anzahl);
void SetzeUebergabeZeile(std::string& Zeile, std::string_view Token, TStation Quelle,
                         TStation Ziel);
void SetzeAnkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
void SetzeAbkoppelZeile(std::string& Zeile, TStation Quelle, TStation Ziel);
inline const std::string BeideAbkoppelnZeile = "beide Züge abkoppeln";
inline const std::string AbschlussZeile = "Koppelvorgänge abgeschlossen";
std::string AnzahlZeile(std::uint32_t Kopplungen);

// The two locomotive lines of a locomotive assignment, in the order of the planning run.
struct TLokZeilen {
    const char* Zeile0;
    const char* Zeile1;
};
inline constexpr TLokZeilen ErsteZuordnung{"Lok von Herställen fährt nach Konsuweiler",
                                           "Lok von Produdorf fährt nach Verberau"};
inline constexpr TLokZeilen ZweiteZuordnung{"Lok von Produdorf fährt nach Konsuweiler",
                                            "Lok von Herställen fährt nach Verberau"};

// The receiver of published plans: the main window, gleisort-plan's printer, or a test's
// recorder. The planner's only way out.
class TPlanAnzeige {
public:
    virtual ~TPlanAnzeige() = default;
    virtual void AnweisungenLeeren() = 0;
    virtual void AnweisungAnhaengen(const std::string& Zeile) = 0;
    virtual void KonsuweilerFolgeSetzen(const std::string& Folge) = 0;
    virtual void VerberauFolgeSetzen(const std::string& Folge) = 0;
    // The same plan as records, handed last; a display that shows only texts ignores it.
    virtual void PlanDatenSetzen(const TPlanDaten& Daten) { static_cast<void>(Daten); }
};

// Installs the one current plan display (nullptr: publications go nowhere).
void SetzePlanAnzeige(TPlanAnzeige* Anzeige);
TPlanAnzeige* AktuellePlanAnzeige();

// Hands lines 0 to Schritt-1, an empty line, the completion line and the count line of
// MinKopplungen, then both wagon orders, to the plan display.
// The records are read back from the lines; a line of no planner form leaves them empty.
void VeroeffentlichePlan(const TAnweisungen& Anweisungen, std::uint32_t Schritt,
                         const TZugfolgen& Zugfolge);
// The same with the records that the caller built alongside the lines.
void VeroeffentlichePlan(const TAnweisungen& Anweisungen, std::uint32_t Schritt,
                         const TZugfolgen& Zugfolge, const TPlanDaten& Daten);
