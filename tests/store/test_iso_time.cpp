// The reports' times as the store keeps them, and the uuids that name runs.
#include <gtest/gtest.h>

#include <set>

#include "store/IsoTime.h"
#include "check/base/Uuid.h"

using namespace kx::store;
using namespace kx::check;

namespace {

// One moment gives three things: the UTC text in whole seconds, the offset in signed minutes, and
// the day as the bench's own clock had it.
TEST(IsoMoment, TakesTheReportsTimesToUtc)
{
    struct Case {
        const char* text;
        const char* utc;
        int offset;
        const char* day;
    };
    // The sign covers hours and minutes alike: -05:30 is -(5*60 + 30) = -330, and 22:30 becomes
    // 04:00 of the next day and year. Other rows cross a leap day, drop a fraction of a second,
    // and pass from before 1970 to after it.
    const Case cases[] = {
        {"2027-01-04T09:15:02+08:00", "2027-01-04T01:15:02Z", 480, "2027-01-04"},
        {"2027-01-04T01:15:02+08:00", "2027-01-03T17:15:02Z", 480, "2027-01-04"}, // the bench's day, not UTC's
        {"2026-12-31T22:30:00-05:30", "2027-01-01T04:00:00Z", -330, "2026-12-31"},
        {"2028-02-29T23:59:59-01:00", "2028-03-01T00:59:59Z", -60, "2028-02-29"},
        {"2027-01-04T09:15:02Z", "2027-01-04T09:15:02Z", 0, "2027-01-04"},
        {"2027-01-04T09:15:02.250+00:00", "2027-01-04T09:15:02Z", 0, "2027-01-04"},
        {"1969-12-31T23:00:00-02:00", "1970-01-01T01:00:00Z", -120, "1969-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto m = parseIsoMoment(c.text);
        // ASSERT, since the lines below dereference m.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->utc, c.utc);
        EXPECT_EQ(m->offsetMinutes, c.offset);
        EXPECT_EQ(m->localDay, c.day);
    }
}

TEST(IsoMoment, RefusesWhatIsNotAMomentWithItsOffset)
{
    // Among the near misses are a time without an offset, a space for the T, month 13, 29 February
    // in a common year, hour 24, an offset without its colon, a trailing space, and a dot with no
    // digits after it.
    for (const char* text : {"", "yesterday", "2027-01-04", "2027-01-04T09:15:02", "2027-01-04 09:15:02+08:00",
                             "2027-13-04T09:15:02+08:00", "2027-02-29T09:15:02+08:00", "2027-01-04T24:00:00+08:00",
                             "2027-01-04T09:15:02+0800", "2027-01-04T09:15:02+08:00 ", "2027-01-04T09:15:02.+08:00"})
        EXPECT_FALSE(parseIsoMoment(text)) << text;
}

TEST(RunUuid, RandomOnesDifferAndContentOnesRepeat)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string u = newUuid();
        ASSERT_TRUE(isUuid(u)) << u;
        // Index 14 follows 8 digits, a hyphen, 4 digits and a hyphen: the uuid's version, 4 for a
        // random one.
        EXPECT_EQ(u[14], '4');
        seen.insert(u);
    }
    // The set drops repeats, so 1000 entries mean 1000 different uuids.
    EXPECT_EQ(seen.size(), 1000u);

    const std::string a = contentUuid("{\"verdict\":\"PASS\"}\n");
    EXPECT_TRUE(isUuid(a)) << a;
    // Version 8 tells a uuid made from content from a random one.
    EXPECT_EQ(a[14], '8');
    // Index 19 opens the fourth group and holds the variant: its top two bits are 10, which leaves
    // the digits 8, 9, a and b.
    EXPECT_TRUE(a[19] == '8' || a[19] == '9' || a[19] == 'a' || a[19] == 'b') << a;
    EXPECT_EQ(contentUuid("{\"verdict\":\"PASS\"}\n"), a);
    EXPECT_NE(contentUuid("{\"verdict\":\"FAIL\"}\n"), a);
    // Refused are the empty text, one with its last digit missing, one in capitals, and one with a
    // letter where the first hyphen belongs.
    for (const char* text : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0F8FAD5B-D9CB-469F-A165-70867728950E",
                             "0f8fad5bxd9cb-469f-a165-70867728950e"})
        EXPECT_FALSE(isUuid(text)) << text;
}

} // namespace
