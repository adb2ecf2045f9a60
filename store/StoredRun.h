#pragma once
// One card run as the store keeps it: what the check's reports say of it,
// flattened into the rows of the store's tables (docs/store.md). The check
// makes one from its run, ingest from a JSON report; reading a run back
// gives the same record.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::store {

// A measured value of a step; its unit is read off the end of its key
// ("noise_rms_codes" -> "codes"), empty for a count or a ratio.
struct StoredMeasurement {
    std::string key;
    double value = 0.0;
    std::string unit;
    std::optional<double> min;
    std::optional<double> max;

    bool operator==(const StoredMeasurement&) const = default;
};

// A named place of a summary's format and the text that fills it.
using SummaryArgument = std::pair<std::string, std::string>;

struct StoredStep {
    std::string name;    // "counter1"
    std::string outcome; // "PASS", "FAIL", "SKIP", "NOT JUDGED"
    // The summary as a format with named places ("{name}") and their
    // arguments, which a reader's language translates; and the English
    // summary as the reports wrote it.
    std::string summaryFormat;
    std::vector<SummaryArgument> summaryArguments;
    std::string summary;
    std::vector<std::string> details; // what failed, one line each
    // Where a failure points: "bench" (the fixture, the wiring) or "card";
    // empty for a step that did not fail.
    std::string suspect;
    double seconds = 0.0; // the time of the part of the run that measured it
    std::vector<StoredMeasurement> measurements;

    bool operator==(const StoredStep&) const = default;
};

// What the acquisition delivered against what the scan clock owed.
struct StoredAcquisition {
    int64_t expectedBlocks = 0;
    int64_t receivedBlocks = 0;
    int64_t lostBlocks = 0;
    int64_t mostWaitingBlocks = 0;
    double longestIntervalSeconds = 0.0;

    bool operator==(const StoredAcquisition&) const = default;
};

// One of the maker's libraries the run loaded, and the SHA-256 of its file.
struct StoredLibrary {
    std::string path;
    std::string sha256; // empty: the file could not be read

    bool operator==(const StoredLibrary&) const = default;
};

struct StoredRun {
    std::string uuid; // "0f8fad5b-d9cb-469f-a165-70867728950e", lowercase
    std::string serial;       // empty when not given
    std::string operatorName; // empty when not given
    std::string fixture;      // empty when not given
    std::string host;
    std::string program; // "kx4160-check 0.1.0"
    std::string backend; // "sim" or "maker"
    std::vector<StoredLibrary> libraries; // the maker backend's
    int cardNo = 0;
    std::optional<int> cardBase; // when the lookup found the card
    std::string limitsName;
    std::string limitsVersion;
    std::string limitsSha256; // empty: the program's built-in limits
    // ISO 8601 with the offset from UTC, as the bench's clock gave them:
    // "2027-01-04T09:15:02+08:00".
    std::string startedAt;
    std::string endedAt;
    std::string verdict; // "PASS", "FAIL", "ERROR"
    int exitCode = 0;
    std::string error; // why the check could not run on; empty otherwise
    std::vector<std::string> notTested; // the functions, as the verdict names them
    std::string configSha256; // the station's configuration; empty when none was used
    // The report files the run wrote, absolute paths on the bench that ran
    // it; empty where it wrote none of that kind (or the report came in by
    // ingest, which names no file of the bench's).
    std::string jsonFile;
    std::string junitFile;
    std::string htmlFile;
    double seconds = 0.0;     // the whole check
    bool requireAll = false;
    std::vector<StoredStep> steps;
    std::optional<StoredAcquisition> acquisition; // when the acquisition ran

    bool operator==(const StoredRun&) const = default;
};

} // namespace kx::store
