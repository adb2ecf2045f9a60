#pragma once
// An automated pass/fail test of one card: lookup, digital loopback,
// D/A -> A/D loopback, counter -> A/D, and a timed acquisition.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/Pacer.h"
#include "driver/CardDriver.h"

namespace kx::check {

struct CheckSettings {
    int16_t cardNo = 1;
    bool digital = true;      // needs a plug from digital output to input
    bool analog = true;       // needs DA0 -> A/D channel 1, DA1 -> channel 2
    bool counter = true;      // needs counter 2 output -> A/D channel 4
    double toleranceCodes = 3.0;     // D/A -> A/D, in A/D codes
    double counterClockHz = 1e6;     // the counters' input clock
    double counterTolerance = 0.02;  // relative error of the measured frequency
    double durationSeconds = 5.0;    // of the acquisition step
    double rateToleranceBlocks = 1.0;
};

struct Figure {
    std::string name;
    double value = 0.0;
};

struct StepResult {
    std::string step;                 // "lookup", "digital", "analog", "counter", "acquisition"
    bool pass = false;
    std::string summary;              // one line
    std::vector<std::string> details; // what failed, one line each
    std::vector<Figure> figures;
};

struct CheckReport {
    int16_t cardNo = 0;
    std::optional<int16_t> base;
    std::vector<StepResult> steps;
    std::string driverError; // non-empty: the check could not run (exit code 2)

    bool passed() const;
    int exitCode() const; // 0 all steps passed, 1 a step failed, 2 a driver error
};

using Progress = std::function<void(const std::string& step, double done, double total)>;

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress = {});

} // namespace kx::check
