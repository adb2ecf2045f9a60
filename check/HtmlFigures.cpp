/*
 * Draws a check step as an HTML figure: caption, failure details, plots and a table of its
 * measurements. stepFigure drives it all. It first sorts the measurements whose names carry a bit,
 * channel, code or level into lists, then draws the plots of the recorded series, then those of
 * the lists, and last the table, where a limited value that no list holds gets a small gauge. The
 * lists point into the step's own measurements, so the step must stay unchanged while its figure
 * is built. The plot functions take the first element unasked and rely on their callers to leave
 * out empty data.
 */
#include "check/HtmlFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "check/Escape.h"
#include "check/Format.h"
#include "check/HtmlText.h"
#include "check/SvgPlot.h"

namespace kx::check {
namespace {

constexpr HtmlText kLimitsNote = {"The band is where a value may lie; a ringed cross marks a value outside its limits.",
                              "色带为数值允许的范围；带圈的叉号标出超出限值的数值。"};
constexpr HtmlText kNoLimit = {"no limit", "无限值"};
constexpr HtmlText kBitAxis = {"bit", "位"};
constexpr HtmlText kChannelAxis = {"A/D channel", "A/D 通道"};
constexpr HtmlText kBitSteps = {"Each bit's step less its ideal 2^bit, against its allowed range",
                            "每一位的台阶减去理想值 2^位，与其允许范围对照"};
constexpr HtmlText kStepOff = {"step − 2^bit, codes", "台阶 − 2^位，码值"};
constexpr HtmlText kNoiseRms = {"Noise rms of each channel at its steady level", "各通道稳定电平下的噪声有效值"};
constexpr HtmlText kNoisePp = {"Noise peak-to-peak of each channel", "各通道的噪声峰峰值"};
constexpr HtmlText kIsolation = {"Each channel's movement while the other D/A swings", "另一个 D/A 摆动时各通道的变化"};
constexpr HtmlText kCodes = {"codes", "码值"};
constexpr HtmlText kTtl = {"The square wave's low and high level against the TTL bands",
                       "方波的低电平和高电平，与 TTL 电平带对照"};
constexpr HtmlText kTtlAxis = {"1 = low level, 2 = high level", "1 = 低电平，2 = 高电平"};
constexpr HtmlText kVolts = {"volts", "伏"};
constexpr HtmlText kCodeAxis = {"code written to the D/A", "写入 D/A 的码值"};
constexpr HtmlText kErrorAxis = {"error, codes", "误差，码值"};
constexpr HtmlText kLevels = {"The error of the levels at the ends of the scale, against the error band",
                          "刻度两端电平的误差，与误差带对照"};

// The number right after `prefix` at the start of `name` ("bit11_step_codes" -> 11).
std::optional<int> indexAfter(const std::string& name, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the very start. A name that is nothing
    // but the prefix has no number and is turned away as well.
    if (name.rfind(prefix, 0) != 0 || name.size() <= prefix.size()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(name.c_str() + prefix.size(), &end, 10);
    // strtol leaves end where it began when no digit follows, which tells "bits_total" from a real
    // bit 0.
    if (end == name.c_str() + prefix.size()) return std::nullopt;
    return static_cast<int>(v);
}

bool endsWith(const std::string& s, const std::string& tail)
{
    // The length is compared first, because the unsigned subtraction after it would wrap for a
    // name shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string limitText(const Measurement& m, Language language)
{
    const std::string range = limitRange(m);
    // limitRange returns an empty string exactly when neither limit is set.
    return range.empty() ? std::string(in(language, kNoLimit)) : range;
}

// One value along an axis in its unit, its limits as the band.
std::string gauge(const Measurement& m)
{
    std::vector<double> limits;
    if (m.min) limits.push_back(*m.min);
    if (m.max) limits.push_back(*m.max);
    // A count or a size with only a most: its axis starts at zero.
    if (!m.min && m.value >= 0) limits.push_back(0.0);
    // The value goes into the range together with its limits, so that one far outside them still
    // counts towards the axis.
    const PlotRange range = rangeAround({m.value}, limits);
    SvgPlot plot(320, 50, range, {0, 1});
    plot.flat();
    // A side without a limit lets the band run to that end of the axis: a value of 1 with only a
    // most of 2 is banded from the axis start to 2.
    plot.xBand({m.min.value_or(range.lo), m.max.value_or(range.hi)});
    // The vertical axis has no meaning here. It runs from 0 to 1 and 0.5 puts the point halfway
    // up.
    plot.point({m.value, 0.5}, !m.within(), m.name + " = " + svgNumber(m.value, 4));
    const std::string unit = figureUnit(m.name);
    plot.xAxis(unit.empty() ? m.name : m.name + " (" + unit + ")", 5);
    return plot.svg(m.name);
}

// Values that belong to a bit or a channel, each with its own limits,
// drawn along that index less `offset(index)`.
struct Indexed {
    int index;
    // Points into the step's figures and owns nothing, so it is valid only as long as that vector
    // is neither changed nor destroyed.
    const Measurement* m;
};

std::string indexedPlot(const std::vector<Indexed>& values, const std::string& title, const std::string& xLabel,
                        const std::string& yLabel, double (*offset)(int))
{
    // Every one of these plots reads from zero: an error, a deviation, a
    // spread, a noise or a level.
    std::vector<double> ys;
    std::vector<double> limits = {0.0};
    // Taking the first index as the start needs a non-empty list, which indexedPlots makes sure
    // of.
    double lo = values.front().index;
    double hi = lo;
    for (const Indexed& v : values) {
        // The offset comes off the value and off both limits alike, so the verdict does not shift.
        // Bit 11 with a step of 2050 and limits 2040 to 2056 is drawn at 2 in a box from -8 to 8.
        const double off = offset(v.index);
        ys.push_back(v.m->value - off);
        if (v.m->min) limits.push_back(*v.m->min - off);
        if (v.m->max) limits.push_back(*v.m->max - off);
        lo = std::min(lo, static_cast<double>(v.index));
        hi = std::max(hi, static_cast<double>(v.index));
    }
    const PlotRange y = rangeAround(ys, limits);
    // The margin of 0.6 on both sides leaves room for the boxes, which reach 0.3 beyond their
    // index.
    SvgPlot plot(640, 220, {lo - 0.6, hi + 0.6}, y);
    for (const Indexed& v : values) {
        const double off = offset(v.index);
        // A missing limit extends the box to the edge of the plot. The boxes have a loop of their
        // own ahead of the points, as SVG paints later shapes over earlier ones.
        plot.box({v.index - 0.3, v.index + 0.3},
                 {v.m->min ? *v.m->min - off : y.lo, v.m->max ? *v.m->max - off : y.hi});
    }
    for (const Indexed& v : values)
        plot.point({v.index, v.m->value - offset(v.index)}, !v.m->within(),
                   v.m->name + " = " + svgNumber(v.m->value, 4));
    // One for each whole index in the span: bits 0 to 11 ask for 12.
    plot.xAxis(xLabel, static_cast<int>(hi - lo) + 1);
    plot.yAxis(yLabel);
    return "<p class=\"plot-title\">" + xmlEscape(title) + "</p>" + plot.svg(title);
}

double noOffset(int) { return 0.0; }
// The ideal step of a bit, 2048 for bit 11. It is a plain function, like noOffset, so that
// indexedPlot can take either one as its offset.
double bitWeight(int bit) { return std::ldexp(1.0, bit); }

// One list for each plot by index. Being in a list also means that the value gets no gauge in the
// table.
struct IndexedValues {
    std::vector<Indexed> bits, rms, pp, moves, levels, ttl;

    // Compares addresses, not names or values, so the argument must be an element of the same
    // figures vector the lists were built from.
    bool holds(const Measurement* m) const
    {
        for (const std::vector<Indexed>* list : {&bits, &rms, &pp, &moves, &levels, &ttl})
            for (const Indexed& v : *list)
                if (v.m == m) return true;
        return false;
    }
};

// Sorts the measurements by name alone, apart from the isolation case. A name that fits no pattern
// is in no list and is left to the table.
IndexedValues indexedValues(const StepResult& step)
{
    IndexedValues out;
    for (const Measurement& m : step.figures) {
        if (const auto bit = indexAfter(m.name, "bit"); bit && endsWith(m.name, "_step_codes"))
            out.bits.push_back({*bit, &m});
        // The length of 18 admits exactly three characters between "error_at_" (9) and "_codes"
        // (6). They are read as hex, so "error_at_800_codes" belongs at code 2048.
        if (m.name.rfind("error_at_", 0) == 0 && endsWith(m.name, "_codes") && m.name.size() == 18)
            out.levels.push_back({static_cast<int>(std::strtol(m.name.c_str() + 9, nullptr, 16)), &m});
        // The two levels have no index in their names, so they get the places 1 and 2 that the
        // axis label explains.
        if (m.name == "low_volts") out.ttl.push_back({1, &m});
        if (m.name == "high_volts") out.ttl.push_back({2, &m});
        const auto channel = indexAfter(m.name, "channel");
        if (!channel) continue;
        if (endsWith(m.name, "_rms_codes")) out.rms.push_back({*channel, &m});
        if (endsWith(m.name, "_pp_codes")) out.pp.push_back({*channel, &m});
        // The bare "_codes" tail would match the rms and peak-to-peak names too, so it counts as a
        // movement only in the isolation step.
        if (step.step == Step::Isolation && endsWith(m.name, "_codes")) out.moves.push_back({*channel, &m});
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
    // Zero is not added to the limits here, unlike in indexedPlot. The range rests on the errors
    // and their own limits.
    const PlotRange y = rangeAround(ys, limits);
    // Codes run from 0 to 4095, and 100 more on each side keep the points at the ends off the
    // frame.
    SvgPlot plot(640, 180, {-100, 4195}, y);
    const Measurement& first = *levels.front().m;
    // The band is taken from the first level's limits alone, while every point is marked by its
    // own.
    plot.yBand({first.min.value_or(y.lo), first.max.value_or(y.hi)});
    for (const Indexed& v : levels)
        plot.point({v.index, v.m->value}, !v.m->within(), v.m->name + " = " + svgNumber(v.m->value, 4));
    plot.xAxis(in(language, kCodeAxis), 8);
    plot.yAxis(in(language, kErrorAxis));
    return "<p class=\"plot-title\">" + std::string(in(language, kLevels)) + "</p>" + plot.svg(in(language, kLevels));
}

// The plots by bit, by channel or by code where the step has such values.
std::string indexedPlots(const IndexedValues& values, bool isolationDrawn, Language language)
{
    // The names bind by position to the members of IndexedValues. All six have the same type, so
    // reordering the members without this line would send values to the wrong plot and still
    // compile.
    const auto& [bits, rms, pp, moves, levels, ttl] = values;
    std::string out;
    // The emptiness tests here and below are what lets levelPlot and indexedPlot take the front
    // element.
    if (!levels.empty()) out += levelPlot(levels, language);
    const std::string codes = in(language, kCodes);
    if (!bits.empty())
        out += indexedPlot(bits, in(language, kBitSteps), in(language, kBitAxis), in(language, kStepOff), bitWeight);
    if (!rms.empty()) out += indexedPlot(rms, in(language, kNoiseRms), in(language, kChannelAxis), codes, noOffset);
    if (!pp.empty()) out += indexedPlot(pp, in(language, kNoisePp), in(language, kChannelAxis), codes, noOffset);
    if (!ttl.empty())
        out += indexedPlot(ttl, in(language, kTtl), in(language, kTtlAxis), in(language, kVolts), noOffset);
    // When the isolation series has been drawn it already shows these movements in more detail.
    // The values still count as held, so they get no gauge either way.
    if (!moves.empty() && !isolationDrawn)
        out += indexedPlot(moves, in(language, kIsolation), in(language, kChannelAxis), codes, noOffset);
    return out;
}

constexpr HtmlText kWalk = {"The error of every level of the walk on the D/A's channel, against the error band "
                         "(the rails, drawn hollow, only show that the output reaches them)",
                         "D/A 通道上步进每个电平的误差，与误差带对照（两端空心点只表示输出到达满量程）"};
constexpr HtmlText kPatterns = {"The patterns written (shaded) and read back (dots), a ringed cross on each "
                             "mismatching bit",
                             "写入的图案（阴影）与读回的图案（圆点），不符的位以带圈叉号标出"};
constexpr HtmlText kPatternAxis = {"pattern, in the order written", "图案，按写入顺序"};

// Wraps a plot with its heading. The title is escaped here and must arrive unescaped, while the
// series name and the SVG go in as they stand.
std::string titled(const std::string& series, const std::string& title, const std::string& svg)
{
    return "<div class=\"series\" data-series=\"" + series + "\"><p class=\"plot-title\">" + xmlEscape(title) +
           "</p>" + svg + "</div>";
}

// Every level the D/A walk judged: its error against the code written.
std::string walkPlot(const StepSeries& series, Language language)
{
    const double lim = series.daLevelLimitCodes;
    std::vector<double> ys;
    for (const DaLevelPoint& l : series.daLevels) ys.push_back(l.error);
    const PlotRange y = rangeAround(ys, {-lim, lim});
    SvgPlot plot(640, 200, {-100, 4195}, y);
    plot.yBand({-lim, lim});
    for (const DaLevelPoint& l : series.daLevels) {
        const std::string tip = hex3(l.code) + ": " + svgNumber(l.mean, 3) + ", " + svgNumber(l.error, 3);
        // A rail that is neither judged nor failing becomes a box 24 codes wide and 4 % of the
        // axis high. A failing one drops to the other branch and is marked like any failing level.
        if (!l.judged && !l.failing)
            plot.box({l.code - 12.0, l.code + 12.0}, {l.error - 0.02 * (y.hi - y.lo), l.error + 0.02 * (y.hi - y.lo)},
                     "rail");
        else
            plot.point({l.code, l.error}, l.failing, tip);
    }
    plot.xAxis(in(language, kCodeAxis), 8);
    plot.yAxis(in(language, kErrorAxis));
    return titled("da-levels", in(language, kWalk), plot.svg(in(language, kWalk)));
}

// The patterns as columns of bits: a shaded cell where the output was set,
// a dot where the input read 1, a ringed cross where the two differ.
std::string patternPlot(const std::vector<DigitalPattern>& patterns, Language language)
{
    const double n = static_cast<double>(patterns.size());
    // Patterns stand at 0 to n - 1 and bits at 0 to 7, with 0.6 around them for cells reaching 0.4
    // from their centre. Three patterns span -0.6 to 2.6.
    SvgPlot plot(640, 200, {-0.6, n - 0.4}, {-0.6, 7.6});
    for (size_t i = 0; i < patterns.size(); ++i) {
        const double x = static_cast<double>(i);
        const DigitalPattern& p = patterns[i];
        for (int b = 0; b < 8; ++b) {
            const bool wrote = (p.written >> b) & 1;
            const bool read = (p.read >> b) & 1;
            if (wrote) plot.box({x - 0.4, x + 0.4}, {b - 0.4, b + 0.4}, "written");
            const std::string tip = "wrote " + hex2(p.written) + ", read " + hex2(p.read) + ": bit " +
                                    std::to_string(b) + " reads " + (read ? "1" : "0");
            // A bit that is 0 on both sides gets no mark. Written 0x05 and read 0x04 shades bits 0
            // and 2, puts a ringed cross on bit 0 and a dot on bit 2.
            if (wrote != read) plot.point({x, b}, true, tip);
            else if (read) plot.point({x, b}, false, tip);
        }
    }
    plot.xAxis(in(language, kPatternAxis), static_cast<int>(patterns.size()) / 2);
    plot.yAxis(in(language, kBitAxis), 8);
    return titled("digital-patterns", in(language, kPatterns), plot.svg(in(language, kPatterns)));
}

constexpr HtmlText kHistogram = {"Channel %d's codes at its steady level; the band is the peak-to-peak limit about "
                              "the mean, a ringed cross marks codes outside it",
                              "通道 %d 稳定电平下的码值分布；色带为以均值为中心的峰峰值限值，带圈叉号标出超出的码值"};
constexpr HtmlText kSamples = {"samples", "采样数"};

// One channel's codes as bars, the p-p limit as a band about their mean.
std::string histogramPlot(const CodeHistogram& h, double rmsMax, double ppMax, Language language)
{
    // Bins start half a code early so that whole codes lie inside them. With firstCode 2040, two
    // codes a bin and five bins the bars span 2039.5 to 2049.5.
    const double lo = h.firstCode - 0.5;
    const double hi = h.firstCode + h.binCodes * static_cast<double>(h.counts.size()) - 0.5;
    // Half the limit lies on each side of the mean: a mean of 2048 and a limit of 6 give 2045 to
    // 2051.
    const PlotRange band{h.mean - ppMax / 2, h.mean + ppMax / 2};
    const PlotRange x = rangeAround({lo, hi}, {band.lo, band.hi});
    // The largest count sets the height of the plot. There must be at least one bin, since the
    // result is dereferenced at once.
    const int most = *std::max_element(h.counts.begin(), h.counts.end());
    // The 15 % above the tallest bar holds the text at 1.07 and the rms mark at 1.05 of its
    // height.
    SvgPlot plot(640, 170, x, {0, most * 1.15});
    plot.xBand(band);
    for (size_t i = 0; i < h.counts.size(); ++i) {
        // An empty bin gets neither a bar nor a mark, even outside the band.
        if (h.counts[i] == 0) continue;
        const double from = lo + h.binCodes * static_cast<double>(i);
        plot.box({from + 0.1, from + h.binCodes - 0.1}, {0, static_cast<double>(h.counts[i])}, "bar");
        // A bar is marked by its centre, so one that only overlaps the edge of the band stays
        // unmarked. With one code a bin the centre is the code itself.
        const double centre = from + h.binCodes / 2.0;
        if (centre < band.lo || centre > band.hi)
            plot.point({centre, static_cast<double>(h.counts[i])}, true,
                       std::to_string(h.counts[i]) + " × " + std::to_string(h.firstCode + h.binCodes * static_cast<int>(i)));
    }
    const bool rmsOff = h.rms > rmsMax;
    const std::string text = "rms " + svgNumber(h.rms, 3) + " (≤ " + svgNumber(rmsMax, 3) + "), p-p " +
                             svgNumber(h.pp, 0) + " (≤ " + svgNumber(ppMax, 0) + ")";
    // An rms is a spread and has no place of its own on the code axis, so exceeding its limit is
    // marked above the bars at the mean.
    if (rmsOff) plot.point({h.mean, most * 1.05}, true, text);
    plot.label({x.lo + 0.02 * (x.hi - x.lo), most * 1.07}, text);
    plot.xAxis(in(language, kCodes), 6);
    plot.yAxis(in(language, kSamples));
    const std::string title = format(in(language, kHistogram), h.channel);
    return titled(format("histogram-channel%d", h.channel), title, plot.svg(title));
}

constexpr HtmlText kTrace = {"The square wave as sampled, one point a scan, against the TTL bands",
                          "逐次扫描采样的方波，与 TTL 电平带对照"};
constexpr HtmlText kScanAxis = {"scan", "扫描"};

// A stretch of a counter's channel, the low and the high TTL band drawn; a
// sample in neither band is marked (a square wave sampled between its edges
// lies in one of them).
std::string tracePlot(const CounterTrace& t, Language language)
{
    const double n = static_cast<double>(t.volts.size());
    const PlotRange y = rangeAround(t.volts, {t.lowMinVolts, t.highMinVolts, 5.0});
    // At least 2 for the right end keeps the axis from collapsing when there is only a sample or
    // two.
    SvgPlot plot(640, 180, {-1, std::max(n, 2.0)}, y);
    plot.yBand({t.lowMinVolts, t.lowMaxVolts});
    // The high band has a least voltage only, so it is drawn up to the top of the axis.
    plot.yBand({t.highMinVolts, y.hi});
    std::vector<PlotPoint> line;
    for (size_t i = 0; i < t.volts.size(); ++i) line.push_back({static_cast<double>(i), t.volts[i]});
    plot.steps(line);
    int marked = 0;
    // Stops after 40 marks, which bounds the page's size when a whole trace lies outside the
    // bands. The line drawn above still shows every sample.
    for (size_t i = 0; i < t.volts.size() && marked < 40; ++i) {
        const double v = t.volts[i];
        // A sample exactly on a band's edge counts as inside.
        if ((v >= t.lowMinVolts && v <= t.lowMaxVolts) || v >= t.highMinVolts) continue;
        plot.point({static_cast<double>(i), v}, true, "scan " + std::to_string(i) + ": " + svgNumber(v, 3) + " V");
        ++marked;
    }
    const std::string text = svgNumber(t.hz, 4) + " Hz, high " + svgNumber(t.highScans, 2) + " / low " +
                             svgNumber(t.lowScans, 2) + " scans, " + svgNumber(t.lowVolts, 3) + " V / " +
                             svgNumber(t.highVolts, 3) + " V";
    plot.label({0, y.hi - 0.06 * (y.hi - y.lo)}, text);
    plot.xAxis(in(language, kScanAxis), 8);
    plot.yAxis(in(language, kVolts));
    return titled("counter-trace", in(language, kTrace), plot.svg(in(language, kTrace)));
}

constexpr HtmlText kArrivals = {"Blocks counted at each poll against the scan clock's rate and its band; a ringed "
                             "cross marks a count outside it",
                             "每次查询时累计的数据块数，与扫描时钟速率及其容差带对照；带圈叉号标出超出的计数"};
constexpr HtmlText kSecondsAxis = {"seconds into the check (PC clock)", "检测开始后的秒数（PC 时钟）"};
constexpr HtmlText kBlocksAxis = {"blocks", "数据块"};

// The block goes in as a long long and the time as ready-made text, in that order in both
// languages. A translation must keep the order, as format fills the places by position.
constexpr HtmlText kLostInLap = {"block %lld lost (overwritten in a lap at %s s)",
                               "第 %lld 块丢失（%s 秒时在环形缓冲区中被覆盖）"};
constexpr HtmlText kLostByClock = {"block %lld lost (due by the scan clock at %s s, never came)",
                                 "第 %lld 块丢失（按扫描时钟应于 %s 秒到达，始终未到）"};
constexpr HtmlText kRepeated = {"block %lld repeated (at %s s)", "第 %lld 块重复（%s 秒时）"};
constexpr HtmlText kUndelivered = {"block %lld not delivered (at %s s)", "第 %lld 块未送达（%s 秒时）"};
constexpr HtmlText kQueryBufFailed = {"QueryBuf failed at %s s", "QueryBuf 在 %s 秒时失败"};
constexpr HtmlText kMarked = {"Marked in the block arrivals (seconds from the start of the acquisition): ",
                           "数据块到达图中标出（自采集开始起的秒数）："};
constexpr HtmlText kMoreMarked = {"and %lld more", "另有 %lld 处"};
constexpr HtmlText kNotKept = {"%lld more faulty blocks were only counted", "另有 %lld 个故障块只计数未标出"};
// Indexed by language, English first. Any other language takes the second one.
constexpr const char* kListSeparator[] = {"; ", "；"};

// How each kind of faulty block is drawn and named.
struct FaultLook {
    // markFaults passes the shape and the class to the plot and to the legend alike, so a mark and
    // its legend entry agree.
    MarkShape shape;
    const char* cssClass;
    HtmlText legend;
};

FaultLook faultLook(BlockFaultKind kind)
{
    switch (kind) {
    case BlockFaultKind::LostInLap:
    // Both ways of losing a block share one look and one legend entry. Only faultText tells them
    // apart.
    case BlockFaultKind::LostByClock:
        return {MarkShape::TriangleDown, "lost", {"lost block", "丢失的块"}};
    case BlockFaultKind::Repeated:
        return {MarkShape::Square, "repeated", {"repeated block", "重复的块"}};
    case BlockFaultKind::Undelivered:
        return {MarkShape::Diamond, "undelivered", {"block not delivered", "未送达的块"}};
    case BlockFaultKind::QueryBufFailed:
        // Leaves the switch for the return below it, which also gives the function a value after
        // the last case.
        break;
    }
    return {MarkShape::VerticalLine, "querybuf", {"QueryBuf failed", "QueryBuf 失败"}};
}

std::string faultText(const BlockFault& f, Language language)
{
    const auto block = static_cast<long long>(f.block);
    const std::string at = svgNumber(f.seconds, 2);
    switch (f.kind) {
    case BlockFaultKind::LostInLap: return format(in(language, kLostInLap), block, at.c_str());
    case BlockFaultKind::LostByClock: return format(in(language, kLostByClock), block, at.c_str());
    case BlockFaultKind::Repeated: return format(in(language, kRepeated), block, at.c_str());
    case BlockFaultKind::Undelivered: return format(in(language, kUndelivered), block, at.c_str());
    case BlockFaultKind::QueryBufFailed: break;
    }
    // A failed QueryBuf is told by its time alone, without a block number.
    return format(in(language, kQueryBufFailed), at.c_str());
}

// The faulty blocks in the order they happened.
std::vector<BlockFault> byTime(std::vector<BlockFault> faults)
{
    // Works on the copy passed in, so the series keeps its own order. The stable sort leaves
    // faults of the same time in the order they were recorded.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const BlockFault& a, const BlockFault& b) { return a.seconds < b.seconds; });
    return faults;
}

// More names than this in a caption say little more: the rest are counted.
constexpr size_t kMaxNamedFaults = 12;

// The caption's line naming the faulty blocks marked; empty for none.
std::string faultCaption(const ArrivalSeries& a, Language language)
{
    // Faults that were only counted still call for a caption, even when none was kept to be
    // marked.
    if (a.faults.empty() && a.faultsNotKept == 0) return {};
    const char* separator = kListSeparator[language == Language::English ? 0 : 1];
    std::string names;
    const std::vector<BlockFault> faults = byTime(a.faults);
    for (size_t i = 0; i < faults.size() && i < kMaxNamedFaults; ++i)
        names += (i ? separator : "") + faultText(faults[i], language);
    // With 15 faults kept, 12 are named and the line adds "and 3 more". Faults that were never
    // kept are reported separately after that.
    if (faults.size() > kMaxNamedFaults)
        names += separator + format(in(language, kMoreMarked), static_cast<long long>(faults.size() - kMaxNamedFaults));
    if (a.faultsNotKept > 0)
        names += (names.empty() ? "" : separator) +
                 format(in(language, kNotKept), static_cast<long long>(a.faultsNotKept));
    // The names and separators are plain text until here and are escaped once, together.
    return "<span class=\"marks\">" + xmlEscape(std::string(in(language, kMarked)) + names) + "</span>";
}

// The faulty blocks where they happened, each at its number on the count's
// axis (a failed QueryBuf across the panel), and a legend of the kinds shown.
void markFaults(SvgPlot& plot, const ArrivalSeries& a, Language language)
{
    std::vector<LegendEntry> legend;
    for (const BlockFault& f : a.faults) {
        const FaultLook look = faultLook(f.kind);
        // Fault times count from the start of the acquisition and the axis from the start of the
        // check. An acquisition starting at 2.0 s puts a fault at 1.5 s on 3.5 s.
        plot.mark({a.startSeconds + f.seconds, static_cast<double>(f.block)}, look.shape, look.cssClass,
                  faultText(f, language), std::string(look.cssClass) + ":" + std::to_string(f.block));
        // Entries are told apart by class, so each look is listed once, in the order its first
        // fault was recorded.
        const bool listed = std::any_of(legend.begin(), legend.end(),
                                        [&](const LegendEntry& e) { return e.cssClass == look.cssClass; });
        if (!listed) legend.push_back({look.shape, look.cssClass, in(language, look.legend)});
    }
    plot.legend(legend);
}

// The arrivals against the line the scan clock draws from the first one, its
// band the rate's tolerance plus one block; the fitted rate as a line; the
// faulty blocks marked.
std::string arrivalPlot(const ArrivalSeries& a, Language language)
{
    const BlockArrival first = a.arrivals.front();
    const BlockArrival last = a.arrivals.back();
    // Blocks due at a time if the scan clock ran pct percent fast, counted from the first arrival.
    // From 10 blocks at 1 s, with 5 blocks a second and 2 %, 61 are due at 11 s, and 59 with -2 %.
    const auto owed = [&](double seconds, double pct) {
        return first.blocks + a.expectedBlocksPerSecond * (1 + pct / 100) * (seconds - first.seconds);
    };
    std::vector<double> xs, ys;
    for (const BlockArrival& b : a.arrivals) {
        xs.push_back(b.seconds);
        ys.push_back(b.blocks);
    }
    const double end = last.seconds;
    std::vector<double> markXs;
    // Zero and the band's highest point always count towards the vertical range, so that neither
    // depends on how many blocks arrived.
    std::vector<double> markYs = {0.0, owed(end, a.tolerancePct) + 1};
    for (const BlockFault& f : a.faults) {
        markXs.push_back(a.startSeconds + f.seconds);
        // A failed QueryBuf is drawn as a vertical line, so its block number must not stretch the
        // axis.
        if (f.kind != BlockFaultKind::QueryBufFailed) markYs.push_back(static_cast<double>(f.block));
    }
    const PlotRange y = rangeAround(ys, markYs);
    SvgPlot plot(640, 220, rangeAround(xs, markXs), y);
    // Runs along the upper edge, back along the lower one and returns to its first point to close
    // the outline. The extra block either side makes the 61 and 59 above into 62 and 58.
    plot.polyline({{first.seconds, owed(first.seconds, a.tolerancePct) + 1}, {end, owed(end, a.tolerancePct) + 1},
                   {end, owed(end, -a.tolerancePct) - 1}, {first.seconds, owed(first.seconds, -a.tolerancePct) - 1},
                   {first.seconds, owed(first.seconds, a.tolerancePct) + 1}},
                  "band");
    if (a.fittedBlocksPerSecond)
        plot.polyline({{first.seconds, first.blocks},
                       {end, first.blocks + *a.fittedBlocksPerSecond * (end - first.seconds)}},
                      "line");
    for (const BlockArrival& b : a.arrivals) {
        // The same two edges as the band's outline, so a cross appears exactly on the counts drawn
        // outside it. Change both together.
        const bool off = b.blocks > owed(b.seconds, a.tolerancePct) + 1 || b.blocks < owed(b.seconds, -a.tolerancePct) - 1;
        plot.point({b.seconds, b.blocks}, off, svgNumber(b.seconds, 3) + " s: " + svgNumber(b.blocks, 0));
    }
    std::string text = "scan clock " + svgNumber(a.expectedBlocksPerSecond, 3) + " blocks/s ± " +
                       svgNumber(a.tolerancePct, 3) + " %";
    if (a.fittedBlocksPerSecond) text += ", fitted " + svgNumber(*a.fittedBlocksPerSecond, 3);
    text += ", lost " + std::to_string(a.lost);
    plot.label({xs.front(), y.hi - 0.06 * (y.hi - y.lo)}, text);
    markFaults(plot, a, language);
    plot.xAxis(in(language, kSecondsAxis), 6);
    plot.yAxis(in(language, kBlocksAxis));
    return titled("block-arrivals", in(language, kArrivals), plot.svg(in(language, kArrivals)));
}

constexpr HtmlText kIsolationSeries = {"Each channel's level about the middle of its levels while a D/A it must not "
                                     "follow moves, against the spread allowed",
                                     "各通道在不应跟随的 D/A 变化时，其电平相对各电平中值的变化，与允许的分散范围对照"};
constexpr HtmlText kHeldAgainstSwing = {"Channel %d while DA%d swings alone (DA%d holds 800)",
                                     "DA%d 单独摆动时的通道 %d（DA%d 保持 800）"};
constexpr HtmlText kStillThroughWalk = {"Channel %d through the D/A walk (its counter held low)",
                                     "D/A 步进中的通道 %d（计数器输出保持低电平）"};
constexpr HtmlText kSwingAxis = {"code written to DA%d", "写入 DA%d 的码值"};
constexpr HtmlText kWalkLevelAxis = {"level of the walk, in the order set", "步进电平，按设置顺序"};
constexpr HtmlText kMovementAxis = {"movement, codes", "变化，码值"};
constexpr HtmlText kSpreadBand = {"± %s: a spread of %s allowed", "± %s：允许的分散范围为 %s"};

// One channel's level means while a D/A it must not follow moves, the half
// of its allowed spread either side of zero as the band; half the page's
// width, two to a row.
std::string isolationPlot(const IsolationSeries& series, Language language)
{
    // Movements are measured about the middle of the levels, so an allowed spread of 3 codes
    // becomes 1.5 on each side of zero.
    const double half = series.allowedCodes / 2;
    std::vector<double> ys;
    double lastX = 0;
    for (const IsolationPoint& p : series.points) {
        ys.push_back(p.movement);
        lastX = std::max(lastX, static_cast<double>(p.x));
    }
    // A negative swingingDa stands for the walk, where x is the number of the level and not a
    // code.
    const bool swing = series.swingingDa >= 0;
    // A swing uses the full code scale with 200 to spare on each side. A walk runs one place
    // beyond its first and last level.
    const PlotRange x = swing ? PlotRange{-200, 4295} : PlotRange{-1, lastX + 1};
    PlotRange y = rangeAround(ys, {-half, half});
    y.hi += 0.25 * (y.hi - y.lo); // room for the band's words above the points
    SvgPlot plot(315, 140, x, y);
    plot.yBand({-half, half});
    std::vector<PlotPoint> line;
    for (const IsolationPoint& p : series.points) line.push_back({p.x, p.movement});
    plot.polyline(line);
    for (const IsolationPoint& p : series.points) {
        const std::string at = swing ? hex3(p.x) : "level " + std::to_string(p.x);
        plot.point({p.x, p.movement}, p.failing, at + ": " + svgNumber(p.movement, 3));
    }
    plot.label({x.lo + 0.02 * (x.hi - x.lo), y.hi - 0.12 * (y.hi - y.lo)},
               format(in(language, kSpreadBand), svgNumber(half, 3).c_str(), svgNumber(series.allowedCodes, 3).c_str()));
    plot.xAxis(swing ? format(in(language, kSwingAxis), series.swingingDa) : in(language, kWalkLevelAxis), 4);
    plot.yAxis(in(language, kMovementAxis), 4);
    // Turns 0 into 1 and 1 into 0. For the walk the result has no meaning, and the title does not
    // use it.
    const int other = 1 - series.swingingDa;
    const std::string title =
        !swing ? format(in(language, kStillThroughWalk), series.channel)
        : language == Language::English
            ? format(in(language, kHeldAgainstSwing), series.channel, series.swingingDa, other)
            : format(in(language, kHeldAgainstSwing), series.swingingDa, series.channel, other);
    return titled(format("isolation-channel%d", series.channel), title, plot.svg(title));
}

// The isolation series by channel, two plots to a row.
std::string isolationPlots(std::vector<IsolationSeries> isolation, Language language)
{
    // The stable sort keeps several series of one channel in the order they were recorded.
    std::stable_sort(isolation.begin(), isolation.end(),
                     [](const IsolationSeries& a, const IsolationSeries& b) { return a.channel < b.channel; });
    std::string out = "<p class=\"plot-title\">" + std::string(in(language, kIsolationSeries)) + "</p>";
    for (size_t i = 0; i < isolation.size(); i += 2) {
        out += "<div class=\"series-row\">" + isolationPlot(isolation[i], language);
        // An odd count leaves the last row with a single plot: five series make three rows.
        if (i + 1 < isolation.size()) out += isolationPlot(isolation[i + 1], language);
        out += "</div>";
    }
    return out;
}

// The plots of the series the step's verdict was judged on.
std::string seriesPlots(const StepSeries& series, Language language)
{
    // The order here is the order on the page. Each test also guards a plot function that reads
    // the first element or would draw an empty frame.
    std::string out;
    if (!series.isolation.empty()) out += isolationPlots(series.isolation, language);
    if (!series.patterns.empty()) out += patternPlot(series.patterns, language);
    if (!series.daLevels.empty()) out += walkPlot(series, language);
    if (series.counterTrace && !series.counterTrace->volts.empty()) out += tracePlot(*series.counterTrace, language);
    if (series.arrivals && !series.arrivals->arrivals.empty()) out += arrivalPlot(*series.arrivals, language);
    for (const CodeHistogram& h : series.histograms)
        out += histogramPlot(h, series.noiseRmsMaxCodes, series.noisePpMaxCodes, language);
    return out;
}

} // namespace

std::string figureUnit(const std::string& name)
{
    struct Suffix {
        const char* tail;
        const char* unit;
    };
    static constexpr Suffix kUnits[] = {
        {"_codes", "codes"}, {"_volts", "V"}, {"_pct", "%"}, {"_hz", "Hz"}, {"_scans", "scan periods"},
        {"_seconds", "s"}, {"_blocks", "blocks"}, {"_ratio", "×"}, {"blocks_per_second", "blocks/s"},
    };
    // The first tail that fits wins. "error_pct" gives a percent sign, while "hz_by_pc_clock" ends
    // in none of them and gets no unit.
    for (const Suffix& s : kUnits)
        if (endsWith(name, s.tail)) return s.unit;
    return {};
}

// Both limits give a range, one gives a single bound, and the empty result for none is what
// limitText turns into words.
std::string limitRange(const Measurement& m)
{
    if (m.min && m.max) return svgNumber(*m.min, 3) + " .. " + svgNumber(*m.max, 3);
    if (m.min) return "≥ " + svgNumber(*m.min, 3);
    if (m.max) return "≤ " + svgNumber(*m.max, 3);
    return {};
}

// A skipped step has no figure, and a failed one with details has one even without limits, as for
// a counter that shows no square wave. Other steps need at least one limited value.
bool hasFigure(const StepResult& step)
{
    if (step.outcome == Outcome::Skip) return false;
    if (step.outcome == Outcome::Fail && !step.details.empty()) return true;
    for (const Measurement& m : step.figures)
        if (m.min || m.max) return true;
    return false;
}

std::string stepFigure(const StepResult& step, Language language)
{
    const bool failed = step.outcome == Outcome::Fail;
    std::string out = "<figure class=\"step-figure" + std::string(failed ? " failed" : "") + "\" data-step=\"" +
                      xmlEscape(step.name()) + "\" id=\"figure-" + xmlEscape(step.name()) + "\">";
    out += "<figcaption><strong>" + xmlEscape(step.name()) + "</strong> — " + xmlEscape(step.summary);
    if (step.series.arrivals) out += faultCaption(*step.series.arrivals, language);
    out += "</figcaption>";
    // Covers steps that were not judged as well as failed ones, so the reason for withholding a
    // verdict is shown too.
    if (step.outcome != Outcome::Pass) {
        out += "<ul class=\"failures\">";
        for (const std::string& f : step.details) out += "<li>" + xmlEscape(f) + "</li>";
        out += "</ul>";
    }
    // Holds addresses of the elements of step.figures. The table loop below must go over that same
    // vector by reference, or no value would be found in the lists.
    const IndexedValues indexed = indexedValues(step);
    out += seriesPlots(step.series, language);
    // Tells indexedPlots whether the isolation series was drawn just before.
    out += indexedPlots(indexed, !step.series.isolation.empty(), language);
    out += "<table class=\"gauges\"><tbody>";
    for (const Measurement& m : step.figures) {
        const bool judged = m.min || m.max;
        // Every measurement gets a row with its value and limits. The last cell is left empty for
        // a value without limits or one already plotted: a counter's high_scans has a gauge, its
        // high_volts is in the level plot instead.
        out += std::string("<tr") + (m.within() ? "" : " class=\"fail\"") + "><th>" + xmlEscape(m.name) + "</th><td>" +
               svgNumber(m.value, 4) + "</td><td>" + xmlEscape(limitText(m, language)) + "</td><td>" +
               (judged && !indexed.holds(&m) ? gauge(m) : std::string()) + "</td></tr>";
    }
    out += "</tbody></table><p class=\"note\">" + std::string(in(language, kLimitsNote)) + "</p></figure>";
    return out;
}

} // namespace kx::check
