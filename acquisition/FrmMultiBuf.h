#pragma once
// The multi-buffer acquisition window: starts and stops the driver's
// interrupt acquisition, drains its blocks into the ring every 500 ms and
// shows the block counter, the ring position and each channel's mean voltage.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "acquisition/AcquisitionState.h"
#include "acquisition/TickDrain.h"
#include "driver/DllDef.h"

class QCloseEvent;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;

namespace kx {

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void wireControls();
    void restoreDesignTexts();
    void load();

    void onCmdStartClicked();
    void onCmdExitClicked();
    void onTimerADTimeout();

    // Tells the user of lost blocks, unless the previous warning is still open.
    void warnDataLost();

    DllDef& acq_;
    AcquisitionState& state_;

    // Blocks received since the window was opened; 64 bits, so that a long
    // acquisition does not wrap it.
    int64_t BlockCount = 0;
    ChannelTables channels_;
    QPointer<QMessageBox> lossBox_;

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
