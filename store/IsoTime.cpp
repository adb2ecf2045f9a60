/*
 * Parses a date and time with its offset into UTC text, and adds seconds to such a moment while
 * keeping its offset. Both directions go through a count of days since 1970-01-01 plus a second of
 * the day, so carries over midnight, months and leap years need no special cases.
 */
#include "store/IsoTime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx::store {

namespace {

// Reads exactly n digits and leaves *out untouched on failure. The length is checked first, so
// callers may pass a position past the end.
bool digits(const std::string& s, size_t at, size_t n, int* out)
{
    if (at + n > s.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March, which puts the leap day last: 2024-02-29 becomes day 365,
    // counting from 0, of the year begun in March 2023.
    y -= m <= 2;
    // An era is 400 years or 146097 days. The adjustment for negative years makes the division
    // round down. 719468 is the number of days from 0000-03-01 to 1970-01-01.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t* y, int* m, int* d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days counted so far before dividing by 365. Day 0 gives doe 135080 in era
    // 4, yoe 369 and doy 306, which comes back as 1970-01-01.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

int daysInMonth(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

} // namespace

std::optional<IsoMoment> parseIsoMoment(const std::string& s)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The size test must precede s[4] and the later fixed positions.
    if (!digits(s, 0, 4, &y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, &mo) || s[7] != '-' ||
        !digits(s, 8, 2, &d) || s[10] != 'T' || !digits(s, 11, 2, &h) || s[13] != ':' || !digits(s, 14, 2, &mi) ||
        s[16] != ':' || !digits(s, 17, 2, &se))
        return std::nullopt;
    // The month is checked before daysInMonth() uses it as an index. Second 60 is accepted for
    // leap seconds and rolls over, so 23:59:60Z becomes 00:00:00Z of the next day.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || se > 60) return std::nullopt;
    size_t at = 19;
    if (at < s.size() && s[at] == '.') {
        ++at;
        const size_t first = at;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
        // A point needs at least one digit after it; the fraction itself is not kept.
        if (at == first) return std::nullopt;
    }
    int offset = 0;
    if (at < s.size() && s[at] == 'Z') {
        ++at;
    } else {
        int oh = 0, om = 0;
        if (at >= s.size() || (s[at] != '+' && s[at] != '-') || !digits(s, at + 1, 2, &oh) || at + 3 >= s.size() ||
            s[at + 3] != ':' || !digits(s, at + 4, 2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = (s[at] == '-' ? -1 : 1) * (oh * 60 + om);
        at += 6;
    }
    if (at != s.size()) return std::nullopt;

    const int64_t local = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se;
    // 2024-03-01T00:30:00+08:00 becomes 2024-02-29T16:30:00Z, while localDay stays 2024-03-01.
    const int64_t utc = local - int64_t{offset} * 60;
    // Rounds down before 1970 too: -1 second is day -1, second 86399, where plain division would
    // give day 0.
    int64_t days = utc >= 0 ? utc / 86400 : (utc - 86399) / 86400;
    const int64_t secondOfDay = utc - days * 86400;
    int64_t uy = 0;
    int um = 0, ud = 0;
    civilFromDays(days, &uy, &um, &ud);
    char utcText[64]; // room for any date the compiler cannot rule out
    std::snprintf(utcText, sizeof utcText, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(uy), um, ud,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    IsoMoment out;
    out.utc = utcText;
    out.offsetMinutes = offset;
    out.localDay = s.substr(0, 10);
    return out;
}

std::optional<std::string> isoMomentAfter(const std::string& text, double seconds)
{
    const auto start = parseIsoMoment(text);
    if (!start) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    digits(start->utc, 0, 4, &y), digits(start->utc, 5, 2, &mo), digits(start->utc, 8, 2, &d);
    digits(start->utc, 11, 2, &h), digits(start->utc, 14, 2, &mi), digits(start->utc, 17, 2, &se);
    // Rounds to the nearest second, 2.5 to 3. Zero, negative, NaN and values from 1e9 up add
    // nothing.
    const auto whole = static_cast<int64_t>(seconds > 0 && seconds < 1e9 ? seconds + 0.5 : 0);
    const int64_t local = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se + whole +
                          int64_t{start->offsetMinutes} * 60;
    const int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const int64_t secondOfDay = local - days * 86400;
    int64_t ly = 0;
    int lm = 0, ld = 0;
    civilFromDays(days, &ly, &lm, &ld);
    // The sign is printed apart from the hours because -30 / 60 is 0 and would lose it: -30
    // minutes must read "-00:30".
    const int offset = start->offsetMinutes;
    char out[40];
    std::snprintf(out, sizeof out, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(ly), lm, ld,
                  static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60), offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    return std::string(out);
}

} // namespace kx::store
