/*
 * Draws one chart panel as a string of SVG. Data values pass through px and py into drawing units,
 * where y grows downwards, and the drawing methods append markup to one of two buffers: the axes
 * to axes_, the rest to body_. svg() joins the two with body_ first, so axes and grid lines lie
 * over the data whenever they were added. Within body_ the order of calls is the order of
 * painting, so bands go in before the curves and points that should lie on them.
 */
#include "check/writers/SvgPlot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "check/base/Escape.h"

namespace kx::check {
namespace {

constexpr double kTickLength = 4.0;

// This and classAttr begin with a blank, so that attributes can be chained straight after an
// element's name.
std::string attr(const char* name, double value) { return std::string(" ") + name + "=\"" + svgNumber(value) + "\""; }

std::string classAttr(const std::string& cssClass) { return " class=\"" + xmlEscape(cssClass) + "\""; }

} // namespace

// Writes a number without needless zeros and with a point in any locale, as to_chars ignores the
// locale. With two decimals 3.50 becomes "3.5", 4.00 becomes "4", and -0.001 goes from "-0.00"
// through "-0" to "0".
std::string svgNumber(double value, int decimals)
{
    // SVG has no notation for NaN or infinity, and one such attribute would spoil the element.
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string text(buf, end);
    // Zeros are cut only behind a point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::vector<double> niceTicks(PlotRange range, int count)
{
    const double span = range.hi - range.lo;
    // Written as !(span > 0) so that a NaN span is caught as well as an empty or reversed range.
    if (!(span > 0) || !std::isfinite(span) || count < 1) return {range.lo};
    const double raw = span / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The round step that gives the number of intervals nearest `count`.
    double step = magnitude;
    for (const double m : {2.0, 5.0, 10.0})
        if (std::fabs(span / (m * magnitude) - count) < std::fabs(span / step - count)) step = m * magnitude;
    // Whole multiples of the step, so that no error adds up from tick to tick.
    std::vector<double> ticks;
    // The small tolerance keeps a tick that lies on the end of the range: 0.3 / 0.1 comes out just
    // below 3, and floor alone would lose the tick at 0.3.
    const double first = std::ceil(range.lo / step - 1e-9);
    const double last = std::floor(range.hi / step + 1e-9);
    for (double k = first; k <= last; ++k) ticks.push_back(k == 0 ? 0.0 : k * step);
    return ticks;
}

// Gives an axis range that holds the finite values of both lists, with 8 % of the span added at
// each end: 0 and 10 give -0.8 to 10.8.
PlotRange rangeAround(const std::vector<double>& values, const std::vector<double>& also)
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const std::vector<double>* list : {&values, &also})
        for (const double v : *list)
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    // lo is still infinite when no finite value was found; 0 to 1 gives the axis a span to divide
    // by.
    if (!std::isfinite(lo)) return {0.0, 1.0};
    // Values that are nearly equal get a tenth of their size, but at least 1, on each side: a lone
    // 50 gives 45 to 55, a lone 0 gives -1 to 1.
    if (hi - lo < 1e-9) {
        const double pad = std::max(std::fabs(lo) * 0.1, 1.0);
        return {lo - pad, hi + pad};
    }
    const double pad = (hi - lo) * 0.08;
    return {lo - pad, hi + pad};
}

SvgPlot::SvgPlot(double width, double height, PlotRange x, PlotRange y)
    : width_(width), height_(height), x_(x), y_(y), left_(58), right_(width - 14), top_(10), bottom_(height - 36)
{
    // px and py divide by the span, so an empty, reversed or NaN range is replaced by one around
    // its lower end: 3 to 3 becomes 2 to 4.
    if (!(x_.hi > x_.lo)) x_ = rangeAround({x_.lo});
    if (!(y_.hi > y_.lo)) y_ = rangeAround({y_.lo});
}

// Values outside the axes are drawn at the panel's edge, so that a far-off
// failing value still shows.
double SvgPlot::px(double x) const
{
    // In a plot 400 wide the panel runs from 58 to 386; on an axis from 0 to 10 the value 5 lands
    // at 222, and 20 is held at 386.
    const double t = std::clamp((x - x_.lo) / (x_.hi - x_.lo), 0.0, 1.0);
    return left_ + t * (right_ - left_);
}

double SvgPlot::py(double y) const
{
    // With flat_ set the y value does not count: everything lies on the panel's middle line.
    if (flat_) return (top_ + bottom_) / 2;
    const double t = std::clamp((y - y_.lo) / (y_.hi - y_.lo), 0.0, 1.0);
    return bottom_ - t * (bottom_ - top_);
}

void SvgPlot::xAxis(const std::string& label, int ticks)
{
    axes_ += "<line class=\"axis\"" + attr("x1", left_) + attr("y1", bottom_) + attr("x2", right_) +
             attr("y2", bottom_) + "/>";
    // The count asked for is only a target; niceTicks decides how many ticks there are.
    for (const double t : niceTicks(x_, ticks)) {
        const double x = px(t);
        axes_ += "<line class=\"tick\"" + attr("x1", x) + attr("y1", bottom_) + attr("x2", x) +
                 attr("y2", bottom_ + kTickLength) + "/>";
        axes_ += "<text class=\"tick\" text-anchor=\"middle\"" + attr("x", x) + attr("y", bottom_ + 15) + ">" +
                 svgNumber(t, 4) + "</text>";
    }
    axes_ += "<text class=\"axis-label\" text-anchor=\"middle\"" + attr("x", (left_ + right_) / 2) +
             attr("y", height_ - 4) + ">" + xmlEscape(label) + "</text>";
}

