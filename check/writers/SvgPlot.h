#pragma once
// A small plotting module of the check's own: one panel of an SVG drawing
// with a linear x and y axis, ticks labelled in the card's units, limit
// bands, polylines and points, failing points marked. Numbers are written the
// same in every locale; every text is escaped.
#include <string>
#include <utility>
#include <vector>

namespace kx::check {

struct PlotRange {
    double lo = 0.0;
    double hi = 1.0;
};

// A number for SVG and CSS: '.' as the decimal point whatever the locale,
// at most `decimals` places, no trailing zeros; 0 for a value not finite.
std::string svgNumber(double value, int decimals = 2);

// About `count` round tick values (1, 2 or 5 times a power of ten apart)
// inside `range`.
std::vector<double> niceTicks(PlotRange range, int count);

// The range of `values` widened to hold every one of `also` (limits), with a
// little room at both ends; a single value gets a range about it.
PlotRange rangeAround(const std::vector<double>& values, const std::vector<double>& also = {});

using PlotPoint = std::pair<double, double>;

// The shapes that tell kinds of event apart without colour; a vertical line
// marks a moment across the whole panel.
enum class MarkShape { TriangleDown, Square, Diamond, VerticalLine };

struct LegendEntry {
    MarkShape shape;
    std::string cssClass;
    std::string text;
};

class SvgPlot {
public:
    // A drawing `width` x `height` (CSS pixels) with one panel; its axes
    // take `x` and `y`.
    SvgPlot(double width, double height, PlotRange x, PlotRange y);

    void xAxis(const std::string& label, int ticks = 6);
    void yAxis(const std::string& label, int ticks = 5);
    // No y axis: a one-dimensional gauge along x.
    void flat() { flat_ = true; }

    // A band where the values may lie: between two x values across the
    // panel, or between two y values.
    void xBand(PlotRange x, const std::string& cssClass = "band");
    void yBand(PlotRange y, const std::string& cssClass = "band");
    // A band over part of the panel only: one value's own limits.
    void box(PlotRange x, PlotRange y, const std::string& cssClass = "band");
    void polyline(const std::vector<PlotPoint>& points, const std::string& cssClass = "line");
    // A step line: each value held until the next.
    void steps(const std::vector<PlotPoint>& points, const std::string& cssClass = "line");
    void point(PlotPoint p, bool failing, const std::string& title = {});
    void label(PlotPoint p, const std::string& text, const std::string& cssClass = "note");
    // An event of one kind: a <g class="mark `cssClass`"> holding the shape
    // and `title`, with `key` as its data-key for a program reading the page.
    void mark(PlotPoint p, MarkShape shape, const std::string& cssClass, const std::string& title = {},
              const std::string& key = {});
    // What each mark means, stacked in the panel's lower right corner.
    void legend(const std::vector<LegendEntry>& entries);

    // The whole <svg> element, with role="img" and `title` as its name.
    std::string svg(const std::string& title) const;

private:
    double px(double x) const;
    double py(double y) const;
    // The shape about (x, y) in the drawing's pixels; a vertical line spans `height` there.
    std::string shape(MarkShape shape, double x, double y, double height) const;

    double width_;
    double height_;
    PlotRange x_;
    PlotRange y_;
    double left_;
    double right_;
    double top_;
    double bottom_;
    bool flat_ = false;
    std::string axes_;
    std::string body_;
};

} // namespace kx::check
