/*
 * Holds the table of the check's own options and turns its rows into help lines, refusals and
 * accepted numbers. The parser finds a row by name and has the value checked against that row's
 * range, while the help walks the rows in order. Range numbers are put into the texts through the
 * same marks in both the help and the refusal, so a changed limit shows up in each without a
 * change of wording. The table is constant, and callers hold pointers into it.
 */
#include "check/cli/CheckOptionTable.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "check/model/CheckSettings.h"
#include "common/OptionValue.h"
#include "driver/Backend.h"

namespace kx::check {
namespace {

// The order here is the order of the help, and a row without a name prints as a heading above the
// rows after it. The last heading introduces the simulated card's options, which the help prints
// right after this table, so it has to stay last. A new row is accepted on the command line at
// once, but has no effect until parseCheckOptions gets a branch for it.
constexpr CheckOption kOptions[] = {
    {nullptr, nullptr, KX_TEXT("Options:")},
    {"card", nullptr,
     KX_TEXT("backend: the simulated card or the maker's libraries (default {backend})")},
    {"maker-lib-dir", nullptr, KX_TEXT("folder of the maker's libraries, where the platform needs one")},
    {"card-no", "N",
     KX_TEXT("card number to test, a whole number (default {default})"),
     {{std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), kDefaultCardNo, true}}, KX_TEXT("one whole number {min}..{max}")},
    {"trace", nullptr, KX_TEXT("append one line per driver call to FILE")},
    {"json", nullptr, KX_TEXT("print the result as JSON")},
    {"language", nullptr,
     KX_TEXT("language of this help and of the driver's messages (default zh_CN, Simplified Chinese)")},
    {"verbose", nullptr, KX_TEXT("progress, and the time of each part of the run")},
    {"require-all", nullptr, KX_TEXT("a step not run fails the check (for a production line)")},
    {"skip-digital", nullptr, KX_TEXT("no loopback plug on the digital port")},
    {"skip-analog", nullptr, KX_TEXT("the D/A outputs are not wired to channels 1 and 2")},
    {"skip-counter", nullptr, KX_TEXT("the counters are not wired to channels 3 and 4")},
    {"counter-clock", "HZ",
     KX_TEXT("the counters' input clock, {min}..{max} (default {default})"),
     {{kMinCounterClockHz, kMaxCounterClockHz, kDefaultCounterClockHz}}, KX_TEXT("{min}..{max} Hz")},
    {"duration", "S",
     KX_TEXT("seconds of the acquisition step (default {default}, at least {min})"),
     {{kMinDurationSeconds, kMaxDurationSeconds, kDefaultDurationSeconds}},
     KX_TEXT("{min}..{max} seconds: the block rate's fit needs at least {min} s")},
    {"limits", "FILE",
     KX_TEXT("every tolerance from FILE (key = value lines; the documented default, kx4160-check-limits.conf, is installed "
             "with the program)"),
     {}, KX_TEXT("a file name")},
    {nullptr, nullptr,
     KX_TEXT("Production bench (each report names the board, the bench and the limits):")},
    {"serial", "TEXT", KX_TEXT("the board's serial number"), {}, KX_TEXT("a text")},
    {"operator", "TEXT", KX_TEXT("who runs the check"), {}, KX_TEXT("a text")},
    {"fixture", "TEXT",
     KX_TEXT("the test fixture or bench (each of the three a printable text of at most 64 characters)"),
     {}, KX_TEXT("a text")},
    {"json-file", "FILE",
     KX_TEXT("write the JSON report to FILE, whole or not at all"),
     {}, KX_TEXT("a file name")},
    {"junit", "FILE",
     KX_TEXT("write a JUnit XML report to FILE, whole or not at all"),
     {}, KX_TEXT("a file name")},
    {"html", "FILE",
     KX_TEXT("write a self-contained HTML page of the run to FILE, with a figure of each measured step, in the language of "
             "--language, whole or not at all"),
     {}, KX_TEXT("a file name")},
    {"log", "FILE",
     KX_TEXT("append one CSV line per run to FILE (made with a header if new)"),
     {}, KX_TEXT("a file name")},
    {"db", "STORE",
     KX_TEXT("write every run whole to the results store STORE: a SQLite file on this computer's own disk, or the line's "
             "PostgreSQL (postgresql://HOST/DB or service=NAME; the password only from PGPASSFILE, ~/.pgpass or the service "
             "file); opened before the card is touched"),
     {}, KX_TEXT("a SQLite file or a PostgreSQL connection (postgresql://... or service=NAME)")},
    {"help", nullptr, KX_TEXT("this help, in the language of --language")},
    {"version", nullptr, KX_TEXT("the program's version")},
    {nullptr, nullptr,
     KX_TEXT("Options of the simulated card (its A/D inputs default to the bench wiring "
             "da0,da1,counter1,counter2):")},
};

// A number of the help: a whole one without a point (10000000, not 1e+07).
std::string numberText(double v)
{
    char buf[32];
    // Below 1e15 a whole double is exact and fits int64_t, so the cast loses nothing. Anything
    // else goes through %g with six significant digits: 2.5 prints as 2.5, but 1234567.5 would
    // print as 1.23457e+06, so a fractional bound should stay short.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(v));
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The numbers the option's marks stand for.
std::vector<Sentence::Place> marksOf(const CheckOption& option)
{
    // The backend's name is offered to each row, but min, max and default exist only where the row
    // has a range. A text that uses one of those three marks therefore needs a range beside it.
    std::vector<Sentence::Place> marks = {{"backend", std::string(backendName(kDefaultBackend))}};
    if (option.range) {
        marks.push_back({"min", numberText(option.range->min)});
        marks.push_back({"max", numberText(option.range->max)});
        marks.push_back({"default", numberText(option.range->byDefault)});
    }
    return marks;
}

} // namespace

// The span looks at a static array, so it and pointers to its rows stay valid for the whole run.
std::span<const CheckOption> checkOptions() { return kOptions; }

const CheckOption* checkOption(std::string_view name)
{
    // Headings have a null name and must be passed over before the comparison, since a string_view
    // cannot be compared with a null pointer. The whole name has to match; a shortened one finds
    // nothing.
    for (const CheckOption& o : kOptions)
        if (o.name && name == o.name) return &o;
    return nullptr;
}

std::string optionHelp(const CheckOption& option, Language language)
{
    return Sentence(option.help, marksOf(option)).in(language);
}

Sentence optionRefusal(const CheckOption& option)
{
    // The row must be a real option, not a heading, as its name goes into the text. The inner
    // sentence stays a Sentence rather than a string, so it can still be told in the language
    // chosen later. For card-no the English reads "--card-no takes one whole number
    // -32768..32767".
    return Sentence(KX_TEXT("--{option} takes {value}"),
                    {{"option", option.name}, {"value", Sentence(option.takes, marksOf(option))}});
}

std::optional<double> optionValueInRange(const CheckOption& option, std::string_view value)
{
    // A row without a range takes no number at all, so a new numeric option must be given one here
    // before the parser can read it.
    if (!option.range) return std::nullopt;
    std::optional<double> n;
    if (option.range->whole) {
        // A whole number is read as an integer and then widened to double, so both kinds share the
        // range check below.
        if (const std::optional<int64_t> whole = optionInteger<int64_t>(value)) n = static_cast<double>(*whole);
    } else {
        n = optionNumber(value);
    }
    // Both ends belong to the range: for card-no 32767 is taken and 32768 is not.
    if (!n || *n < option.range->min || *n > option.range->max) return std::nullopt;
    return n;
}

} // namespace kx::check
