/*
 * Draws the measured series of one step as HTML, an SVG plot per series under its title.
 * seriesPlots() is the way in: it tests which series hold data and joins their plots in a fixed
 * order, isolation first and histograms last, leaving the block arrivals to the functions of
 * HtmlArrivals.h. The plot functions here share a pattern: work out the axis ranges, draw the
 * limit band if there is one, then the data, then the axes, and pass the finished SVG to titled().
 * Points are marked as failing either by a flag that came with the data or by a comparison with
 * the limits made here. Nothing is kept between calls.
 */
#include "check/writers/HtmlSeries.h"

#include <algorithm>
#include <string>
#include <vector>

#include "check/base/Escape.h"
#include "check/base/Format.h"
#include "check/writers/HtmlArrivals.h"
#include "check/writers/HtmlText.h"
#include "check/writers/SvgPlot.h"
#include "common/Places.h"

namespace kx::check {
namespace {

constexpr Text kWalk = KX_TEXT("The error of every level of the walk on the D/A's channel, against the error band "
                               "(the rails, drawn hollow, only show that the output reaches them)");
constexpr Text kPatterns = KX_TEXT("The patterns written (shaded) and read back (dots), a ringed cross on each "
                                   "mismatching bit");
constexpr Text kPatternAxis = KX_TEXT("pattern, in the order written");
// The names in braces are the keys patternPlot() gives to fillPlaces(), so a place renamed here
// has to be renamed there too.
constexpr Text kPatternTip = KX_TEXT("wrote {written}, read {read}: bit {bit} reads {value}");

// Every level the D/A walk judged: its error against the code written.
std::string walkPlot(const StepSeries& series, Language language)
{
    const double lim = series.daLevelLimitCodes;
    std::vector<double> ys;
    for (const DaLevelPoint& l : series.daLevels) ys.push_back(l.error);
    // The limits are ranged together with the errors, so that the band counts in the scale even
    // when the errors are far smaller than it.
    const PlotRange y = rangeAround(ys, {-lim, lim});
    // Leaves 100 codes free below 0 and above 4095, room for a mark at either end of the walk.
    SvgPlot plot(640, 200, {-100, 4195}, y);
    plot.yBand({-lim, lim});
    for (const DaLevelPoint& l : series.daLevels) {
        const std::string tip = hex3(l.code) + ": " + svgNumber(l.mean, 3) + ", " + svgNumber(l.error, 3);
        // A level that was not judged becomes a box without a tip, unless it failed: then it is
        // marked like any other failing level. The box is 24 codes wide and 4 % of the y range
        // high, so code 0 with error 1 in a range of -5 to 5 spans -12 to 12 and 0.8 to 1.2.
        if (!l.judged && !l.failing)
            plot.box({l.code - 12.0, l.code + 12.0}, {l.error - 0.02 * (y.hi - y.lo), l.error + 0.02 * (y.hi - y.lo)},
                     "rail");
        else
            plot.point({l.code, l.error}, l.failing, tip);
    }
    plot.xAxis(text(kCodeAxis, language), 8);
    plot.yAxis(text(kErrorAxis, language));
    return titled("da-levels", text(kWalk, language), plot.svg(text(kWalk, language)));
}

// The patterns as columns of bits: a shaded cell where the output was set,
// a dot where the input read 1, a ringed cross where the two differ.
std::string patternPlot(const std::vector<DigitalPattern>& patterns, Language language)
{
    const double n = static_cast<double>(patterns.size());
    // Column i is centred on x = i and its cells reach 0.4 to each side, which leaves 0.2 clear at
    // both ends: four patterns take -0.6 to 3.6, and the last cell ends at 3.4. The eight bits are
    // spaced the same way.
    SvgPlot plot(640, 200, {-0.6, n - 0.4}, {-0.6, 7.6});
    for (size_t i = 0; i < patterns.size(); ++i) {
        const double x = static_cast<double>(i);
        const DigitalPattern& p = patterns[i];
        for (int b = 0; b < 8; ++b) {
            // With 0x05 written and 0x04 read, bit 0 gets a shaded cell and a ringed cross, bit 2
            // a shaded cell and a dot, and the other bits nothing.
            const bool wrote = (p.written >> b) & 1;
            const bool read = (p.read >> b) & 1;
            if (wrote) plot.box({x - 0.4, x + 0.4}, {b - 0.4, b + 0.4}, "written");
            const std::string tip = fillPlaces(text(kPatternTip, language), {{"written", hex2(p.written)},
                                                                            {"read", hex2(p.read)},
                                                                            {"bit", std::to_string(b)},
                                                                            {"value", read ? "1" : "0"}});
            // The mismatch is tested first, since a bit that reads 1 where 0 was written would
            // otherwise pass for a plain dot.
            if (wrote != read) plot.point({x, b}, true, tip);
            else if (read) plot.point({x, b}, false, tip);
        }
    }
    plot.xAxis(text(kPatternAxis, language), static_cast<int>(patterns.size()) / 2);
    plot.yAxis(text(kBitAxis, language), 8);
    return titled("digital-patterns", text(kPatterns, language), plot.svg(text(kPatterns, language)));
}

constexpr Text kHistogram = KX_TEXT("Channel {channel}'s codes at its steady level; the band is the peak-to-peak limit about "
                                    "the mean, a ringed cross marks codes outside it");
constexpr Text kSamples = KX_TEXT("samples");
constexpr Text kHistogramLabel = KX_TEXT("rms {rms} (≤ {rmsMax}), p-p {pp} (≤ {ppMax})");

// One channel's codes as bars, the p-p limit as a band about their mean.
std::string histogramPlot(const CodeHistogram& h, double rmsMax, double ppMax, Language language)
{
    // Codes are whole numbers, so the bars begin and end half a code away from them. With
    // firstCode 2040, two codes a bin and five bins, the data runs from 2039.5 to 2049.5, and bar
    // 1 covers 2041.5 to 2043.5, the codes 2042 and 2043.
    const double lo = h.firstCode - 0.5;
    const double hi = h.firstCode + h.binCodes * static_cast<double>(h.counts.size()) - 0.5;
    // The limit is a full width, so half of it goes to each side of the mean: 2048.2 with a limit
    // of 6 gives 2045.2 to 2051.2.
    const PlotRange band{h.mean - ppMax / 2, h.mean + ppMax / 2};
    const PlotRange x = rangeAround({lo, hi}, {band.lo, band.hi});
    const int most = *std::max_element(h.counts.begin(), h.counts.end());
    // The 15 % above the tallest bar holds the rms mark and the caption. With 200 samples in the
    // fullest bin the axis ends at 230, the mark sits at 210 and the caption at 214.
    SvgPlot plot(640, 170, x, {0, most * 1.15});
    plot.xBand(band);
    for (size_t i = 0; i < h.counts.size(); ++i) {
        if (h.counts[i] == 0) continue;
        const double from = lo + h.binCodes * static_cast<double>(i);
        plot.box({from + 0.1, from + h.binCodes - 0.1}, {0, static_cast<double>(h.counts[i])}, "bar");
        // A bin is tested by its centre, so one that straddles the edge of the band is marked only
        // when more than half of it lies outside. The tip gives the count and the first code of
        // the bin, such as "3 × 2042".
        const double centre = from + h.binCodes / 2.0;
        if (centre < band.lo || centre > band.hi)
            plot.point({centre, static_cast<double>(h.counts[i])}, true,
                       std::to_string(h.counts[i]) + " × " + std::to_string(h.firstCode + h.binCodes * static_cast<int>(i)));
    }
    const bool rmsOff = h.rms > rmsMax;
    const std::string caption = fillPlaces(text(kHistogramLabel, language), {{"rms", svgNumber(h.rms, 3)},
                                                                              {"rmsMax", svgNumber(rmsMax, 3)},
                                                                              {"pp", svgNumber(h.pp, 0)},
                                                                              {"ppMax", svgNumber(ppMax, 0)}});
    // The rms belongs to no single bar, so its mark goes above them at the mean. An rms equal to
    // its limit is not marked.
    if (rmsOff) plot.point({h.mean, most * 1.05}, true, caption);
    plot.label({x.lo + 0.02 * (x.hi - x.lo), most * 1.07}, caption);
    plot.xAxis(text(kCodes, language), 6);
    plot.yAxis(text(kSamples, language));
    const std::string title = fillPlaces(text(kHistogram, language), {{"channel", std::to_string(h.channel)}});
    // The channel is part of the name, which keeps the histograms of several channels in one step
    // apart.
    return titled(format("histogram-channel%d", h.channel), title, plot.svg(title));
}

constexpr Text kTrace = KX_TEXT("The square wave as sampled, one point a scan, against the TTL bands");
constexpr Text kScanAxis = KX_TEXT("scan");
constexpr Text kTraceTip = KX_TEXT("scan {scan}: {volts} V");
constexpr Text kTraceLabel = KX_TEXT("{hz} Hz, high {high} / low {low} scans, {lowVolts} V / {highVolts} V");

// A stretch of a counter's channel, the low and the high TTL band drawn; a
// sample in neither band is marked (a square wave sampled between its edges
// lies in one of them).
std::string tracePlot(const CounterTrace& t, Language language)
{
    const double n = static_cast<double>(t.volts.size());
    // The floors of both bands and 5 V are ranged with the samples, so a channel stuck low still
    // has the high band in its scale.
    const PlotRange y = rangeAround(t.volts, {t.lowMinVolts, t.highMinVolts, 5.0});
    // The axis ends at 2 or later, so a single sample still gets a range of -1 to 2.
    SvgPlot plot(640, 180, {-1, std::max(n, 2.0)}, y);
    plot.yBand({t.lowMinVolts, t.lowMaxVolts});
    plot.yBand({t.highMinVolts, y.hi});
    std::vector<PlotPoint> line;
    for (size_t i = 0; i < t.volts.size(); ++i) line.push_back({static_cast<double>(i), t.volts[i]});
    plot.steps(line);
    int marked = 0;
    // At most 40 samples are marked, which bounds what a long trace outside both bands adds to the
    // page; the line still runs through the rest. Samples inside a band do not use up the 40. The
    // high band has no ceiling, while a sample below the floor of the low band is marked.
    for (size_t i = 0; i < t.volts.size() && marked < 40; ++i) {
        const double v = t.volts[i];
        if ((v >= t.lowMinVolts && v <= t.lowMaxVolts) || v >= t.highMinVolts) continue;
        plot.point({static_cast<double>(i), v}, true,
                   fillPlaces(text(kTraceTip, language), {{"scan", std::to_string(i)}, {"volts", svgNumber(v, 3)}}));
        ++marked;
    }
    const std::string caption = fillPlaces(text(kTraceLabel, language), {{"hz", svgNumber(t.hz, 4)},
                                                                          {"high", svgNumber(t.highScans, 2)},
                                                                          {"low", svgNumber(t.lowScans, 2)},
                                                                          {"lowVolts", svgNumber(t.lowVolts, 3)},
                                                                          {"highVolts", svgNumber(t.highVolts, 3)}});
    plot.label({0, y.hi - 0.06 * (y.hi - y.lo)}, caption);
    plot.xAxis(text(kScanAxis, language), 8);
    plot.yAxis(text(kVolts, language));
    return titled("counter-trace", text(kTrace, language), plot.svg(text(kTrace, language)));
}

constexpr Text kIsolationSeries = KX_TEXT("Each channel's level about the middle of its levels while a D/A it must not "
                                          "follow moves, against the spread allowed");
constexpr Text kHeldAgainstSwing = KX_TEXT("Channel {channel} while DA{da} swings alone (DA{other} holds 800)");
constexpr Text kStillThroughWalk = KX_TEXT("Channel {channel} through the D/A walk (its counter held low)");
constexpr Text kSwingAxis = KX_TEXT("code written to DA{da}");
constexpr Text kWalkLevelAxis = KX_TEXT("level of the walk, in the order set");
constexpr Text kMovementAxis = KX_TEXT("movement, codes");
constexpr Text kSpreadBand = KX_TEXT("± {half}: a spread of {spread} allowed");
constexpr Text kWalkLevelTip = KX_TEXT("level {level}");

// One channel's level means while a D/A it must not follow moves, the half
// of its allowed spread either side of zero as the band; half the page's
// width, two to a row.
std::string isolationPlot(const IsolationSeries& series, Language language)
{
    const double half = series.allowedCodes / 2;
    std::vector<double> ys;
    double lastX = 0;
    for (const IsolationPoint& p : series.points) {
        ys.push_back(p.movement);
        lastX = std::max(lastX, static_cast<double>(p.x));
    }
    // A negative swingingDa means the series comes from the walk, where p.x is a place in the
    // order set and not a code. The x range then follows the data, -1 to 51 for a last place of
    // 50.
    const bool swing = series.swingingDa >= 0;
    const PlotRange x = swing ? PlotRange{-200, 4295} : PlotRange{-1, lastX + 1};
    PlotRange y = rangeAround(ys, {-half, half});
    y.hi += 0.25 * (y.hi - y.lo); // room for the band's words above the points
    SvgPlot plot(315, 140, x, y);
    plot.yBand({-half, half});
    std::vector<PlotPoint> line;
    for (const IsolationPoint& p : series.points) line.push_back({p.x, p.movement});
    plot.polyline(line);
    for (const IsolationPoint& p : series.points) {
        const std::string at =
            swing ? hex3(p.x) : fillPlaces(text(kWalkLevelTip, language), {{"level", std::to_string(p.x)}});
        plot.point({p.x, p.movement}, p.failing, at + ": " + svgNumber(p.mean, 3) + " (" + svgNumber(p.movement, 3) + ")");
    }
    // If y ran from -2 to 2 before its top was raised to 3, the words sit at 3 - 0.12 × 5 = 2.4,
    // above the old top.
    plot.label({x.lo + 0.02 * (x.hi - x.lo), y.hi - 0.12 * (y.hi - y.lo)},
               fillPlaces(text(kSpreadBand, language),
                          {{"half", svgNumber(half, 3)}, {"spread", svgNumber(series.allowedCodes, 3)}}));
    plot.xAxis(swing ? fillPlaces(text(kSwingAxis, language), {{"da", std::to_string(series.swingingDa)}})
                     : text(kWalkLevelAxis, language),
               4);
    plot.yAxis(text(kMovementAxis, language), 4);
    // Turns 0 into 1 and 1 into 0. For a walk the result means nothing, but kStillThroughWalk has
    // no place for it.
    const int other = 1 - series.swingingDa;
    const std::string title =
        fillPlaces(text(swing ? kHeldAgainstSwing : kStillThroughWalk, language),
                   {{"channel", std::to_string(series.channel)},
                    {"da", std::to_string(series.swingingDa)},
                    {"other", std::to_string(other)}});
    return titled(format("isolation-channel%d", series.channel), title, plot.svg(title));
}

// The isolation series by channel, two plots to a row.
std::string isolationPlots(std::vector<IsolationSeries> isolation, Language language)
{
    // The vector is a copy, so sorting it leaves the step's own series as they were. The stable
    // sort keeps several series of one channel in the order they came.
    std::stable_sort(isolation.begin(), isolation.end(),
                     [](const IsolationSeries& a, const IsolationSeries& b) { return a.channel < b.channel; });
    std::string out = "<p class=\"plot-title\">" + std::string(text(kIsolationSeries, language)) + "</p>";
    // Five series give rows of two, two and one.
    for (size_t i = 0; i < isolation.size(); i += 2) {
        out += "<div class=\"series-row\">" + isolationPlot(isolation[i], language);
        if (i + 1 < isolation.size()) out += isolationPlot(isolation[i + 1], language);
        out += "</div>";
    }
    return out;
}

} // namespace

// Only the title is escaped. The svg is markup already and would show as text if escaped, and
// series goes into the attribute as it stands, so it has to be a plain name such as
// "digital-patterns".
std::string titled(const std::string& series, const std::string& title, const std::string& svg)
{
    return "<div class=\"series\" data-series=\"" + series + "\"><p class=\"plot-title\">" + xmlEscape(title) +
           "</p>" + svg + "</div>";
}

// Gives an empty string for a step without series, so a caller can add the result as it is. The
// order of the tests is the order of the plots on the page.
std::string seriesPlots(const StepSeries& series, Language language)
{
    std::string out;
    if (!series.isolation.empty()) out += isolationPlots(series.isolation, language);
    if (!series.patterns.empty()) out += patternPlot(series.patterns, language);
    if (!series.daLevels.empty()) out += walkPlot(series, language);
    if (series.counterTrace && !series.counterTrace->volts.empty()) out += tracePlot(*series.counterTrace, language);
    // Faults alone are enough for the arrival plot, even when no arrival was recorded.
    if (series.arrivals && (!series.arrivals->arrivals.empty() || !series.arrivals->faults.empty()))
        out += arrivalPlot(*series.arrivals, language);
    if (series.arrivals) out += walkFaultPlot(*series.arrivals, language);
    // The histograms of a step share one pair of noise limits, taken from the step and not from
    // the channel.
    for (const CodeHistogram& h : series.histograms)
        out += histogramPlot(h, series.noiseRmsMaxCodes, series.noisePpMaxCodes, language);
    return out;
}

} // namespace kx::check
