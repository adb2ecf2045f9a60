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
class QStaticText;

namespace kx::plotframe {

inline constexpr int kChannels = 4;
inline constexpr double kVoltMin = -5.0; // the card's whole input range, never rescaled
inline constexpr double kVoltMax = 5.0;
inline constexpr int kVoltTicks = 5; // labelled grid lines, both ends included

// Channel c's colour: four that stay apart on white and in grey print.
QColor traceColour(int c);
QString traceName(int c);
// The colour of the lines that frame the plotting area.
QColor frameColour();

// Pixels between the frame's top and bottom lines and the lines of the
// range's ends, so that a trace at the end of the range is seen inside it.
inline constexpr int kRangeInset = 3;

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
    const QStaticText* text = nullptr; // the label laid out beforehand, in place of `label`
};
void drawTimeGrid(QPainter& p, const QRect& plot, const QFontMetrics& fm, const std::vector<TimeTick>& ticks);

// Where volts are drawn on the plot: y = top - v x perVolt, the range's
// ends kRangeInset inside the frame.
struct VoltScale {
    double top = 0;     // y of 0 V
    double perVolt = 0; // pixels per volt
    double y(double v) const { return top - v * perVolt; }
};
VoltScale voltScale(const QRect& plot);
double voltY(const QRect& plot, double v);

// Inside the frame's lines: where the traces are drawn.
QRect traceClip(const QRect& plot);

} // namespace kx::plotframe
