/*
 * Turns one step's result into an HTML figure. stepFigure writes the caption and the failures,
 * then the series plots, the plots by bit, channel or code, and a table of all measurements.
 * indexedValues sorts the measurements into lists by the form of their names, and indexedPlots
 * draws those lists. The table then asks the same lists which values they hold and draws a gauge
 * only for the other limited ones. The lists point into the step's own measurements, so the step
 * must stay in place and unchanged while they are used.
 */
#include "check/writers/HtmlFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "check/base/Escape.h"
#include "check/writers/HtmlArrivals.h"
#include "check/writers/HtmlSeries.h"
#include "check/writers/HtmlText.h"
#include "check/writers/ResultWords.h"
#include "check/writers/SvgPlot.h"

namespace kx::check {
namespace {

constexpr Text kLimitsNote = KX_TEXT("The band is where a value may lie; a ringed cross marks a value outside its limits.");
constexpr Text kNoLimit = KX_TEXT("no limit");
constexpr Text kChannelAxis = KX_TEXT("A/D channel");
constexpr Text kBitSteps = KX_TEXT("Each bit's step less its ideal 2^bit, against its allowed range");
constexpr Text kStepOff = KX_TEXT("step − 2^bit, codes");
constexpr Text kNoiseRms = KX_TEXT("Noise rms of each channel at its steady level");
constexpr Text kNoisePp = KX_TEXT("Noise peak-to-peak of each channel");
constexpr Text kIsolation = KX_TEXT("Each channel's movement while the other D/A swings");
constexpr Text kTtl = KX_TEXT("The square wave's low and high level against the TTL bands");
constexpr Text kTtlAxis = KX_TEXT("1 = low level, 2 = high level");
constexpr Text kLevels = KX_TEXT("The error of the levels at the ends of the scale, against the error band");

// The number right after `prefix` at the start of `name` ("bit11_step_codes" -> 11).
std::optional<int> indexAfter(const std::string& name, const std::string& prefix)
{
    // A name no longer than the prefix has no room for a number.
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(name.c_str() + prefix.size(), &end, 10);
    // When strtol reads no digit it leaves end where it started, so a name like "bits_total" has
    // no index rather than index 0.
    if (end == name.c_str() + prefix.size()) return std::nullopt;
    return static_cast<int>(v);
}

std::string limitText(const Measurement& m, Language language)
{
    const std::string range = limitRange(m);
    return range.empty() ? std::string(text(kNoLimit, language)) : range;
}

// One value along an axis in its unit, its limits as the band.
std::string gauge(const Measurement& m, Language language)
{
    std::vector<double> limits;
    if (m.min) limits.push_back(*m.min);
    if (m.max) limits.push_back(*m.max);
    // A count or a size with only a most: its axis starts at zero.
    if (!m.min && m.value >= 0) limits.push_back(0.0);
    const PlotRange range = rangeAround({m.value}, limits);
    SvgPlot plot(320, 50, range, {0, 1});
    plot.flat();
    // A limit that is not set lets the band run to that end of the axis.
    plot.xBand({m.min.value_or(range.lo), m.max.value_or(range.hi)});
    const std::string name = figureSaid(m.name, language);
    // The vertical axis runs from 0 to 1 and means nothing here; 0.5 puts the point halfway up.
    plot.point({m.value, 0.5}, !m.within(), name + " = " + svgNumber(m.value, 4));
    const std::string unit = measurementUnit(m.name, language);
    plot.xAxis(unit.empty() ? name
                            : Sentence(KX_TEXT("{name} ({unit})"), {{"name", name}, {"unit", unit}}).in(language),
               5);
    return plot.svg(name);
}

// Values that belong to a bit or a channel, each with its own limits,
// drawn along that index less `offset(index)`.
struct Indexed {
    // Points into the step's measurements and owns nothing. The address also serves as the value's
    // identity in IndexedValues::holds.
    int index;
    const Measurement* m;
};

std::string indexedPlot(const std::vector<Indexed>& values, const std::string& title, const std::string& xLabel,
                        const std::string& yLabel, double (*offset)(int), Language language)
{
    // Every one of these plots reads from zero: an error, a deviation, a
    // spread, a noise or a level.
    std::vector<double> ys;
    std::vector<double> limits = {0.0};
    // Reads the first value, so the list must not be empty; indexedPlots checks that before each
    // call.
    double lo = values.front().index;
    double hi = lo;
    for (const Indexed& v : values) {
        // The offset comes off the value and its limits alike, which keeps their distances. For
        // bit 11, a step of 2050 with limits 2044 and 2052 is drawn at 2 between -4 and 4, as 2^11
        // is 2048. Without it the high bits would dwarf the low ones.
        const double off = offset(v.index);
        ys.push_back(v.m->value - off);
        if (v.m->min) limits.push_back(*v.m->min - off);
        if (v.m->max) limits.push_back(*v.m->max - off);
        lo = std::min(lo, static_cast<double>(v.index));
        hi = std::max(hi, static_cast<double>(v.index));
    }
    const PlotRange y = rangeAround(ys, limits);
    // The axis reaches 0.6 past the outer indices, twice the half width of a box, so the outer
    // boxes are not cut. The indices 0 to 11 give -0.6 to 11.6.
    SvgPlot plot(640, 220, {lo - 0.6, hi + 0.6}, y);
    for (const Indexed& v : values) {
        const double off = offset(v.index);
        // A side without a limit runs to the edge of the plot.
        plot.box({v.index - 0.3, v.index + 0.3},
                 {v.m->min ? *v.m->min - off : y.lo, v.m->max ? *v.m->max - off : y.hi});
    }
    // Judged and named by the measured value itself; only the height drawn is less the offset.
    for (const Indexed& v : values)
        plot.point({v.index, v.m->value - offset(v.index)}, !v.m->within(),
                   figureSaid(v.m->name, language) + " = " + svgNumber(v.m->value, 4));
    // The count of whole indices the axis spans: 12 for bits 0 to 11.
    plot.xAxis(xLabel, static_cast<int>(hi - lo) + 1);
    plot.yAxis(yLabel);
    return "<p class=\"plot-title\">" + xmlEscape(title) + "</p>" + plot.svg(title);
}

double noOffset(int) { return 0.0; }
// A power of two, exact in a double: bit 11 gives 2048.
double bitWeight(int bit) { return std::ldexp(1.0, bit); }

struct IndexedValues {
    // indexedPlots unpacks these by position. All have the same type, so a new order here would
    // still compile there and would swap the plots.
    std::vector<Indexed> bits, rms, pp, moves, levels, ttl;

