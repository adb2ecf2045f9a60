#pragma once
// The station's configuration file, written by the line's engineer: one
// `key = value` a line (blanks around the `=` and at the ends dropped, a
// value may stand in double quotes), `#` starting a comment line, blank lines
// skipped, each key at most once, UTF-8.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kx::station {

// The keys a configuration may set.
inline constexpr std::array<std::string_view, 11> kConfigKeys{
    "limits", "fixture", "serial_pattern", "reports",       "db",         "retest_limit",
    "language", "card",  "card_no",        "maker_lib_dir", "sim_faults",
};

struct StationConfig {
    std::map<std::string, std::string, std::less<>> values; // the keys given, with their values
    std::string sha256;                                     // of the file's bytes

    // The value of a key, or `otherwise` where the file does not give it.
    std::string value(std::string_view key, std::string_view otherwise = {}) const;
};

// The keys and values of the text; nullopt and *error "line N: why" for the
// first line it refuses (no `=`, an empty or unknown key, a key twice, an
// unclosed quote, bytes that are not UTF-8, a control character).
std::optional<StationConfig> parseStationConfig(std::string_view text, std::string* error);

// The file read whole (at most 64 KiB) and parsed, with its SHA-256;
// nullopt and *error "PATH: why" (or "PATH: line N: why").
std::optional<StationConfig> readStationConfig(const std::string& path, std::string* error);

} // namespace kx::station
