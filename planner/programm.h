// What the two programs tell the system: their version and their exit codes.
#pragma once

// GLEISORT_VERSION, the project's version as a string literal, made by CMake.
#include "gleisort_version.h"

// Exit codes. 64, 70 and 74 are the usual ones (sysexits.h) for a wrong call, an internal
// failure and output that could not be written; both programs use them alike.
inline constexpr int FalscherAufruf = 64;
inline constexpr int InternerFehler = 70;
inline constexpr int AusgabeFehlgeschlagen = 74;
// gleisort-plan's own: what the run found.
inline constexpr int MitPlan = 0;
inline constexpr int OhnePlan = 1;
inline constexpr int LadenFehlgeschlagen = 2;
inline constexpr int ZeitlimitErreicht = 3;
// Ended early by SIGINT or SIGTERM, with the best plan so far.
inline constexpr int Unterbrochen = 4;
