// kx4160-window-outputs: drives both windows on the simulated card with a
// hand-advanced clock and writes what they show, so that two builds can be
// compared file by file (scripts/compare-outputs):
//   kx4160-window-outputs OUT_DIR [--language en]
// writes OUT_DIR/labels.txt (every label and text box of both windows after
// each step),
// OUT_DIR/recording.csv (a recording of part of the run) and
// OUT_DIR/trace.txt (every driver call).
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "acquisition/AcquisitionState.h"
#include "acquisition/FrmMultiBuf.h"
#include "console/TestKX4160.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"
#include "ui/Translations.h"

namespace {

void type(QWidget& w, const char* box, const char* text)
{
    w.findChild<QLineEdit*>(QString::fromLatin1(box))->setText(QString::fromLatin1(text));
}

void click(QWidget& w, const char* button) { w.findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

template <typename Shown>
void writeTexts(QTextStream& out, const QWidget& w)
{
    QList<Shown*> shown = w.findChildren<Shown*>();
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Shown* a, const Shown* b) { return a->objectName() < b->objectName(); });
    for (const Shown* s : shown)
        out << s->objectName() << '\t' << s->text().replace(QLatin1Char('\n'), QLatin1String("\\n")) << '\n';
}

// Every label and text box of the window, by name, in a fixed order.
void writeLabels(QTextStream& out, const QWidget& w, const QString& heading)
{
    out << "== " << heading << " (" << w.objectName() << ")\n";
    writeTexts<QLabel>(out, w);
    writeTexts<QLineEdit>(out, w);
}

// Message boxes would wait for a click: their texts go to the labels file.
void closeMessageBoxes(QTextStream& out)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        out << "== message box\n" << box->text() << '\n';
        box->done(0);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool english = argc == 4 && QByteArray(argv[2]) == "--language" && QByteArray(argv[3]) == "en";
    if (argc != 2 && !english) {
        std::fprintf(stderr, "usage: kx4160-window-outputs OUT_DIR [--language en]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    kx::installTranslations(english ? kx::Language::English : kx::Language::Chinese);

    QFile labelsFile(dir.filePath(QStringLiteral("labels.txt")));
    if (!labelsFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "kx4160-window-outputs: cannot write %s\n", qPrintable(labelsFile.fileName()));
        return 1;
    }
    QTextStream labels(&labelsFile);

    kx::ManualClock clock;
    kx::Sentence error;
    const auto trace = kx::TraceLog::openFile(dir.filePath(QStringLiteral("trace.txt")).toStdString(), clock, &error);
    if (!trace) {
        std::fprintf(stderr, "kx4160-window-outputs: %s\n", error.english().c_str());
        return 1;
    }
    trace->header("kx4160-window-outputs", "0", "sim");
    // Output bit 1 stuck at 0 behind the loopback plug, so that the digital
    // input differs from the output.
    kx::sim::SimConfig config;
    config.faults.digitalStuckLow = 0x02;
    kx::sim::SimBackend card(config, clock);
    kx::TracingDriver traced(card.driver(), *trace);
    kx::AcquisitionState acquisition;
    kx::TestKX4160 main(traced.driver(), acquisition);
    main.show();

    click(main, "cmdIOBase");
    type(main, "txtOutput0", "A7");
    click(main, "cmdOutput");
    auto* poll = main.findChild<QTimer*>(QStringLiteral("Timer1"));
    poll->stop(); // one poll, from here
    QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
    type(main, "TXTDA0", "C00");
    click(main, "CMDDA0");
    type(main, "TXTDA1", "500");
    click(main, "CMDDA1");
    type(main, "txtClkOutput", "40000");
    click(main, "cmdClk");
    writeLabels(labels, main, QStringLiteral("main window set up"));
    closeMessageBoxes(labels);

    click(main, "cmdAD");
    kx::FrmMultiBuf* acq = main.acquisitionWindow();
    acq->setClock(clock);
    acq->setWallClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC); });
    const QString recording = dir.filePath(QStringLiteral("recording.csv"));
    acq->setRecordFileChooser([recording](const QString&) { return recording; });
    acq->holdTimerAD(true); // ticks come from the clock below only
    writeLabels(labels, *acq, QStringLiteral("acquisition window opened"));
    click(*acq, "cmdStart");
    writeLabels(labels, *acq, QStringLiteral("started"));
    // Half a minute of ticks: recorded from the 5th to the 50th, DA1 stepped
    // at the 20th, and a 3 s stall from the 41st, so that blocks are lost.
    for (int i = 1; i <= 60; ++i) {
        clock.advance(0.5);
        if (i == 5) click(*acq, "cmdRecord");
        if (i == 20) {
            type(main, "TXTDA1", "700");
            click(main, "CMDDA1");
        }
        if (i > 40 && i <= 46) continue; // the stall
        acq->runTick();
        if (i == 50) click(*acq, "cmdRecord");
        if (i % 10 == 0 || i == 47) writeLabels(labels, *acq, QStringLiteral("tick %1").arg(i));
        closeMessageBoxes(labels);
    }
    click(*acq, "cmdStart"); // started again: a new run
    clock.advance(0.5);
    acq->runTick();
    writeLabels(labels, *acq, QStringLiteral("restarted, one tick"));
    closeMessageBoxes(labels);
    click(*acq, "cmdExit");
    writeLabels(labels, main, QStringLiteral("main window at the end"));
    closeMessageBoxes(labels);
    labels.flush();
    return labelsFile.error() == QFile::NoError ? 0 : 1;
}
