/*
 * Copies a real window into plain widgets whose plots only paint what was worked out beforehand.
 * BareWindow walks the real window's children once and creates a matching label, button, box,
 * frame or bare plot. Then record() takes label texts and waveform pixels from the real window,
 * and showTick() puts them on the copy and schedules both plots' repaint. Labels are matched by
 * position, so copyChildren and collectLabels must walk the children in the same order.
 * BareHistory is computed in its constructor and stays the same from tick to tick.
 */
#include "bench/BareWidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "acquisition/HistoryView.h"
#include "acquisition/WaveformView.h"

namespace kx::bench {
namespace {

constexpr int kBandAlpha = 70;

// The seconds between the history's time labels, as the plot steps them.
double timeStep(double span)
{
    // The first step that gives at most six intervals: a span of 45 s needs at least 7.5, so 10 is
    // taken. Spans over 3600 s run past the list and get five equal parts.
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0})
        if (step >= span / 6.0) return step;
    return span / 5.0;
}

QString waveTimeLabel(double ms) { return QString::number(ms, 'g', 4); }

// Shared by BareWave's constructor and record(), so that recorded pixels fall inside the frame the
// copy draws.
QRect waveArea(const QSize& size, const QFontMetrics& fm, double spanMs)
{
    return plotframe::plotArea(size, fm, fm.horizontalAdvance(waveTimeLabel(spanMs)) / 2);
}

// A widget that is neither a plot nor a control: copied as a plain widget
// with copies of its children.
bool isContainer(const QWidget& w)
{
    // Must rule out the same types as the branches of copyChildren, whose last branch asserts it.
    // QLabel needs no test of its own, being a QFrame.
    return !qobject_cast<const WaveformView*>(&w) && !qobject_cast<const HistoryPlot*>(&w) &&
           !qobject_cast<const QFrame*>(&w) && !qobject_cast<const QPushButton*>(&w) &&
           !qobject_cast<const QComboBox*>(&w);
}

// The labels of `w` and of the containers inside it, in the order both the
// copy and the recording walk them.
void collectLabels(const QWidget& w, std::vector<const QLabel*>& out)
{
    for (const QObject* o : w.children()) {
        const auto* c = qobject_cast<const QWidget*>(o);
        if (!c || c->isWindow()) continue;
        if (const auto* l = qobject_cast<const QLabel*>(c)) out.push_back(l);
        else if (isContainer(*c)) collectLabels(*c, out);
    }
}

} // namespace

BareHistory::BareHistory(const MeanHistory& h, double span, bool linesOnly, const QRect& geometry, QWidget* parent)
    : QWidget(parent), linesOnly_(linesOnly)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(geometry);
    area_ = plotframe::plotArea(size(), fontMetrics(), fontMetrics().horizontalAdvance(QStringLiteral("600")) / 2);
    clip_ = plotframe::traceClip(area_);
    const plotframe::VoltScale volts = plotframe::voltScale(area_);
    // A history shorter than the span starts at 0 and leaves the right part of the axis empty.
    const double from = std::max(0.0, h.endTime() - span);
    const double step = timeStep(span);
    // With span 60 and end time 95, from is 35 and step 10, so labels start at ceil(3.5) x 10 = 40
    // and end at 90. The 1e-9 keeps a label on the right edge that rounding would push out.
    for (double t = std::ceil(from / step) * step; t <= from + span + 1e-9; t += step)
        ticks_.push_back({(t - from) / span, QString::number(std::lround(t))});
    const auto columns = static_cast<size_t>(area_.width());
    for (int c = 0; c < h.channels(); ++c)
        for (const MeanHistory::Run& run : h.runs(from, from + span)) {
            // One stroke per channel and run, so no line is drawn across the gap between two runs.
            Stroke s{c, {}, {}};
            // More than two samples per pixel column: at 500 pixels, from 1001 samples up.
            const bool dense = run.last - run.first > 2 * columns;
            for (size_t i = run.first; i < run.last; ++i) {
                const double x = area_.left() + (h.at(i).t - from) * area_.width() / span;
                const double y = volts.y(h.at(i).volts[static_cast<size_t>(c)]);
                if (!dense) {
                    s.line << QPointF(x, y);
                    continue;
                }
                const double col = std::round(x);
                // First sample of a column: the line keeps this one alone, while the band gets two
                // points that later samples spread to the smallest and largest y. Samples at y 40,
                // 37 and 44 leave 40 in the line, and 37 and 44 in the band.
                if (s.line.isEmpty() || s.line.back().x() != col) {
                    s.band << QPointF(col, y) << QPointF(col, y);
                    s.line << QPointF(col, y);
                } else {
                    s.band[s.band.size() - 2].ry() = std::min(s.band[s.band.size() - 2].y(), y);
                    s.band.back().ry() = std::max(s.band.back().y(), y);
                }
            }
            strokes_.push_back(s);
        }
}

