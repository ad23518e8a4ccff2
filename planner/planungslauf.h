// The planning run: both locomotive assignments, with the best count carried from the first to
// the second, publishing every plan that beats all earlier ones of the run.
#pragma once

// The run that the window and gleisort-plan use.
void BerechneKopplungen();
// The same run over the literal search; for tests and measurements.
void BerechneKopplungenLiteral();
