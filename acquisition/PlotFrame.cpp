/*
 * Works out where a plot of volts against time sits in a widget and paints what surrounds the
 * traces: legend, volt grid, titles and time grid. plotArea() derives the rectangle from size and
 * font, and the other drawing and scaling functions take it, so that frame, grid and traces agree.
 * The right and bottom frame lines lie one pixel outside that rectangle. drawFrame() fills the
 * background, so it must run before drawTimeGrid() and the traces.
 */
#include "acquisition/PlotFrame.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStaticText>
#include <algorithm>

namespace kx::plotframe {
namespace {

const QColor kTraceColours[kChannels] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                                         QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e)};
constexpr int kMargin = 4;
const QColor kGridColour(0xe0, 0xe0, 0xe0);
const QColor kAxisColour(0x90, 0x90, 0x90);
const QColor kText(Qt::black);

QString voltLabel(double v) { return QString::number(v, 'f', 1); }

// Tick 0 is kVoltMax and tick kVoltTicks - 1 is kVoltMin, so the labels run from the top down.
double voltAt(int i) { return kVoltMax - i * (kVoltMax - kVoltMin) / (kVoltTicks - 1); }

// A one-pixel line from (x, top) down to (x, bottom), both ends included. On
// an untransformed device it is filled as a rectangle, the same pixels as a
// stroke at a fraction of the stroker's cost; the time grid is drawn anew on
// every repaint.
void verticalLine(QPainter& p, int x, int top, int bottom, const QColor& colour)
{
    if (p.deviceTransform().type() == QTransform::TxNone) {
        p.fillRect(x, top, 1, bottom - top + 1, colour);
        return;
    }
    p.setPen(colour);
    p.drawLine(x, top, x, bottom);
}

} // namespace

QColor traceColour(int c) { return kTraceColours[c]; }

QColor frameColour() { return kAxisColour; }

QString traceName(int c) { return QCoreApplication::translate("kx::PlotFrame", "通道%1").arg(c + 1); }

QRect plotArea(const QSize& size, const QFontMetrics& fm, int rightReserve)
{
    const int lineH = fm.height();
    int voltLabelW = 0;
    for (int i = 0; i < kVoltTicks; ++i) voltLabelW = std::max(voltLabelW, fm.horizontalAdvance(voltLabel(voltAt(i))));
    // Margin, turned volt title, gap, widest volt label, gap: with a line height of 16 and labels
    // 30 wide, 4 + 16 + 4 + 30 + 4 = 58. drawFrame() places its texts by the same offsets, so the
    // two must change together.
    const int left = kMargin + lineH + 4 + voltLabelW + 4;
    const int top = kMargin + lineH + 6 + lineH / 2;
    const int right = size.width() - kMargin - rightReserve - 1;
    const int bottom = size.height() - kMargin - lineH - 2 - lineH - 4;
    // A widget too small for its texts still gets an area two pixels wide and high, never an empty
    // or inverted one.
    return QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));
}

VoltScale voltScale(const QRect& plot)
{
    // kRangeInset pixels stay free above kVoltMax and below kVoltMin. The first value returned is
    // the y of 0 V.
    const double perVolt = (plot.height() - 2.0 * kRangeInset) / (kVoltMax - kVoltMin);
    return {plot.top() + kRangeInset + kVoltMax * perVolt, perVolt};
}

double voltY(const QRect& plot, double v) { return voltScale(plot).y(v); }

// Leaves out the frame lines at left, top, left + width and top + height, so that traces cannot
// paint over them.
QRect traceClip(const QRect& plot) { return QRect(plot.left() + 1, plot.top() + 1, plot.width() - 1, plot.height() - 1); }

