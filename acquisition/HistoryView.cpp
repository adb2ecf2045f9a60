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
#include <array>
#include <cmath>

#include "acquisition/HistoryColumns.h"
#include "acquisition/PlotFrame.h"
#include "ui/Twips.h"

namespace kx {
namespace {

// How much of a channel's colour its band of the column's lowest and highest means takes.
constexpr int kBandAlpha = 70;

// A time step of round seconds that puts five or six labels on the span.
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
    axisFrame_ = QPixmap();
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
        axisFrame_ = QPixmap();
    }
    // Until the span has passed, the time axis stands still: once it has
    // stood for two paints, it is kept with the frame.
    const double from = leftTime();
    if (axisFrame_.isNull() || axisFrom_ != from || axisSpan_ != span_) {
        if (lastFrom_ == from && lastSpan_ == span_) {
            axisFrame_ = frame_.copy();
            axisFrame_.setDevicePixelRatio(frame_.devicePixelRatio());
            QPainter a(&axisFrame_);
            a.setFont(font());
            drawTimeAxis(a, area);
            axisFrom_ = from;
            axisSpan_ = span_;
        } else {
            axisFrame_ = QPixmap();
        }
    }
    lastFrom_ = from;
    lastSpan_ = span_;
    if (!axisFrame_.isNull()) {
        p.drawPixmap(0, 0, axisFrame_);
    } else {
        p.drawPixmap(0, 0, frame_);
        drawTimeAxis(p, area);
    }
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
    const plotframe::VoltScale volts = plotframe::voltScale(area.toRect());
    const HistoryPlacement at{area.left(), from, area.width() / span_, volts.top, volts.perVolt};
    // More points than pixels across: each column of pixels is drawn as a
    // pale band from the lowest to the highest mean that falls in it, and a
    // line through the columns' averages over every channel's band, so that
    // channels at nearly the same level each still show.
    //
    // Each run's points are placed in one pass for all four channels (those
    // not acquired are placed and not drawn), and its strokes are kept
    // channel by channel, run by run.
    constexpr size_t kLanes = MeanHistory::kChannels;
    const auto chans = static_cast<size_t>(std::clamp(history_.channels(), 0, MeanHistory::kChannels));
    const size_t columns = static_cast<size_t>(area.width());
    const size_t used = chans * runs.size();
    if (strokes_.size() < used) strokes_.resize(used);
    for (size_t r = 0; r < runs.size(); ++r) {
        const MeanHistory::Run& run = runs[r];
        const size_t points = run.last - run.first;
        std::array<Stroke*, kLanes> strokes{};
        for (size_t c = 0; c < chans; ++c) {
            strokes[c] = &strokes_[c * runs.size() + r];
            strokes[c]->channel = static_cast<int>(c);
            strokes[c]->band.clear();
            strokes[c]->line.clear();
        }
        if (!thinnedToColumns(points, columns)) {
            std::array<QPointF*, kLanes> out{};
            for (size_t c = 0; c < chans; ++c) {
                strokes[c]->line.resize(static_cast<qsizetype>(points));
                out[c] = strokes[c]->line.data();
            }
            for (size_t i = run.first; i < run.last; ++i) {
                const MeanHistory::Point& pt = history_.at(i);
                const double x = at.x(pt.t);
                for (size_t c = 0; c < chans; ++c) *out[c]++ = QPointF(x, at.y(pt.volts[c]));
            }
            continue;
        }
        const std::span<const HistoryColumn> figures = historyColumns(history_, run, at, columns_);
        const size_t n = figures.size();
        for (size_t c = 0; c < chans; ++c) {
            Stroke& s = *strokes[c];
            s.band.resize(static_cast<qsizetype>(2 * n));
            s.line.resize(static_cast<qsizetype>(n));
            QPointF* band = s.band.data();
            QPointF* line = s.line.data();
            for (size_t k = 0; k < n; ++k) {
                const auto cx = static_cast<double>(figures[k].column);
                band[2 * k] = QPointF(cx, figures[k].lo[c]);
                band[2 * k + 1] = QPointF(cx, figures[k].hi[c]);
                line[k] = QPointF(cx, figures[k].mean[c]);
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
