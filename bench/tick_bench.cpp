// One TimerAD tick that drains ten blocks, against a driver that hands over
// blocks it has ready, so the figures are the program's own cost.
//
//   tick_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BM_Memcpy32000 is the yardstick: the 32,000 bytes a ten-block tick must move
// (each block in from the driver, then out to the ring). BM_TickDataPath is
// QueryBuf, ten ADResult calls, the ring copies and the channel means.
// BM_TickDataPathWithChart adds what the window does with the newest block:
// the four traces of the waveform and the statistics table's figures;
// BM_ChartUpdate is the traces alone and BM_ChartUpdatePainted adds the
// chart's repaint, offscreen. BM_WindowTick is the same tick through the
// window, labels and chart included, and BM_WindowTickPainted adds the
// repaint of the offscreen window, beside BM_WindowBareTickPainted, a bare
// window of the same controls and lines. BM_HistoryUpdate is what a ten-block tick
// adds for the history of the channel means: each block's means into the
// ring and the plot's refresh; BM_HistoryUpdatePainted adds the plot's
// repaint, over each span the selector offers (0: 10 s, 1: 60 s, 2: 10 min),
// at the size the window gives it (390 x 200), and BM_HistoryBarePainted is
// its yardstick: a bare widget of that size drawing the same frame, labels
// and lines on every paint (BM_HistoryBareLinesPainted: the lines alone).
// BM_RecordTick is a recorded tick's ten blocks formatted into CSV rows and
// written to a file; BM_WriteTickBytes, its yardstick, writes the same
// number of bytes to a file as dd would. BM_PollLamps is the per-bit view's
// share of the main window's 200 ms poll when the input did not change.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquisition/AcquisitionState.h"
#include "acquisition/BlockStats.h"
#include "acquisition/CsvRecorder.h"
#include "acquisition/FrmMultiBuf.h"
#include "acquisition/HistoryView.h"
#include "acquisition/TickDrain.h"
#include "acquisition/PlotFrame.h"
#include "acquisition/WaveformView.h"
#include "bench/BareWidgets.h"
#include "console/DigitalBitsPanel.h"

namespace {

constexpr int kBlocksPerTick = 10;
constexpr int kBlockSamples = 800;
constexpr size_t kTickBytes = 2 * kBlocksPerTick * kBlockSamples * sizeof(int16_t);

// Ten blocks a tick, copied out of `count` blocks filled beforehand, each at
// its own level so that the channel means change from tick to tick when the
// count is not a multiple of ten.
class PreparedAcq final : public kx::DllDef {
public:
    explicit PreparedAcq(size_t count = kBlocksPerTick) : count_(count), blocks_(count * kBlockSamples)
    {
        for (size_t i = 0; i < blocks_.size(); ++i)
            blocks_[i] = static_cast<int16_t>(2048 + 100 * (i / kBlockSamples) + (i * 37) % 50);
    }
    int32_t Initial(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t StartIntr(int16_t, int32_t, int16_t, int16_t, int32_t, int32_t, int16_t) override { return 0; }
    int16_t QueryBuf() override { return kBlocksPerTick; }
    int32_t ADResult(int16_t* buf) override
    {
        std::memcpy(buf + 1, blocks_.data() + next_ * kBlockSamples, kBlockSamples * sizeof(int16_t));
        next_ = (next_ + 1) % count_;
        return 0;
    }
    int32_t StopIntr() override { return 0; }

    // The samples of the i-th block handed over, without handing it over.
    const int16_t* block(size_t i) const { return blocks_.data() + (i % count_) * kBlockSamples; }

private:
    size_t count_;
    std::vector<int16_t> blocks_;
    size_t next_ = 0;
};

// The state as Start leaves it.
kx::AcquisitionState startedState()
{
    kx::AcquisitionState s;
    s.RingBlocks = 20;
    kx::setStartParameters(s, kx::card::StartArgs{});
    s.BlockBuf.assign(kx::kBlockBufElements, 0);
    s.RingBuf.assign(static_cast<size_t>(s.ChanCount * s.ScanCount * s.RingBlocks) + 1, 0);
    return s;
}

void BM_Memcpy32000(benchmark::State& st)
{
    std::vector<char> from(kTickBytes, 1);
    std::vector<char> to(kTickBytes);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), kTickBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kTickBytes));
}
BENCHMARK(BM_Memcpy32000);

void BM_TickDataPath(benchmark::State& st)
{
    PreparedAcq acq;
    kx::AcquisitionState s = startedState();
    kx::ChannelTables tables;
    for (auto _ : st) {
        const int16_t n = acq.QueryBuf();
        kx::drainBlocks(acq, s, n);
        if (n >= 1) kx::averageChannels(s, tables);
        benchmark::DoNotOptimize(tables.ChanVolt.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kTickBytes));
}
BENCHMARK(BM_TickDataPath);

// The chart as the window holds it: the same size, in a shown window.
struct ChartBench {
    ChartBench()
    {
        host.resize(520, 210);
        chart.setGeometry(0, 0, 510, 200);
        chart.setBlockShape(200, 1000);
        host.show();
        QCoreApplication::processEvents();
    }
    QWidget host;
    kx::WaveformView chart{&host};
};

