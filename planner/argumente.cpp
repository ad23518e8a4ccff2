/*
 * Turns the command line into a flat list of records in one pass from left to right, looking up
 * each dashed argument in the caller's option table. A wrong argument becomes a record in the same
 * list instead of ending the pass, so the caller decides what it means.
 */
#include "planner/argumente.h"

#include <algorithm>

namespace {

using TArt = TArgument::TArt;

// The option Argument names, either alone or, for one with a value, before "=".
const TOptionsBeschreibung* FindeOption(std::string_view Argument,
                                        std::span<const TOptionsBeschreibung> Optionen) {
    const auto Gefunden =
        std::find_if(Optionen.begin(), Optionen.end(), [Argument](const auto& Option) {
            // The "=" must follow the name directly: "--zeitlimit=5" matches "--zeitlimit", but
            // "--zeitlimits=5" does not. The prefix test comes first, so substr never starts
            // beyond the end.
            return Argument == Option.Name ||
                   (!Option.Wert.empty() && Argument.starts_with(Option.Name) &&
                    Argument.substr(Option.Name.size()).starts_with('='));
        });
    return Gefunden == Optionen.end() ? nullptr : &*Gefunden;
}

} // namespace

std::vector<TArgument> LiesArgumente(std::span<const std::string> Argumente,
                                     std::span<const TOptionsBeschreibung> Optionen) {
    std::vector<TArgument> Gelesen;
    bool NurDateien = false;
    bool MitDatei = false;
    for (std::size_t i = 0; i < Argumente.size(); ++i) {
        const std::string& Argument = Argumente[i];
        if (NurDateien || Argument.size() < 2 || Argument[0] != '-') {
            if (MitDatei) {
                Gelesen.push_back({TArt::Falsch, {}, "nur eine DATEI ist erlaubt"});
            } else {
                Gelesen.push_back({TArt::Datei, {}, Argument});
                MitDatei = true;
            }
        } else if (Argument == "--") {
            NurDateien = true;
        } else if (const TOptionsBeschreibung* Option = FindeOption(Argument, Optionen)) {
            if (Option->Wert.empty()) {
                Gelesen.push_back({TArt::Option, Option->Name, {}});
            } else if (Argument.size() > Option->Name.size()) {
                // FindeOption matched, so a longer argument has "=" right behind the name; the + 1
                // skips it, and "--zeitlimit=" gives an empty value.
                Gelesen.push_back(
                    {TArt::Option, Option->Name, Argument.substr(Option->Name.size() + 1)});
            } else if (i + 1 < Argumente.size()) {
                // Moving i on consumes the value, so the loop does not read it again as an option,
                // a file or "--".
                Gelesen.push_back({TArt::Option, Option->Name, Argumente[++i]});
            } else {
                Gelesen.push_back(
                    {TArt::Falsch,
                     {},
                     std::string(Option->Name) + " ohne " + std::string(Option->Wert)});
            }
        } else {
            Gelesen.push_back({TArt::Falsch, {}, "unbekannte Option " + Argument});
        }
    }
    return Gelesen;
}
