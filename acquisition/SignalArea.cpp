/*
 * Builds a waveform, a statistics table and a list of run figures as children of one window, then
 * keeps their texts current. The constructor places everything in twips. startRun() restarts the
 * run record and gives the waveform its time span, countTick() feeds each tick's waiting count
 * into that record, and both end in showRunFigures(), which turns the record into label texts.
 * showBlock() is a separate path: it reads channel tables already split from the newest block and
 * touches neither the record nor the run figures.
 */
#include "acquisition/SignalArea.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "acquisition/BlockStats.h"
#include "acquisition/WaveformView.h"
#include "common/Volts.h"
#include "ui/Controls.h"
#include "ui/Text.h"
#include "ui/Twips.h"

namespace kx {
namespace {

// Stands in every value cell while there is no figure to show.
const QString kStatDesign = QStringLiteral("-");

// The statistics table's layout, in twips from the area's left edge; the
// chart leaves room beneath it for the five rows of the run figures.
constexpr int kChartLeft = 90, kChartTop = 60, kChartHeight = 2520;
// Row 0 starts at 60 + 2520 + 60 = 2640 twips. The heading and four channel rows on the left use
// the same five row positions as the run figures on the right.
constexpr int kRowTop = kChartTop + kChartHeight + 60, kRowStep = 240, kRowHeight = 228;
constexpr int kNameLeft = kChartLeft + 120, kNameWidth = 600;
constexpr int kColLeft = kNameLeft + kNameWidth, kColWidth = 900;
// The captions start past four 900-twip columns and a gap of 360: 810 + 3600 + 360 = 4770.
constexpr int kRunLeft = kColLeft + 4 * kColWidth + 360, kRunCaption = 1380, kRunValue = 900;

QString voltsText(double v) { return qs(formatVoltsTable(v)); }

QLabel* alignedLabel(QWidget* window, const QString& name, const QString& text, int l, int t, int w, int h,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLabel* lbl = makeLabel(window, name, text, l, t, w, h);
    lbl->setAlignment(align);
    return lbl;
}

} // namespace

SignalArea::SignalArea(QWidget* window, int left, int height) : left_(left)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    auto* rule = new QFrame(window); // sets the signal area off from the counters
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Sunken);
    // Starting 120 twips down and 240 shorter than the area, the rule leaves 120 free at both
    // ends.
    rule->setGeometry(twipsRect(window, left, 120, 60, height - 240));

    wave_ = new WaveformView(window);
    wave_->setGeometry(twipsRect(window, left + kChartLeft, kChartTop, kWidth - 150, kChartHeight));

    // The newest block's table: a row per channel in its trace's colour.
    const int nameLeft = left + kNameLeft, colLeft = left + kColLeft;
    // The column order min, max, mean, peak-to-peak is repeated in `kinds` below and in the values
    // of showBlock(); all three must change together.
    const QString heads[] = {tr("最小值"), tr("最大值"), tr("平均值"),
                             tr("峰峰值")};
    alignedLabel(window, QStringLiteral("lblStatUnit"), QStringLiteral("(V)"), nameLeft, kRowTop, kNameWidth,
                 kRowHeight);
    for (int k = 0; k < 4; ++k)
        alignedLabel(window, QStringLiteral("lblStatHead_%1").arg(k), heads[k], colLeft + k * kColWidth, kRowTop,
                     kColWidth, kRowHeight, right);
    const char* const kinds[] = {"Min", "Max", "Mean", "Pp"};
    for (int c = 0; c < 4; ++c) {
        const int top = kRowTop + (c + 1) * kRowStep;
        QLabel* name = alignedLabel(window, QStringLiteral("lblStatName_%1").arg(c), tr("通道%1").arg(c + 1),
                                    nameLeft, top, kNameWidth, kRowHeight);
        // palette() gives a read-only reference, so a copy is changed and set back. A QLabel draws
        // its text in the WindowText role.
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, WaveformView::traceColour(c));
        name->setPalette(pal);
        for (int k = 0; k < 4; ++k)
            lblStat[static_cast<size_t>(c)][static_cast<size_t>(k)] =
                alignedLabel(window, QStringLiteral("lblStat%1_%2").arg(QLatin1String(kinds[k])).arg(c), kStatDesign,
                             colLeft + k * kColWidth, top, kColWidth, kRowHeight, right);
    }

    // The run since Start.
    const int runLeft = left + kRunLeft;
    const QString captions[] = {tr("本次接收块数:"), tr("本次丢失块数:"), tr("块/秒:"), tr("最多等待块数:"),
                                tr("最长间隔(秒):")};
    const char* const runNames[] = {"lblRunBlocks", "lblRunLost", "lblRunRate", "lblRunMaxWaiting",
                                    "lblRunMaxInterval"};
    // Addresses of the members, so that the loop can fill them. Captions, object names and
    // pointers are matched by index, which is also the row: the rate is 2, the row where the clock
    // label is placed.
    QLabel** const runValues[] = {&lblRunBlocks, &lblRunLost, &lblRunRate, &lblRunMaxWaiting, &lblRunMaxInterval};
    for (int i = 0; i < 5; ++i) {
        const int top = kRowTop + i * kRowStep;
        alignedLabel(window, QStringLiteral("lblRunCaption_%1").arg(i), captions[i], runLeft, top, kRunCaption,
                     kRowHeight);
        *runValues[i] = alignedLabel(window, QString::fromLatin1(runNames[i]), kStatDesign, runLeft + kRunCaption,
                                     top, kRunValue, kRowHeight, right);
    }
    const int clockLeft = kRunLeft + kRunCaption + kRunValue + 60;
    lblRunClock = alignedLabel(window, QStringLiteral("lblRunClock"), QString(), left + clockLeft, kRowTop + 2 * kRowStep,
                               kWidth - clockLeft - 60, kRowHeight);
    // The red is set once here; showRunFigures() makes the warning appear or vanish by its text
    // alone.
    QPalette warn = lblRunClock->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    lblRunClock->setPalette(warn);
}

