#pragma once
// The acquisition window's history of the channel means: each channel's mean
// of every block since Start against time, over the last 10 s, 60 s or
// 10 minutes, with a break in the line where blocks were lost. Fed from the
// blocks the tick has drained already; it never calls the driver.
#include <QPixmap>
#include <QPolygonF>
#include <QStaticText>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "acquisition/HistoryColumns.h"
#include "acquisition/MeanHistory.h"
#include "acquisition/PlotFrame.h"

class QComboBox;
class QPainter;
class QLabel;

namespace kx {

// The plot itself: time since Start across, volts up, on fixed axes.
class HistoryPlot : public QWidget {
    Q_OBJECT
public:
    HistoryPlot(const MeanHistory& history, QWidget* parent);

    void setSpan(double seconds);
    double span() const { return span_; }

    // The time at the plot's left edge: the span ends at the newest block,
    // and until the span has passed it starts at Start.
    double leftTime() const;

    // Where the time t and the voltage v are drawn, in the widget's pixels.
    QPointF toPixels(double t, double v) const;
    QRectF plotArea() const { return area_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();
    const QStaticText& timeLabel(int seconds);
    void drawTimeAxis(QPainter& p, const QRectF& area);
    void drawTraces(QPainter& p, const QRectF& area);

    const MeanHistory& history_;
    double span_ = 60.0;
    // A channel's run of points as drawn: its band of the columns' lowest
    // and highest means where the points are denser than the pixels, and
    // its line. Kept from paint to paint, so that their memory is reused.
    struct Stroke {
        int channel = 0;
        QPolygonF band;
        QPolygonF line;
    };
    std::vector<Stroke> strokes_;
    // The columns of one run, for all four channels; kept, as the strokes are.
    std::vector<HistoryColumn> columns_;
    QRectF area_;    // the plotting area at this size and font
    QPixmap frame_;  // the background, the volt axis and the legend, at this size
    // The frame with the time axis from axisFrom_ over axisSpan_, while the
    // axis stands still; the left time and span of the last paint.
    QPixmap axisFrame_;
    double axisFrom_ = -1, axisSpan_ = 0;
    double lastFrom_ = -1, lastSpan_ = 0;
    std::vector<plotframe::TimeTick> ticks_;
    std::map<int, QStaticText> labels_; // the time axis's labels, by second
};

class HistoryView : public QWidget {
    Q_OBJECT
public:
    // The spans offered, in seconds; the second is shown at first.
    static constexpr double kSpans[] = {10.0, 60.0, 600.0};

    // Narrower than this (twips) the plot is not worth showing.
    static constexpr int kMinimumWidth = 2400;

    explicit HistoryView(QWidget* parent);

    // A new run from Start: blocks of `blockSeconds`, `chans` channels.
    void start(double blockSeconds, int chans);
    // Nothing to show, as on a freshly opened window.
    void clear();

    // One tick's blocks: how many arrive by when (see MeanHistory), those
    // lost before the tick's distinct blocks, then each distinct block in
    // turn, then refresh() once.
    void beginTick(int64_t blocks, double elapsed, bool aheadOfClock)
    {
        history_.beginTick(blocks, elapsed, aheadOfClock);
    }
    void addLost(int64_t blocks) { history_.addLost(blocks); }
    void addBlock(const int16_t* samples, int32_t scans) { history_.addBlock(samples, scans); }
    // Redraws at the next paint.
    void refresh();

    const MeanHistory& history() const { return history_; }
    const HistoryPlot& plot() const { return *plot_; }

protected:
    // Its own controls take its width; their heights and rows are in twips.
    void resizeEvent(QResizeEvent* event) override;

private:
    MeanHistory history_;
    HistoryPlot* plot_ = nullptr;
    QLabel* lblHistoryTitle = nullptr;
    QLabel* lblHistorySpan = nullptr;
    QComboBox* cboHistorySpan = nullptr;
    QLabel* lblHistoryNote = nullptr;
};

} // namespace kx
