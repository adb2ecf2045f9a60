#pragma once
// The operator's station: the operator's name once per shift, then the
// serial field, focused between runs. A serial that matches the line's
// pattern and can name a file starts the check at once, every step
// required; each step's row goes waiting -> running -> its outcome; the
// banner shows the verdict until the next serial. One state decides what
// Enter does: nothing while a card is being checked.
#include <QWidget>
#include <memory>

#include "check/cli/RunStore.h"
#include "station/CardRunner.h"
#include "station/SerialCheck.h"
#include "station/StationSetup.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace kx::station {

class VerdictBanner;

class StationWindow : public QWidget {
    Q_OBJECT
public:
    enum class State { Idle, Running, Verdict };

    // `store` may be null; both outlive the window.
    StationWindow(const StationSetup& setup, check::RunStore* store, QWidget* parent = nullptr);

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
    ReportFiles lastFiles_;

    VerdictBanner* banner = nullptr;
    QLineEdit* txtOperator = nullptr;
    QLineEdit* txtSerial = nullptr;
    QLabel* lblRefusal = nullptr;
    QLabel* lblReports = nullptr;
    QTableWidget* tblSteps = nullptr;
};

} // namespace kx::station
