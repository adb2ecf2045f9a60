/*
 * Turns the text of a limits file into a LimitSet by starting from the schema's defaults and
 * overwriting them line by line. Both public readers go through one parse(), which stops at the
 * first refusal and hands it back as a line number and a sentence; each reader then words the
 * place in its own way. Checks that need the whole text, the required keys and the order of paired
 * limits, run after the last line. The views cut from the text are copied into strings before they
 * are stored, so the result does not depend on the text afterwards.
 */
#include "check/model/LimitsFile.h"

#include <algorithm>
#include <charconv>

#include "check/base/Files.h"
#include "check/base/Sha256.h"
#include "check/model/BoardIdentity.h"
#include "common/OptionValue.h"

namespace kx::check {
namespace {

std::string_view trim(std::string_view s)
{
    // The result is a view into `s`. Blanks alone must return early, because substr throws when
    // its start is npos.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A `#` starts a comment at the start of a line or after a blank, outside
// double quotes: a quoted name may contain one ("line #3").
std::string_view withoutComment(std::string_view line)
{
    // An unclosed quote holds to the end of the line: `name = "a # b` keeps its #, and parse()
    // then refuses the value for the quote left inside.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // The blank before # is required so that a value such as 3#4 stays whole.
        if (!quoted && line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

std::string quoted(std::string_view s)
{
    std::string q(1, '"');
    q.append(s);
    return q += '"';
}

const SchemaKey* findKey(const LimitsSchema& schema, std::string_view key)
{
    // The pointer returned points into schema.keys, so it is good only while the schema lives
    // unchanged.
    for (const SchemaKey& k : schema.keys)
        if (k.key == key) return &k;
    return nullptr;
}

// What is wrong, and on which line (0: on none).
struct Refusal {
    int line = 0;
    Sentence what;
};

// Returns nullopt so that parse() can record a refusal and leave in one statement.
std::optional<LimitSet> fail(Refusal* refusal, int line, Sentence what)
{
    *refusal = {line, std::move(what)};
    return std::nullopt;
}

} // namespace

double LimitSet::value(const std::string& key) const
{
    // A key outside the schema reads as 0.0 without any error, so callers must spell keys as the
    // schema does.
    const auto it = values.find(key);
    return it == values.end() ? 0.0 : it->second;
}

std::string limitText(double value)
{
    // The longest double, such as -2.2250738585072014e-308, takes 24 characters, so 32 are enough.
    // to_chars writes no terminator, hence the string built from both ends.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

LimitSet defaultLimits(const LimitsSchema& schema, std::string name, std::string version)
{
    LimitSet l;
    l.name = std::move(name);
    l.version = std::move(version);
    // Filling in every key here is what lets a file leave keys out and value() still find them.
    for (const SchemaKey& k : schema.keys) l.values[k.key] = k.defaultValue;
    return l;
}

namespace {

std::optional<LimitSet> parse(std::string_view text, const LimitsSchema& schema, Refusal* error)
{
    LimitSet l = defaultLimits(schema, {}, {});
    std::map<std::string, int, std::less<>> lineOf; // each key given, with its line
    // A file saved by a Windows editor may begin with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // The last line may lack its newline. npos + 1 would wrap to 0, nothing would be removed
        // and the loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Tests the raw line, so comments are covered too. The cast matters where char is signed:
        // bytes of UTF-8 text would be negative and count as below 0x20.
        for (const char c : raw)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return fail(error, lineNo, Sentence(KX_TEXT("contains a control character")));
        const std::string_view line = trim(withoutComment(raw));
        if (line.empty()) continue;

        // The first = splits the line, so `name = a=b` gives the value a=b.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return fail(error, lineNo, Sentence(KX_TEXT("expected key = value, found {line}"), {{"line", quoted(line)}}));
        const std::string_view key = trim(line.substr(0, eq));
        std::string_view value = trim(line.substr(eq + 1));
        if (key.empty()) return fail(error, lineNo, Sentence(KX_TEXT("no key before =")));
        if (key.find_first_of(" \t") != std::string_view::npos)
            return fail(error, lineNo, Sentence(KX_TEXT("a key cannot contain blanks: {key}"), {{"key", quoted(key)}}));
        const bool isText = key == "name" || key == "version";
        const SchemaKey* known = isText ? nullptr : findKey(schema, key);
        if (!isText && !known) return fail(error, lineNo, Sentence(KX_TEXT("unknown key {key}"), {{"key", quoted(key)}}));
        // A repeat is refused even when both values agree.
        if (const auto seen = lineOf.find(key); seen != lineOf.end())
            return fail(error, lineNo,
                        Sentence(KX_TEXT("{key} is given again (first on line {first})"),
                                 {{"key", quoted(key)}, {"first", std::to_string(seen->second)}}));
        if (value.empty()) return fail(error, lineNo, Sentence(KX_TEXT("no value for {key}"), {{"key", quoted(key)}}));
        // These lines serve three later checks: repeats, required keys and the place of an order
        // error.
        lineOf.emplace(std::string(key), lineNo);

        if (isText) {
            // The size test is for a lone quote, which is both front and back: it would be cut to
            // nothing instead of being refused below.
            const bool inQuotes = value.size() >= 2 && value.front() == '"' && value.back() == '"';
            if (inQuotes) value = value.substr(1, value.size() - 2);
            // `version = "1.0"` sets this and `version = 1.0` does not, though both store the same
            // text.
            if (key == "version") l.versionQuoted = inQuotes;
            // A quote inside would make the comments of the line ambiguous.
            if (value.find('"') != std::string_view::npos)
                return fail(error, lineNo, Sentence(key == "name" ? KX_TEXT("the name has a double quote inside") : KX_TEXT("the version has a double quote inside")));
            if (const Sentence why = printableTextError(value, kLimitsTextMaxLength); !why.empty())
                return fail(error, lineNo,
                            Sentence(key == "name" ? KX_TEXT("the name {why}") : KX_TEXT("the version {why}"),
                                     {{"why", why}}));
            (key == "name" ? l.name : l.version) = std::string(value);
            continue;
        }
        const std::optional<double> number = optionNumber(value);
        if (!number) return fail(error, lineNo, Sentence(KX_TEXT("{key} takes a number, not {value}"), {{"key", quoted(key)}, {"value", quoted(value)}}));
        // Both bounds are themselves allowed.
        if (*number < known->lowest || *number > known->highest)
            return fail(error, lineNo,
                        Sentence(KX_TEXT("{key} = {value} is outside {lowest}..{highest}"),
                                 {{"key", quoted(key)},
                                  {"value", std::string(value)},
                                  {"lowest", limitText(known->lowest)},
                                  {"highest", limitText(known->highest)}}));
        l.values[known->key] = *number;
    }

    for (const char* required : {"name", "version"})
        if (!lineOf.count(required)) {
            return fail(error, 0,
                        Sentence(std::string_view(required) == "name"
                                     ? KX_TEXT("no name line: a limits file says its name and version")
                                     : KX_TEXT("no version line: a limits file says its name and version")));
        }
    // A minimum above its maximum can never pass: name the later of the two
    // lines that set them (one of them may be a default).
    for (const LimitOrder& o : schema.orders) {
        const double lo = l.value(o.lower);
        const double hi = l.value(o.upper);
        if (lo <= hi) continue;
        const auto loLine = lineOf.find(o.lower);
        const auto hiLine = lineOf.find(o.upper);
        const int atLo = loLine == lineOf.end() ? 0 : loLine->second;
        const int atHi = hiLine == lineOf.end() ? 0 : hiLine->second;
        const auto where = [](int at) {
            return at ? Sentence(KX_TEXT("line {line}"), {{"line", std::to_string(at)}})
                      : Sentence(KX_TEXT("the default"));
        };
        return fail(error, std::max(atLo, atHi),
                    Sentence(KX_TEXT("{lower} = {low} ({lowWhere}) is above {upper} = {high} ({highWhere})"),
                             {{"lower", quoted(o.lower)},
                              {"low", limitText(lo)},
                              {"lowWhere", where(atLo)},
                              {"upper", quoted(o.upper)},
                              {"high", limitText(hi)},
                              {"highWhere", where(atHi)}}));
    }
    return l;
}

} // namespace

std::optional<LimitSet> parseLimits(std::string_view text, const LimitsSchema& schema, Sentence* error)
{
    Refusal refusal;
    std::optional<LimitSet> l = parse(text, schema, &refusal);
    // *error is written only on failure; after a success it holds whatever the caller left there.
    if (!l)
        *error = refusal.line ? Sentence(KX_TEXT("line {line}: {what}"),
                                         {{"line", std::to_string(refusal.line)}, {"what", refusal.what}})
                              : refusal.what;
    return l;
}

std::optional<LimitSet> readLimitsFile(const std::string& path, const LimitsSchema& schema, Sentence* error)
{
    std::string text;
    Sentence why;
    // Far above any real limits file; a path to something endless is an error, not a wait.
    constexpr size_t kLimitsFileMaxBytes = 1 << 20;
    if (!readWholeFile(path, &text, &why, kLimitsFileMaxBytes)) {
        *error = why;
        return std::nullopt;
    }
    Refusal refusal;
    std::optional<LimitSet> l = parse(text, schema, &refusal);
    if (!l) {
        // "FILE:N: ...", as compilers name a place.
        *error = refusal.line ? Sentence(KX_TEXT("{path}:{line}: {what}"),
                                         {{"path", path}, {"line", std::to_string(refusal.line)}, {"what", refusal.what}})
                              : Sentence(KX_TEXT("{path}: {what}"), {{"path", path}, {"what", refusal.what}});
        return std::nullopt;
    }
    l->file = path;
    // parse() moved only its own view, so the digest covers the byte-order mark and comments too:
    // editing a comment changes it though the limits stay the same.
    l->sha256 = sha256Hex(text);
    return l;
}

} // namespace kx::check
