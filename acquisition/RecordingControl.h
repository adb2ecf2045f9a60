#pragma once
// The acquisition window's recording control: the "记录" button, the choice
// of the file, and the CSV recorder that the ticks feed. A run's recording
// ends with the run; a failure stops it with a message while the acquisition
// goes on. Its button is a child of the window.
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "acquisition/AcquisitionState.h"
#include "acquisition/CsvRecorder.h"
#include "common/RunRecord.h"

class QDateTime;
class QMessageBox;
class QPushButton;
class QWidget;

namespace kx {

class RecordingControl {
    Q_DECLARE_TR_FUNCTIONS(kx::RecordingControl)

public:
    // The button at its place in `area` (a widget of `window`), in twips;
    // `state` gives the run's shape for the file's header. Dialogs and
    // messages belong to `window`.
    RecordingControl(QWidget* window, QWidget* area, const AcquisitionState& state, int left, int top, int width,
                     int height);
    RecordingControl(const RecordingControl&) = delete;
    RecordingControl& operator=(const RecordingControl&) = delete;

    // The card the main window last looked up, for the header.
    void setCardInfo(int cardNo, int32_t base);
    // The date and time that name and head a recording.
    void setWallClock(std::function<QDateTime()> now);
    // Asks for the file, given a suggested path; an empty answer cancels.
    void setFileChooser(std::function<QString(const QString& suggested)> choose);
    // The run's record, whose figures close every recording of the run.
    void setRunRecord(const RunRecord* record) { runRecord_ = record; }

    // Start ran: there is a run to record, begun now.
    void runStarted();
    // The run is over (the window closes): the file ends, nothing more to record.
    void runEnded();

    bool isRecording() const { return recorder_.isOpen(); }
    // A drained block, `blockNo` counted from 1 since Start.
    void addBlock(int64_t blockNo, const int16_t* samples);
    // Blocks the driver lost before the next one.
    void addGap(int64_t count);
    // The end of a tick: its rows go to the disk; a failure stops the recording.
    void endTick();

    // Ends the file with the run record's summary line; a failure to finish
    // it is told when `tell`.
    void stop(bool tell);

private:
    void onClicked(bool on);
    void start();
    void failed(const QString& text);

    QWidget* window_;
    const AcquisitionState& state_;
    QPushButton* cmdRecord = nullptr;
    CsvRecorder recorder_;
    QPointer<QMessageBox> recordBox_;

    std::function<QDateTime()> wallClock_;
    std::function<QString(const QString&)> chooseFile_;
    QString lastFolder_;
    QString runStartText_; // the wall time of Start, for the header
    const RunRecord* runRecord_ = nullptr;
    bool runActive_ = false;
    int cardNo_ = 0;
    int32_t base_ = 0;
};

} // namespace kx
