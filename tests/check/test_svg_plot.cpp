// The HTML report's plotting module and its data block: numbers written the
// same everywhere, ticks on round values, texts escaped, far-off values kept
// inside the panel, and a JSON block that cannot end its <script> element.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "check/writers/HtmlArrivals.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/SvgPlot.h"

using namespace kx::check;

// Values are rounded to the given decimals first, then zeros after the point are cut: -3.14159 at
// 3 gives -3.142 and 12.0 at 2 gives 12. A value that rounds to zero loses its sign, so -0.001 at
// 2 is 0 and not -0. NaN and infinity also become 0, because neither is a number an SVG attribute
// can hold.
TEST(SvgNumber, WritesAPointAndNoTrailingZeros)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.0, 2, "0"},       {-0.0, 2, "0"},   {-0.001, 2, "0"},   {12.5, 2, "12.5"}, {12.0, 2, "12"},
        {-3.14159, 3, "-3.142"}, {4095.0, 4, "4095"}, {1e-12, 4, "0"}, {NAN, 2, "0"},   {INFINITY, 2, "0"},
        {123456789.0, 2, "123456789"},
    };
    for (const auto& c : cases) EXPECT_EQ(svgNumber(c.value, c.decimals), c.text) << c.value;
}

namespace {

// Writes the ticks through svgNumber at four decimals, so the tiny binary errors of steps such as
// 0.1 vanish and the expected ticks can be compared as one readable string.
std::string tickTexts(PlotRange range, int count)
{
    std::string out;
    for (const double t : niceTicks(range, count)) out += (out.empty() ? "" : " ") + svgNumber(t, 4);
    return out;
}

} // namespace

TEST(NiceTicks, LieOnRoundStepsInsideTheRange)
{
    EXPECT_EQ(tickTexts({-3.2, 3.2}, 6), "-3 -2 -1 0 1 2 3");
    EXPECT_EQ(tickTexts({0, 4095}, 4), "0 1000 2000 3000 4000");
    EXPECT_EQ(tickTexts({0.98, 1.02}, 4), "0.98 0.99 1 1.01 1.02");
    EXPECT_EQ(tickTexts({-0.31, 0.29}, 6), "-0.3 -0.2 -0.1 0 0.1 0.2");
    // An empty or broken range gives its one value, never a loop without end.
    EXPECT_EQ(niceTicks({5, 5}, 5).size(), 1u);
    // Comparisons with NaN are false, so neither an ordinary check for an empty range nor a loop's
    // end condition can be relied on to catch this one.
    EXPECT_EQ(niceTicks({0, NAN}, 5).size(), 1u);
}

TEST(RangeAround, HoldsTheValuesAndTheLimits)
{
    // The lone value 0.3 lies well inside the limits, so it is the limits that set the range here.
    // The strict comparisons ask for a margin beyond them, which keeps lines drawn at -3 and 3 off
    // the panel's edge.
    const PlotRange r = rangeAround({0.3}, {-3, 3});
    EXPECT_LT(r.lo, -3);
    EXPECT_GT(r.hi, 3);
    // One value has no width of its own; the range must still open on both sides of it.
    const PlotRange one = rangeAround({7});
    EXPECT_LT(one.lo, 7);
    EXPECT_GT(one.hi, 7);
    // With no usable value there is still a range of positive width, so positions computed from it
    // do not divide by zero.
    const PlotRange none = rangeAround({NAN});
    EXPECT_LT(none.lo, none.hi);
}

