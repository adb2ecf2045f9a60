#include "acquisition/HistoryView.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStaticText>
#include <QEvent>
#include <QPen>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "acquisition/PlotFrame.h"
#include "ui/Twips.h"

namespace kx {
namespace {

// How much of a channel's colour its band of the column's lowest and highest means takes.
constexpr int kBandAlpha = 70;

// A time step of round seconds that puts five or six labels on the span.
// x rounded to the nearest pixel, halves away from zero, as std::lround does
// (without its call: a paint rounds every point of the span).
int roundedColumn(double x)
{
    int c = static_cast<int>(x); // towards zero
    const double rest = x - c;   // exact
    if (rest >= 0.5) ++c;
    else if (rest <= -0.5) --c;
    return c;
}

double timeStep(double span)
{
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
        if (step >= span / 6.0) return step;
    return span / 5.0;
}

// The view's own layout, in twips: the plot as tall as the waveform beside
// it, then the caption, the span selector and the note beneath.
constexpr int kPlotHeight = 3000;
constexpr int kRowTop = 3060;
constexpr int kRowHeight = 228;
constexpr int kRowStep = 240;

} // namespace

HistoryPlot::HistoryPlot(const MeanHistory& history, QWidget* parent) : QWidget(parent), history_(history)
{
    setObjectName(QStringLiteral("plotHistory"));
    setAttribute(Qt::WA_OpaquePaintEvent); // paints every pixel itself
    setFocusPolicy(Qt::NoFocus);
    measure();
}

void HistoryPlot::setSpan(double seconds)
{
    span_ = seconds;
    labels_.clear();
    update();
}

void HistoryPlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    measure();
}

void HistoryPlot::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) measure();
    QWidget::changeEvent(event);
}

void HistoryPlot::measure()
{
    // What a paint needs of the font and the size, worked out when they change.
    const QFontMetrics fm = fontMetrics();
    area_ = QRectF(plotframe::plotArea(size(), fm, fm.horizontalAdvance(QStringLiteral("600")) / 2));
    frame_ = QPixmap();
    labels_.clear();
}

const QStaticText& HistoryPlot::timeLabel(int seconds)
{
    // The labels of the seconds on the axis move with the time; each is laid out once.
    if (labels_.size() > 64) labels_.clear();
    auto [it, added] = labels_.try_emplace(seconds);
    if (added) {
        it->second.setText(QString::number(seconds));
        it->second.setTextFormat(Qt::PlainText);
        it->second.prepare(QTransform(), font());
    }
    return it->second;
}

double HistoryPlot::leftTime() const { return std::max(0.0, history_.endTime() - span_); }

QPointF HistoryPlot::toPixels(double t, double v) const
{
    const QRectF a = plotArea();
    const double x = a.left() + (t - leftTime()) / span_ * a.width();
    return {x, plotframe::voltY(a.toRect(), v)};
}

void HistoryPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF area = area_;
    // What does not move with the time is drawn once per size, not per tick.
    if (frame_.isNull() || frame_.size() != size() * devicePixelRatioF()) {
        frame_ = QPixmap(size() * devicePixelRatioF());
        frame_.setDevicePixelRatio(devicePixelRatioF());
        frame_.fill(Qt::white);
        QPainter f(&frame_);
        f.setFont(font());
        plotframe::drawFrame(f, width(), area.toRect(), fontMetrics(), tr("时间 (s)"));
    }
    p.drawPixmap(0, 0, frame_);
    drawTimeAxis(p, area);
    p.setClipRect(plotframe::traceClip(area.toRect()));
    drawTraces(p, area);
}

void HistoryPlot::drawTimeAxis(QPainter& p, const QRectF& area)
{
    // Seconds since Start, at round steps that move with the time.
    const double step = timeStep(span_);
    const double from = leftTime();
    ticks_.clear();
    for (double t = std::ceil(from / step) * step; t <= from + span_ + 1e-9; t += step)
        ticks_.push_back({(t - from) / span_, QString(), &timeLabel(static_cast<int>(std::lround(t)))});
    plotframe::drawTimeGrid(p, area.toRect(), fontMetrics(), ticks_);
}

