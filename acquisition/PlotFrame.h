#pragma once
// What the acquisition window's plots share: the four channels' colours and
// legend along the top, the card's input range up the left with its grid and
// a turned title, the time axis's labels and title along the bottom, on
// white. Each plot draws its own traces over it.
#include <QColor>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace kx::plotframe {

inline constexpr int kChannels = 4;
inline constexpr double kVoltMin = -5.0; // the card's whole input range, never rescaled
inline constexpr double kVoltMax = 5.0;
inline constexpr int kVoltTicks = 5; // labelled grid lines, both ends included

// Channel c's colour: four that stay apart on white and in grey print.
QColor traceColour(int c);
QString traceName(int c);

// The plotting area of a plot of `size`: room for the volt title and labels on
// the left, the legend above, the time labels and title below, and
// `rightReserve` pixels (half the widest time label) to the right.
QRect plotArea(const QSize& size, const QFontMetrics& fm, int rightReserve);

// White, the legend centred along the top of a plot `width` wide, the volt
// grid and labels, and both axes' titles.
void drawFrame(QPainter& p, int width, const QRect& plot, const QFontMetrics& fm, const QString& timeTitle);

// A vertical grid line at each fraction (0..1) of the plot's width with its
// label beneath; the lines at 0 and 1 frame the area.
struct TimeTick {
    double fraction;
    QString label;
};
void drawTimeGrid(QPainter& p, const QRect& plot, const QFontMetrics& fm, const std::vector<TimeTick>& ticks);

// Where the volt v is drawn on the plot.
double voltY(const QRect& plot, double v);

} // namespace kx::plotframe
