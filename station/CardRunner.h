#pragma once
// One card's check at a time, on a thread of its own, so that the window
// never waits on the card: the check's own runCheck, its reports and the
// store's run filed as kx4160-check files them. What the run reports is
// handed to the window's thread by queued calls.
#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "check/cli/RunStore.h"
#include "check/model/CheckReport.h"
#include "station/ReportNames.h"
#include "station/StationSetup.h"

namespace kx::station {

// What one run is asked: whose card, by whom, and where its reports go.
struct RunRequest {
    std::string serial;
    std::string operatorName;
    ReportFiles files;
};

// What the window hears, on its own thread, in this order.
struct RunListener {
    std::function<void(const std::string& phase)> phaseStarted;
    std::function<void(const std::string& phase, double seconds, const std::vector<check::StepResult>& steps)> phaseEnded;
    // The run's report as filed; `problems` what could not be written or
    // what the backend told (a library missing), one sentence each.
    std::function<void(const check::CheckReport& report, const std::vector<std::string>& problems)> finished;
};

class CardRunner : public QObject {
    Q_OBJECT
public:
    // `store` may be null (no db); it outlives the runner.
    CardRunner(const StationSetup& setup, check::RunStore* store, QObject* parent = nullptr);
    ~CardRunner() override; // asks a run to stop, and waits for it

    // Starts the run; false while one is running.
    bool start(const RunRequest& request, RunListener listener);
    bool running() const { return running_; }
    // When the last run's check ended, before its filing: what the time to
    // its verdict on the screen is measured from.
    std::chrono::steady_clock::time_point checkEndedAt() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(checkEnded_.load()));
    }

private:
    void run(RunRequest request, RunListener listener);
    // Calls f on the window's thread.
    void post(std::function<void()> f);

    const StationSetup& setup_;
    check::RunStore* store_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::steady_clock::rep> checkEnded_{0};
};

} // namespace kx::station
