#pragma once
// The shift at a glance, read from the store so that a restart keeps it:
// this station's runs of the day (its host, its backend), what they found,
// and the last ten serials.
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"

namespace kx::station {

struct ShiftRun {
    std::string serial;
    std::string verdict; // PASS, FAIL, ERROR
    bool bench = false;  // a FAIL that points at the bench
    std::string htmlFile; // the run's page, where its row names one
};

struct ShiftFigures {
    int tested = 0;  // runs
    int passed = 0;
    int failed = 0;  // FAILs on the card; those that point at the bench are not the card's
    int firstAttempts = 0;
    int firstPassed = 0;           // of the cards' first attempts, those that passed
    double meanSeconds = 0.0;      // per run
    std::vector<ShiftRun> lastTen; // newest first

    // The first-pass yield in percent; nullopt before a card's first attempt.
    std::optional<double> firstPassYieldPct() const
    {
        if (firstAttempts == 0) return std::nullopt;
        return 100.0 * firstPassed / firstAttempts;
    }
};

// The day's runs ("2027-01-04", the bench's own date) of the host on the
// backend; nullopt, *error set, when the store cannot answer.
std::optional<ShiftFigures> shiftFigures(store::Store& store, const std::string& day, const std::string& host,
                                         const std::string& backend, std::string* error);

} // namespace kx::station