void SvgPlot::yAxis(const std::string& label, int ticks)
{
    axes_ += "<line class=\"axis\"" + attr("x1", left_) + attr("y1", top_) + attr("x2", left_) + attr("y2", bottom_) +
             "/>";
    for (const double t : niceTicks(y_, ticks)) {
        const double y = py(t);
        // The y axis has lines across the whole panel in place of short ticks.
        axes_ += "<line class=\"grid\"" + attr("x1", left_) + attr("y1", y) + attr("x2", right_) + attr("y2", y) + "/>";
        axes_ += "<text class=\"tick\" text-anchor=\"end\"" + attr("x", left_ - kTickLength - 2) + attr("y", y + 4) +
                 ">" + svgNumber(t, 4) + "</text>";
    }
    const double mid = (top_ + bottom_) / 2;
    // The rotation turns about the text's own anchor, 12 and mid; the two places must change
    // together or the label moves away.
    axes_ += "<text class=\"axis-label\" text-anchor=\"middle\" transform=\"rotate(-90 12 " + svgNumber(mid) + ")\"" +
             attr("x", 12) + attr("y", mid) + ">" + xmlEscape(label) + "</text>";
}

// Either end may be infinite for a band open on that side. A band beyond the axis shrinks to zero
// width at the edge, which SVG does not draw; a reversed one is dropped.
void SvgPlot::xBand(PlotRange x, const std::string& cssClass)
{
    const double a = px(std::max(x.lo, x_.lo));
    const double b = px(std::min(x.hi, x_.hi));
    if (b < a) return;
    body_ += "<rect" + classAttr(cssClass) + attr("x", a) + attr("y", top_) + attr("width", b - a) +
             attr("height", bottom_ - top_) + "/>";
}

void SvgPlot::yBand(PlotRange y, const std::string& cssClass)
{
    // The upper edge comes from the higher value, since py falls as y rises.
    const double a = py(std::min(y.hi, y_.hi));
    const double b = py(std::max(y.lo, y_.lo));
    if (b < a) return;
    body_ += "<rect" + classAttr(cssClass) + attr("x", left_) + attr("y", a) + attr("width", right_ - left_) +
             attr("height", b - a) + "/>";
}

void SvgPlot::box(PlotRange x, PlotRange y, const std::string& cssClass)
{
    const double x0 = px(x.lo);
    const double x1 = px(x.hi);
    const double y0 = py(y.hi);
    const double y1 = py(y.lo);
    // Both sides of a box beyond the axes are clamped to the same edge, as with x from 12 to 15 on
    // an axis from 0 to 10, so nothing is left to draw.
    if (x1 <= x0 || y1 <= y0) return;
    body_ += "<rect" + classAttr(cssClass) + attr("x", x0) + attr("y", y0) + attr("width", x1 - x0) +
             attr("height", y1 - y0) + "/>";
}

void SvgPlot::polyline(const std::vector<PlotPoint>& points, const std::string& cssClass)
{
    if (points.empty()) return;
    std::string d;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
    // operator+ of a literal and a string.
    for (const auto& [x, y] : points) {
        if (!d.empty()) d += ' ';
        d += svgNumber(px(x));
        d += ',';
        d += svgNumber(py(y));
    }
    body_ += "<polyline" + classAttr(cssClass) + " points=\"" + d + "\"/>";
}

// Holds each value until the next point's x: (0,1), (2,3) is drawn as (0,1), (2,1), (2,3). The
// last value is not held on, so the curve ends at its x.
void SvgPlot::steps(const std::vector<PlotPoint>& points, const std::string& cssClass)
{
    std::vector<PlotPoint> held;
    for (size_t i = 0; i < points.size(); ++i) {
        held.push_back(points[i]);
        if (i + 1 < points.size()) held.push_back({points[i + 1].first, points[i].second});
    }
    polyline(held, cssClass);
}

void SvgPlot::point(PlotPoint p, bool failing, const std::string& title)
{
    const double x = px(p.first);
    const double y = py(p.second);
    // A title element inside a shape is what browsers show as its tooltip.
    const std::string tip = title.empty() ? std::string() : "<title>" + xmlEscape(title) + "</title>";
    if (failing) {
        // A cross in a ring: told apart from a passing dot without colour too.
        const double r = 5;
        body_ += "<g class=\"fail-point\">" + tip + "<circle" + attr("cx", x) + attr("cy", y) + attr("r", r + 1) +
                 "/><path d=\"M" + svgNumber(x - r) + "," + svgNumber(y - r) + "L" + svgNumber(x + r) + "," +
                 svgNumber(y + r) + "M" + svgNumber(x - r) + "," + svgNumber(y + r) + "L" + svgNumber(x + r) + "," +
                 svgNumber(y - r) + "\"/></g>";
    } else {
        body_ += "<circle class=\"point\"" + attr("cx", x) + attr("cy", y) + attr("r", 3) + ">" + tip + "</circle>";
    }
}