void BareHistory::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!linesOnly_) {
        plotframe::drawFrame(p, width(), area_, fontMetrics(), QStringLiteral("时间 (s)"));
        plotframe::drawTimeGrid(p, area_, fontMetrics(), ticks_);
    }
    p.setClipRect(clip_);
    // The bands of all strokes come first, so that no pale band covers a line.
    for (const Stroke& s : strokes_) {
        if (s.band.isEmpty()) continue;
        QColor pale = plotframe::traceColour(s.channel);
        pale.setAlpha(kBandAlpha);
        p.setPen(QPen(pale, 1.0));
        p.drawPolyline(s.band);
    }
    for (const Stroke& s : strokes_) {
        p.setPen(QPen(plotframe::traceColour(s.channel), 1.0));
        p.drawPolyline(s.line);
    }
}

BareWave::BareWave(double spanMs, bool linesOnly, const QRect& geometry, QWidget* parent)
    : QWidget(parent), linesOnly_(linesOnly)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(geometry);
    area_ = waveArea(size(), fontMetrics(), spanMs);
    for (int i = 0; i < 5; ++i) ticks_.push_back({i / 4.0, waveTimeLabel(i / 4.0 * spanMs)});
}

void BareWave::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!linesOnly_) {
        plotframe::drawFrame(p, width(), area_, fontMetrics(), QStringLiteral("时间 (ms)"));
        plotframe::drawTimeGrid(p, area_, fontMetrics(), ticks_);
    }
    if (!lines_) return;
    p.setClipRect(plotframe::traceClip(area_));
    for (size_t c = 0; c < lines_->size(); ++c) {
        p.setPen(QPen(plotframe::traceColour(static_cast<int>(c)), 1.0));
        p.drawPolyline((*lines_)[c]);
    }
}

BareWindow::BareWindow(const QWidget& real, const MeanHistory& history, double span, bool linesOnly)
    : linesOnly_(linesOnly)
{
    // Set before the children are made: they inherit the font, and the plots work out their areas
    // from its metrics.
    setFont(real.font());
    setFixedSize(real.size());
    copyChildren(real, this, history, span);
}

void BareWindow::copyChildren(const QWidget& from, QWidget* to, const MeanHistory& history, double span)
{
    for (const QObject* o : from.children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow()) continue;
        QWidget* copy = nullptr;
        if (const auto* wave = qobject_cast<const WaveformView*>(w)) {
            wave_ = new BareWave(wave->timeSpan(), linesOnly_, wave->geometry(), to);
            copy = wave_;
        } else if (qobject_cast<const HistoryPlot*>(w)) {
            history_ = new BareHistory(history, span, linesOnly_, w->geometry(), to);
            copy = history_;
        } else if (const auto* l = qobject_cast<const QLabel*>(w)) {
            // QLabel is a QFrame, so this branch has to stand before the QFrame one.
            auto* c = new QLabel(l->text(), to);
            c->setAlignment(l->alignment());
            c->setPalette(l->palette());
            c->setAutoFillBackground(l->autoFillBackground());
            labels_.push_back(c);
            autoSized_.push_back(l->objectName() == QLatin1String("lblBlock") || l->objectName() == QLatin1String("lblptr"));
            copy = c;
        } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
            auto* c = new QPushButton(b->text(), to);
            c->setCheckable(b->isCheckable());
            copy = c;
        } else if (const auto* box = qobject_cast<const QComboBox*>(w)) {
            auto* c = new QComboBox(to);
            for (int i = 0; i < box->count(); ++i) c->addItem(box->itemText(i));
            c->setCurrentIndex(box->currentIndex());
            copy = c;
        } else if (const auto* f = qobject_cast<const QFrame*>(w)) {
            auto* c = new QFrame(to);
            c->setFrameShape(f->frameShape());
            c->setFrameShadow(f->frameShadow());
            copy = c;
        } else {
            Q_ASSERT(isContainer(*w));
            copy = new QWidget(to);
            copyChildren(*w, copy, history, span);
        }
        copy->setGeometry(w->geometry());
        // isHidden() rather than !isVisible(), which would also be true for children of a window
        // that is not shown.
        copy->setHidden(w->isHidden());
    }
}

BareWindow::Shown BareWindow::record(const QWidget& real)
{
    Shown shown;
    std::vector<const QLabel*> labels;
    collectLabels(real, labels);
    for (const QLabel* l : labels) shown.texts.push_back(l->text());
    const auto* wave = real.findChild<const WaveformView*>();
    const QRect area = waveArea(wave->size(), wave->fontMetrics(), wave->timeSpan());
    // Channels without points get an empty line, so that the index stays the channel that picks
    // the colour.
    for (int c = 0; c < WaveformView::kChannels; ++c) {
        QPolygonF line;
        for (const QPointF& pt : wave->points(c))
            line << QPointF(area.left() + pt.x() / wave->timeSpan() * area.width(), plotframe::voltY(area, pt.y()));
        shown.wave.push_back(line);
    }
    return shown;
}

void BareWindow::showTick(const Shown& shown)
{
    for (size_t i = 0; i < labels_.size() && i < shown.texts.size(); ++i) {
        labels_[i]->setText(shown.texts[i]);
        if (autoSized_[i]) labels_[i]->adjustSize();
    }
    // setLines takes the address of shown.wave and update() only schedules the paint, so keep
    // `shown` alive until the paint has run.
    wave_->setLines(&shown.wave);
    wave_->update();
    history_->update();
}

} // namespace kx::bench
