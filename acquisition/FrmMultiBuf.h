#pragma once
// The multi-buffer acquisition window: starts and stops the driver's
// interrupt acquisition, drains its blocks into the ring every 500 ms and
// shows the block counter, the ring position and each channel's mean voltage.
// To their right: the newest block as a waveform, its statistics, the run's
// received and lost blocks, and a CSV recording of every block; further right
// the history of each channel's block means since Start.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "acquisition/AcquisitionState.h"
#include "acquisition/BlockStats.h"
#include "acquisition/CsvRecorder.h"
#include "acquisition/TickDrain.h"
#include "driver/Clock.h"
#include "driver/DllDef.h"

class QCloseEvent;
class QDateTime;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;

namespace kx {

class HistoryView;
class WaveformChart;

class FrmMultiBuf : public QWidget {
    Q_OBJECT
public:
    FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent = nullptr);
    ~FrmMultiBuf() override;

    // The main window's A/D button: shows the window again if it is open,
    // otherwise opens it afresh (design texts, load handler).
    void showFromMainWindow();

    // The main window's Exit: stops a running acquisition before the program ends.
    void stopIfAcquiring();

    // The window state, which outlives closing; the load handler resets only the counter.
    int64_t blockCount() const { return BlockCount; }
    const ChannelTables& channelTables() const { return channels_; }

    // The card the main window last looked up, for the recording's header.
    void setCardInfo(int cardNo, int32_t base);

    // Where time comes from: seconds for the block rate (the steady clock
    // unless set; the clock must outlive the window), and the date and time
    // that name and head a recording.
    void setClock(const Clock& clock);
    void setWallClock(std::function<QDateTime()> now);

    // Asks for the recording's file, given a suggested path; an empty answer
    // cancels. The standard save dialog unless set.
    void setRecordFileChooser(std::function<QString(const QString& suggested)> choose);

    bool isRecording() const { return recorder_.isOpen(); }
    const RunStats& runStats() const { return run_; }
    const WaveformChart& waveform() const { return *chart_; }
    const HistoryView& history() const { return *history_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createSignalArea();
    void wireControls();
    void restoreDesignTexts();
    void load();

    void onCmdStartClicked();
    void onCmdExitClicked();
    void onTimerADTimeout();
    void onCmdRecordClicked(bool on);

    // Tells the user of lost blocks, unless the previous warning is still open.
    void warnDataLost();

    void showBlockStats();
    void showRunStats();
    void restoreSignalAreaTexts();

    void startRecording();
    // Ends the file; a failure to finish it is told when `tell`.
    void stopRecording(bool tell);
    void recordingFailed(const QString& text);

    DllDef& acq_;
    AcquisitionState& state_;

    // Blocks received since the window was opened; 64 bits, so that a long
    // acquisition does not wrap it.
    int64_t BlockCount = 0;
    ChannelTables channels_;
    QPointer<QMessageBox> lossBox_;
    QPointer<QMessageBox> recordBox_;

    SteadyClock steadyClock_;
    const Clock* clock_ = &steadyClock_;
    std::function<QDateTime()> wallClock_;
    std::function<QString(const QString&)> chooseRecordFile_;
    QString lastRecordFolder_;
    int cardNo_ = 0;
    int32_t base_ = 0;

    RunStats run_;
    QString runStartText_; // the wall time of Start, for the recording's header
    CsvRecorder recorder_;
    std::unique_ptr<WaveformChart> chart_;
    HistoryView* history_ = nullptr;

    QPushButton* cmdStart = nullptr;
    QPushButton* cmdExit = nullptr;
    QTimer* TimerAD = nullptr;
    std::array<QLabel*, 4> Label1{};
    std::array<QLabel*, 4> lblAD{};
    QLabel* Label4 = nullptr;
    QLabel* lblBlock = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblptr = nullptr;

    QPushButton* cmdRecord = nullptr;
    // Per channel: minimum, maximum, mean and peak-to-peak of the newest block.
    std::array<std::array<QLabel*, 4>, 4> lblStat{};
    QLabel* lblRunBlocks = nullptr;
    QLabel* lblRunLost = nullptr;
    QLabel* lblRunRate = nullptr;
};

} // namespace kx
