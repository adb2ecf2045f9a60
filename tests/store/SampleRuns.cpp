/*
 * Builds a run record by hand from a uuid, a serial, a start time and a verdict, and prints such a
 * record as text. The verdict drives the rest: it sets the exit code and, once nine passing steps
 * are in place, rewrites one of them for FAIL or ERROR. Nothing is read from the clock or the
 * machine, so equal arguments give equal records. The printer sits in kx::store because GoogleTest
 * finds it there by argument-dependent lookup.
 */
#include "SampleRuns.h"

#include <cstdio>

namespace kx::store::test {

// Zero-padding to twelve digits makes the text order of uuids follow n when n is not negative: 7
// ends in 000000000007 and sorts before 10. The 36 characters and the terminator fit the buffer.
std::string testUuid(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

StoredRun sampleRun(const std::string& uuid, const std::string& serial, const std::string& startedAt,
                    const std::string& verdict)
{
    StoredRun run;
    run.uuid = uuid;
    run.serial = serial;
    run.operatorName = "王芳";
    run.fixture = "F-02";
    run.host = "bench-7";
    run.program = "kx4160-check 0.1.0";
    run.backend = "maker";
    // One library has a hash and the other an empty one, so both forms occur in a record.
    run.libraries = {{"/opt/kx/PortKit.DLL", std::string(64, 'a')}, {"/opt/kx/acqdrv.dll", ""}};
    run.cardNo = 1;
    run.cardBase = 0xe000;
    run.limitsName = "line 3";
    run.limitsVersion = "2026-12";
    run.limitsSha256 = std::string(64, 'b');
    run.startedAt = startedAt;
    run.endedAt = startedAt; // the same second: a run's order falls to its uuid
    run.verdict = verdict;
    // Any verdict other than PASS or FAIL gives 2.
    run.exitCode = verdict == "PASS" ? 0 : verdict == "FAIL" ? 1 : 2;
    run.seconds = 6.25;
    const char* names[] = {"lookup", "digital", "da0", "da1", "isolation", "counter1", "counter2", "noise",
                           "acquisition"};
    for (int n = 0; n < 9; ++n) {
        StoredStep step;
        step.name = names[n];
        step.outcome = "PASS";
        step.summary = std::string(names[n]) + " within its limits";
        step.summaryFormat = "{step} within its limits";
        step.summaryArguments = {{"step", names[n]}};
        step.seconds = 0.5 + n;
        // The first measurement has no lower limit, the last no upper one, and the middle two have
        // both. For da0 (n = 2), m = 3 gives da0_figure3_codes = 1.25 * 3 + 2 = 5.75, which a
        // double holds exactly.
        for (int m = 0; m < 4; ++m)
            step.measurements.push_back({step.name + "_figure" + std::to_string(m) + "_codes", 1.25 * m + n, "codes",
                                         m == 0 ? std::optional<double>{} : std::optional<double>{-3.0},
                                         m == 3 ? std::optional<double>{} : std::optional<double>{3.5}});
        run.steps.push_back(std::move(step));
    }
    // The indexes below rely on the order of names: 5 is counter1 and 8 is acquisition.
    if (verdict == "FAIL") {
        run.steps[5].outcome = "FAIL";
        run.steps[5].summary = "counter 1 at 998.1 Hz, 1000 Hz +/- 0.5 % expected";
        // This text has no placeholders, so the format equals the summary and the arguments left
        // by the loop are cleared.
        run.steps[5].summaryFormat = run.steps[5].summary;
        run.steps[5].summaryArguments.clear();
        run.steps[5].details = {"hz_by_scan_clock = 998.100, limit 995.000..1005.000", "a second line"};
        run.steps[5].suspect = "card";
    } else if (verdict == "ERROR") {
        run.steps[8].outcome = "NOT JUDGED";
        run.error = "QueryBuf returned -1";
    }
    run.notTested = verdict == "ERROR" ? std::vector<std::string>{"acquisition"} : std::vector<std::string>{};
    // The counts agree with each other: 2998 received and 2 lost make 3000 expected.
    run.acquisition = StoredAcquisition{3000, 2998, 2, 7, 0.0625};
    return run;
}

} // namespace kx::store::test

namespace kx::store {

// An absent optional prints as "-", which keeps it distinct from a zero. The card base comes out
// in decimal, so 0xe000 reads 57344.
void PrintTo(const StoredRun& r, std::ostream* out)
{
    auto& o = *out;
    o << "\nuuid=" << r.uuid << " serial=" << r.serial << " operator=" << r.operatorName << " fixture=" << r.fixture
      << " host=" << r.host << " program=" << r.program << " backend=" << r.backend << " card=" << r.cardNo
      << " base=" << (r.cardBase ? std::to_string(*r.cardBase) : "-") << "\nlimits=" << r.limitsName << "/"
      << r.limitsVersion << "/" << r.limitsSha256 << " start=" << r.startedAt << " end=" << r.endedAt
      << " verdict=" << r.verdict << " exit=" << r.exitCode << " error=" << r.error << " config=" << r.configSha256
      << " seconds=" << r.seconds << " requireAll=" << r.requireAll << "\nfiles=" << r.htmlFile << " " << r.jsonFile
      << " " << r.junitFile << "\nnotTested=";
    for (const auto& t : r.notTested) o << t << ";";
    o << "\nlibraries=";
    for (const auto& l : r.libraries) o << l.path << "@" << l.sha256 << " ";
    for (const StoredStep& s : r.steps) {
        o << "\nstep " << s.name << " " << s.outcome << " suspect=" << s.suspect << " seconds=" << s.seconds
          << " format=" << s.summaryFormat << " summary=" << s.summary << " args=";
        for (const auto& [k, v] : s.summaryArguments) o << k << ":" << v << ",";
        o << " details=";
        for (const auto& d : s.details) o << d << "|";
        for (const auto& m : s.measurements)
            o << "\n  " << m.key << "=" << m.value << " " << m.unit << " [" << (m.min ? std::to_string(*m.min) : "-")
              << ", " << (m.max ? std::to_string(*m.max) : "-") << "]";
    }
    if (r.acquisition)
        o << "\nacquisition " << r.acquisition->expectedBlocks << " " << r.acquisition->receivedBlocks << " "
          << r.acquisition->lostBlocks << " " << r.acquisition->mostWaitingBlocks << " "
          << r.acquisition->longestIntervalSeconds;
    o << "\n";
}

} // namespace kx::store
