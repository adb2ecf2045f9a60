#pragma once
// The multi-buffer acquisition window: starts and stops the driver's
// interrupt acquisition, drains its blocks into the ring every 500 ms and
// shows the block counter, the ring position and each channel's mean voltage.
// To their right the signal area (the newest block as a waveform, its
// statistics, the run's received and lost blocks), and beneath it the
// recording control (a CSV file of every block); further right the history
// of each channel's block means since Start.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "acquisition/AcquisitionState.h"
#include "acquisition/TickDrain.h"
#include "common/RunRecord.h"
#include "driver/Clock.h"
#include "driver/DllDef.h"

class QCloseEvent;
class QDateTime;
class QFrame;
class QLabel;
class QMessageBox;
class QPushButton;
class QScreen;
class QTimer;

namespace kx {

class HistoryView;
class RecordingControl;
class SignalArea;

class FrmMultiBuf : public QWidget {
    Q_OBJECT
public:
    // Where the window is in its run: not open (never opened, or closed),
    // open and idle after the load handler, or acquiring after Start.
    enum class RunState { Closed, Open, Acquiring };

    FrmMultiBuf(DllDef& acq, AcquisitionState& state, QWidget* parent = nullptr);
    ~FrmMultiBuf() override;

    // The main window's A/D button: shows the window again if it is open,
    // otherwise opens it afresh (design texts, load handler), inside the
    // screen, on the screen of `mainWindow` (the main window's frame, in
    // screen coordinates) and clear of it where the screen has room for
    // that; else clear of `keepClear` (its per-bit view) where there is room
    // beside that.
    void showFromMainWindow(const QRect& mainWindow = {}, const QRect& keepClear = {});

    // The main window's Exit: stops a running acquisition before the program ends.
    void stopIfAcquiring();

    RunState runState() const { return runState_; }

    // For tools and benchmarks that tick on a clock of their own: while held,
    // TimerAD's timeouts run no tick, and the run state stays as it is.
    void holdTimerAD(bool held);
    // Runs one tick now, as TimerAD does while acquiring; false, doing
    // nothing, in any other state.
    bool runTick();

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

    bool isRecording() const;
    // The run since Start: expected, received and lost blocks, the card's
    // block sequence, the block rate, most waiting, longest interval.
    const RunRecord& runRecord() const;
    const HistoryView& history() const { return *history_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void chainAddedControls();
    // The history beside the signal area, or beneath it where `screen` (the
    // window's own when null) is too narrow for that.
    void arrangeFor(const QScreen* screen);
    // Whether, with `room` for the client area, the history lies beneath the
    // signal area: where only that fits, or neither does and it leaves less
    // to scroll to.
    bool historyGoesBelow(const QSize& room) const;
    void layOutHistory();
    void wireControls();
    void restoreDesignTexts();
    void load();

    void onCmdStartClicked();
    void onCmdExitClicked();
    void onTimerADTimeout();
    void tick();

    // Tells the user of lost blocks, unless the previous warning is still open.
    void warnDataLost();

    DllDef& acq_;
    AcquisitionState& state_;

    RunState runState_ = RunState::Closed;
    bool timerADHeld_ = false;
    // Blocks received since the window was opened; 64 bits, so that a long
    // acquisition does not wrap it.
    int64_t BlockCount = 0;
    ChannelTables channels_;
    QPointer<QMessageBox> lossBox_;

    SteadyClock steadyClock_;
    const Clock* clock_ = &steadyClock_;

    std::unique_ptr<SignalArea> signal_;
    std::unique_ptr<RecordingControl> recording_;
    QWidget* area_ = nullptr; // holds every control, in the scroll area
    HistoryView* history_ = nullptr;
    QFrame* historyRule_ = nullptr;
    bool historyBelow_ = false;

    QPushButton* cmdStart = nullptr;
    QPushButton* cmdExit = nullptr;
    QTimer* TimerAD = nullptr;
    std::array<QLabel*, 4> Label1{};
    std::array<QLabel*, 4> lblAD{};
    QLabel* Label4 = nullptr;
    QLabel* lblBlock = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblptr = nullptr;
};

} // namespace kx
