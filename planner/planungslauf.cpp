#include "planner/planungslauf.h"

#include "planner/plan.h"
#include "planner/suche.h"
#include "planner/suche_literal.h"
#include "planner/zugtabelle.h"

namespace {

template <typename TSuchfunktion> void Planungslauf(TSuchfunktion Suche) {
    // Steps 1 and 2. No plan yet; the run's lines and wagon orders start empty.
    MinKopplungen = KeinPlan;
    Suchschritte = 0;
    TZugfolgen Zugfolge;
    TAnweisungen Anweisungen;

    // Steps 3 and 4. Herställen's locomotive to Konsuweiler.
    Anweisungen[0] = ErsteZuordnung.Zeile0;
    Anweisungen[1] = ErsteZuordnung.Zeile1;
    Suche(ZugTabelle, Konsuweiler, Herstaellen, Verberau, Produdorf, true, 0, Zugfolge, Anweisungen,
          2);

    // Steps 5 and 6. Produdorf's locomotive to Konsuweiler, bounded by the first's best count.
    Anweisungen[0] = ZweiteZuordnung.Zeile0;
    Anweisungen[1] = ZweiteZuordnung.Zeile1;
    Suche(ZugTabelle, Konsuweiler, Produdorf, Verberau, Herstaellen, true, 0, Zugfolge, Anweisungen,
          2);
}

} // namespace

void BerechneKopplungen() {
    NeuerSuchlauf();
    Planungslauf(SucheKopplungen);
}

void BerechneKopplungenLiteral() {
    Planungslauf(SucheKopplungenLiteral);
}
