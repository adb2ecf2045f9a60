#include "acquisition/WaveformView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "common/Volts.h"

namespace kx {
namespace {

// Four traces that stay apart on a white chart and in grey print.
const QColor kTraceColours[WaveformView::kChannels] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e)};

constexpr int kTicks = 5; // labelled grid lines on each axis, both ends included
constexpr int kMargin = 4;
const QColor kGridColour(0xe0, 0xe0, 0xe0);
const QColor kAxisColour(0x90, 0x90, 0x90);

double blockMs(int32_t scans, int32_t scanRate)
{
    return scanRate > 0 ? static_cast<double>(scans) * 1000.0 / scanRate : 0.0;
}

QString timeLabel(double ms) { return QString::number(ms, 'g', 4); }
QString voltLabel(double v) { return QString::number(v, 'f', 1); }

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

QString WaveformView::traceName(int c) { return tr("通道%1").arg(c + 1); }

QColor WaveformView::traceColour(int c) { return kTraceColours[c]; }

void WaveformView::setBlockShape(int32_t scans, int32_t scanRate)
{
    const double ms = blockMs(scans, scanRate);
    const double span = ms > 0 ? ms : 1.0;
    if (span == timeSpan_) return;
    timeSpan_ = span;
    background_ = QPixmap();
    update();
}

void WaveformView::showBlock(const ChannelTables& tables, int chans, int32_t scans, int32_t scanRate)
{
    const int shown = std::clamp(chans, 0, kChannels);
    const int32_t n = std::clamp(scans, 0, ChannelTables::kSamples);
    for (int c = 0; c < shown; ++c) {
        QList<QPointF>& t = traces_[static_cast<size_t>(c)];
        t.resize(n);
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
    return QPointF(plot_.left() + p.x() / timeSpan_ * plot_.width(),
                   plot_.top() + (kVoltMax - p.y()) / (kVoltMax - kVoltMin) * plot_.height());
}

void WaveformView::drawBackground()
{
    const qreal dpr = devicePixelRatioF();
    background_ = QPixmap(size() * dpr);
    background_.setDevicePixelRatio(dpr);
    background_.fill(Qt::white);

    QPainter p(&background_);
    p.setFont(font());
    const QFontMetrics fm(font());
    const QColor text = palette().color(QPalette::WindowText);
    const int lineH = fm.height();

    // Legend, centred along the top: a swatch and the channel's name each.
    const int swatch = fm.ascent() * 2 / 3;
    int legendW = 0;
    for (int c = 0; c < kChannels; ++c) legendW += swatch + 4 + fm.horizontalAdvance(traceName(c)) + 12;
    legendW -= 12;
    int x = (width() - legendW) / 2;
    const int legendMid = kMargin + lineH / 2;
    for (int c = 0; c < kChannels; ++c) {
        p.fillRect(x, legendMid - swatch / 2, swatch, swatch, kTraceColours[c]);
        x += swatch + 4;
        p.setPen(text);
        p.drawText(QRect(x, kMargin, width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, traceName(c));
        x += fm.horizontalAdvance(traceName(c)) + 12;
    }

    // The plotting area: room for the volt title and labels on the left, the
    // time labels and title below, half a label above and to the right.
    int voltLabelW = 0;
    for (int i = 0; i < kTicks; ++i)
        voltLabelW = std::max(voltLabelW, fm.horizontalAdvance(voltLabel(kVoltMin + i * (kVoltMax - kVoltMin) / (kTicks - 1))));
    const int left = kMargin + lineH + 4 + voltLabelW + 4;
    const int top = kMargin + lineH + 6 + lineH / 2;
    const int right = width() - kMargin - fm.horizontalAdvance(timeLabel(timeSpan_)) / 2 - 1;
    const int bottom = height() - kMargin - lineH - 2 - lineH - 4;
    plot_ = QRect(QPoint(left, top), QPoint(std::max(left + 1, right), std::max(top + 1, bottom)));

    // The grid with its labels; the outer lines frame the area.
    for (int i = 0; i < kTicks; ++i) {
        const double f = static_cast<double>(i) / (kTicks - 1);
        const int gx = plot_.left() + static_cast<int>(f * plot_.width() + 0.5);
        const int gy = plot_.top() + static_cast<int>(f * plot_.height() + 0.5);
        p.setPen(i == 0 || i == kTicks - 1 ? kAxisColour : kGridColour);
        p.drawLine(gx, plot_.top(), gx, plot_.bottom() + 1);
        p.drawLine(plot_.left(), gy, plot_.right() + 1, gy);
        p.setPen(text);
        const QString t = timeLabel(f * timeSpan_);
        const int tw = fm.horizontalAdvance(t);
        p.drawText(QRect(gx - tw / 2 - 1, plot_.bottom() + 4, tw + 2, lineH), Qt::AlignCenter, t);
        p.drawText(QRect(kMargin + lineH + 4, gy - lineH / 2, voltLabelW, lineH), Qt::AlignRight | Qt::AlignVCenter,
                   voltLabel(kVoltMax - f * (kVoltMax - kVoltMin)));
    }

    p.drawText(QRect(plot_.left(), plot_.bottom() + 4 + lineH + 2, plot_.width(), lineH), Qt::AlignCenter,
               tr("时间 (ms)"));
    p.save();
    p.translate(kMargin, plot_.center().y());
    p.rotate(-90);
    p.drawText(QRect(-plot_.height() / 2, 0, plot_.height(), lineH), Qt::AlignCenter, tr("电压 (V)"));
    p.restore();
}

void WaveformView::paintEvent(QPaintEvent*)
{
    if (background_.isNull() || background_.size() != size() * devicePixelRatioF()) drawBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    p.setClipRect(plot_.adjusted(0, 0, 1, 1));
    for (int c = 0; c < kChannels; ++c) {
        const QList<QPointF>& t = traces_[static_cast<size_t>(c)];
        if (t.isEmpty()) continue;
        line_.resize(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) line_[i] = toPixel(t[i]);
        p.setPen(QPen(kTraceColours[c], 1.0));
        p.drawPolyline(line_);
    }
}

} // namespace kx
