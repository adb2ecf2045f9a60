/*
 * Expands the inputs into a list of files, parses each into a run and writes the runs in batches.
 * A file that cannot be read or parsed is noted and passed over, while a refused write ends the
 * whole ingest. Counts, refusals and the store's error gather in one IngestResult, from which the
 * summary and the exit code are made.
 */
#include "store/Ingest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/Utf8Path.h"
#include "store/RunOfJsonReport.h"

namespace kx::store {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored. An empty file reads successfully as an empty string,
// leaving the parser to judge it.
bool readWhole(const std::string& path, std::string* bytes)
{
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The files the inputs name: a folder's .json files, sorted; a file as given.
std::vector<std::string> filesOf(const std::vector<std::string>& inputs, std::vector<std::string>* refused)
{
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code ec;
        const fs::path path = utf8Path(input);
        if (fs::is_directory(path, ec)) {
            std::vector<std::string> found;
            for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && it->path().extension() == ".json")
                    found.push_back((fs::path(input) / fs::relative(it->path(), path, ec)).generic_string());
            // An error ends the walk of this folder, but the files found before it still go in.
            if (ec) refused->push_back(input + ": the folder cannot be read whole (" + ec.message() + ")");
            // Directory iteration has no defined order. Sorting is per folder, so the inputs
            // themselves keep the order given.
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else {
            files.push_back(input); // refused when read, in its place, if it is not there
        }
    }
    return files;
}

} // namespace

IngestResult ingestReports(Store& store, const std::vector<std::string>& inputs)
{
    IngestResult result;
    std::vector<StoredRun> batch;
    const auto flush = [&store, &result, &batch] {
        // Once a write has failed, later calls do nothing, including the one after the loop.
        if (batch.empty() || !result.error.empty()) return;
        WriteCount count;
        if (store.write(batch, &count, &result.error)) {
            result.added += count.added;
            result.alreadyStored += count.alreadyStored;
        }
        batch.clear();
    };
    for (const std::string& file : filesOf(inputs, &result.refused)) {
        std::string bytes;
        std::string why;
        if (!readWhole(file, &bytes)) {
            std::error_code ec;
            result.refused.push_back(file + (fs::exists(utf8Path(file), ec) ? ": cannot be read" : ": no such file or folder"));
            continue;
        }
        auto run = storedRunOfJsonReport(bytes, &why);
        if (!run) {
            result.refused.push_back(file + ": " + why);
            continue;
        }
        // Counted when parsed, not when written, so after a refused write this can exceed added
        // plus alreadyStored.
        ++result.reports;
        batch.push_back(std::move(*run));
        // With 1200 reports, writes happen at 500 and 1000, and the flush after the loop takes the
        // last 200.
        if (batch.size() >= kIngestBatch) flush();
        if (!result.error.empty()) break;
    }
    flush();
    return result;
}

std::string ingestSummary(const IngestResult& r)
{
    const auto counted = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string out = "ingest: " + counted(r.reports, "report", "reports") + ", " +
                      counted(r.added, "run added", "runs added") + ", " + std::to_string(r.alreadyStored) +
                      " already in the store";
    if (!r.refused.empty()) out += "; " + counted(static_cast<int>(r.refused.size()), "file refused", "files refused");
    out += "\n";
    for (const std::string& refused : r.refused) out += "  refused " + refused + "\n";
    if (!r.error.empty()) out += "ingest: stopped, the store refused a write: " + r.error + "\n";
    return out;
}

// Runs already stored are no failure: ingesting the same reports again still gives 0.
int ingestExitCode(const IngestResult& r) { return r.refused.empty() && r.error.empty() ? 0 : 2; }

} // namespace kx::store
