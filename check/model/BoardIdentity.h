#pragma once
// Which board was checked, by whom, on which fixture, and the head of every
// report: program, backend, card, host and time.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Sentence.h"

namespace kx::check {

// What the operator gives on the command line; each may be left empty.
struct BoardIdentity {
    std::string serial;
    std::string operatorName;
    std::string fixture;
};

// The most characters (not bytes) an identity text may have.
inline constexpr size_t kIdentityMaxLength = 64;

// Empty when `text` is non-empty printable UTF-8 text of at most `maxChars`
// characters (blanks inside allowed; no control characters, noncharacters,
// bidirectional controls or invisible format characters; no blank of any script at either end), else why it
// is not, as a phrase ("contains a control character").
Sentence printableTextError(std::string_view text, size_t maxChars);

// One of the maker's libraries a run loaded, with the SHA-256 of its file
// (empty when the file could not be read).
struct LoadedLibrary {
    std::string path;
    std::string sha256;
};

struct ReportHead {
    std::string program; // "kx4160-check 0.1.0"
    std::string backend; // "sim" or "maker"
    int16_t cardNo = 0;
    std::optional<int16_t> base; // when the lookup found the card
    std::string host;
    std::string dateTime; // ISO 8601 with the offset from UTC
};

// What names a run among every bench's runs, and what a store keeps of it
// beyond the head.
struct RunStamp {
    std::string uuid;        // the same in every report and store of the run
    std::string endDateTime; // as the head's time; empty until the run ended
    std::vector<LoadedLibrary> libraries; // the maker backend's
    std::string configSha256; // of the station's configuration, where it ran one
};

// This computer's name; "unknown" when the system does not give one.
std::string hostName();

// `local` is a broken-down local time and `offsetSeconds` its distance from
// UTC (east positive): "2026-12-22T18:05:09+01:00", "...Z" never (the offset
// is always written, +00:00 for UTC).
std::string isoDateTime(const std::tm& local, long offsetSeconds);

// The moment t in this computer's time zone.
std::string isoDateTime(std::time_t t);

} // namespace kx::check
