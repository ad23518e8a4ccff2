#include "planner/plantext.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "planner/planungslauf.h"
#include "pruefhilfen/aufzeichnung.h"
#include "tests/hilfen.h"

namespace {

// The plan as gleisort-plan prints it and "Plan kopieren" copies it, written out in full: the
// list with its closing lines, then both wagon orders with their trailing blanks; an empty wagon
// order leaves its line ending after the colon and blank.
TEST(PlanTextTest, TheListThenBothWagonOrders) {
    const struct {
        const char* Name;
        std::array<std::string, 4> Zuege;
        std::string Text;
    } Faelle[] = {
        {"one take each",
         {"A3", "B2", "A3", "B2"},
         "Lok von Produdorf fährt nach Konsuweiler\n"
         "Lok von Herställen fährt nach Verberau\n"
         "A3 von Produdorf nach Konsuweiler\n"
         "B2 von Herställen nach Verberau\n"
         "\n"
         "Koppelvorgänge abgeschlossen\n"
         "Anzahl der Koppelvorgänge: 0\n"
         "Waggonfolge Konsuweiler: A3 \n"
         "Waggonfolge Verberau: B2 \n"},
        {"Verberau gets nothing",
         {"A3", "A3", "A6", "B1"},
         "Lok von Herställen fährt nach Konsuweiler\n"
         "Lok von Produdorf fährt nach Verberau\n"
         "A3 von Herställen nach Konsuweiler\n"
         "beide Züge abkoppeln\n"
         "ankoppeln des Zugs aus Produdorf an den Zug nach Konsuweiler\n"
         "A3 von Produdorf nach Konsuweiler\n"
         "\n"
         "Koppelvorgänge abgeschlossen\n"
         "Anzahl der Koppelvorgänge: 3\n"
         "Waggonfolge Konsuweiler: A3 A3 \n"
         "Waggonfolge Verberau: \n"},
    };
    for (const auto& Fall : Faelle) {
        SCOPED_TRACE(Fall.Name);
        const std::vector<TVeroeffentlichung> Plaene =
            ZeichneAuf(BerechneKopplungen, AufgabeAus(Fall.Zuege));
        ASSERT_EQ(Plaene.size(), 1u);
        EXPECT_EQ(PlanText(Plaene[0]), Fall.Text);
    }
}

TEST(PlanTextTest, WagonOrderLinesOfTheDepartingTrainsOnly) {
    EXPECT_EQ(WaggonfolgeZeile(Konsuweiler, "C4 A3 "), "Waggonfolge Konsuweiler: C4 A3 ");
    EXPECT_EQ(WaggonfolgeZeile(Verberau, ""), "Waggonfolge Verberau: ");
    for (const TStation s : {Produdorf, Herstaellen, TStation{4}, TStation{255}}) {
        EXPECT_THROW(WaggonfolgeZeile(s, "A1 "), std::invalid_argument) << int{s};
    }
}

} // namespace
