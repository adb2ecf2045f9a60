#pragma once
// What a text written for a person in one language holds of the other: in a
// Chinese text, any run of three or more English words; in an English text,
// any Chinese character.
//
// Not English words: names with a digit, a capital inside or an underscore
// (DA0, QueryBuf, worst_level_error_codes), words in capitals (PASS, NOT
// JUDGED, E000), units (Hz, ms), paths and file names (report.html), option
// names and the value after one (--card sim), a command in backquotes, and the
// system's own words, which the program quotes “thus” after its sentence.
// Names and numbers between two words leave them one run ("card 1 not found");
// a Chinese character, the system's quoted words or a break between two parts
// of a page end a run.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::test {

// Put between two parts of a text that are not one sentence: two cells of a
// table, two elements of a page.
inline constexpr char kTextBreak = '\x1e';

namespace foreign_words {

struct CodePoint {
    uint32_t value;
    size_t size;
};

inline CodePoint decode(std::string_view s, size_t at)
{
    const auto b = static_cast<unsigned char>(s[at]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (at + n > s.size()) n = 1;
    uint32_t v = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t i = 1; i < n; ++i) v = (v << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3Fu);
    return {v, n};
}

// The Han characters, and the CJK punctuation and full-width forms.
inline bool isChinese(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

constexpr uint32_t kOpenQuote = 0x201C, kCloseQuote = 0x201D;

inline bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./\\':+%=#@&~").find(c) != std::string_view::npos;
}

// A word of English: letters, a capital at most first, hyphens between
// ("read-only"), an apostrophe before its last letters ("card's").
inline bool isEnglishWord(std::string_view t)
{
    static constexpr std::string_view kNotWords[] = {
        // units
        "s", "ms", "us", "ns", "Hz", "kHz", "MHz", "V", "mV", "mA", "dB", "rms", "kB", "MB", "GB",
        // names
        "Windows", "Linux", "Wine", "Debian", "Initial",
    };
    if (std::find(std::begin(kNotWords), std::end(kNotWords), t) != std::end(kNotWords)) return false;
    bool letterBefore = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= 'a' && c <= 'z') {
            letterBefore = true;
        } else if (c >= 'A' && c <= 'Z') {
            if (i != 0) return false;
            letterBefore = true;
        } else if ((c == '-' || c == '\'') && letterBefore && i + 1 < t.size()) {
            letterBefore = false;
        } else {
            return false;
        }
    }
    return letterBefore;
}

} // namespace foreign_words

// Each run of three or more English words in the text, its words joined by a space.
inline std::vector<std::string> englishSentences(std::string_view text)
{
    using namespace foreign_words;
    std::vector<std::string> found;
    std::vector<std::string> run;
    std::string token;
    bool afterOption = false;
    auto endRun = [&] {
        if (run.size() >= 3) {
            std::string joined;
            for (const std::string& w : run) joined += (joined.empty() ? "" : " ") + w;
            found.push_back(joined);
        }
        run.clear();
    };
    auto endToken = [&] {
        std::string_view t = token;
        while (!t.empty() && std::string_view(".,:;'!?").find(t.back()) != std::string_view::npos) t.remove_suffix(1);
        while (!t.empty() && t.front() == '\'') t.remove_prefix(1);
        if (!t.empty()) {
            const bool option = t.size() > 1 && t[0] == '-' && !(t[1] >= '0' && t[1] <= '9');
            if (!option && !afterOption && isEnglishWord(t)) run.emplace_back(t);
            afterOption = option;
        }
        token.clear();
    };
    for (size_t at = 0; at < text.size();) {
        const CodePoint c = decode(text, at);
        if (c.value == kOpenQuote || c.value == '`') {
            // The system's words, or a command: none of the text's own sentence.
            const std::string_view close = c.value == '`' ? "`" : "\u201D";
            endToken();
            if (c.value == kOpenQuote) endRun();
            const size_t end = text.find(close, at + c.size);
            at = end == std::string_view::npos ? text.size() : end + close.size();
            continue;
        }
        if (c.size == 1 && isTokenChar(text[at])) {
            token += text[at];
        } else {
            endToken();
            if (isChinese(c.value) || c.value == static_cast<unsigned char>(kTextBreak)) endRun();
        }
        at += c.size;
    }
    endToken();
    endRun();
    return found;
}

// Each run of Chinese characters in the text outside the system's quoted
// words, with the text around it.
inline std::vector<std::string> chineseCharacters(std::string_view text)
{
    using namespace foreign_words;
    std::vector<std::string> found;
    size_t start = std::string_view::npos;
    bool quoted = false;
    for (size_t at = 0; at <= text.size();) {
        const CodePoint c = at < text.size() ? decode(text, at) : CodePoint{0, 1};
        if (c.value == kOpenQuote) quoted = true;
        if (c.value == kCloseQuote) quoted = false;
        const bool chinese = !quoted && isChinese(c.value);
        if (chinese && start == std::string_view::npos) start = at;
        if (!chinese && start != std::string_view::npos) {
            // With the text around it, cut where a character starts.
            size_t from = start >= 20 ? start - 20 : 0, to = std::min(text.size(), at + 20);
            auto inside = [&](size_t i) { return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
            while (inside(from)) ++from;
            while (inside(to)) ++to;
            found.emplace_back(text.substr(from, to - from));
            start = std::string_view::npos;
        }
        at += c.size;
    }
    return found;
}

} // namespace kx::test
