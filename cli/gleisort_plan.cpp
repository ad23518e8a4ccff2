// gleisort-plan: loads a train data file, prints the four stations' summaries and the plan with
// the fewest coupling operations, for terminals, scripts and printing.
#include <chrono>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "planner/aufzeichnung.h"
#include "planner/planungslauf.h"
#include "planner/zugtabelle.h"
#include "trainfile/zugdaten.h"

#ifndef GLEISORT_VERSION
#define GLEISORT_VERSION "0"
#endif

namespace {

// Exit codes; 64 is the usual one for wrong usage (sysexits.h).
constexpr int MitPlan = 0;
constexpr int OhnePlan = 1;
constexpr int LadenFehlgeschlagen = 2;
constexpr int FalscherAufruf = 64;
constexpr int InternerFehler = 70;
constexpr int AusgabeFehlgeschlagen = 74;

constexpr std::string_view Aufruf =
    "Aufruf: gleisort-plan [--alle] [--statistik] DATEI\n"
    "        gleisort-plan --pruefen DATEI\n"
    "Lädt die Zugdaten aus DATEI und gibt den Kopplungsplan mit den wenigsten\n"
    "Koppelvorgängen aus.\n"
    "\n"
    "  --alle        jeden Plan ausgeben, den die Suche nacheinander findet\n"
    "  --statistik   Suchschritte und Rechenzeit auf der Fehlerausgabe melden\n"
    "  --pruefen     nur laden und melden, ob DATEI gültige Zugdaten enthält\n"
    "  --help        diese Hilfe anzeigen\n"
    "  --version     die Version anzeigen\n"
    "\n"
    "Rückgabewerte: 0 Plan gefunden (mit --pruefen: Zugdaten gültig), 1 kein Plan\n"
    "gefunden, 2 Zugdaten nicht lesbar, 64 falscher Aufruf.\n";

struct TOptionen {
    bool Alle = false;
    bool Statistik = false;
    bool Pruefen = false;
    bool MitDatei = false;
    std::string Datei;
};

void DruckeVeroeffentlichung(const TVeroeffentlichung& Plan) {
    for (const std::string& Zeile : Plan.Anweisungen) {
        std::cout << Zeile << '\n';
    }
    std::cout << "Waggonfolge Konsuweiler: " << Plan.KonsuweilerFolge << '\n';
    std::cout << "Waggonfolge Verberau: " << Plan.VerberauFolge << '\n';
}

bool Lade(const std::string& Datei) {
    try {
        LadeZugdaten(Datei);
    } catch (const TEAFehler& Fehler) {
        std::cerr << "gleisort-plan: " << MitPunkt(Fehler.what()) << '\n';
        return false;
    }
    for (TStation Station = Produdorf; Station <= Verberau; ++Station) {
        std::cout << StationsName(Station) << ": " << ZugText(Station) << '\n';
    }
    return true;
}

// For scripts that make files: what was read, and whether the file loads.
int Pruefe(const TOptionen& Optionen) {
    if (!Lade(Optionen.Datei)) {
        return LadenFehlgeschlagen;
    }
    std::cout << "Zugdaten gültig\n";
    return MitPlan;
}

int Plane(const TOptionen& Optionen) {
    if (!Lade(Optionen.Datei)) {
        return LadenFehlgeschlagen;
    }
    std::cout << '\n';

    TPlanAufzeichnung Aufzeichnung;
    const auto Beginn = std::chrono::steady_clock::now();
    {
        TAnzeigeEinsatz Einsatz(Aufzeichnung);
        BerechneKopplungen();
    }
    const auto Dauer = std::chrono::steady_clock::now() - Beginn;

    const auto& Plaene = Aufzeichnung.Veroeffentlichungen;
    if (Plaene.empty()) {
        std::cout << "Kein Kopplungsplan gefunden\n";
    } else if (Optionen.Alle) {
        for (std::size_t i = 0; i < Plaene.size(); ++i) {
            if (i > 0) {
                std::cout << '\n';
            }
            DruckeVeroeffentlichung(Plaene[i]);
        }
    } else {
        DruckeVeroeffentlichung(Plaene.back());
    }
    std::cout.flush();
    if (Optionen.Statistik) {
        std::cerr << "Suchschritte: " << Suchschritte << '\n'
                  << "Rechenzeit: "
                  << std::chrono::duration_cast<std::chrono::microseconds>(Dauer).count()
                  << " µs\n";
    }
    return Plaene.empty() ? OhnePlan : MitPlan;
}

int FalschAufgerufen(const std::string& Grund) {
    std::cerr << "gleisort-plan: " << Grund << '\n' << Aufruf;
    return FalscherAufruf;
}

} // namespace

int main(int argc, char** argv) {
    TOptionen Optionen;
    bool NurDateien = false;
    for (int i = 1; i < argc; ++i) {
        const std::string Argument = argv[i];
        if (!NurDateien && Argument == "--") {
            NurDateien = true;
        } else if (!NurDateien && Argument == "--help") {
            std::cout << Aufruf;
            return std::cout.flush() ? MitPlan : AusgabeFehlgeschlagen;
        } else if (!NurDateien && Argument == "--version") {
            std::cout << "gleisort-plan " GLEISORT_VERSION "\n";
            return std::cout.flush() ? MitPlan : AusgabeFehlgeschlagen;
        } else if (!NurDateien && Argument == "--alle") {
            Optionen.Alle = true;
        } else if (!NurDateien && Argument == "--statistik") {
            Optionen.Statistik = true;
        } else if (!NurDateien && Argument == "--pruefen") {
            Optionen.Pruefen = true;
        } else if (!NurDateien && Argument.size() > 1 && Argument[0] == '-') {
            return FalschAufgerufen("unbekannte Option " + Argument);
        } else if (Optionen.MitDatei) {
            return FalschAufgerufen("nur eine DATEI ist erlaubt");
        } else {
            Optionen.Datei = Argument;
            Optionen.MitDatei = true;
        }
    }
    if (!Optionen.MitDatei) {
        return FalschAufgerufen("DATEI fehlt");
    }
    if (Optionen.Pruefen && (Optionen.Alle || Optionen.Statistik)) {
        return FalschAufgerufen("--pruefen plant nicht, --alle und --statistik passen nicht dazu");
    }

    int Ergebnis;
    try {
        Ergebnis = Optionen.Pruefen ? Pruefe(Optionen) : Plane(Optionen);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "gleisort-plan: Zu wenig Arbeitsspeicher.\n";
        return InternerFehler;
    }
    if (!std::cout.flush()) {
        std::cerr << "gleisort-plan: Ausgabe fehlgeschlagen.\n";
        return AusgabeFehlgeschlagen;
    }
    return Ergebnis;
}