void drawFrame(QPainter& p, int width, const QRect& plot, const QFontMetrics& fm, const QString& timeTitle)
{
    p.fillRect(QRect(0, 0, width, plot.bottom() + 4 * fm.height()), Qt::white);
    const int lineH = fm.height();

    // Legend, centred along the top: a swatch and the channel's name each.
    const int swatch = fm.ascent() * 2 / 3;
    // Starts at -12 to cancel the gap added after the last name, which would otherwise put the
    // legend off centre.
    int legendW = -12;
    for (int c = 0; c < kChannels; ++c) legendW += swatch + 4 + fm.horizontalAdvance(traceName(c)) + 12;
    int x = (width - legendW) / 2;
    const int legendMid = kMargin + lineH / 2;
    p.setPen(kText);
    for (int c = 0; c < kChannels; ++c) {
        p.fillRect(x, legendMid - swatch / 2, swatch, swatch, kTraceColours[c]);
        x += swatch + 4;
        p.drawText(QRect(x, kMargin, width, lineH), Qt::AlignLeft | Qt::AlignVCenter, traceName(c));
        x += fm.horizontalAdvance(traceName(c)) + 12;
    }

    // Volts: a grid line and a label at each tick, inside the frame's top and bottom lines.
    int voltLabelW = 0;
    for (int i = 0; i < kVoltTicks; ++i) voltLabelW = std::max(voltLabelW, fm.horizontalAdvance(voltLabel(voltAt(i))));
    p.setPen(kAxisColour);
    p.drawLine(plot.left(), plot.top(), plot.right() + 1, plot.top());
    p.drawLine(plot.left(), plot.top() + plot.height(), plot.right() + 1, plot.top() + plot.height());
    for (int i = 0; i < kVoltTicks; ++i) {
        const int gy = static_cast<int>(voltY(plot, voltAt(i)) + 0.5);
        p.setPen(kGridColour);
        p.drawLine(plot.left(), gy, plot.right() + 1, gy);
        p.setPen(kText);
        p.drawText(QRect(kMargin + lineH + 4, gy - lineH / 2, voltLabelW, lineH), Qt::AlignRight | Qt::AlignVCenter,
                   voltLabel(voltAt(i)));
    }

    p.drawText(QRect(plot.left(), plot.bottom() + 4 + lineH + 2, plot.width(), lineH), Qt::AlignCenter, timeTitle);
    p.save();
    p.translate(kMargin, plot.center().y());
    // After the turn, x runs up the widget and y to the right, so a box centred on x = 0 is
    // centred on the plot's height.
    p.rotate(-90);
    p.drawText(QRect(-plot.height() / 2, 0, plot.height(), lineH), Qt::AlignCenter,
               QCoreApplication::translate("kx::PlotFrame", "电压 (V)"));
    p.restore();
}

void drawTimeGrid(QPainter& p, const QRect& plot, const QFontMetrics& fm, const std::vector<TimeTick>& ticks)
{
    const int lineH = fm.height();
    for (const TimeTick& t : ticks) {
        // With left 58 and width 300, a fraction of 0.5 gives 208 and a fraction of 1 gives 358,
        // the right frame line just outside the rectangle.
        const int gx = plot.left() + static_cast<int>(t.fraction * plot.width() + 0.5);
        const bool edge = gx <= plot.left() || gx >= plot.left() + plot.width();
        if (edge) verticalLine(p, gx, plot.top(), plot.bottom() + 1, kAxisColour);
        else verticalLine(p, gx, plot.top() + 1, plot.bottom(), kGridColour); // between the frame's lines
        p.setPen(kText);
        // A tick with prepared text, as HistoryPlot supplies, ignores its label. drawStaticText()
        // takes a top left corner rather than a box, so the centring is worked out here.
        if (t.text) {
            const QSizeF size = t.text->size();
            p.drawStaticText(QPointF(gx - size.width() / 2, plot.bottom() + 4 + (lineH - size.height()) / 2), *t.text);
            continue;
        }
        const int tw = fm.horizontalAdvance(t.label);
        p.drawText(QRect(gx - tw / 2 - 1, plot.bottom() + 4, tw + 2, lineH), Qt::AlignCenter, t.label);
    }
    // The sides of the area, where no tick falls on them.
    verticalLine(p, plot.left(), plot.top(), plot.bottom() + 1, kAxisColour);
    verticalLine(p, plot.left() + plot.width(), plot.top(), plot.bottom() + 1, kAxisColour);
}

} // namespace kx::plotframe
