/*
 * Tallies calls per kind in memory and appends the totals as JSON when the object is destroyed.
 */
#include "Figures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

void Figures::Call(const std::string& kind, double boundSeconds, bool succeeded, double seconds)
{
    // A kind's first call creates its entry zeroed, so calls of 1.5 and 0.8 s leave maxSeconds at
    // 1.5.
    CallFigures& f = calls_[kind];
    ++f.calls;
    f.succeeded += succeeded ? 1 : 0;
    f.maxSeconds = std::max(f.maxSeconds, seconds);
    f.boundSeconds = boundSeconds;
}

Figures::~Figures()
{
    const char* path = std::getenv("QVF_FAULT_FIGURES");
    if (!path || !*path)
        return;
    nlohmann::json line = {{"scenario", scenario_}, {"wrongCamera", wrongCamera_}};
    // With no calls recorded the line has no "calls" key at all, and likewise for "notes".
    for (const auto& [kind, f] : calls_)
        line["calls"][kind] = {{"calls", f.calls},
                               {"succeeded", f.succeeded},
                               {"maxSeconds", f.maxSeconds},
                               {"boundSeconds", f.boundSeconds}};
    for (const auto& [what, value] : notes_)
        line["notes"][what] = value;
    // Append mode keeps the lines earlier scenarios wrote.
    std::ofstream(path, std::ios::app) << line.dump() << "\n";
}