TEST(SvgPlot, EscapesItsTextsAndKeepsFarValuesOnThePanel)
{
    SvgPlot plot(200, 100, {0, 10}, {0, 10});
    plot.xAxis("x <&> \"codes\"");
    plot.yAxis("y");
    // Both coordinates are far outside 0 to 10, in opposite directions. The flag set to true is
    // what gives the point its fail-point class, and the text would end the drawing early if it
    // were written raw.
    plot.point({1e9, -1e9}, true, "far </svg> off");
    const std::string svg = plot.svg("a & b");
    EXPECT_NE(svg.find("x &lt;&amp;&gt; &quot;codes&quot;"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<title>a &amp; b</title>"), std::string::npos);
    EXPECT_EQ(svg.find("</svg> off"), std::string::npos);
    EXPECT_NE(svg.find("class=\"fail-point\""), std::string::npos);
    // The far value sits at the panel's right and bottom edge, not outside the drawing.
    EXPECT_NE(svg.find("cx=\"186\" cy=\"64\""), std::string::npos) << svg;
    // The drawing refers to nothing outside the page. This also rules out a namespace declaration,
    // whose value is a web address and which SVG placed inside HTML does not need.
    EXPECT_EQ(svg.find("http"), std::string::npos);
}

TEST(SvgPlot, MarksEachKindOfEventWithItsOwnShapeAndEscapedTextsAndALegendOfThem)
{
    SvgPlot plot(200, 100, {0, 10}, {0, 10});
    // The key contains quotes because it is written into a double-quoted attribute, where a raw
    // quote would cut the value short.
    plot.mark({2, 2}, MarkShape::TriangleDown, "lost", "block <1> & co", "lost:\"1\"");
    // Given neither a text nor a key, a mark must leave out both the title element and the
    // data-key attribute; the search below expects the shape directly after the class.
    plot.mark({4, 4}, MarkShape::Square, "repeated");
    plot.mark({6, 6}, MarkShape::Diamond, "undelivered");
    // The panel runs from x 58 to 186 for values 0 to 10, so 8 lands at 58 + 0.8 × 128 = 160.4.
    // The y of 1e9 plays no part, as the line always takes the full height from 10 to 64.
    plot.mark({8, 1e9}, MarkShape::VerticalLine, "querybuf");
    plot.legend({{MarkShape::TriangleDown, "lost", "lost <block>"}, {MarkShape::VerticalLine, "querybuf", "失败"}});
    const std::string svg = plot.svg("marks");
    EXPECT_NE(svg.find("<g class=\"mark lost\" data-key=\"lost:&quot;1&quot;\"><title>block &lt;1&gt; &amp; co</title><path"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<g class=\"mark repeated\"><rect"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<g class=\"mark undelivered\"><path"), std::string::npos) << svg;
    // A moment spans the panel from its top to its bottom, whatever its y.
    EXPECT_NE(svg.find("<g class=\"mark querybuf\"><line x1=\"160.4\" y1=\"10\" x2=\"160.4\" y2=\"64\"/>"),
              std::string::npos)
        << svg;
    // The legend's keys are not marks of events.
    EXPECT_NE(svg.find("<g class=\"key lost\">"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">lost &lt;block&gt;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">失败</text>"), std::string::npos) << svg;
    size_t marks = 0;
    // The space after "mark" keeps the search to groups with a kind after it. Legend entries carry
    // the class key instead and are not counted, which leaves the four marks drawn above.
    for (size_t at = svg.find("class=\"mark "); at != std::string::npos; at = svg.find("class=\"mark ", at + 1)) ++marks;
    EXPECT_EQ(marks, 4u);
}

namespace {

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A healthy run: block k arrives 0.2 k seconds after the start, so 15 blocks come between 1.7 s
// and 4.5 s, exactly the expected 5 a second. Tests add their faults to a copy of it.
ArrivalSeries steadyArrivals()
{
    ArrivalSeries a;
    a.expectedBlocksPerSecond = 5;
    a.tolerancePct = 1;
    // Arrivals are timed from the start of the check, faults from the start of the acquisition.
    // This offset of 1.5 s is what joins the two on one axis.
    a.startSeconds = 1.5;
    for (int k = 1; k <= 15; ++k) a.arrivals.push_back({1.5 + 0.2 * k, static_cast<double>(k)});
    a.fittedBlocksPerSecond = 5;
    return a;
}

} // namespace

TEST(ArrivalPlot, MarksEveryFaultyBlockAndNoneOfAHealthyRun)
{
    EXPECT_EQ(count(arrivalPlot(steadyArrivals(), kx::Language::English), "class=\"mark "), 0u);
    EXPECT_EQ(faultCaption(steadyArrivals(), kx::Language::English), "");

    // A QueryBuf that never answers: no arrival, yet every fault is drawn.
    ArrivalSeries none = steadyArrivals();
    none.arrivals.clear();
    // No rate can be fitted without arrivals, so the plot has to manage with this value unset as
    // well.
    none.fittedBlocksPerSecond.reset();
    for (int k = 1; k <= 3; ++k) none.faults.push_back({BlockFaultKind::QueryBufFailed, 0, 0.005 * k});
    none.faults.push_back({BlockFaultKind::LostByClock, 1, 0.2});
    const std::string svg = arrivalPlot(none, kx::Language::English);
    EXPECT_EQ(count(svg, "class=\"mark querybuf\""), 3u) << svg;
    EXPECT_EQ(count(svg, "<g class=\"mark lost\" data-key=\"lost:1\"><title>block 1 lost (due by the scan clock at "
                         "0.2 s, never came)</title>"),
              1u)
        << svg;
    // The legend has one key for each kind present and not for each fault: four marks of two kinds
    // give two keys.
    EXPECT_EQ(count(svg, "class=\"key "), 2u) << svg;
}

// The value of the first attribute `name` at or after `from` in the SVG.
std::string attributeFrom(const std::string& svg, size_t from, const std::string& name)
{
    // A position of npos, from a search that failed, is passed on as not found. The space before
    // the name stops a match on the tail of a longer attribute name.
    const size_t at = from == std::string::npos ? from : svg.find(" " + name + "=\"", from);
    // The answer names the attribute, so two failed lookups for different names, such as x1 and
    // cx, do not compare equal and let a test pass.
    if (at == std::string::npos) return "(no " + name + ")";
    // The 3 covers the leading space, the equals sign and the opening quote.
    const size_t value = at + name.size() + 3;
    return svg.substr(value, svg.find('"', value) - value);
}

TEST(ArrivalPlot, TheTimeAxisRunsFromTheStartOfTheAcquisitionAsTheCaptionDoes)
{
    // The third arrival came 0.6 s after StartIntr (2.1 s into the check); a
    // QueryBuf that failed then is drawn where that arrival is.
    ArrivalSeries a = steadyArrivals();
    // Block 3 arrives at 1.5 + 0.2 × 3 = 2.1 s into the check, which is 0.6 s after the start, the
    // very time given to this fault.
    a.faults = {{BlockFaultKind::QueryBufFailed, 3, 0.6}};
    const std::string svg = arrivalPlot(a, kx::Language::English);
    EXPECT_NE(svg.find("<title>0.6 s: 3</title>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("seconds from the start of the acquisition"), std::string::npos);
    const size_t point = svg.find("<title>0.6 s: 3</title>");
    // Has to stop the test here: rfind from npos would search the whole drawing and quietly return
    // the last circle instead.
    ASSERT_NE(point, std::string::npos);
    // The title sits inside its circle, so the nearest circle opened before the title is the one
    // that belongs to it.
    const std::string cx = attributeFrom(svg, svg.rfind("<circle", point), "cx");
    EXPECT_EQ(attributeFrom(svg, svg.find("class=\"mark querybuf\""), "x1"), cx) << svg;
    // The in-plot label speaks the page's language.
    EXPECT_NE(arrivalPlot(a, kx::Language::Chinese).find("扫描时钟 5 块/秒"), std::string::npos);
}

TEST(ArrivalPlot, TheCaptionNamesTheFaultyBlocksInTheOrderTheyHappenedAndCountsTheRest)
{
    ArrivalSeries a = steadyArrivals();
    // Listed with the later block first, so the caption comes out right only if it sorts by time.
    a.faults = {{BlockFaultKind::Repeated, 14, 2.8}, {BlockFaultKind::Repeated, 7, 1.4}};
    EXPECT_EQ(faultCaption(a, kx::Language::English),
              "<span class=\"marks\">Marked in the block arrivals (seconds from the start of the acquisition): "
              "block 7 repeated (at 1.4 s); block 14 repeated (at 2.8 s)</span>");
    EXPECT_EQ(faultCaption(a, kx::Language::Chinese),
              "<span class=\"marks\">数据块到达图中标出（自采集开始起的秒数）：第 7 块重复（1.4 秒时）；第 14 块重复（2.8 秒时）</span>");
    // Adds blocks 20 to 39 at 4 s to 7.8 s, which makes 22 faults with the two above.
    for (int k = 0; k < 20; ++k) a.faults.push_back({BlockFaultKind::Undelivered, 20 + k, 4 + k * 0.2});
    a.faultsNotKept = 5;
    const std::string many = faultCaption(a, kx::Language::English);
    // Twelve blocks are named. The first follows the colon and the other eleven each follow a
    // semicolon, which leaves 22 - 12 = 10 for "and 10 more". The five not kept have no details to
    // show and are told separately.
    EXPECT_EQ(count(many, "; block "), 11u) << many;
    EXPECT_NE(many.find("; and 10 more; 5 more faulty blocks were only counted</span>"), std::string::npos) << many;
    // Every one of them is still marked.
    EXPECT_EQ(count(arrivalPlot(a, kx::Language::English), "class=\"mark "), 22u);
}

TEST(ArrivalPlot, TheWalksFaultyBlocksHaveAPlotAndACaptionLineOfTheirOwn)
{
    ArrivalSeries a = steadyArrivals();
    EXPECT_EQ(walkFaultPlot(a, kx::Language::English), "");
    // Again out of time order, and timed from the start of the walk, not of the acquisition. The
    // caption must put block 5 at 0.1 s before block 7 at 0.14 s.
    a.walkFaults = {{BlockFaultKind::Repeated, 7, 0.14}, {BlockFaultKind::Undelivered, 5, 0.1}};
    const std::string walk = walkFaultPlot(a, kx::Language::English);
    EXPECT_EQ(count(walk, "class=\"mark "), 2u) << walk;
    EXPECT_EQ(count(walk, "data-key=\"repeated:7\""), 1u) << walk;
    EXPECT_EQ(count(walk, "data-key=\"undelivered:5\""), 1u) << walk;
    EXPECT_EQ(count(walk, "class=\"key "), 2u) << walk;
    // The acquisition's plot keeps to the acquisition's blocks.
    EXPECT_EQ(count(arrivalPlot(a, kx::Language::English), "class=\"mark "), 0u);
    // There are no acquisition faults here, so the walk's line stands alone. The apostrophe is
    // expected as an entity, because the caption is escaped like other page text.
    EXPECT_EQ(faultCaption(a, kx::Language::English),
              "<span class=\"marks\">Marked in the D/A walk&apos;s blocks (seconds from the start of the walk): "
              "block 5 not delivered (at 0.1 s); block 7 repeated (at 0.14 s)</span>");
}

TEST(JsonForScriptElement, CannotCloseItsElementAndReadsBackTheSame)
{
    // Besides the closing tag this holds a comment opener, which also changes how a browser reads
    // the rest of a script element.
    const std::string json = R"({"serial":"</script><script>alert(1)</script>","note":"a & b <!-- c -->"})";
    const std::string safe = jsonForScriptElement(json);
    EXPECT_EQ(safe.find('<'), std::string::npos);
    EXPECT_EQ(safe.find('>'), std::string::npos);
    EXPECT_EQ(safe.find('&'), std::string::npos);
    // Shows that the characters were replaced by escapes JSON itself understands. HTML entities
    // would pass the three searches for angle brackets and ampersands no better: they contain an
    // ampersand, and a browser does not decode them inside a script element.
    EXPECT_EQ(nlohmann::json::parse(safe), nlohmann::json::parse(json));
}
