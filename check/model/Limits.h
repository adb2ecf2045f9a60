#pragma once
// Every tolerance of kx4160-check in one place. Each step reads its limits
// from here and nowhere else; the table below gives each field the key by
// which a limits file names it, its default and its meaning, so that a
// reader of such a file binds to the fields through the table alone.
#include <span>

namespace kx::check {

struct CheckLimits {
    // D/A -> A/D: the block mean of the channel a D/A drives may be off the
    // code written by this much at any level (offset, gain, a dead channel).
    double daLevelErrorCodes = 3.0;
    // A bit's step (the change of the block mean when only that bit changes)
    // may be off 2^bit codes by this many standard errors of the step, as
    // the measured noise gives them ...
    double daStepSigmas = 5.0;
    // ... but never by less than this (a noise-free card still quantises) ...
    double daStepMinCodes = 0.25;
    // ... plus this share of the step (the converters' gain and linearity).
    double daStepGainTolPct = 0.5;
    // A channel that no walking D/A drives may move by this much while the
    // D/As walk (block means, in codes).
    double isolationCodes = 2.0;
    // Noise of each A/D channel at a steady level: standard deviation and
    // peak-to-peak, in codes.
    double noiseRmsMaxCodes = 3.0;
    double noisePpMaxCodes = 24.0;
    // Each counter's square wave: frequency against the scan clock (or the
    // PC's clock where the scan clock is seen to run off), in percent; the
    // high and the low half, in scan periods.
    double counterFreqTolPct = 0.5;
    double counterDutyTolScans = 1.0;
    // Where the frequency is measured by the PC's clock, its tolerance
    // widens by the bounds the arrival times leave the rate, but by no more than this
    // (percent); beyond it the counter is not judged.
    double counterUncertaintyMaxPct = 1.0;
    // The counter outputs are TTL: low below this, high above that (volts);
    // and low not below this, which no TTL output drives.
    double counterLowMaxVolts = 0.8;
    double counterHighMinVolts = 2.4;
    double counterLowMinVolts = -0.5;
    // The acquisition's block rate against the scan clock asked for, +/- percent.
    double blockRateTolPct = 1.0;
};

// A limit as a limits file names it.
struct LimitKey {
    const char* key;             // e.g. "noise_rms_max_codes"
    double CheckLimits::*field;  // the field it sets
    double defaultValue;         // CheckLimits{}.*field
    const char* meaning;         // one line, with its unit
};

// Every field of CheckLimits, once, in the order above.
inline constexpr LimitKey kLimitKeys[] = {
    {"da_level_error_codes", &CheckLimits::daLevelErrorCodes, 3.0,
     "D/A -> A/D: block mean off the written code at any level, codes"},
    {"da_step_sigmas", &CheckLimits::daStepSigmas, 5.0,
     "D/A bit step: tolerance in standard errors of the measured step"},
    {"da_step_min_codes", &CheckLimits::daStepMinCodes, 0.25, "D/A bit step: smallest tolerance, codes"},
    {"da_step_gain_tol_pct", &CheckLimits::daStepGainTolPct, 0.5,
     "D/A bit step: further tolerance as a share of the step, percent"},
    {"isolation_codes", &CheckLimits::isolationCodes, 2.0,
     "how far a channel no walking D/A drives may move, codes"},
    {"noise_rms_max_codes", &CheckLimits::noiseRmsMaxCodes, 3.0, "A/D noise at a steady level, standard deviation, codes"},
    {"noise_pp_max_codes", &CheckLimits::noisePpMaxCodes, 24.0, "A/D noise at a steady level, peak-to-peak, codes"},
    {"counter_freq_tol_pct", &CheckLimits::counterFreqTolPct, 0.5,
     "counter square wave frequency against the scan clock, +/- percent"},
    {"counter_duty_tol_scans", &CheckLimits::counterDutyTolScans, 1.0,
     "counter square wave high and low half, +/- scan periods"},
    {"counter_uncertainty_max_pct", &CheckLimits::counterUncertaintyMaxPct, 1.0,
     "counter frequency by the PC clock: largest widening by its uncertainty, percent"},
    {"counter_low_max_volts", &CheckLimits::counterLowMaxVolts, 0.8, "counter output low level at most, volts"},
    {"counter_high_min_volts", &CheckLimits::counterHighMinVolts, 2.4, "counter output high level at least, volts"},
    {"counter_low_min_volts", &CheckLimits::counterLowMinVolts, -0.5,
     "counter output low level at least (below it the channel carries no TTL signal), volts"},
    {"block_rate_tol_pct", &CheckLimits::blockRateTolPct, 1.0, "acquisition block rate against the scan clock, +/- percent"},
};

inline std::span<const LimitKey> limitKeys() { return kLimitKeys; }

} // namespace kx::check
