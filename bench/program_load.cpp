// kx4160-program-load: what the whole program costs while it runs.
//   kx4160-program-load acquiring|idle|bare [SECONDS]
// acquiring: both windows, the acquisition started on the simulated card;
// idle: both windows open, not acquiring; bare: plain Qt windows with the same
// controls and no program behind them, the baseline for memory.
// Prints CPU time as a share of one core over the run, and peak memory.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "acquisition/AcquisitionState.h"
#include "acquisition/FrmMultiBuf.h"
#include "acquisition/WaveformView.h"
#include "console/TestKX4160.h"
#include "driver/sim/SimDriver.h"

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A window with as many controls of each kind as the program's two windows,
// the acquisition window's chart of four traces included.
std::unique_ptr<QWidget> bareWindow(int frames, int labels, int boxes, int buttons, bool chart)
{
    auto w = std::make_unique<QWidget>();
    w->resize(380, 310);
    QWidget* parent = w.get();
    for (int i = 0; i < frames; ++i) parent = new QGroupBox(QStringLiteral("基地址"), w.get());
    for (int i = 0; i < labels; ++i) new QLabel(QStringLiteral("通道1:"), parent);
    for (int i = 0; i < boxes; ++i) new QLineEdit(QStringLiteral("800"), parent);
    for (int i = 0; i < buttons; ++i) new QPushButton(QStringLiteral("开始采集"), parent);
    new QTimer(w.get());
    if (chart) {
        auto* view = new kx::WaveformView(w.get());
        view->resize(330, 190);
        view->setBlockShape(200, 1000);
        view->showBlock(kx::ChannelTables{}, 4, 200, 1000);
    }
    return w;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "acquiring";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;

    kx::SteadyClock clock;
    kx::sim::SimBackend card(kx::sim::SimConfig{}, clock);
    kx::AcquisitionState acquisition;
    std::unique_ptr<kx::TestKX4160> console;
    std::unique_ptr<QWidget> bareMain;
    std::unique_ptr<QWidget> bareAcq;
    if (std::strcmp(mode, "bare") == 0) {
        bareMain = bareWindow(4, 11, 7, 7, false);
        bareAcq = bareWindow(0, 30, 0, 3, true);
        bareMain->show();
        bareAcq->show();
    } else {
        console = std::make_unique<kx::TestKX4160>(card.driver(), acquisition);
        console->show();
        console->findChild<QPushButton*>(QStringLiteral("cmdAD"))->click();
        if (std::strcmp(mode, "acquiring") == 0)
            console->acquisitionWindow()->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
    }
    QApplication::processEvents();

    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
    QApplication::exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("mode=%s seconds=%.1f cpu_percent_of_one_core=%.3f peak_rss_kib=%ld\n", mode, wall,
                100.0 * cpu / wall, peakKiB());
    return 0;
}
