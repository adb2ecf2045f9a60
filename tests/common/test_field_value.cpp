// The readers of the console's text boxes.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/FieldValue.h"

using kx::cardNumberValue;
using kx::decimalFieldValue;
using kx::hexFieldValue;
using kx::readDecimal;

// The digits are a 16-bit pattern read as a signed number: E00d is 57357, and 57357 - 65536 =
// -8179. Blanks, tabs and line ends are skipped wherever they stand. Leading zeros do not count
// towards the size, so "0000000000E000" is fine while "10000" is refused. A sign or the x of
// "0x10" ends the reading, leaving 0.
TEST(HexFieldValue, ReadsDigitsUpToTheFirstOtherCharacter)
{
    struct Case {
        const char* text;
        std::optional<int> expected; // nullopt: above FFFF, refused
    };
    const Case cases[] = {
        {"NO", 0},          {"", 0},           {"E00d", -8179},      {"E000", -8192},
        {" e 0 0 0", -8192}, {"\te0\n00", -8192}, {"8000", -32768},   {"FFFF", -1},
        {"7FFF", 32767},    {"10000", std::nullopt}, {"FFFFF", std::nullopt}, {"000FF", 255},
        {"0000000000E000", -8192}, {"a5", 0xA5}, {"1FF", 0x1FF},     {"-1", 0},
        {"+5", 0},          {"12G4", 0x12},    {"300", 0x300},       {"0x10", 0},
        {"ＦＦ", 0},        {"1 0 0 0 0", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<int16_t> v = hexFieldValue(c.text);
        // This asks whether a value is expected, not whether it is nonzero; "NO" expects 0 and
        // takes the other branch.
        if (!c.expected) {
            EXPECT_FALSE(v.has_value()) << "text \"" << c.text << "\"";
        } else {
            ASSERT_TRUE(v.has_value()) << "text \"" << c.text << "\"";
            EXPECT_EQ(*v, *c.expected) << "text \"" << c.text << "\"";
        }
    }
}

// A text without a number is a valid 0 here, unlike in cardNumberValue. An exponent counts only if
// digits follow, so "1e" and "1ex" are 1. Values too small for a double become 0 rather than
// invalid; the long literal at the end tries this without an exponent.
TEST(DecimalFieldValue, ReadsSignDigitsPointAndExponent)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"10", 10},     {"", 0},          {"NO", 0},       {"2.5", 2.5},      {"3.5", 3.5},
        {"-1", -1},     {"+7", 7},        {"1e3", 1000},   {"1E3", 1000},     {"1e-3", 0.001},
        {"1e+2", 100},  {"1e", 1},        {"1ex", 1},      {".5", 0.5},       {"5.", 5},
        {"-.25", -0.25}, {"1 0 0 0", 1000}, {" 2 5 5 . 6 ", 255.6}, {"12abc", 12}, {"1.2.3", 1.2},
        {"--1", 0},     {".", 0},         {"-", 0},        {"e5", 0},         {"65535", 65535},
        {"1e-400", 0},  {"+1e-400", 0},   {"+.5", 0.5},    {"+0.001e-400", 0},
        {"0.00000000000000000000000000000000000000000000000000000000000000000000"
                         "000000000000000000000000000000000000000000000000000000000000000000000"
                         "000000000000000000000000000000000000000000000000000000000000000000000"
                         "000000000000000000000000000000000000000000000000000000000000000000000"
                         "0000000000000000000000000000000000000000000000000000000000000000000001", 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> v = decimalFieldValue(c.text);
        ASSERT_TRUE(v.has_value()) << "text \"" << c.text << "\"";
        // Equality within a few units in the last place, since 255.6 has no exact binary form.
        EXPECT_DOUBLE_EQ(*v, c.expected) << "text \"" << c.text << "\"";
    }
}

