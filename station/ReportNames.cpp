#include "station/ReportNames.h"

#include "common/FileIdentity.h"

namespace kx::station {

ReportFiles freshReportFiles(const std::string& folder, const std::string& serial, const std::tm& localStart)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &localStart);
    std::string base = folder;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    base += serial + "_" + stamp;
    for (int n = 1;; ++n) {
        const std::string stem = n == 1 ? base : base + "_" + std::to_string(n);
        ReportFiles files{stem + ".html", stem + ".json", stem + ".xml"};
        if (fileKind(files.html) == FileKind::Missing && fileKind(files.json) == FileKind::Missing &&
            fileKind(files.junit) == FileKind::Missing)
            return files;
    }
}

} // namespace kx::station
