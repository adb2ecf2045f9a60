#pragma once
// Fixture: the acquisition window on a scripted driver, with the
// program-wide state it works on, opened as the A/D button opens it.
#include <QLabel>
#include <QTimer>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/FrmMultiBuf.h"
#include "tests/acquisition/ScriptedAcq.h"
#include "tests/widgets/Bench.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '"' << l.join("\", \"").toStdString() << '"'; }

namespace kx::test {

class AcqWindowTest : public ::testing::Test {
protected:
    void SetUp() override { w.showFromMainWindow(); }
    void TearDown() override { dismissMessageBoxes(); }

    void start() { click(w, "cmdStart"); }

    // One TimerAD tick in which QueryBuf reports n.
    void tick(int16_t n)
    {
        acq.counts.push_back(n);
        auto* timer = child<QTimer>(w, "TimerAD");
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }

    QString text(const char* label) const
    {
        auto* l = child<QLabel>(w, label);
        return l ? l->text() : QString();
    }

    QStringList channelTexts() const
    {
        return {text("lblAD_0"), text("lblAD_1"), text("lblAD_2"), text("lblAD_3")};
    }

    // The calls logged since the last look, which the next look no longer sees.
    std::vector<std::string> takeCalls() { return std::exchange(acq.calls, {}); }

    ScriptedAcq acq;
    AcquisitionState state;
    FrmMultiBuf w{acq, state};
};

// The driver calls of one tick that drains n blocks.
inline std::vector<std::string> queryThenBlocks(int n)
{
    std::vector<std::string> c{"QueryBuf"};
    c.insert(c.end(), static_cast<size_t>(n), "ADResult");
    return c;
}

} // namespace kx::test