void BM_TickDataPathWithChart(benchmark::State& st)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::AcquisitionState s = startedState();
    kx::ChannelTables tables;
    ChartBench bench;
    std::array<kx::ChannelStats, 4> stats{};
    for (auto _ : st) {
        const int16_t n = acq.QueryBuf();
        kx::drainBlocks(acq, s, n);
        if (n >= 1) {
            kx::averageChannels(s, tables);
            bench.chart.showBlock(tables, s.ChanCount, s.ScanCount, s.ScanRate);
            for (int c = 0; c < 4; ++c)
                stats[static_cast<size_t>(c)] =
                    kx::channelStats(tables.ChanSamples.data() + c * kx::ChannelTables::kSamples, s.ScanCount);
        }
        benchmark::DoNotOptimize(stats.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kTickBytes));
}
BENCHMARK(BM_TickDataPathWithChart)->Unit(benchmark::kMicrosecond);

// The chart's share of a tick on its own, with and without the repaint.
void chartUpdate(benchmark::State& st, bool paint)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::AcquisitionState s = startedState();
    std::vector<kx::ChannelTables> newest(kBlocksPerTick + 1);
    for (kx::ChannelTables& t : newest) { // a different newest block each time
        kx::drainBlocks(acq, s, 1);
        kx::averageChannels(s, t);
    }
    ChartBench bench;
    size_t i = 0;
    for (auto _ : st) {
        bench.chart.showBlock(newest[i], 4, 200, 1000);
        i = (i + 1) % newest.size();
        if (paint) QCoreApplication::processEvents();
    }
}

void BM_ChartUpdate(benchmark::State& st) { chartUpdate(st, false); }
BENCHMARK(BM_ChartUpdate)->Unit(benchmark::kMicrosecond);

void BM_ChartUpdatePainted(benchmark::State& st) { chartUpdate(st, true); }
BENCHMARK(BM_ChartUpdatePainted)->Unit(benchmark::kMicrosecond);

// The history as the window holds it, already full: ten minutes of blocks,
// the plot at the size the window gives it.
constexpr int kHistoryWidth = 390, kHistoryHeight = 311, kPlotHeight = 200;

struct HistoryBench {
    explicit HistoryBench(int span)
    {
        host.resize(420, 330);
        view.setGeometry(0, 0, kHistoryWidth, kHistoryHeight);
        plot()->setGeometry(0, 0, kHistoryWidth, kPlotHeight);
        view.start(0.2, 4);
        for (size_t i = 0; i < 3001; ++i) view.addBlock(acq.block(i), 200);
        view.findChild<QComboBox*>(QStringLiteral("cboHistorySpan"))->setCurrentIndex(span);
        host.show();
        QCoreApplication::processEvents();
    }
    QWidget* plot() { return view.findChild<QWidget*>(QStringLiteral("plotHistory")); }
    PreparedAcq acq{kBlocksPerTick + 1};
    QWidget host;
    kx::HistoryView view{&host};
};

void historyUpdate(benchmark::State& st, bool paint)
{
    HistoryBench bench(static_cast<int>(st.range(0)));
    size_t next = 0;
    for (auto _ : st) {
        bench.view.addLost(0);
        for (int b = 0; b < kBlocksPerTick; ++b) bench.view.addBlock(bench.acq.block(next++), 200);
        bench.view.refresh();
        if (paint) QCoreApplication::processEvents();
    }
    st.counters["plot_width"] = bench.plot()->width();
    st.counters["plot_height"] = bench.plot()->height();
}

