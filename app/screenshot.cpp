// kx4160-screenshot: renders the program's windows on the simulated card,
// offscreen, into PNG files for the documentation.
//   kx4160-screenshot OUT_DIR [--language en]
// In English the files are named *-en.png.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "acquisition/AcquisitionState.h"
#include "acquisition/FrmMultiBuf.h"
#include "console/TestKX4160.h"
#include "driver/sim/SimDriver.h"
#include "ui/Translations.h"

namespace {

bool save(QWidget& w, const QString& path)
{
    QApplication::processEvents();
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "kx4160-screenshot: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

void type(QWidget& w, const char* box, const char* text)
{
    w.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(text));
}

void click(QWidget& w, const char* button) { w.findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

// An offscreen screen of 1920 x 1080 at 100 %, where both windows open whole.
bool useBenchScreen(const QTemporaryDir& dir)
{
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly)) return false;
    config.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !useBenchScreen(dir)) {
        std::fprintf(stderr, "kx4160-screenshot: cannot write the offscreen screen's settings\n");
        return 2;
    }
    QApplication app(argc, argv);
    const bool english = argc == 4 && QByteArray(argv[2]) == "--language" && QByteArray(argv[3]) == "en";
    if (argc != 2 && !english) {
        std::fprintf(stderr, "usage: kx4160-screenshot OUT_DIR [--language en]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    kx::installTranslations(english ? kx::Language::English : kx::Language::Chinese);
    const QString suffix = english ? QStringLiteral("-en.png") : QStringLiteral(".png");

    kx::ManualClock clock; // a fixed moment, so the pictures are the same every time
    // A loopback plug on a card whose output bit 1 is stuck at 0, so that the
    // per-bit view shows a differing bit.
    kx::sim::SimConfig config;
    config.faults.digitalStuckLow = 0x02;
    kx::sim::SimBackend card(config, clock);
    kx::AcquisitionState acquisition;
    kx::TestKX4160 main(card.driver(), acquisition);
    main.show();
    type(main, "txtOutput0", "A7");
    click(main, "cmdOutput");
    auto* poll = main.findChild<QTimer*>(QStringLiteral("Timer1"));
    poll->stop(); // one poll, from here
    QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
    bool ok = save(main, out.filePath(QStringLiteral("main-window") + suffix));

    // The acquisition window half a minute after Start, with something on
    // every channel: both D/A outputs apart from 0 V, the sine, and counter
    // 2's square wave at 25 Hz, five periods a block. DA1 is stepped up after
    // 10 s, and at 20 s the ticks stall for 3 s, so that the driver loses
    // blocks and the history shows the gap.
    type(main, "TXTDA0", "C00");
    click(main, "CMDDA0");
    type(main, "TXTDA1", "500");
    click(main, "CMDDA1");
    type(main, "txtClkOutput", "40000");
    click(main, "cmdClk");
    click(main, "cmdAD");
    kx::FrmMultiBuf* acq = main.acquisitionWindow();
    acq->setClock(clock);
    acq->holdTimerAD(true); // ticks come from the clock below only
    click(*acq, "cmdStart");
    for (int i = 1; i <= 60; ++i) {
        clock.advance(0.5);
        if (i == 20) {
            type(main, "TXTDA1", "700");
            click(main, "CMDDA1");
        }
        if (i > 40 && i <= 46) continue; // the stall
        acq->runTick();
    }
    ok = save(*acq, out.filePath(QStringLiteral("acquisition-window") + suffix)) && ok;
    return ok ? 0 : 1;
}
