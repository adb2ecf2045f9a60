#include "station/CardRunner.h"

#include <ctime>

#include "check/base/Uuid.h"
#include "check/cli/RunFiling.h"
#include "check/run/CardChecker.h"
#include "driver/Backend.h"
#include "driver/Clock.h"

namespace kx::station {

CardRunner::CardRunner(const StationSetup& setup, check::RunStore* store, QObject* parent)
    : QObject(parent), setup_(setup), store_(store)
{
}

CardRunner::~CardRunner()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

bool CardRunner::start(const RunRequest& request, RunListener listener)
{
    if (running_) return false;
    if (thread_.joinable()) thread_.join();
    running_ = true;
    thread_ = std::thread([this, request, listener = std::move(listener)] { run(request, listener); });
    return true;
}

void CardRunner::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void CardRunner::run(RunRequest request, RunListener listener)
{
    using namespace check;
    CheckOptions o = setup_.check;
    o.identity.serial = request.serial;
    o.identity.operatorName = request.operatorName;
    o.htmlFile = request.files.html;
    o.jsonFile = request.files.json;
    o.junitFile = request.files.junit;

    std::vector<std::string> problems;
    // The backend tells from this thread; the run keeps it for the window.
    auto problemsTold = std::make_shared<std::vector<std::string>>();
    DriverAlarm alarm;
    // The window closing stops the run at its next driver call; the card is
    // left as a normal end leaves it.
    alarm.watchForStop([this] { return stop_ ? std::string("the station was closed") : std::string(); });
    BackendOptions backendOptions = o.backend;
    backendOptions.libraryFailed = [&alarm](const Sentence& text) { alarm.raise(text); };
    backendOptions.traceFailed = [&alarm](const Sentence& text) { alarm.raise(text); };
    backendOptions.notify = [problemsTold](const std::string& text) { problemsTold->push_back(text); };

    ReportHead head;
    head.program = o.backend.program + " " + o.backend.version;
    head.backend = backendName(o.backend.kind);
    head.host = hostName();
    head.dateTime = isoDateTime(std::time(nullptr));
    RunStamp stamp;
    stamp.uuid = newUuid();
    stamp.configSha256 = setup_.configSha256;

    CheckReport report;
    Sentence error;
    const auto backend = Backend::create(backendOptions, &error);
    if (backend && backend->claimCard(o.settings.cardNo, &error)) {
        SteadyClock clock;
        SteadyPacer pacer(clock);
        PhaseWatch watch;
        watch.started = [this, &listener](const char* phase) {
            post([listener, p = std::string(phase)] { listener.phaseStarted(p); });
        };
        watch.ended = [this, &listener](const char* phase, double seconds, const std::vector<StepResult>& steps) {
            post([listener, p = std::string(phase), seconds, steps] { listener.phaseEnded(p, seconds, steps); });
        };
        report = runCheck(backend->driver(), pacer, o.settings, {}, &alarm, watch);
        checkEnded_ = std::chrono::steady_clock::now().time_since_epoch().count();
        report.stamp.libraries = loadedLibraries(*backend);
    } else {
        // No card run: the reports and the store still say why there is no verdict.
        report.head.cardNo = o.settings.cardNo;
        report.error = error;
        checkEnded_ = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    report.describe(head, o.identity, o.limits);
    stamp.libraries = report.stamp.libraries;
    report.stamp = stamp;
    report.stamp.endDateTime = isoDateTime(std::time(nullptr));
    std::vector<Sentence> notFiled;
    fileRun(o, report, store_, [&notFiled](const Sentence& why) { notFiled.push_back(why); });
    // A verdict that did not reach its files or the store is no pass, as
    // the store and kx4160-check's exit code have it.
    if (!notFiled.empty() && report.error.empty()) report.error = notFiled.front();
    problems = *problemsTold;
    for (const Sentence& why : notFiled) problems.push_back(why.in(o.backend.language));
    running_ = false;
    post([listener, report, problems] { listener.finished(report, problems); });
}

} // namespace kx::station