void BM_HistoryUpdate(benchmark::State& st) { historyUpdate(st, false); }
BENCHMARK(BM_HistoryUpdate)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HistoryUpdatePainted(benchmark::State& st) { historyUpdate(st, true); }
BENCHMARK(BM_HistoryUpdatePainted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void historyBarePainted(benchmark::State& st, bool linesOnly)
{
    HistoryBench bench(static_cast<int>(st.range(0)));
    kx::bench::BareHistory bare(bench.view.history(), kx::HistoryView::kSpans[st.range(0)], linesOnly,
                                QRect(0, 0, kHistoryWidth, kPlotHeight), &bench.host);
    bench.view.hide();
    bare.show();
    QCoreApplication::processEvents();
    for (auto _ : st) {
        bare.update();
        QCoreApplication::processEvents();
    }
}

void BM_HistoryBarePainted(benchmark::State& st) { historyBarePainted(st, false); }
BENCHMARK(BM_HistoryBarePainted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_HistoryBareLinesPainted(benchmark::State& st) { historyBarePainted(st, true); }
BENCHMARK(BM_HistoryBareLinesPainted)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A scratch file in the temporary folder, truncated every so often outside
// the timing, so that a long run does not fill the disk.
const std::string kScratch = QDir::temp().filePath(QStringLiteral("kx4160-bench.csv")).toStdString();
constexpr int kTruncateEvery = 200;

kx::CsvRunInfo benchRun()
{
    kx::CsvRunInfo info;
    info.cardNo = 1;
    info.base = -8192;
    info.scanRate = 1000;
    info.chans = 4;
    info.scans = 200;
    info.startTime = info.recordingStartTime = "2024-03-05 14:07:09";
    return info;
}

// The bytes one recorded tick of ten blocks writes.
size_t recordedTickBytes()
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::CsvRecorder r;
    r.open(kScratch, benchRun());
    for (int b = 0; b < kBlocksPerTick; ++b) r.addBlock(1000 + b, acq.block(static_cast<size_t>(b)));
    r.close();
    std::FILE* f = std::fopen(kScratch.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long all = std::ftell(f);
    std::fclose(f);
    return static_cast<size_t>(all) - kx::CsvRecorder::headerText(benchRun()).size();
}

void BM_RecordTick(benchmark::State& st)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::CsvRecorder r;
    r.open(kScratch, benchRun());
    int64_t blockNo = 1000; // four-digit block numbers, as after a few minutes
    int ticks = 0;
    for (auto _ : st) {
        for (int b = 0; b < kBlocksPerTick; ++b) {
            ++blockNo;
            r.addBlock(blockNo, acq.block(static_cast<size_t>(blockNo)));
        }
        r.flush();
        if (++ticks % kTruncateEvery == 0) {
            st.PauseTiming();
            r.open(kScratch, benchRun());
            st.ResumeTiming();
        }
    }
    r.close();
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(recordedTickBytes()));
}
BENCHMARK(BM_RecordTick)->Unit(benchmark::kMicrosecond);

void BM_WriteTickBytes(benchmark::State& st)
{
    const std::vector<char> bytes(recordedTickBytes(), '1');
    std::FILE* f = std::fopen(kScratch.c_str(), "wb");
    int ticks = 0;
    for (auto _ : st) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        if (++ticks % kTruncateEvery == 0) {
            st.PauseTiming();
            f = std::freopen(kScratch.c_str(), "wb", f);
            st.ResumeTiming();
        }
    }
    std::fclose(f);
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteTickBytes)->Unit(benchmark::kMicrosecond);

// The per-bit view fed the same input byte by every poll, as while nothing moves.
void BM_PollLamps(benchmark::State& st)
{
    QWidget host;
    kx::DigitalBitsPanel panel(&host);
    panel.setTwipsGeometry(0, 0, 4200, 1644);
    host.show();
    QCoreApplication::processEvents();
    for (auto _ : st) {
        panel.showRead(0xA5);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PollLamps)->Unit(benchmark::kMicrosecond);

// The whole tick as the timer runs it: the data path and the six labels, and
// with the repaint it causes.
void windowTick(benchmark::State& st, bool paint)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::AcquisitionState s;
    kx::FrmMultiBuf window(acq, s);
    window.showFromMainWindow();
    window.holdTimerAD(true); // ticks come from the loop below only
    window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    QCoreApplication::processEvents();
    for (auto _ : st) {
        window.runTick();
        if (paint) QCoreApplication::processEvents();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kTickBytes));
}

void BM_WindowTick(benchmark::State& st) { windowTick(st, false); }
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMicrosecond);

void BM_WindowTickPainted(benchmark::State& st) { windowTick(st, true); }
BENCHMARK(BM_WindowTickPainted)->Unit(benchmark::kMicrosecond);

// The yardstick of the window's painted tick: a bare window with a copy of
// each of its controls and plain plots in the plots' places, given at each
// tick the texts and the waveform's lines the real window showed at one of
// its ticks (recorded once the history was full), and repainted the same way;
// BM_WindowBareLinesTickPainted's plots draw the lines alone.
void windowBareTick(benchmark::State& st, bool linesOnly)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::AcquisitionState s;
    kx::FrmMultiBuf window(acq, s);
    window.showFromMainWindow();
    window.holdTimerAD(true);
    window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    QCoreApplication::processEvents();
    constexpr int kFillTicks = 310, kRecordedTicks = 64; // 3001 points at ten blocks a tick
    std::vector<kx::bench::BareWindow::Shown> shown;
    for (int i = 0; i < kFillTicks + kRecordedTicks; ++i) {
        window.runTick();
        QCoreApplication::processEvents();
        if (i >= kFillTicks) shown.push_back(kx::bench::BareWindow::record(window));
    }
    kx::bench::BareWindow bare(window, window.history().history(), window.history().plot().span(), linesOnly);
    window.hide();
    bare.show();
    QCoreApplication::processEvents();
    size_t i = 0;
    for (auto _ : st) {
        bare.showTick(shown[i]);
        i = (i + 1) % shown.size();
        QCoreApplication::processEvents();
    }
}

void BM_WindowBareTickPainted(benchmark::State& st) { windowBareTick(st, false); }
BENCHMARK(BM_WindowBareTickPainted)->Unit(benchmark::kMicrosecond);

void BM_WindowBareLinesTickPainted(benchmark::State& st) { windowBareTick(st, true); }
BENCHMARK(BM_WindowBareLinesTickPainted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