void SvgPlot::label(PlotPoint p, const std::string& text, const std::string& cssClass)
{
    body_ += "<text" + classAttr(cssClass) + attr("x", px(p.first)) + attr("y", py(p.second) - 8) + ">" +
             xmlEscape(text) + "</text>";
}

// Returns bare markup centred on x and y, in drawing units; the class sits on the group that mark
// and legend put round it. Only the vertical line uses height.
std::string SvgPlot::shape(MarkShape shape, double x, double y, double height) const
{
    const double r = 5;
    // The first corner finds d empty and gets the M, the later ones an L; the Z closes the
    // outline.
    const auto path = [](std::initializer_list<PlotPoint> corners) {
        std::string d;
        for (const auto& [cx, cy] : corners) {
            d += d.empty() ? 'M' : 'L';
            d += svgNumber(cx);
            d += ',';
            d += svgNumber(cy);
        }
        return "<path d=\"" + d + "Z\"/>";
    };
    switch (shape) {
    case MarkShape::TriangleDown:
        return path({{x - r, y - r}, {x + r, y - r}, {x, y + r}});
    case MarkShape::Square:
        return "<rect" + attr("x", x - r + 1) + attr("y", y - r + 1) + attr("width", 2 * r - 2) +
               attr("height", 2 * r - 2) + "/>";
    case MarkShape::Diamond:
        return path({{x, y - r - 1}, {x + r + 1, y}, {x, y + r + 1}, {x - r - 1, y}});
    case MarkShape::VerticalLine:
        return "<line" + attr("x1", x) + attr("y1", y - height / 2) + attr("x2", x) + attr("y2", y + height / 2) + "/>";
    }
    return {};
}

void SvgPlot::mark(PlotPoint p, MarkShape shape, const std::string& cssClass, const std::string& title,
                   const std::string& key)
{
    const bool line = shape == MarkShape::VerticalLine;
    const double x = px(p.first);
    // A vertical line is centred and given the panel's height, so it reaches from top to bottom
    // and p.second is ignored.
    const double y = line ? (top_ + bottom_) / 2 : py(p.second);
    body_ += "<g" + classAttr("mark " + cssClass) + (key.empty() ? "" : " data-key=\"" + xmlEscape(key) + "\"") + ">";
    if (!title.empty()) body_ += "<title>" + xmlEscape(title) + "</title>";
    // this-> is needed because the parameter shape hides the method of that name.
    body_ += this->shape(shape, x, y, bottom_ - top_) + "</g>";
}

namespace {

// About how wide a text is drawn at 10 px: Chinese characters twice as wide as Latin ones.
double textWidth(const std::string& text)
{
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue; // a continuation byte
        // Lead bytes from 0xE3 up take in the Chinese characters; Latin letters lie below. "DA0"
        // counts 16.8 and "合格" 20.
        w += c >= 0xE3 ? 10.0 : 5.6;
    }
    return w;
}

} // namespace

// Sits in the lower right corner, 6 units from the panel's edges, in a box sized by the estimated
// text width: two entries with the widest at 50 make it 78 by 34. It goes into body_, so it covers
// only what was drawn before it.
void SvgPlot::legend(const std::vector<LegendEntry>& entries)
{
    if (entries.empty()) return;
    double widest = 0;
    for (const LegendEntry& e : entries) widest = std::max(widest, textWidth(e.text));
    const double rowHeight = 14;
    const double width = widest + 28;
    const double height = rowHeight * static_cast<double>(entries.size()) + 6;
    const double x0 = right_ - width - 6;
    const double y0 = bottom_ - height - 6;
    body_ += "<g class=\"legend\"><rect" + attr("x", x0) + attr("y", y0) + attr("width", width) +
             attr("height", height) + "/>";
    for (size_t i = 0; i < entries.size(); ++i) {
        // The added half puts y at the middle of the row, as shape expects a centre.
        const double y = y0 + 3 + rowHeight * (static_cast<double>(i) + 0.5);
        body_ += "<g" + classAttr("key " + entries[i].cssClass) + ">" + shape(entries[i].shape, x0 + 11, y, 11) +
                 "</g><text" + attr("x", x0 + 22) + attr("y", y + 3.5) + ">" + xmlEscape(entries[i].text) + "</text>";
    }
    body_ += "</g>";
}

std::string SvgPlot::svg(const std::string& title) const
{
    // The viewBox has the same size as width and height, so one drawing unit is one pixel unless a
    // style scales it. Only the title is escaped here: the buffers hold finished markup.
    return "<svg role=\"img\" viewBox=\"0 0 " + svgNumber(width_) + " " +
           svgNumber(height_) + "\"" + attr("width", width_) + attr("height", height_) + "><title>" +
           xmlEscape(title) + "</title>" + body_ + axes_ + "</svg>";
}

} // namespace kx::check
