#pragma once
// The acquisition window on the simulated card in test-pattern mode, on a
// hand-advanced clock: each tick advances the clock and fires TimerAD, and
// the blocks the tick wrote into the ring are checked against the pattern.
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>

#include "acquisition/FrmMultiBuf.h"
#include "acquisition/TickDrain.h"
#include "tests/reliability/RingCheck.h"
#include "tests/widgets/Bench.h"

namespace kx::test {

inline sim::SimConfig patternConfig(sim::SimConfig config = {})
{
    config.testPattern = true;
    return config;
}

// A figure of a reliability run: on the test's output, where scripts/reliability
// reads it, and in the test's XML report.
inline void reportFigure(const std::string& name, int64_t value)
{
    std::cout << "[ figure   ] " << name << " = " << value << std::endl;
    ::testing::Test::RecordProperty(name, std::to_string(value));
}

// Fires a TimerAD tick as its timer would.
inline void fireTimerAD(const QWidget& window)
{
    auto* timer = window.findChild<QTimer*>(QStringLiteral("TimerAD"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive()) << "TimerAD ticks only while acquiring";
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

inline QString labelText(const QWidget& window, const char* name)
{
    auto* l = window.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("(no label %1)").arg(QString::fromLatin1(name));
}

class PatternRig {
public:
    // acq: the driver the window calls; the simulated card's own unless given.
    explicit PatternRig(sim::SimConfig config = {}, DllDef* acq = nullptr)
        : bench(patternConfig(std::move(config))), window(acq ? *acq : bench.pc.driver().acq, bench.acquisition)
    {
    }

    void openAndStart()
    {
        window.showFromMainWindow();
        click(window, "cmdStart");
    }

    // One tick `seconds` after the last: returns the blocks it drained, which
    // it checks, and the counters, which the labels must show.
    int64_t tick(double seconds)
    {
        const int64_t countBefore = window.blockCount();
        const int32_t ptrBefore = bench.acquisition.RingPtr;
        bench.clock.advance(seconds);
        fireTimerAD(window);
        const int64_t n = window.blockCount() - countBefore;
        check.afterTick(bench.acquisition, ptrBefore, n);
        return n;
    }

    sim::SimAcquisition& card() { return bench.pc.card(0).acquisition(); }
    const AcquisitionState& state() const { return bench.acquisition; }

    // The counter labels as the tick must have left them.
    void expectLabelsShowTheCounters() const
    {
        EXPECT_EQ(labelText(window, "lblBlock").toStdString(), counterText(window.blockCount()));
        EXPECT_EQ(labelText(window, "lblptr").toStdString(), counterText(bench.acquisition.RingPtr));
    }

    Bench bench;
    FrmMultiBuf window;
    RingChecker check;
};

} // namespace kx::test
