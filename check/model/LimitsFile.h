#pragma once
// The check's limits as a small text file that a bench keeps under change
// control: `key = value` lines, `#` comments, a name and a version. It is
// read against the table of keys the caller knows, all or nothing: a file
// with one bad line gives an error naming that line and no limits at all.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Sentence.h"

namespace kx::check {

// One limit the file may set.
struct SchemaKey {
    std::string key;
    double defaultValue = 0;
    double lowest = 0; // the values the key can take at all
    double highest = 0;
    std::string meaning; // one line, with the unit
};

// Two keys of which the first may not be above the second: a minimum and its
// maximum.
struct LimitOrder {
    std::string lower;
    std::string upper;
};

struct LimitsSchema {
    std::vector<SchemaKey> keys;
    std::vector<LimitOrder> orders;
};

// The limits a run was judged by.
struct LimitSet {
    std::string name;
    std::string version;
    bool versionQuoted = false;           // the file gave it in double quotes: text, whatever it reads as
    std::string file;                     // the path it was read from; empty for the built-in limits
    std::string sha256;                   // of the file's bytes, lowercase hex; empty for the built-in limits
    std::map<std::string, double> values; // every key of the schema

    // The value of a key of the schema (the table's default where the file
    // leaves it out).
    double value(const std::string& key) const;
};

// The longest name or version a limits file may give.
inline constexpr size_t kLimitsTextMaxLength = 64;

// Every key at its default, under the given name and version.
LimitSet defaultLimits(const LimitsSchema& schema, std::string name, std::string version);

// Reads the text of a limits file. Keys the file leaves out keep their
// defaults; `name` and `version` are required. On an error returns nullopt
// and sets *error to "line N: what is wrong" (or, for what no line gives,
// what is missing).
std::optional<LimitSet> parseLimits(std::string_view text, const LimitsSchema& schema, Sentence* error);

// Reads a limits file and takes the SHA-256 of its bytes. Errors are
// "FILE:N: what is wrong", or "FILE: ..." when the file cannot be read.
std::optional<LimitSet> readLimitsFile(const std::string& path, const LimitsSchema& schema, Sentence* error);

// A value as the file and the reports write it: the shortest text that reads
// back as the same number ("3", "0.02", "1e+06").
std::string limitText(double value);

} // namespace kx::check
