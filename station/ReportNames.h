#pragma once
// Where a run's reports go: SERIAL_YYYYMMDDTHHMMSS.html, .json and .xml in
// the station's reports folder, by the run's local start time; a second run
// of the serial in the same second gets _2, a third _3. A report once
// written is never replaced by a later run.
#include <ctime>
#include <string>

namespace kx::station {

struct ReportFiles {
    std::string html;
    std::string json;
    std::string junit; // .xml
};

// The files of the first stem none of whose three files exists yet.
ReportFiles freshReportFiles(const std::string& folder, const std::string& serial, const std::tm& localStart);

} // namespace kx::station
