#pragma once
// The acquisition window's signal area, right of its own controls: the newest
// block as a waveform, a row of statistics per channel beneath it, and the
// run since Start (blocks received and lost, their rate and, where it is off
// the scan clock, by how much, the most blocks waiting at one tick and the
// longest time between two ticks). Its controls are children of the window.
#include <QCoreApplication>
#include <array>
#include <cstdint>
#include <memory>

#include "acquisition/AcquisitionState.h"
#include "acquisition/TickDrain.h"
#include "common/RunRecord.h"

class QLabel;
class QWidget;

namespace kx {

class WaveformView;

class SignalArea {
    Q_DECLARE_TR_FUNCTIONS(kx::SignalArea)

public:
    // The width of the area, in twips.
    static constexpr int kWidth = 7800;

    // Makes the area's controls in `window`, from `left` (twips) rightwards.
    SignalArea(QWidget* window, int left, int height);
    ~SignalArea();

    // The right edge of the run figures, in twips, for what lines up beneath them.
    int runFiguresRight() const;

    // Empty traces and "-" everywhere, as on a freshly opened window.
    void restoreDesignTexts();

    // A new run begins at `now`, seconds of the window's clock, with blocks
    // of `scans` scans at `scanRate` scans per second into `drvBufCount`
    // driver buffers.
    void startRun(double now, int32_t scans, int32_t scanRate, int16_t drvBufCount);

    // One tick at `now` in which the driver reported n waiting blocks: the
    // run record counts it (see RunRecord::tick) and the figures show it.
    RunRecord::TickBlocks countTick(int16_t n, double now);

    // Draws the tables' newest block and its statistics.
    void showBlock(const ChannelTables& tables, const AcquisitionState& state);

    const RunRecord& runRecord() const { return record_; }

private:
    void showRunFigures();

    int left_;
    RunRecord record_;
    WaveformView* wave_ = nullptr; // a child of the window, as the labels are
    // Per channel: minimum, maximum, mean and peak-to-peak of the newest block.
    std::array<std::array<QLabel*, 4>, 4> lblStat{};
    QLabel* lblRunBlocks = nullptr;
    QLabel* lblRunLost = nullptr;
    QLabel* lblRunRate = nullptr;
    QLabel* lblRunClock = nullptr; // beside the rate: how far the blocks are off the scan clock
    QLabel* lblRunMaxWaiting = nullptr;
    QLabel* lblRunMaxInterval = nullptr;
};

} // namespace kx
