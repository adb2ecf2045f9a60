/*
 * Draws one block of samples as up to four voltage traces over time in a Qt chart. The constructor
 * builds the chart, its axes and one line series per channel, which are then reused for every
 * block. setBlockShape() fits the time axis to a block's length, while showBlock() only replaces
 * the points, so the shape has to be set whenever the scan count or rate changes.
 */
#include "acquisition/WaveformChart.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>

#include "common/Volts.h"

namespace kx {
namespace {

// Four traces that stay apart on a white chart and in grey print.
const QColor kTraceColours[WaveformChart::kChannels] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e)};

// A block's length in milliseconds: 500 scans at 1000 per second give 500. A rate of zero or less
// gives 0, which avoids the division.
double blockMs(int32_t scans, int32_t scanRate)
{
    return scanRate > 0 ? static_cast<double>(scans) * 1000.0 / scanRate : 0.0;
}

} // namespace

// c must be 0 to kChannels - 1; the index is not checked.
QColor WaveformChart::traceColour(int c) { return kTraceColours[c]; }

WaveformChart::WaveformChart(QWidget* parent)
{
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation); // every tick is drawn as it comes
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignTop);
    QFont small = parent->font();
    chart_->legend()->setFont(small);

    timeAxis_ = new QValueAxis;
    timeAxis_->setTitleText(tr("时间 (ms)"));
    timeAxis_->setLabelFormat(QStringLiteral("%.0f"));
    timeAxis_->setTickCount(5);
    voltAxis_ = new QValueAxis;
    voltAxis_->setTitleText(tr("电压 (V)"));
    voltAxis_->setRange(-5.0, 5.0); // the card's whole input range, never rescaled
    voltAxis_->setLabelFormat(QStringLiteral("%.1f"));
    // Five ticks over -5 to 5 V fall every 2.5 V, which one decimal shows exactly.
    voltAxis_->setTickCount(5);
    for (QValueAxis* a : {timeAxis_, voltAxis_}) {
        a->setLabelsFont(small);
        a->setTitleFont(small);
    }
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(voltAxis_, Qt::AlignLeft);

    for (int c = 0; c < kChannels; ++c) {
        auto* s = new QLineSeries;
        s->setName(tr("通道%1").arg(c + 1));
        s->setPen(QPen(traceColour(c), 1.0));
        chart_->addSeries(s);
        // An axis can be attached only when series and axis both belong to the chart, hence
        // addAxis() and addSeries() come first.
        s->attachAxis(timeAxis_);
        s->attachAxis(voltAxis_);
        series_[static_cast<size_t>(c)] = s;
    }

    view_ = new QChartView(chart_, parent); // takes the chart
    view_->setObjectName(QStringLiteral("chartWave"));
    // Only the window's buttons take the focus; the view's viewport would too.
    view_->setFocusPolicy(Qt::NoFocus);
    view_->viewport()->setFocusPolicy(Qt::NoFocus);
    view_->setRenderHint(QPainter::Antialiasing, false);
    setBlockShape(0, 0);
}

void WaveformChart::setBlockShape(int32_t scans, int32_t scanRate)
{
    const double ms = blockMs(scans, scanRate);
    // Without a valid length the axis spans 0 to 1 ms, as an empty range could not be scaled.
    timeAxis_->setRange(0.0, ms > 0 ? ms : 1.0);
}

void WaveformChart::showBlock(const ChannelTables& tables, int chans, int32_t scans, int32_t scanRate)
{
    const int shown = std::clamp(chans, 0, kChannels);
    const int32_t n = std::clamp(scans, 0, ChannelTables::kSamples);
    for (int c = 0; c < shown; ++c) {
        // One buffer serves all channels in turn. Sample s lies at s * 1000 / scanRate ms, so the
        // last of 500 scans at 1000 per second is at 499, one scan short of the axis end.
        points_.resize(n);
        QPointF* p = points_.data();
        for (int32_t s = 0; s < n; ++s)
            p[s] = QPointF(scanRate > 0 ? s * 1000.0 / scanRate : 0.0,
                           static_cast<double>(codeToVolts(static_cast<int32_t>(tables.sample(c, s)))));
        // replace() swaps the whole trace with one change signal, where appending would signal
        // every point. Series from `shown` upwards keep their old points.
        series_[static_cast<size_t>(c)]->replace(points_);
    }
}

void WaveformChart::clear()
{
    // Only the points go; series, legend and axis ranges stay for the next block.
    for (QLineSeries* s : series_) s->clear();
}

} // namespace kx
