#pragma once
// The operator's station: the operator's name once per shift, then the
// serial field, focused between runs. A serial that matches the line's
// pattern and can name a file starts the check at once, every step
// required; each step's row goes waiting -> running -> its outcome; the
// banner shows the verdict until the next serial. One state decides what
// Enter does: nothing while the serial's earlier runs are looked up, nor
// while a card is being checked. The store is read on a thread of its own.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "check/cli/RunStore.h"
#include "station/CardRunner.h"
#include "station/SerialCheck.h"
#include "station/SerialHistory.h"
#include "station/StationSetup.h"
#include "store/Store.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kx::station {

class ShiftPanel;
class StoreReader;
class VerdictBanner;

class StationWindow : public QWidget {
    Q_OBJECT
public:
    // LookingUp: the store is asked about the serial's earlier runs.
    // AskRetest: a serial that passed before waits for Enter (test again) or Esc.
    enum class State { Idle, LookingUp, AskRetest, Running, Verdict };

    // `store` (where runs are written) and `history` (where a serial's
    // earlier runs are read) may be null; they outlive the window.
    StationWindow(const StationSetup& setup, check::RunStore* store, store::Store* history = nullptr,
                  QWidget* parent = nullptr);
    ~StationWindow() override;

    State state() const { return state_; }
    // Whether a read of the store has not been answered yet.
    bool reading() const;
    // When the last run's check ended (the responsiveness bench's mark).
    std::chrono::steady_clock::time_point lastCheckEnd() const { return runner_->checkEndedAt(); }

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
    // Opens a run's page from the shift's list, or says why it cannot.
    void openReport(const QString& serial, const QString& htmlFile);
    void refuse(const QString& why);
    void ask(const QString& question);
    // Asks the store for the serial's earlier runs; it runs, or is asked
    // about, or goes to repair, when the answer comes.
    void lookUp(const std::string& serial);
    void onHistoryAnswered(const std::string& serial, const std::optional<SerialHistory>& known,
                           const std::string& error);
    void lockFields(bool locked);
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
    State stateBeforeLookUp_ = State::Idle;
    StoreReader* reader_ = nullptr; // null without a store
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
