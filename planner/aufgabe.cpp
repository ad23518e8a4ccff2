/*
 * Passes the task's table and counts to the free functions that check and describe them.
 */
#include "planner/aufgabe.h"

#include "planner/suche.h"
#include "planner/warnungen.h"

void TAufgabe::UebernimmZugdaten(const TAufgabe& Neu) {
    // Must precede the assignment, which a throw then skips.
    Neu.Pruefe();
    *this = Neu;
}

void TAufgabe::Pruefe() const {
    PruefeAufgabe(ZugTabelle, GruppenAnzahl);
}

std::string TAufgabe::ZugText(TStation Station) const {
    // Without the leading :: the name would find this member.
    return ::ZugText(ZugTabelle, GruppenAnzahl, Station);
}

bool TAufgabe::HatUeberschuss() const {
    return ::HatUeberschuss(ZugTabelle, GruppenAnzahl);
}

std::vector<std::string> TAufgabe::Warnungen() const {
    return ::Warnungen(ZugTabelle, GruppenAnzahl);
}
