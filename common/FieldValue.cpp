#include "common/FieldValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "common/Numeric.h"

namespace kx {
namespace {

bool isIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The exponent of a number in from_chars form, saturated well beyond any
// double's range.
long exponentOf(const std::string& number)
{
    const size_t e = number.find('e');
    if (e == std::string::npos) return 0;
    long exp = 0;
    size_t i = e + 1;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    for (; i < number.size(); ++i)
        if (exp < 100000) exp = exp * 10 + (number[i] - '0');
    return negative ? -exp : exp;
}

// The text without the characters that readers ignore.
std::string stripIgnored(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!isIgnored(c)) out.push_back(c);
    return out;
}

// Decimal order of magnitude, only its sign matters: positive when the number
// is at least 1, zero or below when it is smaller.
long decimalMagnitude(const std::string& number)
{
    const size_t start = (number[0] == '-') ? 1 : 0;
    const size_t end = std::min(number.find('e'), number.size());
    const size_t point = std::min(number.find('.'), end);
    const size_t firstNonZero = number.find_first_not_of("0.", start);
    long magnitude = 0;
    if (firstNonZero < point)
        magnitude = static_cast<long>(point - firstNonZero);           // digits before the point
    else if (firstNonZero < end)
        magnitude = -static_cast<long>(firstNonZero - point - 1);      // zeros after the point
    return magnitude + exponentOf(number);
}

} // namespace

std::optional<int16_t> hexFieldValue(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text) {
        if (isIgnored(c)) continue;
        const int d = hexDigit(c);
        if (d < 0) break;
        value = value * 16 + static_cast<uint32_t>(d);
        if (value > 0xFFFF) return std::nullopt; // leading zeros never get here
    }
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

DecimalReading readDecimal(std::string_view text)
{
    const std::string s = stripIgnored(text);
    size_t i = 0;
    std::string number;
    // The sign: '-' is kept, '+' only skipped (from_chars takes no '+').
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') number.push_back('-');
        ++i;
    }

    bool digits = false;
    while (i < s.size() && isDigit(s[i])) { number.push_back(s[i++]); digits = true; }
    if (i < s.size() && s[i] == '.') {
        size_t j = i + 1;
        std::string frac;
        while (j < s.size() && isDigit(s[j])) frac.push_back(s[j++]);
        // A point belongs to the number when digits stand before or after it.
        if (digits || !frac.empty()) {
            if (!frac.empty()) number += '.' + frac;
            digits = digits || !frac.empty();
            i = j;
        }
    }
    DecimalReading r;
    if (!digits) return r; // no number: 0, and the text is not complete

    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp.push_back(s[j++]);
        const size_t expDigitsStart = j;
        while (j < s.size() && isDigit(s[j])) exp.push_back(s[j++]);
        if (j > expDigitsStart) { // an exponent needs digits, else it is not read
            number += exp;
            i = j;
        }
    }
    r.hasNumber = true;
    r.complete = (i == s.size());
    // from_chars ignores the process locale (Qt sets it from the environment,
    // and a decimal comma must not change what "2.5" means).
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), r.value);
    if (ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small is zero.
        r.value = decimalMagnitude(number) > 0 ? HUGE_VAL : 0.0;
        if (number[0] == '-') r.value = -r.value;
    }
    (void)ptr;
    return r;
}

std::optional<double> decimalFieldValue(std::string_view text)
{
    const DecimalReading r = readDecimal(text);
    if (!std::isfinite(r.value)) return std::nullopt;
    return r.value;
}

std::optional<int16_t> cardNumberValue(std::string_view text)
{
    const DecimalReading r = readDecimal(text);
    if (!r.hasNumber || !r.complete || !std::isfinite(r.value)) return std::nullopt;
    const double n = roundHalfEven(r.value);
    if (n < -32768.0 || n > 32767.0) return std::nullopt;
    return static_cast<int16_t>(n);
}

} // namespace kx
