// How the station answers its operator, on the simulated card: from Enter to
// the first step shown running, from the check's end to the verdict's banner
// painted, and the window's thread's longest stall during a run (a 5 ms
// timer's lateness). Runs the real window (offscreen) with a SQLite store of
// its own, a new serial each run; prints each run's three figures and their
// medians and maxima (bench/station_responsiveness.sh).
//   station_bench [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "check/cli/RunStore.h"
#include "station/StationSetup.h"
#include "station/StationWindow.h"
#include "store/Store.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// sendEvent delivers straight to the widget and returns once it has handled the key, so the events
// can live on the stack and the window's own work on Enter falls inside the measured time.
void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Paints of a widget after a moment: the first one is when the operator sees it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool armed = false;
    Clock::time_point painted;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A filter runs before the widget handles the event, so this is the moment painting
        // begins. Disarming keeps later paints from overwriting it, and a flag still set tells
        // main that no paint came.
        if (armed && e->type() == QEvent::Paint) {
            painted = Clock::now();
            armed = false;
        }
        // The base class returns false, which lets the event go on to the widget; true would
        // swallow the paint.
        return QObject::eventFilter(o, e);
    }
};

// One run's three figures, all in milliseconds.
struct Figures {
    double enterToRunning = 0, endToBanner = 0, longestStall = 0;
};

// Takes the figures by value, since it sorts them, and needs at least one. The goal is held
// against the maximum, not the median, so one slow run is enough for NOT MET.
void summary(const char* what, std::vector<double> v, double goal)
{
    std::sort(v.begin(), v.end());
    // With 5 runs the median is v[2]; with 4 it is the mean of v[1] and v[2].
    const double median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    std::printf("%-40s median %6.1f ms, max %6.1f ms (goal <= %.0f ms): %s\n", what, median, v.back(), goal,
                v.back() <= goal ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char* argv[])
{
    // Text that is not a number reads as 0 and is raised to 1 run, so the figures are never empty;
    // without an argument there are 5.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);
    // The process id keeps two benches running at once out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("kx-station-bench-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "reports");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // stationSetup reads it.
    std::ofstream(folder / "station.conf") << "serial_pattern = \"KX-[0-9]{6}\"\n"
                                           << "reports = " << (folder / "reports").string() << "\n"
                                           << "db = " << (folder / "runs.sqlite").string() << "\n"
                                           << "card = sim\n";
    int code = 0;
    std::string error;
    const auto setup = kx::station::stationSetup({"--config", (folder / "station.conf").string()}, &code, &error);
    if (!setup) {
        std::fprintf(stderr, "station_bench: %s\n", error.c_str());
        return 2;
    }
    kx::Sentence refused;
    auto store = kx::check::openRunStore(setup->check, &refused);
    if (!store) error = refused.english();
    // A second opening of the same database, tried only once the run store has opened; either
    // failure leaves its text in `error`.
    auto history = store ? kx::store::Store::open(setup->check.db, &error) : nullptr;
    if (!history) {
        std::fprintf(stderr, "station_bench: %s\n", error.c_str());
        return 2;
    }
    std::vector<Figures> figures;
    {
        kx::station::StationWindow window(*setup, store.get(), history.get());
        window.show();
        auto* op = window.findChild<QLineEdit*>(QStringLiteral("txtOperator"));
        auto* serial = window.findChild<QLineEdit*>(QStringLiteral("txtSerial"));
        auto* steps = window.findChild<QTableWidget*>(QStringLiteral("tblSteps"));
        auto* banner = window.findChild<QWidget*>(QStringLiteral("banner"));
        PaintWatch bannerPaint(banner);
        // Half a second of event loop lets the window open and paint before anything is timed.
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
        op->setText(QStringLiteral("bench"));
        press(op, Qt::Key_Return);

        // The window's thread's lateness: a 5 ms timer's longest gap past its 5 ms.
        bool measuring = false;
        double longest = 0;
        Clock::time_point lastTick = Clock::now();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            // Ticks 17 ms apart count as 12 ms late. `lastTick` moves on outside a run too, so
            // only gaps within one are counted.
            if (measuring) longest = std::max(longest, msBetween(lastTick, now) - 5.0);
            lastTick = now;
        });
        ticker.start(5);

        Clock::time_point running{};
        QObject::connect(steps, &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
            // Takes only the first step that shows the running text in column 1; `running` is
            // reset to the epoch before each run, which marks it as not yet seen.
            if (measuring && running == Clock::time_point{} && item->column() == 1 &&
                item->text() == QStringLiteral("运行中"))
                running = Clock::now();
        });
        for (int i = 1; i <= runs; ++i) {
            // Run 1 gets KX-500001: six digits, as the serial_pattern written above asks.
            serial->setText(QStringLiteral("KX-%1").arg(500000 + i, 6, 10, QLatin1Char('0')));
            QEventLoop done;
            const auto finished =
                QObject::connect(&window, &kx::station::StationWindow::runFinished, &done, [&] {
                    // Armed only now, so that banner paints during the check do not count. If none
                    // follows within the 200 ms, the flag stays set and the run is reported as
                    // failed below.
                    bannerPaint.armed = true;
                    QTimer::singleShot(200, &done, &QEventLoop::quit); // its paint, and the shift's figures
                });
            running = {};
            // Starts the gap afresh, so time spent between runs is not taken for a stall.
            lastTick = Clock::now();
            measuring = true;
            const Clock::time_point enter = Clock::now();
            press(serial, Qt::Key_Return);
            done.exec();
            measuring = false;
            QObject::disconnect(finished);
            if (running == Clock::time_point{} || bannerPaint.armed) {
                std::fprintf(stderr, "station_bench: run %d showed no running step or no banner\n", i);
                return 1;
            }
            const Figures f{msBetween(enter, running), msBetween(window.lastCheckEnd(), bannerPaint.painted), longest};
            std::printf("run %d: Enter -> first step running %.1f ms; check's end -> banner %.1f ms; longest stall %.1f ms\n",
                        i, f.enterToRunning, f.endToBanner, f.longestStall);
            std::fflush(stdout);
            figures.push_back(f);
            // Each run has its own longest stall; without this a bad one would carry over into the
            // runs after it.
            longest = 0;
        }
    }
    std::vector<double> a, b, c;
    for (const Figures& f : figures) a.push_back(f.enterToRunning), b.push_back(f.endToBanner), c.push_back(f.longestStall);
    std::printf("over %d runs on the simulated card:\n", runs);
    // Goals are in milliseconds. A missed one is only printed; the exit code stays 0.
    summary("Enter -> first step shown running", a, 100);
    summary("check's end -> banner painted", b, 100);
    summary("window's thread's longest stall in a run", c, 50);
    // The window, which was given plain pointers to both, went with the block above; the stores
    // close next, and the folder goes last.
    history.reset();
    store.reset();
    fs::remove_all(folder);
    return 0;
}
