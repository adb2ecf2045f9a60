/*
 * Draws block counts and faulty blocks as SVG plots and names the same faults in caption text.
 * Both plots first gather every time and number they will show, because the axis ranges must be
 * known before an SvgPlot is made, and then hand their faults to markFaults. The caption takes its
 * own path through namedFaults, which sorts, shortens and escapes. Plots and caption share
 * faultText, so a mark and its line in the caption read alike. Nothing is kept between calls: all
 * comes from the ArrivalSeries and the language.
 */
#include "check/writers/HtmlArrivals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "check/base/Escape.h"
#include "check/base/Format.h"
#include "check/writers/HtmlSeries.h"
#include "check/writers/HtmlText.h"
#include "check/writers/SvgPlot.h"
#include "common/Places.h"

namespace kx::check {
namespace {

constexpr Text kArrivals = KX_TEXT("Blocks counted at each poll against the scan clock's rate and its band; a ringed "
                                   "cross marks a count outside it");
constexpr Text kSecondsAxis = KX_TEXT("seconds from the start of the acquisition (PC clock)");
constexpr Text kClockLabel = KX_TEXT("scan clock {rate} blocks/s ± {band} %, lost {lost}");
constexpr Text kClockFittedLabel = KX_TEXT("scan clock {rate} blocks/s ± {band} %, fitted {fitted}, lost {lost}");
constexpr Text kBlocksAxis = KX_TEXT("blocks");

// The names in braces must match the places faultText fills. It passes both block and at for every
// kind, and a text may leave one out, as the QueryBuf one does.
constexpr Text kLostInLap = KX_TEXT("block {block} lost (overwritten in a lap at {at} s)");
constexpr Text kLostByClock = KX_TEXT("block {block} lost (due by the scan clock at {at} s, never came)");
constexpr Text kRepeated = KX_TEXT("block {block} repeated (at {at} s)");
constexpr Text kUndelivered = KX_TEXT("block {block} not delivered (at {at} s)");
constexpr Text kQueryBufFailed = KX_TEXT("QueryBuf failed at {at} s");
constexpr Text kMarked = KX_TEXT("Marked in the block arrivals (seconds from the start of the acquisition): {faults}");
constexpr Text kWalkMarked = KX_TEXT("Marked in the D/A walk's blocks (seconds from the start of the walk): {faults}");
constexpr Text kWalkFaults = KX_TEXT("The D/A walk's faulty blocks, each where it happened");
constexpr Text kWalkSecondsAxis = KX_TEXT("seconds from the start of the D/A walk (PC clock)");
constexpr Text kBlockNumberAxis = KX_TEXT("block");
constexpr Text kMoreMarked = KX_TEXT("and {count} more");
constexpr Text kNotKept = KX_TEXT("{count} more faulty blocks were only counted");
constexpr Text kListSeparator = KX_TEXT("; ");

// How each kind of faulty block is drawn and named.
struct FaultLook {
    MarkShape shape;
    const char* cssClass;
    Text legend;
};

FaultLook faultLook(BlockFaultKind kind)
{
    // Both lost kinds share one look and so one legend entry; only their texts tell them apart.
    // QueryBufFailed leaves the switch for the return below it, which gives every path a value.
    switch (kind) {
    case BlockFaultKind::LostInLap:
    case BlockFaultKind::LostByClock:
        return {MarkShape::TriangleDown, "lost", KX_TEXT("lost block")};
    case BlockFaultKind::Repeated:
        return {MarkShape::Square, "repeated", KX_TEXT("repeated block")};
    case BlockFaultKind::Undelivered:
        return {MarkShape::Diamond, "undelivered", KX_TEXT("block not delivered")};
    case BlockFaultKind::QueryBufFailed:
        break;
    }
    return {MarkShape::VerticalLine, "querybuf", KX_TEXT("QueryBuf failed")};
}

std::string faultText(const BlockFault& f, Language language)
{
    const std::string block = std::to_string(static_cast<long long>(f.block));
    const std::string at = svgNumber(f.seconds, 2);
    // Starting at the QueryBuf text keeps the pointer valid whichever case is taken.
    const Text* said = &kQueryBufFailed;
    switch (f.kind) {
    case BlockFaultKind::LostInLap: said = &kLostInLap; break;
    case BlockFaultKind::LostByClock: said = &kLostByClock; break;
    case BlockFaultKind::Repeated: said = &kRepeated; break;
    case BlockFaultKind::Undelivered: said = &kUndelivered; break;
    case BlockFaultKind::QueryBufFailed: break;
    }
    return fillPlaces(text(*said, language), {{"block", block}, {"at", at}});
}

// The faulty blocks in the order they happened.
std::vector<BlockFault> byTime(std::vector<BlockFault> faults)
{
    // Stable, so faults with the same time keep the order they were recorded in. The list is a
    // copy, and the caller's stays as it was.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const BlockFault& a, const BlockFault& b) { return a.seconds < b.seconds; });
    return faults;
}

// More names than this in a caption say little more: the rest are counted.
constexpr size_t kMaxNamedFaults = 12;

// The faulty blocks where they happened, each at its number on the count's
// axis (a failed QueryBuf across the panel), and a legend of the kinds shown.
void markFaults(SvgPlot& plot, const std::vector<BlockFault>& faults, Language language)
{
    std::vector<LegendEntry> legend;
    for (const BlockFault& f : faults) {
        const FaultLook look = faultLook(f.kind);
        // The last argument joins class and block number, such as "lost:17".
        plot.mark({f.seconds, static_cast<double>(f.block)}, look.shape, look.cssClass,
                  faultText(f, language), std::string(look.cssClass) + ":" + std::to_string(f.block));
        // One legend entry for each class, in the order the classes first appear among the faults.
        const bool listed = std::any_of(legend.begin(), legend.end(),
                                        [&](const LegendEntry& e) { return e.cssClass == look.cssClass; });
        if (!listed) legend.push_back({look.shape, look.cssClass, text(look.legend, language)});
    }
    plot.legend(legend);
}

// The caption's line naming faulty blocks in the order they happened, the
// rest counted; empty for none.
std::string namedFaults(const std::vector<BlockFault>& found, int64_t notKept, const Text& lead,
                        Language language)
{
    // Faults that were only counted are enough for a line, even when none was kept to be named.
    if (found.empty() && notKept == 0) return {};
    const std::string separator = text(kListSeparator, language);
    std::string names;
    const std::vector<BlockFault> faults = byTime(found);
    // With 15 faults kept and 4 only counted, the line holds twelve names, then "and 3 more", then
    // "4 more faulty blocks were only counted".
    for (size_t i = 0; i < faults.size() && i < kMaxNamedFaults; ++i)
        names += (i ? separator : "") + faultText(faults[i], language);
    if (faults.size() > kMaxNamedFaults)
        names += separator + fillPlaces(text(kMoreMarked, language),
                                        {{"count", std::to_string(faults.size() - kMaxNamedFaults)}});
    // Without a named fault there is nothing to part from, so the separator is left out.
    if (notKept > 0)
        names += (names.empty() ? "" : separator) +
                 fillPlaces(text(kNotKept, language), {{"count", std::to_string(notKept)}});
    // Escaped after the places are filled, so the whole sentence is covered while the span around
    // it stays markup.
    return "<span class=\"marks\">" + xmlEscape(fillPlaces(text(lead, language), {{"faults", names}})) + "</span>";
}

} // namespace

std::string faultCaption(const ArrivalSeries& a, Language language)
{
    // Two separate lines, since the acquisition and the walk count their seconds from different
    // starts. Either may be empty.
    return namedFaults(a.faults, a.faultsNotKept, kMarked, language) +
           namedFaults(a.walkFaults, a.walkFaultsNotKept, kWalkMarked, language);
}

std::string walkFaultPlot(const ArrivalSeries& a, Language language)
{
    if (a.walkFaults.empty()) return {};
    // The zeros keep the start of the walk and block 0 on the axes, and give both ranges a value
    // even if every fault is a failed QueryBuf.
    std::vector<double> xs = {0.0};
    std::vector<double> ys = {0.0};
    for (const BlockFault& f : a.walkFaults) {
        xs.push_back(f.seconds);
        // A failed QueryBuf is drawn as a vertical line, so its block number must not stretch the
        // axis.
        if (f.kind != BlockFaultKind::QueryBufFailed) ys.push_back(static_cast<double>(f.block));
    }
    SvgPlot plot(640, 160, rangeAround(xs, {}), rangeAround(ys, {}));
    markFaults(plot, a.walkFaults, language);
    plot.xAxis(text(kWalkSecondsAxis, language), 6);
    plot.yAxis(text(kBlockNumberAxis, language));
    return titled("walk-faults", text(kWalkFaults, language), plot.svg(text(kWalkFaults, language)));
}

// The arrivals against the line the scan clock draws from the first one, its
// band the rate's tolerance plus one block; the fitted rate as a line; the
// faulty blocks marked. Without an arrival (a QueryBuf that always fails)
// the line starts at StartIntr and runs to the last fault. Time runs from
// StartIntr, as the faults' times do in the caption.
std::string arrivalPlot(const ArrivalSeries& a, Language language)
{
    std::vector<BlockArrival> arrivals;
    // Only the arrivals are shifted by startSeconds; the faults' seconds are used as they come.
    for (const BlockArrival& b : a.arrivals) arrivals.push_back({b.seconds - a.startSeconds, b.blocks});
    double lastFault = 0.0;
    for (const BlockFault& f : a.faults) lastFault = std::max(lastFault, f.seconds);
    // With no arrival the line runs from the origin to the last fault's time, and has no length if
    // there is no fault either.
    const BlockArrival first = arrivals.empty() ? BlockArrival{0.0, 0.0} : arrivals.front();
    const BlockArrival last = arrivals.empty() ? BlockArrival{lastFault, 0.0} : arrivals.back();
    // Blocks due at a time if the clock ran pct percent off its rate, counted from the first
    // arrival. With 2 blocks at 0.1 s, a rate of 100 and a tolerance of 1 %, 103 are due at 1.1 s
    // on the fast side and 101 on the slow side; the extra block makes the band 100 to 104.
    const auto owed = [&](double seconds, double pct) {
        return first.blocks + a.expectedBlocksPerSecond * (1 + pct / 100) * (seconds - first.seconds);
    };
    std::vector<double> xs, ys;
    for (const BlockArrival& b : arrivals) {
        xs.push_back(b.seconds);
        ys.push_back(b.blocks);
    }
    const double end = last.seconds;
    std::vector<double> markXs;
    // Zero and the band's highest point are put on the axis even when the counts stay well below
    // them.
    std::vector<double> markYs = {0.0, owed(end, a.tolerancePct) + 1};
    for (const BlockFault& f : a.faults) {
        markXs.push_back(f.seconds);
        if (f.kind != BlockFaultKind::QueryBufFailed) markYs.push_back(static_cast<double>(f.block));
    }
    const PlotRange y = rangeAround(ys, markYs);
    SvgPlot plot(640, 220, rangeAround(xs, markXs), y);
    // The corners run along the upper edge, back along the lower one and end where they began,
    // which closes the outline. At the first arrival the band is one block wide either way, and it
    // widens with time.
    plot.polyline({{first.seconds, owed(first.seconds, a.tolerancePct) + 1}, {end, owed(end, a.tolerancePct) + 1},
                   {end, owed(end, -a.tolerancePct) - 1}, {first.seconds, owed(first.seconds, -a.tolerancePct) - 1},
                   {first.seconds, owed(first.seconds, a.tolerancePct) + 1}},
                  "band");
    // Drawn through the first arrival like the band, so the two differ only in slope.
    if (a.fittedBlocksPerSecond)
        plot.polyline({{first.seconds, first.blocks},
                       {end, first.blocks + *a.fittedBlocksPerSecond * (end - first.seconds)}},
                      "line");
    for (const BlockArrival& b : arrivals) {
        // The same edges as the outline above, and the two must change together. A count exactly
        // on an edge is still inside.
        const bool off = b.blocks > owed(b.seconds, a.tolerancePct) + 1 || b.blocks < owed(b.seconds, -a.tolerancePct) - 1;
        plot.point({b.seconds, b.blocks}, off, svgNumber(b.seconds, 3) + " s: " + svgNumber(b.blocks, 0));
    }
    // The label without a fitted rate has no place for one, so the empty string passed for it is
    // not shown.
    const std::string caption =
        fillPlaces(text(a.fittedBlocksPerSecond ? kClockFittedLabel : kClockLabel, language),
                   {{"rate", svgNumber(a.expectedBlocksPerSecond, 3)},
                    {"band", svgNumber(a.tolerancePct, 3)},
                    {"fitted", a.fittedBlocksPerSecond ? svgNumber(*a.fittedBlocksPerSecond, 3) : std::string()},
                    {"lost", std::to_string(a.lost)}});
    // Set 6 % of the axis below its top: at 94 on an axis from 0 to 100.
    plot.label({first.seconds, y.hi - 0.06 * (y.hi - y.lo)}, caption);
    markFaults(plot, a.faults, language);
    plot.xAxis(text(kSecondsAxis, language), 6);
    plot.yAxis(text(kBlocksAxis, language));
    return titled("block-arrivals", text(kArrivals, language), plot.svg(text(kArrivals, language)));
}

} // namespace kx::check