// The largest double is about 1.8e308, so 9e308 already overflows. The exponent 999999999999 does
// not fit in a 32-bit int either and must still count as huge. readDecimal hands on the infinity,
// and decimalFieldValue turns it into no value.
TEST(DecimalFieldValue, ReportsAnInfiniteValueAsInvalid)
{
    for (const char* text : {"1e400", "-1e400", "0.5e999999999999", "9e308", "+0.5e400", "+00012e400"}) {
        EXPECT_FALSE(decimalFieldValue(text).has_value()) << "text \"" << text << "\"";
        EXPECT_TRUE(std::isinf(readDecimal(text).value)) << "text \"" << text << "\"";
    }
}

namespace {

// Sets LC_NUMERIC to a locale with a decimal comma for its lifetime: the
// system's de_DE.UTF-8, else the one the build made with localedef.
class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        // A null locale only asks for the current name. It is copied because later setlocale calls
        // may overwrite the returned string.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        saved_ = old ? old : "C";
        // A failed call returns null and changes nothing, so the second attempt starts from the
        // old locale.
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
#ifdef KX_TEST_LOCALE_DIR
        // glibc looks in LOCPATH at each setlocale.
        const char* path = std::getenv("LOCPATH");
        // Copied before setenv, which may invalidate the pointer from getenv. Afterwards path only
        // tells whether the variable was set at all, so that an unset one is removed again rather
        // than left empty.
        const std::string savedPath = path ? path : "";
        ::setenv("LOCPATH", KX_TEST_LOCALE_DIR, 1);
        // The result is not checked here; active() tells whether either attempt worked.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        if (path) ::setenv("LOCPATH", savedPath.c_str(), 1);
        else ::unsetenv("LOCPATH");
#endif
    }
    ~DecimalCommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    // A copy would restore the locale a second time, at the end of its own life.
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Asks the C library for the decimal point in effect instead of trusting the locale's name.
    bool active() const { return std::string(std::localeconv()->decimal_point) == ","; }

private:
    std::string saved_;
};

} // namespace

TEST(DecimalFieldValue, IgnoresTheProcessLocale)
{
    // Qt sets the process locale from the environment: a decimal comma must
    // not change what "2.5" means, nor make "2,5" a number.
    const DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale: install the locales package (scripts/deps.sh) and rebuild";
    // strtod follows the locale, so this proves that the comma is in force; otherwise the checks
    // below would pass without testing anything.
    ASSERT_EQ(std::strtod("2,5", nullptr), 2.5) << "the locale's decimal point is not in effect";
    EXPECT_EQ(decimalFieldValue("2.5"), 2.5);
    EXPECT_EQ(decimalFieldValue("-0.125e1"), -1.25);
    EXPECT_EQ(decimalFieldValue("2,5"), 2.0); // read up to the comma, as in the C locale
    EXPECT_EQ(cardNumberValue("2.5"), 2);
    EXPECT_EQ(cardNumberValue("2,5"), std::nullopt);
}

// Rounding comes before the range check: 32767.5 goes to the even 32768 and is refused, while
// -32768.5 goes to -32768 and is accepted. The whole text must be a number, so "1abc" is refused
// although decimalFieldValue would read its leading digits. Empty text gives no value instead of
// 0, which is itself an accepted number.
TEST(CardNumberValue, RoundsHalfToEvenAndRefusesWhatIsNoCardNumber)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"1", 1},         {"2.5", 2},       {"3.5", 4},      {"2.4999", 2},   {"2.5001", 3},
        {"-1", -1},       {"-2.5", -2},     {"1e3", 1000},   {" 1 2 ", 12},   {"32767", 32767},
        {"-32768", -32768}, {"32767.5", std::nullopt}, {"32768", std::nullopt}, {"-32769", std::nullopt},
        {"", std::nullopt}, {"NO", std::nullopt}, {"abc", std::nullopt}, {"1abc", std::nullopt},
        {"1e400", std::nullopt}, {"0", 0},     {"-32768.5", -32768}, {".", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<int16_t> v = cardNumberValue(c.text);
        if (!c.expected) {
            EXPECT_FALSE(v.has_value()) << "text \"" << c.text << "\"";
        } else {
            // An assertion rather than an expectation, because the next line dereferences the
            // optional.
            ASSERT_TRUE(v.has_value()) << "text \"" << c.text << "\"";
            EXPECT_EQ(*v, *c.expected) << "text \"" << c.text << "\"";
        }
    }
}
