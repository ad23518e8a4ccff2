/*
 * Puts the worth of a plan into German sentences. NachLauf settles at the end of a run whether its
 * plan counts as proven; ZustandText and Vermerk then choose their wording by Art, sharing helpers
 * for the proven bound and the stale plan. No function keeps state, so a text is as current as the
 * values handed in.
 */
#include "ui/planstand.h"

#include "ui/zahltext.h"

namespace {

// One has its own singular: 1 gives "1 Koppelvorgang", 28 gives "28 Koppelvorgänge". After "mit"
// German wants the dative, so ZustandText builds that plural itself.
QString Koppelvorgaenge(std::uint32_t n) {
    return n == 1 ? QStringLiteral("1 Koppelvorgang")
                  : QStringLiteral("%1 Koppelvorgänge").arg(ZahlText(n));
}

// A bound worth naming: one was proven (0: nothing yet), and a plan exists to need it.
bool SchrankeBekannt(std::uint32_t Schranke) {
    return Schranke > 0 && Schranke != KeinPlan;
}

// Brings its own leading space and is empty when no bound is known, so callers append it without a
// check: a bound of 24 gives " (mindestens 24 Koppelvorgänge nötig)".
QString MindestensNoetig(const TPlanStand& Stand) {
    return SchrankeBekannt(Stand.UntereSchranke)
               ? QStringLiteral(" (mindestens %1 nötig)").arg(Koppelvorgaenge(Stand.UntereSchranke))
               : QString();
}

// What the status bar and every copy of a plan of the earlier data say of it.
const QString VeraltetText = QStringLiteral("Der Plan gehört zu den vorher geladenen Zugdaten");

// The data's name first, where a short status line still shows it.
QString VeraltetMitHerkunft(const TPlanStand& Stand) {
    return Stand.Herkunft.isEmpty()
               ? VeraltetText
               : QStringLiteral("Der Plan gehört zu %1, nicht zu den geladenen Zugdaten")
                     .arg(Stand.Herkunft);
}

// How many reasons the status bar names before it only counts the rest.
constexpr std::size_t GruendeHoechstens = 2;

} // namespace

TPlanStand TPlanStand::NachLauf(bool Vollstaendig, std::uint32_t Kopplungen,
                                std::uint32_t UntereSchranke) {
    // A bound that has reached the count proves the plan even if the run was stopped: 28 with
    // bound 28 is Bewiesen, 28 with bound 24 is Abgebrochen. The KeinPlan test keeps two KeinPlan
    // values from passing as such a proof.
    const bool Bewiesen = Vollstaendig || (UntereSchranke >= Kopplungen && Kopplungen != KeinPlan);
    // A proven plan carries its count as its bound, whatever the run reported: a complete run with
    // 28 and 24 is stored as 28 and 28.
    return {Bewiesen ? TArt::Bewiesen : TArt::Abgebrochen,
            Kopplungen,
            Bewiesen ? Kopplungen : UntereSchranke,
            {}};
}

QString ZustandText(const TPlanStand& Stand) {
    switch (Stand.Art) {
    case TPlanStand::TArt::Keiner:
        return {};
    case TPlanStand::TArt::Veraltet:
        return VeraltetMitHerkunft(Stand);
    case TPlanStand::TArt::Laufend:
        return QStringLiteral("Berechnung läuft: der gezeigte Plan ist der beste bisher gefundene");
    case TPlanStand::TArt::Bewiesen:
        return QStringLiteral("Plan mit %1, nachweislich der beste")
            .arg(Stand.Kopplungen == 1
                     ? QStringLiteral("1 Koppelvorgang")
                     : QStringLiteral("%1 Koppelvorgängen").arg(ZahlText(Stand.Kopplungen)));
    case TPlanStand::TArt::Abgebrochen:
        // The count and the bound first: where the line is short, they are what shows.
        return QStringLiteral("Berechnung abgebrochen: Plan mit %1")
                   .arg(
                       Stand.Kopplungen == 1
                           ? QStringLiteral("1 Koppelvorgang")
                           : QStringLiteral("%1 Koppelvorgängen").arg(ZahlText(Stand.Kopplungen))) +
               MindestensNoetig(Stand) +
               QStringLiteral(", der beste bis dahin gefundene, nicht unbedingt der beste");
    }
    return {};
}

QString Vermerk(const TPlanStand& Stand) {
    switch (Stand.Art) {
    case TPlanStand::TArt::Laufend:
        return QStringLiteral("Berechnung läuft: bester Plan bisher, nicht unbedingt der beste");
    case TPlanStand::TArt::Abgebrochen:
        return QStringLiteral("Berechnung abgebrochen: nicht unbedingt der beste Plan") +
               MindestensNoetig(Stand);
    case TPlanStand::TArt::Veraltet:
        return VeraltetMitHerkunft(Stand);
    case TPlanStand::TArt::Keiner:
    case TPlanStand::TArt::Bewiesen:
        break;
    }
    return {};
}

QString KeinPlanText(const std::vector<std::string>& Gruende, QStringList* Alle,
                     const TPlanStand& Veraltet) {
    QString Text = QStringLiteral("Kein Kopplungsplan gefunden");
    if (Veraltet.Art == TPlanStand::TArt::Veraltet) {
        // The list still shows a plan: the line says whose, before any reason.
        Text += Veraltet.Herkunft.isEmpty()
                    ? QStringLiteral("; der graue Plan gehört zu den vorher geladenen Zugdaten")
                    : QStringLiteral("; der graue Plan gehört zu %1").arg(Veraltet.Herkunft);
    }
    QStringList Saetze;
    for (const std::string& Grund : Gruende) {
        Saetze << QString::fromStdString(Grund);
    }
    // Filled before the early return, so that a run without reasons also empties the caller's
    // list.
    if (Alle != nullptr) {
        *Alle = Saetze;
    }
    if (Saetze.isEmpty()) {
        return Text;
    }
    // A bare space joins the reasons, so each has to bring its own full stop.
    Text += QStringLiteral(". ") + Saetze.mid(0, GruendeHoechstens).join(QLatin1Char(' '));
    // Signed, as one reason gives 1 - 2 = -1 and adds nothing, where an unsigned difference would
    // wrap to a huge count. Five reasons end in "Dazu 3 weitere Gründe."
    const qsizetype Weitere = Saetze.size() - static_cast<qsizetype>(GruendeHoechstens);
    if (Weitere > 0) {
        Text += Weitere == 1 ? QStringLiteral(" Dazu ein weiterer Grund.")
                             : QStringLiteral(" Dazu %1 weitere Gründe.")
                                   .arg(ZahlText(static_cast<std::uint64_t>(Weitere)));
    }
    return Text;
}

QString BesterPlanBisherText(std::uint32_t Kopplungen, std::uint32_t UntereSchranke) {
    QString Text =
        QStringLiteral("Bester Plan bisher: ") +
        (Kopplungen == KeinPlan ? QStringLiteral("noch keiner") : Koppelvorgaenge(Kopplungen));
    if (SchrankeBekannt(UntereSchranke)) {
        // The unit is named once: after a count of 28 the bound is just "mindestens 24 nötig",
        // without a plan it is "mindestens 24 Koppelvorgänge nötig".
        Text += QStringLiteral(", mindestens %1 nötig")
                    .arg(Kopplungen == KeinPlan ? Koppelvorgaenge(UntereSchranke)
                                                : ZahlText(UntereSchranke));
    }
    return Text;
}
