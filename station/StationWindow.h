#pragma once
// The operator's station: the operator's name once per shift, then the
// serial field, focused between runs. A serial that matches the line's
// pattern and can name a file starts the check at once, every step
// required; each step's row goes waiting -> running -> its outcome; the
// banner shows the verdict until the next serial. One state decides what
// Enter does: nothing while a card is being checked.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "check/cli/RunStore.h"
#include "station/CardRunner.h"
#include "station/SerialCheck.h"
#include "station/StationSetup.h"
#include "store/Store.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kx::station {

class ShiftPanel;
class VerdictBanner;

class StationWindow : public QWidget {
    Q_OBJECT
public:
    // AskRetest: a serial that passed before waits for Enter (test again) or Esc.
    enum class State { Idle, AskRetest, Running, Verdict };

    // `store` (where runs are written) and `history` (where a serial's
    // earlier runs are read) may be null; they outlive the window.
    StationWindow(const StationSetup& setup, check::RunStore* store, store::Store* history = nullptr,
                  QWidget* parent = nullptr);

    State state() const { return state_; }

signals:
    // A run's report was filed and its verdict shown.
    void runFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makeControls();
    void wireControls();
    void onTxtOperatorReturnPressed();
    void onTxtSerialReturnPressed();
    void refuse(const QString& why);
    void ask(const QString& question);
    // Whether the serial may run now: not to repair, and asked again if it passed.
    bool mayRun(const std::string& serial);
    void startRun(const std::string& serial);
    void onPhaseStarted(const std::string& phase);
    void onPhaseEnded(const std::string& phase, double seconds, const std::vector<check::StepResult>& steps);
    void onRunFinished(const check::CheckReport& report, const std::vector<std::string>& problems);
    void showStep(const check::StepResult& step, double seconds);
    void setRow(int row, const QString& state, const QString& time, const QString& sentence);
    QString refusalText(SerialRefusal refusal, const QString& serial) const;

    const StationSetup& setup_;
    CardRunner* runner_ = nullptr;
    State state_ = State::Idle;
    store::Store* history_ = nullptr;
    std::string askedFor_; // the serial of the retest question
    // A scanner's CR and LF are two Enters at once, nothing typed between:
    // the second is no answer to a question.
    QElapsedTimer sinceEnter_;
    bool typedSinceEnter_ = false;
    ReportFiles lastFiles_;

    VerdictBanner* banner = nullptr;
    QLineEdit* txtOperator = nullptr;
    QLineEdit* txtSerial = nullptr;
    QLabel* lblRefusal = nullptr;
    QLabel* lblReports = nullptr;
    QTableWidget* tblSteps = nullptr;
    ShiftPanel* shift = nullptr;
};

} // namespace kx::station
