#include "check/cli/RunFiling.h"

#include <utility>

#include "check/base/Files.h"
#include "check/base/Sha256.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/MachineReport.h"
#include "check/writers/ResultsLog.h"

namespace kx::check {

std::vector<LoadedLibrary> loadedLibraries(const kx::Backend& backend)
{
    // The maker's DLLs are a few hundred KB; anything past this is not one.
    constexpr size_t kMaxLibraryBytes = 64u << 20;
    std::vector<LoadedLibrary> out;
    for (const std::string& path : backend.loadedLibraries()) {
        std::string bytes;
        Sentence error;
        out.push_back({path, readWholeFile(path, &bytes, &error, kMaxLibraryBytes) ? sha256Hex(bytes) : ""});
    }
    return out;
}

bool fileRun(const CheckOptions& o, const CheckReport& run, RunStore* store,
             const std::function<void(const Sentence& why)>& failed, CheckReport* filed)
{
    bool ok = true;
    Sentence error;
    const auto fail = [&ok, &error, &failed] {
        failed(error);
        ok = false;
    };
    WrittenReports written;
    // Each file named by where it is, so that the store's row still finds it
    // from another working folder.
    const auto write = [&](const std::string& path, const std::string& contents, std::string* name) {
        if (path.empty()) return;
        if (writeFileAtomically(path, contents, &error)) *name = absoluteFileName(path);
        else fail();
    };
    write(o.jsonFile, jsonFileReport(run), &written.json);
    write(o.junitFile, junitReport(run, o.backend.language), &written.junit);
    write(o.htmlFile, htmlReport(run, o.backend.language), &written.html);
    CheckReport logged = run;
    if (!ok && logged.error.empty()) logged.error = Sentence(KX_TEXT("a report could not be written"));
    // The store keeps the run as the log tells it: a run whose report is
    // missing is no PASS there either.
    if (std::string refused; store && !store->write(logged, written, &refused)) {
        error = Sentence(KX_TEXT("--db: the run could not be stored: {reason}"), {{"reason", refused}});
        fail();
        if (logged.error.empty()) logged.error = error;
    }
    if (!o.logFile.empty() && !appendResultsLog(o.logFile, logged, &error)) {
        fail();
        if (logged.error.empty()) logged.error = Sentence(KX_TEXT("the results log could not be written"));
    }
    if (filed) *filed = std::move(logged);
    return ok;
}

} // namespace kx::check
