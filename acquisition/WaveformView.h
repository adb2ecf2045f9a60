#pragma once
// The acquisition window's waveform: the newest block of each channel in
// volts against its time within the block, on fixed axes. Drawn with
// QPainter, so the windows need nothing of Qt beyond Core, Gui and Widgets.
#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

#include "acquisition/PlotFrame.h"
#include "acquisition/TickDrain.h"

namespace kx {

// Four traces over a grid, the legend above them, volts up the left and
// milliseconds along the bottom (the frame of PlotFrame). Everything but the
// traces is drawn once per size into a cached picture, so a repaint is that
// picture and four lines.
class WaveformView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kChannels = plotframe::kChannels;
    static constexpr double kVoltMin = plotframe::kVoltMin; // the card's whole input range, never rescaled
    static constexpr double kVoltMax = plotframe::kVoltMax;

    explicit WaveformView(QWidget* parent);

    // The colour of channel c's trace, for whatever else names the channel.
    static QColor traceColour(int c);
    static QString traceName(int c);

    // Channel c's trace: (ms within the block, volts) for each scan.
    const QList<QPointF>& points(int c) const { return traces_[static_cast<size_t>(c)]; }

    // The time axis spans one block, 0 to scans x 1000 / rate ms.
    double timeSpan() const { return timeSpan_; }
    void setBlockShape(int32_t scans, int32_t scanRate);

    // Rewrites the first `chans` traces (at most four) from the tables'
    // newest block, scan s at s x 1000 / rate ms and each code in volts, and
    // schedules one repaint.
    void showBlock(const ChannelTables& tables, int chans, int32_t scans, int32_t scanRate);

    // Empties the traces, as on a freshly opened window.
    void clear();

signals:
    // Once for each block shown (and each clear), whatever the channel count.
    void tracesReplaced();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawBackground();
    QPointF toPixel(const QPointF& p) const;

    std::array<QList<QPointF>, kChannels> traces_;
    double timeSpan_ = 1.0;
    QRect plot_;       // the plotting area inside the axes
    QPixmap background_; // legend, axes, labels and grid; empty when stale
    QPolygonF line_;   // reused from trace to trace
};

} // namespace kx