// Deletes no widget: the window owns them as their parent.
SignalArea::~SignalArea() = default;

int SignalArea::runFiguresRight() const { return left_ + kRunLeft + kRunCaption + kRunValue; }

// Leaves record_ as it is, so runRecord() still gives the last run's figures afterwards.
void SignalArea::restoreDesignTexts()
{
    wave_->clear();
    for (auto& row : lblStat)
        for (QLabel* cell : row) cell->setText(kStatDesign);
    for (QLabel* value : {lblRunBlocks, lblRunLost, lblRunRate, lblRunMaxWaiting, lblRunMaxInterval})
        value->setText(kStatDesign);
    lblRunClock->clear();
    lblRunClock->setToolTip(QString());
}

void SignalArea::startRun(double now, int32_t scans, int32_t scanRate, int16_t drvBufCount)
{
    // The record restarts before the figures are drawn, so they show the new run at once. The
    // statistics cells keep their texts until the next showBlock().
    record_.start(now, scanRate, scans, drvBufCount);
    wave_->setBlockShape(scans, scanRate);
    showRunFigures();
}

RunRecord::TickBlocks SignalArea::countTick(int16_t n, double now)
{
    // Counted first, so that the figures already include this tick.
    const RunRecord::TickBlocks count = record_.tick(now, n);
    showRunFigures();
    return count;
}

void SignalArea::showBlock(const ChannelTables& tables, const AcquisitionState& state)
{
    wave_->showBlock(tables, state.ChanCount, state.ScanCount, state.ScanRate);
    // Bounded by the four table rows. With two channels, rows 2 and 3 are not written and keep
    // what they showed.
    const int chans = std::min<int>(state.ChanCount, static_cast<int>(lblStat.size()));
    for (int c = 0; c < chans; ++c) {
        // Channel c's samples begin at c * kSamples, so channel 2 starts at element 2002; the
        // count is held to one row of 1001.
        const ChannelStats st =
            channelStats(tables.ChanSamples.data() + static_cast<size_t>(c) * ChannelTables::kSamples,
                         std::min<int32_t>(state.ScanCount, ChannelTables::kSamples));
        const double values[] = {st.min, st.max, st.mean, st.peakToPeak};
        for (size_t k = 0; k < 4; ++k) lblStat[static_cast<size_t>(c)][k]->setText(voltsText(values[k]));
    }
}

void SignalArea::showRunFigures()
{
    lblRunBlocks->setText(QString::number(record_.received()));
    lblRunLost->setText(QString::number(record_.totalLost()));
    lblRunRate->setText(QString::number(record_.blockRate(), 'f', 2));
    const ClockVerdict clock = record_.clock();
    // A ratio of 1.5 off the clock reads "1.50×". Otherwise text and tooltip are both emptied, so
    // an earlier warning goes once the rate is back on the clock.
    if (clock.offClock && clock.ratio > 0) {
        const QString ratio = QString::number(clock.ratio, 'f', 2);
        lblRunClock->setText(ratio + QChar(0x00D7));
        lblRunClock->setToolTip(tr("数据块到达速率为设定扫描速率的 %1 倍").arg(ratio));
    } else {
        lblRunClock->clear();
        lblRunClock->setToolTip(QString());
    }
    lblRunMaxWaiting->setText(QString::number(record_.largestWaiting()));
    lblRunMaxInterval->setText(QString::number(record_.longestInterval(), 'f', 3));
}

} // namespace kx