    bool holds(const Measurement* m) const
    {
        // Compares addresses, not names, so it answers only for measurements of the step the lists
        // were built from. A list counts here even if indexedPlots leaves it undrawn.
        for (const std::vector<Indexed>* list : {&bits, &rms, &pp, &moves, &levels, &ttl})
            for (const Indexed& v : *list)
                if (v.m == m) return true;
        return false;
    }
};

IndexedValues indexedValues(const StepResult& step)
{
    IndexedValues out;
    // Taken by reference, because the address of each measurement is kept in the lists.
    for (const Measurement& m : step.measurements) {
        if (const auto bit = indexAfter(m.name, "bit"); bit && m.name.ends_with("_step_codes"))
            out.bits.push_back({*bit, &m});
        // The length 18 is 9 for "error_at_", 3 for the code and 6 for "_codes", so only names
        // with a three-character code pass and others such as a worst error do not. The code is
        // read as hexadecimal: "error_at_800_codes" goes to 2048.
        if (m.name.rfind("error_at_", 0) == 0 && m.name.ends_with("_codes") && m.name.size() == 18)
            out.levels.push_back({static_cast<int>(std::strtol(m.name.c_str() + 9, nullptr, 16)), &m});
        // The indices 1 and 2 are those the axis text explains.
        if (m.name == "low_volts") out.ttl.push_back({1, &m});
        if (m.name == "high_volts") out.ttl.push_back({2, &m});
        const auto channel = indexAfter(m.name, "channel");
        if (!channel) continue;
        if (m.name.ends_with("_rms_codes")) out.rms.push_back({*channel, &m});
        if (m.name.ends_with("_pp_codes")) out.pp.push_back({*channel, &m});
        // Only in the isolation step does a channel's value in codes mean movement. The tests are
        // not exclusive: a name ending in "_rms_codes" would there join both lists.
        if (step.step == Step::Isolation && m.name.ends_with("_codes")) out.moves.push_back({*channel, &m});
    }
    return out;
}

// A D/A's error at the codes it was measured at, against its error band.
std::string levelPlot(const std::vector<Indexed>& levels, Language language)
{
    std::vector<double> ys;
    std::vector<double> limits;
    for (const Indexed& v : levels) {
        ys.push_back(v.m->value);
        if (v.m->min) limits.push_back(*v.m->min);
        if (v.m->max) limits.push_back(*v.m->max);
    }
    const PlotRange y = rangeAround(ys, limits);
    // Three hexadecimal digits reach 4095 at most; the axis leaves 100 codes free at either end.
    SvgPlot plot(640, 180, {-100, 4195}, y);
    const Measurement& first = *levels.front().m;
    // One band for the whole plot, taken from the first level, so the levels of a step are
    // expected to share their limits. Each point is still judged by its own.
    plot.yBand({first.min.value_or(y.lo), first.max.value_or(y.hi)});
    for (const Indexed& v : levels)
        plot.point({v.index, v.m->value}, !v.m->within(),
                   figureSaid(v.m->name, language) + " = " + svgNumber(v.m->value, 4));
    plot.xAxis(text(kCodeAxis, language), 8);
    plot.yAxis(text(kErrorAxis, language));
    return "<p class=\"plot-title\">" + std::string(text(kLevels, language)) + "</p>" + plot.svg(text(kLevels, language));
}

// The plots by bit, by channel or by code where the step has such values.
std::string indexedPlots(const IndexedValues& values, bool isolationDrawn, Language language)
{
    // The names are bound in the order IndexedValues declares its lists, not by their spelling.
    const auto& [bits, rms, pp, moves, levels, ttl] = values;
    std::string out;
    if (!levels.empty()) out += levelPlot(levels, language);
    const std::string codes = text(kCodes, language);
    if (!bits.empty())
        out += indexedPlot(bits, text(kBitSteps, language), text(kBitAxis, language), text(kStepOff, language), bitWeight,
                           language);
    if (!rms.empty()) out += indexedPlot(rms, text(kNoiseRms, language), text(kChannelAxis, language), codes, noOffset, language);
    if (!pp.empty()) out += indexedPlot(pp, text(kNoisePp, language), text(kChannelAxis, language), codes, noOffset, language);
    if (!ttl.empty())
        out += indexedPlot(ttl, text(kTtl, language), text(kTtlAxis, language), text(kVolts, language), noOffset,
                           language);
    // Left out when the step's series already show the isolation. The values remain in their list,
    // so the table does not give them gauges instead.
    if (!moves.empty() && !isolationDrawn)
        out += indexedPlot(moves, text(kIsolation, language), text(kChannelAxis, language), codes, noOffset, language);
    return out;
}

} // namespace

std::string measurementUnit(const std::string& name, Language language)
{
    struct Suffix {
        const char* tail;
        Text unit;
    };
    // Symbols are the same in every language; the words are the language's.
    static constexpr Suffix kUnits[] = {
        {"_codes", kCodes},
        {"_volts", KX_TEXT("V")},
        {"_pct", KX_TEXT("%")},
        {"_hz", KX_TEXT("Hz")},
        {"_scans", KX_TEXT("scan periods")},
        {"_seconds", KX_TEXT("s")},
        {"_blocks", KX_TEXT("blocks")},
        {"_ratio", KX_TEXT("×")},
        {"blocks_per_second", KX_TEXT("blocks/s")},
    };
    // The first tail that fits wins, so a longer tail that ends in another one must stand before
    // it. A name that fits none has no unit.
    for (const Suffix& s : kUnits)
        if (name.ends_with(s.tail)) return text(s.unit, language);
    return {};
}

std::string figureHtml(const std::string& key, Language language)
{
    const std::optional<Sentence> name = figureName(key);
    if (!name) return xmlEscape(key);
    return xmlEscape(name->in(language)) + " <code class=\"key\">" + xmlEscape(key) + "</code>";
}

std::string figureHtmlTipped(const std::string& key, Language language)
{
    const std::optional<Sentence> name = figureName(key);
    if (!name) return xmlEscape(key);
    return "<span class=\"figure\" title=\"" + xmlEscape(key) + "\">" + xmlEscape(name->in(language)) + "</span>";
}

std::string figureSaid(const std::string& key, Language language)
{
    // Returned unescaped, unlike the two functions above, which return markup.
    const std::optional<Sentence> name = figureName(key);
    return name ? name->in(language) : key;
}

std::string limitRange(const Measurement& m)
{
    if (m.min && m.max) return svgNumber(*m.min, 3) + " .. " + svgNumber(*m.max, 3);
    if (m.min) return "≥ " + svgNumber(*m.min, 3);
    if (m.max) return "≤ " + svgNumber(*m.max, 3);
    return {};
}

bool hasFigure(const StepResult& step)
{
    // Tested first, so a skipped step has no figure whatever else it carries.
    if (step.outcome == Outcome::Skip) return false;
    // A failed step with something to say gets a figure even without a limited value, so that its
    // failures are listed there.
    if (step.outcome == Outcome::Fail && !step.details.empty()) return true;
    for (const Measurement& m : step.measurements)
        if (m.min || m.max) return true;
    return false;
}

std::string stepFigure(const StepResult& step, Language language)
{
    const bool failed = step.outcome == Outcome::Fail;
    // The id is what the links in the report's table of steps point at; the "figure-" prefix must
    // be the same in both.
    std::string out = "<figure class=\"step-figure" + std::string(failed ? " failed" : "") + "\" data-step=\"" +
                      xmlEscape(step.name()) + "\" id=\"figure-" + xmlEscape(step.name()) + "\">";
    out += "<figcaption><strong>" + xmlEscape(step.name()) + "</strong> — " + xmlEscape(step.summary.in(language));
    // faultCaption returns finished markup, already escaped inside, so it goes in as it is;
    // escaping it again would show its tags.
    if (step.series.arrivals) out += faultCaption(*step.series.arrivals, language);
    out += "</figcaption>";
    if (step.outcome != Outcome::Pass) {
        out += "<ul class=\"failures\">";
        for (const Sentence& f : step.details) out += "<li>" + xmlEscape(f.in(language)) + "</li>";
        out += "</ul>";
    }
    const IndexedValues indexed = indexedValues(step);
    out += seriesPlots(step.series, language);
    out += indexedPlots(indexed, !step.series.isolation.empty(), language);
    out += "<table class=\"gauges\"><tbody>";
    // The loop must go by reference over the same vector: holds compares addresses, and a copy
    // would never be found, so values already plotted would get a gauge as well.
    for (const Measurement& m : step.measurements) {
        const bool judged = m.min || m.max;
        out += std::string("<tr") + (m.within() ? "" : " class=\"fail\"") + "><th>" + figureHtmlTipped(m.name, language) + "</th><td>" +
               svgNumber(m.value, 4) + "</td><td>" + xmlEscape(limitText(m, language)) + "</td><td>" +
               (judged && !indexed.holds(&m) ? gauge(m, language) : std::string()) + "</td></tr>";
    }
    out += "</tbody></table><p class=\"note\">" + std::string(text(kLimitsNote, language)) + "</p></figure>";
    return out;
}

} // namespace kx::check
