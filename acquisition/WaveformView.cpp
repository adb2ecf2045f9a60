/*
 * Draws the newest block as polylines over a cached picture of frame, grid and labels.
 * setBlockShape sets the time span and showBlock rewrites the points in milliseconds and volts;
 * neither draws, they only schedule a repaint. paintEvent rebuilds the picture when it is stale,
 * which also sets plot_, and then maps the stored points to pixels through plot_ and timeSpan_. A
 * new size or font therefore needs no new data.
 */
#include "acquisition/WaveformView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

#include "acquisition/PlotFrame.h"
#include "common/Volts.h"

namespace kx {
namespace {

constexpr int kTicks = 5; // labelled grid lines along the time axis, both ends included

double blockMs(int32_t scans, int32_t scanRate)
{
    // 1000 scans at 10000 per second give 100 ms. A rate of zero or less gives 0, so nothing is
    // divided by it.
    return scanRate > 0 ? static_cast<double>(scans) * 1000.0 / scanRate : 0.0;
}

QString timeLabel(double ms) { return QString::number(ms, 'g', 4); }

} // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartWave"));
    // Only the window's buttons take the focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // the background picture covers every pixel
    for (QList<QPointF>& t : traces_) t.reserve(ChannelTables::kSamples);
    line_.reserve(ChannelTables::kSamples);
}

QString WaveformView::traceName(int c) { return plotframe::traceName(c); }

QColor WaveformView::traceColour(int c) { return plotframe::traceColour(c); }

void WaveformView::setBlockShape(int32_t scans, int32_t scanRate)
{
    const double ms = blockMs(scans, scanRate);
    // An empty block still gets a span of 1 ms, because toPixel divides by timeSpan_.
    const double span = ms > 0 ? ms : 1.0;
    if (span == timeSpan_) return;
    timeSpan_ = span;
    background_ = QPixmap();
    update();
}

void WaveformView::showBlock(const ChannelTables& tables, int chans, int32_t scans, int32_t scanRate)
{
    // Traces from `shown` up keep the points they had; clear() is what empties them.
    const int shown = std::clamp(chans, 0, kChannels);
    const int32_t n = std::clamp(scans, 0, ChannelTables::kSamples);
    for (int c = 0; c < shown; ++c) {
        QList<QPointF>& t = traces_[static_cast<size_t>(c)];
        t.resize(n);
        // Taken once before the loop: data() detaches the list if a copy shares it, and the writes
        // then go straight to memory.
        QPointF* p = t.data();
        for (int32_t s = 0; s < n; ++s)
            p[s] = QPointF(scanRate > 0 ? s * 1000.0 / scanRate : 0.0,
                           static_cast<double>(codeToVolts(static_cast<int32_t>(tables.sample(c, s)))));
    }
    update();
    emit tracesReplaced();
}

void WaveformView::clear()
{
    for (QList<QPointF>& t : traces_) t.clear();
    update();
    emit tracesReplaced();
}

void WaveformView::resizeEvent(QResizeEvent* event)
{
    background_ = QPixmap();
    QWidget::resizeEvent(event);
}

void WaveformView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        background_ = QPixmap();
        update();
    }
    QWidget::changeEvent(event);
}

QPointF WaveformView::toPixel(const QPointF& p) const
{
    return QPointF(plot_.left() + p.x() / timeSpan_ * plot_.width(), plotframe::voltY(plot_, p.y()));
}

void WaveformView::drawBackground()
{
    const qreal dpr = devicePixelRatioF();
    background_ = QPixmap(size() * dpr);
    background_.setDevicePixelRatio(dpr);
    background_.fill(Qt::white);

    // The frame the history plot shares, with a fixed time axis of one block.
    QPainter p(&background_);
    p.setFont(font());
    const QFontMetrics fm(font());
    plot_ = plotframe::plotArea(size(), fm, fm.horizontalAdvance(timeLabel(timeSpan_)) / 2);
    plotframe::drawFrame(p, width(), plot_, fm, tr("时间 (ms)"));
    std::vector<plotframe::TimeTick> ticks;
    for (int i = 0; i < kTicks; ++i) {
        // Five ticks give the fractions 0, 0.25, 0.5, 0.75 and 1; a 100 ms block is labelled 0,
        // 25, 50, 75 and 100.
        const double f = static_cast<double>(i) / (kTicks - 1);
        ticks.push_back({f, timeLabel(f * timeSpan_)});
    }
    plotframe::drawTimeGrid(p, plot_, fm, ticks);
}

void WaveformView::paintEvent(QPaintEvent*)
{
    // The same product as in drawBackground, so both round alike; a move to a screen of another
    // pixel ratio changes it and rebuilds the picture. plot_ can be relied on only after this
    // line.
    if (background_.isNull() || background_.size() != size() * devicePixelRatioF()) drawBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.setClipRect(plotframe::traceClip(plot_));
    for (int c = 0; c < kChannels; ++c) {
        const QList<QPointF>& t = traces_[static_cast<size_t>(c)];
        if (t.isEmpty()) continue;
        line_.resize(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) line_[i] = toPixel(t[i]);
        p.setPen(QPen(traceColour(c), 1.0));
        p.drawPolyline(line_);
    }
}

} // namespace kx
