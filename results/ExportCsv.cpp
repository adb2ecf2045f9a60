#include "results/ExportCsv.h"

#include <cstdio>

#include "check/writers/ResultsLog.h"

namespace kx::results {

ByteOrderMark platformByteOrderMark()
{
#ifdef _WIN32
    return ByteOrderMark::With;
#else
    return ByteOrderMark::Without;
#endif
}

std::string exportCsv(const std::vector<ExportRun>& runs, ByteOrderMark mark)
{
    using check::csvField;
    // Every text that came from a bench or a person is neutralised, not only
    // the identity: a fixture's or a step's name reaches the file as well.
    const auto text = [](const std::string& t) { return csvField(check::spreadsheetText(t)); };
    std::string out = mark == ByteOrderMark::With ? "\xEF\xBB\xBF" : "";
    out += "uuid,started_at,ended_at,serial,operator,fixture,host,program,backend,limits,limits_sha256,verdict,"
           "exit_code,attempt,failed_steps,not_tested,total_seconds,error\r\n";
    for (const ExportRun& r : runs) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3f", r.seconds);
        out += text(r.uuid) + "," + text(r.startedAt) + "," + text(r.endedAt) + "," + text(r.serial) + "," +
               text(r.operatorName) + "," + text(r.fixture) + "," + text(r.host) + "," + text(r.program) + "," +
               text(r.backend) + "," + text(r.limits) + "," + text(r.limitsSha256) + "," + text(r.verdict) + "," +
               std::to_string(r.exitCode) + "," + (r.attempt ? std::to_string(*r.attempt) : std::string()) + "," +
               text(r.failedSteps) + "," + text(r.notTested) + "," + seconds + "," + text(r.error) + "\r\n";
    }
    return out;
}

} // namespace kx::results
