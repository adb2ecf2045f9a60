// One TimerAD tick that drains ten blocks, against a driver that hands over
// blocks it has ready, so the figures are the program's own cost.
//
//   tick_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BM_Memcpy32000 is the yardstick: the 32,000 bytes a ten-block tick must move
// (each block in from the driver, then out to the ring). BM_TickDataPath is
// QueryBuf, ten ADResult calls, the ring copies and the channel means.
// BM_WindowTick is the same tick through the window, labels included, and
// BM_WindowTickPainted adds the repaint of the offscreen window.
#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "acquisition/AcquisitionState.h"
#include "acquisition/FrmMultiBuf.h"
#include "acquisition/TickDrain.h"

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
    s.DrvBufCount = 10;
    s.ScanCount = 200;
    s.ChanCount = 4;
    s.StartArg5 = 1000;
    s.StartArg7 = 1;
    s.BlockBuf.assign(kx::kBlockBufElements, 0);
    s.RingBuf.assign(4 * 200 * 20 + 1, 0);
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

// The whole tick as the timer runs it: the data path and the six labels, and
// with the repaint it causes.
void windowTick(benchmark::State& st, bool paint)
{
    PreparedAcq acq(kBlocksPerTick + 1);
    kx::AcquisitionState s;
    kx::FrmMultiBuf window(acq, s);
    window.showFromMainWindow();
    window.findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    auto* timer = window.findChild<QTimer*>(QStringLiteral("TimerAD"));
    timer->stop(); // ticks come from the loop below only
    QCoreApplication::processEvents();
    for (auto _ : st) {
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        if (paint) QCoreApplication::processEvents();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kTickBytes));
}

void BM_WindowTick(benchmark::State& st) { windowTick(st, false); }
BENCHMARK(BM_WindowTick);

void BM_WindowTickPainted(benchmark::State& st) { windowTick(st, true); }
BENCHMARK(BM_WindowTickPainted);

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
