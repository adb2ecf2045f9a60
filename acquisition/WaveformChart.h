#pragma once
// The acquisition window's waveform: the newest block of each channel in
// volts against its time within the block, on fixed axes.
#include <QCoreApplication>
#include <QColor>
#include <QList>
#include <QPointF>
#include <array>
#include <cstdint>

#include "acquisition/TickDrain.h"

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
class QWidget;

namespace kx {

class WaveformChart {
    Q_DECLARE_TR_FUNCTIONS(kx::WaveformChart)

public:
    static constexpr int kChannels = 4;

    explicit WaveformChart(QWidget* parent);

    // The colour of channel c's trace, for whatever else names the channel.
    static QColor traceColour(int c);

    QChartView* view() const { return view_; }
    QLineSeries* series(int c) const { return series_[static_cast<size_t>(c)]; }

    // The time axis spans one block: scans x 1000 / rate ms.
    void setBlockShape(int32_t scans, int32_t scanRate);

    // Draws the first `chans` channels (at most four) of the tables' newest
    // block: scan s at s x 1000 / rate ms, each code in volts.
    void showBlock(const ChannelTables& tables, int chans, int32_t scans, int32_t scanRate);

    // Empties the traces, as on a freshly opened window.
    void clear();

private:
    QChartView* view_ = nullptr;
    QChart* chart_ = nullptr;
    QValueAxis* timeAxis_ = nullptr;
    QValueAxis* voltAxis_ = nullptr;
    std::array<QLineSeries*, kChannels> series_{};
    QList<QPointF> points_; // reused from tick to tick
};

} // namespace kx