void HistoryPlot::drawTraces(QPainter& p, const QRectF& area)
{
    const double from = leftTime();
    const std::vector<MeanHistory::Run> runs = history_.runs(from, from + span_);
    const double xScale = area.width() / span_;
    const plotframe::VoltScale volts = plotframe::voltScale(area.toRect());
    // Where each point is drawn, worked out in one pass over the ring for
    // all the channels: its x, the column of pixels it falls in, and each
    // channel's y (at k x kChannels + channel).
    constexpr size_t kChannels = MeanHistory::kChannels;
    const int chans = std::min(history_.channels(), MeanHistory::kChannels);
    const size_t firstPoint = runs.empty() ? 0 : runs.front().first;
    const size_t points = runs.empty() ? 0 : runs.back().last - firstPoint;
    xs_.resize(points);
    columns_.resize(points);
    ys_.resize(points * kChannels);
    for (size_t k = 0; k < points; ++k) {
        const MeanHistory::Point& pt = history_.at(firstPoint + k);
        const double x = area.left() + (pt.t - from) * xScale;
        xs_[k] = x;
        columns_[k] = roundedColumn(x);
        for (size_t c = 0; c < static_cast<size_t>(chans); ++c) ys_[k * kChannels + c] = volts.y(pt.volts[c]);
    }
    // More points than pixels across: each column of pixels is drawn as a
    // pale band from the lowest to the highest mean that falls in it, and a
    // line through the columns' averages over every channel's band, so that
    // channels at nearly the same level each still show.
    const size_t columns = static_cast<size_t>(area.width());
    size_t used = 0;
    for (int c = 0; c < chans; ++c) {
        const double* ys = ys_.data() + c;
        for (const MeanHistory::Run& run : runs) {
            if (used == strokes_.size()) strokes_.emplace_back();
            Stroke& s = strokes_[used++];
            s.channel = c;
            s.band.clear();
            s.line.clear();
            const size_t first = run.first - firstPoint, last = run.last - firstPoint;
            if (last - first <= 2 * columns) {
                s.line.resize(static_cast<qsizetype>(last - first));
                QPointF* out = s.line.data();
                for (size_t k = first; k < last; ++k) *out++ = QPointF(xs_[k], ys[k * kChannels]);
                continue;
            }
            // The columns' figures first, with no call inside the loop, so
            // that they stay in registers from point to point.
            columnFigures_.resize(last - first);
            ColumnFigures* figures = columnFigures_.data();
            const int* cols = columns_.data();
            size_t n = 0;
            int column = cols[first], count = 1;
            double lo = ys[first * kChannels], hi = lo, sum = lo;
            for (size_t k = first + 1; k < last; ++k) {
                const double y = ys[k * kChannels];
                if (cols[k] != column) {
                    figures[n++] = {column, lo, hi, sum / count};
                    column = cols[k];
                    lo = hi = sum = y;
                    count = 1;
                } else {
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                    sum += y;
                    ++count;
                }
            }
            figures[n++] = {column, lo, hi, sum / count};
            s.band.resize(static_cast<qsizetype>(2 * n));
            s.line.resize(static_cast<qsizetype>(n));
            QPointF* band = s.band.data();
            QPointF* line = s.line.data();
            for (size_t i = 0; i < n; ++i) {
                const auto x = static_cast<double>(figures[i].column);
                band[2 * i] = QPointF(x, figures[i].lo);
                band[2 * i + 1] = QPointF(x, figures[i].hi);
                line[i] = QPointF(x, figures[i].mean);
            }
        }
    }
    for (size_t i = 0; i < used; ++i) {
        if (strokes_[i].band.isEmpty()) continue;
        QColor pale = plotframe::traceColour(strokes_[i].channel);
        pale.setAlpha(kBandAlpha);
        p.setPen(QPen(pale, 1.0));
        p.drawPolyline(strokes_[i].band);
    }
    for (size_t i = 0; i < used; ++i) {
        const QPolygonF& line = strokes_[i].line;
        p.setPen(QPen(plotframe::traceColour(strokes_[i].channel), 1.0));
        if (line.size() == 1)
            p.drawPoint(line.front()); // a lone block between two gaps
        else
            p.drawPolyline(line);
    }
}

HistoryView::HistoryView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyView"));
    plot_ = new HistoryPlot(history_, this);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblHistoryTitle = label("lblHistoryTitle", tr("各通道平均值历史（每个数据块一点）"));
    lblHistorySpan = label("lblHistorySpan", tr("显示时长:"));
    lblHistoryNote = label("lblHistoryNote", tr("曲线断开处：数据块丢失"));

    cboHistorySpan = new QComboBox(this);
    cboHistorySpan->setObjectName(QStringLiteral("cboHistorySpan"));
    cboHistorySpan->addItems({tr("10 秒"), tr("60 秒"), tr("10 分钟")});
    cboHistorySpan->setCurrentIndex(1);
    // Reached by Tab after the window's designed buttons and 记录.
    cboHistorySpan->setFocusPolicy(Qt::TabFocus);
    cboHistorySpan->setAccessibleName(tr("显示时长"));
    plot_->setSpan(kSpans[1]);
    connect(cboHistorySpan, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(std::size(kSpans))) plot_->setSpan(kSpans[i]);
    });
}

void HistoryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    auto row = [this, w](QWidget* c, int left, int top, int widthTwips, int height) {
        const QRect r = twipsRect(this, left, top, widthTwips, height);
        c->setGeometry(r.x(), r.y(), widthTwips > 0 ? r.width() : std::max(0, w - r.x()), r.height());
    };
    row(plot_, 0, 0, 0, kPlotHeight);
    row(lblHistoryTitle, 120, kRowTop, 0, kRowHeight);
    const int spanLeft = 120, spanCaption = 900, spanBox = 1200;
    row(lblHistorySpan, spanLeft, kRowTop + kRowStep + 60, spanCaption, kRowHeight);
    row(cboHistorySpan, spanLeft + spanCaption, kRowTop + kRowStep, spanBox, 336);
    row(lblHistoryNote, 120, kRowTop + 2 * kRowStep + 180, 0, kRowHeight);
}

void HistoryView::start(double blockSeconds, int chans)
{
    history_.start(blockSeconds, chans);
    refresh();
}

void HistoryView::clear()
{
    history_.clear();
    refresh();
}

void HistoryView::refresh() { plot_->update(); }

} // namespace kx
