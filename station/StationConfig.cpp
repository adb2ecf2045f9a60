/*
 * Turns a configuration file's bytes into a map of known keys and a SHA-256 of those bytes.
 * readStationConfig loads the file under the size cap and hands the bytes to parseStationConfig,
 * which cuts them into lines and stops at the first one it refuses. The helpers check a line's
 * encoding and strip its blanks. *error is built on the way out: the parser puts the line number
 * before the reason, and the reader puts the path before that.
 */
#include "station/StationConfig.h"

#include <algorithm>

#include "check/base/Files.h"
#include "check/base/Sha256.h"

namespace kx::station {
namespace {

constexpr size_t kMaxConfigBytes = 64 * 1024;

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool isUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t more = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07u;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, so a sequence cut off by the end of the
        // text is refused before the loop reads it.
        if (i + more >= s.size()) return false;
        for (size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3Fu);
        }
        // C0 80, for example, decodes to 0, under its minimum of 0x80: an overlong form.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    // Lines are cut at '\n' alone, so the '\r' of a CRLF file is dropped here.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

std::string StationConfig::value(std::string_view key, std::string_view otherwise) const
{
    const auto found = values.find(key);
    return std::string(found == values.end() ? otherwise : std::string_view(found->second));
}

std::optional<StationConfig> parseStationConfig(std::string_view text, std::string* error)
{
    StationConfig config;
    // Hashed before the mark is dropped, so the digest covers the text exactly as it was handed
    // in.
    config.sha256 = check::sha256Hex(text);
    // Notepad may begin a UTF-8 file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        // With no further '\n', find gives npos and the line runs to the end; the clamp on the
        // removal then empties the text, which ends the loop.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const auto refuse = [&](const std::string& why) {
            *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        if (!isUtf8(raw)) return refuse("not UTF-8 text");
        const std::string_view line = trimmed(raw);
        if (line.empty() || line.front() == '#') continue;
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F; }))
            return refuse("a control character");
        // Only the first '=' splits, so sim_faults = stuck0=04 keeps stuck0=04 as its value.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return refuse("no '=': write key = value");
        const std::string key(trimmed(line.substr(0, equals)));
        std::string_view value = trimmed(line.substr(equals + 1));
        if (key.empty()) return refuse("no key before the '='");
        if (std::find(kConfigKeys.begin(), kConfigKeys.end(), key) == kConfigKeys.end())
            return refuse("unknown key '" + key + "'");
        if (config.values.count(key)) return refuse("'" + key + "' is given twice");
        if (!value.empty() && value.front() == '"') {
            // A lone quote is both the first and the last character, hence the length test.
            if (value.size() < 2 || value.back() != '"') return refuse("the value's quote is not closed");
            // Blanks inside the quotes stay, since the trimming came before.
            value = value.substr(1, value.size() - 2);
        }
        config.values.emplace(key, std::string(value));
    }
    return config;
}

std::optional<StationConfig> readStationConfig(const std::string& path, std::string* error)
{
    std::string bytes;
    // Read before the configuration names the station's language.
    if (Sentence why; !check::readWholeFile(path, &bytes, &why, kMaxConfigBytes)) {
        *error = why.english();
        return std::nullopt;
    }
    std::optional<StationConfig> config = parseStationConfig(bytes, error);
    if (!config) *error = path + ": " + *error;
    return config;
}

} // namespace kx::station
