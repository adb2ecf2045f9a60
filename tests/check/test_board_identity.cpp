// The board identity an operator types, and the report head's date and time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "check/model/BoardIdentity.h"

using namespace kx::check;

TEST(IdentityText, TakesPrintableTextOfLimitedLengthOnly)
{
    const struct Case {
        std::string text;
        std::string error; // empty: accepted
    } cases[] = {
        {"KX-000123", ""},
        {"Line 3, fixture B", ""},
        {"张工", ""}, // an operator's name in Chinese
        {std::string(64, 'x'), ""},
        {"\xE5\xBC\xA0" + std::string(63, 'x'), ""}, // 64 characters, 66 bytes
        {"", "is empty"},
        {std::string(65, 'x'), "is longer than 64 characters"},
        {"KX\t01", "contains a control character"},
        {"KX\n01", "contains a control character"},
        {"KX\x7F", "contains a control character"},
        {"KX\xC2\x85", "contains a control character"},     // U+0085, a C1 line end
        {"KX\xE2\x80\xA8", "contains a control character"}, // U+2028
        {" KX", "begins or ends with a blank"},
        {"KX ", "begins or ends with a blank"},
        {"KX\xFF", "is not UTF-8 text"},
        {"KX\xC0\xAF", "is not UTF-8 text"},       // an overlong '/'
        {"KX\xED\xA0\x80", "is not UTF-8 text"},   // a surrogate
        {"KX\xE5\xBC", "is not UTF-8 text"},       // cut short
        {"\xB4\xFA\xC2\xEB", "is not UTF-8 text"}, // GBK bytes, as a Chinese console may pass them
        // What would break an XML report or a reader's view of the text.
        {"KX\xEF\xBF\xBE", "contains a noncharacter"},     // U+FFFE
        {"KX\xEF\xBF\xBF", "contains a noncharacter"},     // U+FFFF
        {"KX\xEF\xB7\x90", "contains a noncharacter"},     // U+FDD0
        {"KX\xEF\xB7\xAF", "contains a noncharacter"},     // U+FDEF
        {"KX\xF0\x9F\xBF\xBF", "contains a noncharacter"}, // U+1FFFF
        {"KX\xEF\xB7\x8F", ""},                            // U+FDCF, a letter's
        {"KX\xE2\x80\xAE" "01", "contains a bidirectional control"}, // U+202E, right-to-left override
        {"KX\xE2\x81\xA6", "contains a bidirectional control"},   // U+2066
        {"KX\xE2\x80\x8F", "contains a bidirectional control"},   // U+200F
        // Characters that show as nothing: the serial would read as another.
        {"KX-\xE2\x80\x8B" "01", "contains an invisible character"}, // U+200B, zero-width space
        {"KX\xE2\x80\x8C", "contains an invisible character"},       // U+200C, zero-width non-joiner
        {"KX\xE2\x80\x8D", "contains an invisible character"},       // U+200D, zero-width joiner
        {"KX\xE2\x80\x8E", "contains a bidirectional control"},      // U+200E, left-to-right mark
        {"KX\xE2\x81\xA0", "contains an invisible character"},       // U+2060, word joiner
        {"KX\xE2\x81\xA4", "contains an invisible character"},       // U+2064, invisible plus
        {"\xEF\xBB\xBFKX", "contains an invisible character"},       // U+FEFF, a byte-order mark in front
        {"KX\xC2\xAD" "01", "contains an invisible character"},       // U+00AD, soft hyphen
        {"KX\xE2\x80\x8A" "01", ""},                                 // U+200A, hair space: a blank, seen
        {"\xC2\xA0KX", "begins or ends with a blank"},             // U+00A0, no-break
        {"KX\xE3\x80\x80", "begins or ends with a blank"},        // U+3000, ideographic
        {"KX\xE2\x80\x83", "begins or ends with a blank"},        // U+2003, em
        {"\xE5\xBC\xA0\xE3\x80\x80\xE5\xB7\xA5", ""},       // 张　工: blanks inside stay
    };
    for (const Case& c : cases) EXPECT_EQ(printableTextError(c.text, kIdentityMaxLength).english(), c.error) << c.text;
}

TEST(IsoDateTime, WritesTheLocalTimeWithItsOffset)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 8;
    t.tm_min = 5;
    t.tm_sec = 9;
    const struct {
        long offset;
        const char* text;
    } cases[] = {{0, "2026-12-22T08:05:09+00:00"},
                 {3600, "2026-12-22T08:05:09+01:00"},
                 {8 * 3600, "2026-12-22T08:05:09+08:00"},
                 {-(5 * 3600 + 30 * 60), "2026-12-22T08:05:09-05:30"},
                 {5 * 3600 + 45 * 60, "2026-12-22T08:05:09+05:45"}};
    for (const auto& c : cases) EXPECT_EQ(isoDateTime(t, c.offset), c.text) << c.offset;
}

TEST(IsoDateTime, FindsTheZonesOffsetAcrossDayAndYearEnds)
{
    const char* saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    const struct {
        const char* tz; // POSIX: the offset is west of Greenwich
        std::time_t t;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00+00:00"},
        {"EST5", 0, "1969-12-31T19:00:00-05:00"},           // the year before, in the west
        {"CST-8", 1798761599, "2027-01-01T07:59:59+08:00"}, // 2026-12-31T23:59:59Z, the year after in the east
        {"IST-5:30", 1782432000, "2026-06-26T05:30:00+05:30"},
        {"NPT-5:45", 1782475199, "2026-06-26T17:44:59+05:45"},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(isoDateTime(c.t), c.text) << c.tz;
    }
    if (saved)
        setenv("TZ", old.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(HostName, IsNeverEmpty) { EXPECT_FALSE(hostName().empty()); }
