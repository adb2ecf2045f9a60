/*
 * Makes a StoredRun from a check's report in memory, and holds two rules that reading a JSON
 * report shares: which unit a measurement's key gives, and which measurements make up the
 * acquisition's counts. storedRunOf copies the run's own data, then builds the steps one by one,
 * and takes the acquisition from its step once the measurements are in.
 */
#include "store/RunOfReport.h"

#include <string_view>

namespace kx::store {

std::optional<StoredAcquisition> acquisitionOfStep(const StoredStep& step)
{
    StoredAcquisition a;
    // Counts the keys that matched, since a count of 0 is a real answer and cannot mean "none".
    // Where only some are there, the others keep their defaults.
    int found = 0;
    for (const StoredMeasurement& m : step.measurements) {
        const auto count = static_cast<int64_t>(m.value);
        if (m.key == "expected_blocks") a.expectedBlocks = count, ++found;
        else if (m.key == "blocks") a.receivedBlocks = count, ++found;
        else if (m.key == "lost") a.lostBlocks = count, ++found;
        else if (m.key == "largest_waiting_blocks") a.mostWaitingBlocks = count, ++found;
        else if (m.key == "longest_interval_seconds") a.longestIntervalSeconds = m.value, ++found;
    }
    if (found == 0) return std::nullopt;
    return a;
}

std::string unitOfKey(const std::string& key)
{
    struct Suffix {
        std::string_view end;
        const char* unit;
    };
    static constexpr Suffix kUnits[] = {
        {"_codes", "codes"},  {"_volts", "V"},       {"_pct", "%"},         {"_scans", "scans"},
        {"_hz", "Hz"},        {"_seconds", "s"},     {"blocks_per_second", "blocks/s"},
        {"_blocks", "blocks"}, {"blocks", "blocks"},
    };
    // "longest_interval_seconds" gives "s" and "lost" gives nothing. The entry without an
    // underscore is there for the key "blocks" itself.
    for (const Suffix& s : kUnits)
        if (key.ends_with(s.end)) return s.unit;
    // Reached only when no ending matched, so the ending wins over this beginning.
    if (key.rfind("hz_", 0) == 0) return "Hz";
    return {};
}

StoredRun storedRunOf(const check::CheckReport& r)
{
    StoredRun run;
    run.uuid = r.stamp.uuid;
    run.serial = r.identity.serial;
    run.operatorName = r.identity.operatorName;
    run.fixture = r.identity.fixture;
    run.host = r.head.host;
    run.program = r.head.program;
    run.backend = r.head.backend;
    for (const check::LoadedLibrary& l : r.stamp.libraries) run.libraries.push_back({l.path, l.sha256});
    run.cardNo = r.head.cardNo;
    // The card's port base, E000 and not -8192.
    if (r.head.base) run.cardBase = static_cast<uint16_t>(*r.head.base);
    run.limitsName = r.limits.name;
    run.limitsVersion = r.limits.version;
    run.limitsSha256 = r.limits.sha256;
    run.startedAt = r.head.dateTime;
    // RunWriter refuses a run whose end is no moment, so a report without an end time gets its
    // start.
    run.endedAt = r.stamp.endDateTime.empty() ? r.head.dateTime : r.stamp.endDateTime;
    run.verdict = check::verdictWord(r.verdict());
    run.exitCode = r.exitCode();
    run.error = r.error.english();
    run.notTested = r.notTested();
    run.configSha256 = r.stamp.configSha256;
    run.seconds = r.seconds;
    run.requireAll = r.requireAll;
    for (const check::StepResult& s : r.steps) {
        StoredStep step;
        step.name = s.name();
        step.outcome = check::outcomeWord(s.outcome);
        // The format keeps what was found apart from its numbers, so that
        // runs group by their findings.
        step.summaryFormat = s.summary.format();
        step.summaryArguments = s.summary.englishPlaces();
        step.summary = s.summary.english();
        step.details = inEach(s.details, Language::English);
        // Other outcomes leave the suspect empty, as stepOf does for a JSON report.
        if (s.outcome == check::Outcome::Fail || s.outcome == check::Outcome::NotJudged)
            step.suspect = check::suspectWord(s.suspect);
        step.seconds = r.phaseSeconds(s);
        for (const check::Measurement& m : s.measurements)
            step.measurements.push_back({m.name, m.value, unitOfKey(m.name), m.min, m.max});
        // Stands after the measurements are filled in and before the step is moved away, since it
        // reads them from the step.
        if (s.step == check::Step::Acquisition && s.outcome != check::Outcome::Skip)
            run.acquisition = acquisitionOfStep(step);
        run.steps.push_back(std::move(step));
    }
    return run;
}

} // namespace kx::store
