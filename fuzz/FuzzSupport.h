#pragma once
// What the harnesses share: the check that stops the fuzzer, exactly sized
// copies of a text, blanks put in or taken out where the input says, and a
// plain decimal reader to hold the program's readers against.
//
// The plain readers here are written for clarity, not speed, and use the C
// library (strtod in the "C" locale, strtoul, nearbyint) rather than anything
// the program's own readers use, so that one cannot share a fault with the other.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A property that does not hold: say which, with the values involved, and
// stop so that libFuzzer keeps the input as a crash.
#define KX_FUZZ_CHECK(cond, ...)                                                        \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            std::fprintf(stderr, "\nproperty violated at %s:%d: %s\n  ", __FILE__,     \
                         __LINE__, #cond);                                             \
            std::fprintf(stderr, __VA_ARGS__);                                         \
            std::fputc('\n', stderr);                                                  \
            __builtin_trap();                                                          \
        }                                                                              \
    } while (0)

namespace kxfuzz {

// A copy of the text in a heap block of exactly its size, with no terminator
// after it: a reader that looks one character too far trips AddressSanitizer.
class ExactText {
public:
    explicit ExactText(std::string_view text)
        : size_(text.size()), buf_(static_cast<char*>(std::malloc(text.size() ? text.size() : 1)))
    {
        if (size_ != 0) std::memcpy(buf_.get(), text.data(), size_);
    }
    // AddressSanitizer lets a block of size 0 have one readable byte, so empty
    // text is the end of a one-byte block instead: nothing after it is readable.
    std::string_view view() const { return {size_ ? buf_.get() : buf_.get() + 1, size_}; }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    size_t size_;
    std::unique_ptr<char, Free> buf_;
};

inline bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

inline std::string stripped(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (!isIgnored(c)) out.push_back(c);
    return out;
}

// An input is the text a user might type, optionally followed by a NUL and
// bytes that say where blanks go in or come out. Seeds are plain text; for
// them the choices are derived from the text itself, so every input still
// moves the blanks somewhere.
struct Input {
    std::string_view text;
    std::vector<uint8_t> choices;
};

inline Input splitInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    Input in;
    const size_t nul = all.find('\0');
    in.text = all.substr(0, nul);
    if (nul != std::string_view::npos && nul + 1 < all.size()) {
        const std::string_view rest = all.substr(nul + 1);
        in.choices.assign(rest.begin(), rest.end());
    } else {
        uint64_t h = 1469598103934665603ull; // FNV-1a of the text seeds a small generator
        for (char c : in.text) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        const size_t n = 3 * (1 + h % 8);
        for (size_t i = 0; i < n; ++i) {
            h ^= h << 13;
            h ^= h >> 7;
            h ^= h << 17;
            in.choices.push_back(static_cast<uint8_t>(h >> 24));
        }
    }
    return in;
}

// Blanks, tabs and line feeds put in at the places the choices name: three
// bytes per character, two for the place and one for which character.
inline std::string withBlanksInserted(std::string_view text, const std::vector<uint8_t>& choices)
{
    static const char kinds[] = {' ', '\t', '\n'};
    std::string out(text);
    for (size_t i = 0; i + 2 < choices.size() && i < 3 * 64; i += 3) {
        const size_t place = (choices[i] | (choices[i + 1] << 8)) % (out.size() + 1);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(place), kinds[choices[i + 2] % 3]);
    }
    return out;
}

// Some of the text's blanks, tabs and line feeds taken out: the k-th of them
// goes when bit k of the choices (taken round and round) is set.
inline std::string withBlanksRemoved(std::string_view text, const std::vector<uint8_t>& choices)
{
    std::string out;
    size_t k = 0;
    for (char c : text) {
        if (isIgnored(c)) {
            const bool drop = choices.empty() ||
                              ((choices[(k / 8) % choices.size()] >> (k % 8)) & 1) != 0;
            ++k;
            if (drop) continue;
        }
        out.push_back(c);
    }
    return out;
}

// strtod in the "C" locale, whatever locale the process runs in.
inline double strtodC(const std::string& s, size_t* used)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double v = strtod_l(s.c_str(), &end, c);
    *used = static_cast<size_t>(end - s.c_str());
    return v;
}

// What a decimal reading should find, worked out the plain way: take the
// blanks out, find the longest start that is a number (sign, digits, point
// and digits with at least one digit in all, an exponent only with digits),
// and let strtod read exactly that.
struct PlainDecimal {
    double value = 0.0;
    bool hasNumber = false;
    bool complete = false;
};

inline PlainDecimal plainDecimal(std::string_view text)
{
    const std::string s = stripped(text);
    const auto digitsFrom = [&s](size_t i) {
        size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        return j - i;
    };
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t whole = digitsFrom(i);
    i += whole;
    size_t fraction = 0;
    if (i < s.size() && s[i] == '.') {
        fraction = digitsFrom(i + 1);
        if (whole + fraction > 0) i += 1 + fraction;
    }
    PlainDecimal r;
    if (whole + fraction == 0) return r;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t expDigits = digitsFrom(j);
        if (expDigits > 0) i = j + expDigits;
    }
    const std::string number = s.substr(0, i);
    size_t used = 0;
    r.value = strtodC(number, &used);
    KX_FUZZ_CHECK(used == number.size(), "the plain reader itself: strtod took %zu of \"%s\"",
                  used, number.c_str());
    r.hasNumber = true;
    r.complete = (i == s.size());
    return r;
}

// Nearest integer with exact halves to even: what the C library's nearbyint
// does in the default rounding mode, which the harnesses never change.
inline double plainRoundHalfEven(double v)
{
    KX_FUZZ_CHECK(std::fegetround() == FE_TONEAREST, "rounding mode changed");
    return std::nearbyint(v);
}

// Shortest printable form of a double for the messages.
inline std::string show(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The text with anything unprintable escaped, for the messages.
inline std::string show(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
            out.push_back(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        }
    }
    if (out.size() > 200) out = out.substr(0, 200) + "...";
    return out + "\"";
}

} // namespace kxfuzz
