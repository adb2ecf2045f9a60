/*
 * Builds the whole help text as one string: the head, the steps with their wiring, the closing
 * notes, then the check's options and the simulated card's. Texts are picked or filled in for the
 * language first and wrapped afterwards, because line breaks depend on the translated width.
 * Nothing is printed here; the caller writes the result.
 */
#include "check/cli/CheckUsage.h"

#include <string_view>

#include "check/base/TextWrap.h"
#include "check/cli/CheckOptionTable.h"
#include "common/Text.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

constexpr Text kHead[] = {
    KX_TEXT("Usage: kx4160-check [options]"),
    KX_TEXT("An automated pass/fail test of one KX4160 card on the bench wiring below. Steps, in order:"),
};

// A step as the help tells it.
struct StepHelp {
    // Printed as the lead of the entry; one row may cover two steps, as "da0, da1" does.
    const char* name;
    Text what;
    Text wiring; // empty when the step needs none
};

// The head tells the reader that the steps come in order, so these rows must follow the order in
// which the check runs them.
constexpr StepHelp kStepHelp[] = {
    {"lookup", KX_TEXT("the card number is found; prints the base address"), {}},
    {"digital",
     KX_TEXT("walking ones and zeros, 00, FF, 55, AA through the digital port"),
     KX_TEXT("wiring: a loopback plug from the digital output to the digital input")},
    {"da0, da1",
     KX_TEXT("each D/A walks its 12 bits from mid-scale, and its ends, read back as block means: every level within "
             "da_level_error_codes, every bit's step as the measured noise allows"),
     KX_TEXT("wiring: DA0 (J2 pin 28) to A/D channel 1, DA1 (J2 pin 29) to channel 2")},
    {"isolation",
     KX_TEXT("while the D/As walk, channels 3 and 4 stay put, and while one D/A swings alone the other's channel does; "
             "swapped, shorted or crosstalking channels are named"),
     {}},
    {"counter1",
     KX_TEXT("counter 1 divides its clock to a square wave: frequency, high and low halves, levels"),
     KX_TEXT("wiring: counter 1 output (J1 pin 20) to A/D channel 3")},
    {"counter2", KX_TEXT("the same for counter 2"),
     KX_TEXT("wiring: counter 2 output (J1 pin 23) to A/D channel 4")},
    {"noise", KX_TEXT("each channel's noise at a steady level, rms and peak-to-peak"),
     {}},
    {"acquisition",
     KX_TEXT("the program's acquisition (10 buffers x 200 scans x 4 channels, 1000 scans/s) for --duration seconds: block "
             "rate from the arrival times, no loss, channel order"),
     {}},
};

constexpr Text kAfterSteps[] = {
    KX_TEXT("A step whose wiring is not there is skipped (SKIP, with what to wire) and named in the verdict."),
    KX_TEXT("Exit code: 0 every step run passed, 1 a step failed (or was skipped, with --require-all), 2 a usage or driver "
            "error (a missing library stops the check at once), or a report or log line that could not be written."),
    KX_TEXT("An option's value follows it, or an = sign (--duration 2, --duration=2). An option that takes a value is "
            "given at most once, but for --sim-card and --sim-fault; a flag takes no value."),
};

// Columns where the descriptions begin. The longest step name, acquisition, ends at column 13 with
// its two leading spaces, which leaves a gap of two before 15.
constexpr size_t kStepIndent = 15;
// "  --counter-clock HZ" takes 20 columns and is padded to 25. A wider lead gets a line of its
// own, with the help beginning below it.
constexpr size_t kOptionIndent = 25;

// With no lead and no indent the text uses the full width.
std::string paragraph(std::string_view text) { return wrapText("", text, 0, kUsageWidth); }

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
// operator+ of a literal and a string.
std::string indented(std::string_view prefix, std::string_view name, const char* valueName = nullptr)
{
    // Gives "  --duration S" for an option with a value, and just the indented name for a step or
    // a flag.
    std::string lead = "  ";
    lead += prefix;
    lead += name;
    if (valueName) {
        lead += ' ';
        lead += valueName;
    }
    return lead;
}

} // namespace

std::string checkUsage(Language language)
{
    std::string u;
    for (const Text& t : kHead) u += paragraph(text(t, language));
    for (const StepHelp& s : kStepHelp) {
        u += wrapText(indented("", s.name), text(s.what, language), kStepIndent, kUsageWidth);
        // The wiring is wrapped by a call of its own so that it starts on a new line under the
        // description. The English text decides whether there is any, so a row with wiring needs
        // its English filled in.
        if (*s.wiring.english()) u += wrapText("", text(s.wiring, language), kStepIndent, kUsageWidth);
    }
    for (const Text& t : kAfterSteps) u += paragraph(text(t, language));
    for (const CheckOption& o : checkOptions()) {
        const std::string help = optionHelp(o, language);
        // A heading is set off by a blank line and runs the full width. It has to be handled
        // before the lookup below, which needs a name.
        if (!o.name) {
            u += '\n';
            u += paragraph(help);
            continue;
        }
        // The check's table leaves a backend option's value name null, so it is taken from the
        // backend's own row.
        const BackendOption* backend = backendOption(o.name);
        u += wrapText(indented("--", o.name, backend ? backend->valueName : o.valueName), help, kOptionIndent,
                      kUsageWidth);
    }
    // These follow directly on the last heading of the check's table, which is theirs.
    for (const sim::SimOption& o : sim::simOptions())
        u += wrapText(indented("--", o.name, o.valueName), text(o.help, language), kOptionIndent, kUsageWidth);
    return u;
}

} // namespace kx::check
