/*
 * Creates and resets the search's memory, and adds helper memories on demand.
 */
#include "planner/suchspeicher.h"

#include "planner/suchinhalt.h"

void TSuchspeicher::TInhalt::Beginne() {
    Stellungen.Leeren();
    Ausgabe.Vergessen();
    Ueberschuss.reset();
}

TSuchspeicher::TSuchspeicher() : Inhalt(std::make_unique<TInhalt>()) {}

// Defaulted here because unique_ptr needs the complete TInhalt to delete it.
TSuchspeicher::~TSuchspeicher() = default;

void TSuchspeicher::Beginne() {
    Inhalt->Beginne();
}

TSuchspeicher::TInhalt& TSuchspeicher::Helfer(std::size_t i) {
    while (Helfende.size() <= i) {
        // Growth moves only the pointers, so references returned earlier stay valid.
        Helfende.push_back(std::make_unique<TInhalt>());
    }
    return *Helfende[i];
}
