#include "check/writers/HtmlArrivals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "check/base/Escape.h"
#include "check/base/Format.h"
#include "check/writers/HtmlSeries.h"
#include "check/writers/HtmlText.h"
#include "check/writers/SvgPlot.h"

namespace kx::check {
namespace {

constexpr Text kArrivals = {"Blocks counted at each poll against the scan clock's rate and its band; a ringed "
                             "cross marks a count outside it",
                             "每次查询时累计的数据块数，与扫描时钟速率及其容差带对照；带圈叉号标出超出的计数"};
constexpr Text kSecondsAxis = {"seconds from the start of the acquisition (PC clock)",
                                 "自采集开始起的秒数（PC 时钟）"};
constexpr Text kClockLabel = {"scan clock %s blocks/s ± %s %%", "扫描时钟 %s 块/秒 ± %s %%"};
constexpr Text kFittedLabel = {", fitted %s", "，拟合 %s"};
constexpr Text kLostLabel = {", lost %ld", "，丢失 %ld"};
constexpr Text kBlocksAxis = {"blocks", "数据块"};

constexpr Text kLostInLap = {"block %lld lost (overwritten in a lap at %s s)",
                               "第 %lld 块丢失（%s 秒时在环形缓冲区中被覆盖）"};
constexpr Text kLostByClock = {"block %lld lost (due by the scan clock at %s s, never came)",
                                 "第 %lld 块丢失（按扫描时钟应于 %s 秒到达，始终未到）"};
constexpr Text kRepeated = {"block %lld repeated (at %s s)", "第 %lld 块重复（%s 秒时）"};
constexpr Text kUndelivered = {"block %lld not delivered (at %s s)", "第 %lld 块未送达（%s 秒时）"};
constexpr Text kQueryBufFailed = {"QueryBuf failed at %s s", "QueryBuf 在 %s 秒时失败"};
constexpr Text kMarked = {"Marked in the block arrivals (seconds from the start of the acquisition): ",
                           "数据块到达图中标出（自采集开始起的秒数）："};
constexpr Text kWalkMarked = {"Marked in the D/A walk's blocks (seconds from the start of the walk): ",
                                "D/A 扫描的数据块中标出（自扫描开始起的秒数）："};
constexpr Text kWalkFaults = {"The D/A walk's faulty blocks, each where it happened",
                                "D/A 扫描中的故障数据块，各在其发生之处"};
constexpr Text kWalkSecondsAxis = {"seconds from the start of the D/A walk (PC clock)",
                                     "自 D/A 扫描开始起的秒数（PC 时钟）"};
constexpr Text kBlockNumberAxis = {"block", "块号"};
constexpr Text kMoreMarked = {"and %lld more", "另有 %lld 处"};
constexpr Text kNotKept = {"%lld more faulty blocks were only counted", "另有 %lld 个故障块只计数未标出"};
constexpr const char* kListSeparator[] = {"; ", "；"};

// How each kind of faulty block is drawn and named.
struct FaultLook {
    MarkShape shape;
    const char* cssClass;
    Text legend;
};

FaultLook faultLook(BlockFaultKind kind)
{
    switch (kind) {
    case BlockFaultKind::LostInLap:
    case BlockFaultKind::LostByClock:
        return {MarkShape::TriangleDown, "lost", {"lost block", "丢失的块"}};
    case BlockFaultKind::Repeated:
        return {MarkShape::Square, "repeated", {"repeated block", "重复的块"}};
    case BlockFaultKind::Undelivered:
        return {MarkShape::Diamond, "undelivered", {"block not delivered", "未送达的块"}};
    case BlockFaultKind::QueryBufFailed:
        break;
    }
    return {MarkShape::VerticalLine, "querybuf", {"QueryBuf failed", "QueryBuf 失败"}};
}

std::string faultText(const BlockFault& f, Language language)
{
    const auto block = static_cast<long long>(f.block);
    const std::string at = svgNumber(f.seconds, 2);
    switch (f.kind) {
    case BlockFaultKind::LostInLap: return format(text(kLostInLap, language), block, at.c_str());
    case BlockFaultKind::LostByClock: return format(text(kLostByClock, language), block, at.c_str());
    case BlockFaultKind::Repeated: return format(text(kRepeated, language), block, at.c_str());
    case BlockFaultKind::Undelivered: return format(text(kUndelivered, language), block, at.c_str());
    case BlockFaultKind::QueryBufFailed: break;
    }
    return format(text(kQueryBufFailed, language), at.c_str());
}

// The faulty blocks in the order they happened.
std::vector<BlockFault> byTime(std::vector<BlockFault> faults)
{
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
        plot.mark({f.seconds, static_cast<double>(f.block)}, look.shape, look.cssClass,
                  faultText(f, language), std::string(look.cssClass) + ":" + std::to_string(f.block));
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
    if (found.empty() && notKept == 0) return {};
    const char* separator = kListSeparator[language == Language::English ? 0 : 1];
    std::string names;
    const std::vector<BlockFault> faults = byTime(found);
    for (size_t i = 0; i < faults.size() && i < kMaxNamedFaults; ++i)
        names += (i ? separator : "") + faultText(faults[i], language);
    if (faults.size() > kMaxNamedFaults)
        names += separator + format(text(kMoreMarked, language), static_cast<long long>(faults.size() - kMaxNamedFaults));
    if (notKept > 0)
        names += (names.empty() ? "" : separator) + format(text(kNotKept, language), static_cast<long long>(notKept));
    return "<span class=\"marks\">" + xmlEscape(std::string(text(lead, language)) + names) + "</span>";
}

} // namespace

std::string faultCaption(const ArrivalSeries& a, Language language)
{
    return namedFaults(a.faults, a.faultsNotKept, kMarked, language) +
           namedFaults(a.walkFaults, a.walkFaultsNotKept, kWalkMarked, language);
}

std::string walkFaultPlot(const ArrivalSeries& a, Language language)
{
    if (a.walkFaults.empty()) return {};
    std::vector<double> xs = {0.0};
    std::vector<double> ys = {0.0};
    for (const BlockFault& f : a.walkFaults) {
        xs.push_back(f.seconds);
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
    for (const BlockArrival& b : a.arrivals) arrivals.push_back({b.seconds - a.startSeconds, b.blocks});
    double lastFault = 0.0;
    for (const BlockFault& f : a.faults) lastFault = std::max(lastFault, f.seconds);
    const BlockArrival first = arrivals.empty() ? BlockArrival{0.0, 0.0} : arrivals.front();
    const BlockArrival last = arrivals.empty() ? BlockArrival{lastFault, 0.0} : arrivals.back();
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
    std::vector<double> markYs = {0.0, owed(end, a.tolerancePct) + 1};
    for (const BlockFault& f : a.faults) {
        markXs.push_back(f.seconds);
        if (f.kind != BlockFaultKind::QueryBufFailed) markYs.push_back(static_cast<double>(f.block));
    }
    const PlotRange y = rangeAround(ys, markYs);
    SvgPlot plot(640, 220, rangeAround(xs, markXs), y);
    plot.polyline({{first.seconds, owed(first.seconds, a.tolerancePct) + 1}, {end, owed(end, a.tolerancePct) + 1},
                   {end, owed(end, -a.tolerancePct) - 1}, {first.seconds, owed(first.seconds, -a.tolerancePct) - 1},
                   {first.seconds, owed(first.seconds, a.tolerancePct) + 1}},
                  "band");
    if (a.fittedBlocksPerSecond)
        plot.polyline({{first.seconds, first.blocks},
                       {end, first.blocks + *a.fittedBlocksPerSecond * (end - first.seconds)}},
                      "line");
    for (const BlockArrival& b : arrivals) {
        const bool off = b.blocks > owed(b.seconds, a.tolerancePct) + 1 || b.blocks < owed(b.seconds, -a.tolerancePct) - 1;
        plot.point({b.seconds, b.blocks}, off, svgNumber(b.seconds, 3) + " s: " + svgNumber(b.blocks, 0));
    }
    std::string caption = format(text(kClockLabel, language), svgNumber(a.expectedBlocksPerSecond, 3).c_str(),
                                 svgNumber(a.tolerancePct, 3).c_str());
    if (a.fittedBlocksPerSecond)
        caption += format(text(kFittedLabel, language), svgNumber(*a.fittedBlocksPerSecond, 3).c_str());
    caption += format(text(kLostLabel, language), a.lost);
    plot.label({first.seconds, y.hi - 0.06 * (y.hi - y.lo)}, caption);
    markFaults(plot, a.faults, language);
    plot.xAxis(text(kSecondsAxis, language), 6);
    plot.yAxis(text(kBlocksAxis, language));
    return titled("block-arrivals", text(kArrivals, language), plot.svg(text(kArrivals, language)));
}

} // namespace kx::check
