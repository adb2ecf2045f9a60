#pragma once
// Fixture: the main window on a bench, with its poll held so that only the
// ticks a test asks for happen, and the port calls of the trace.
#include <QTimer>
#include <cstdio>

#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"

namespace kx::test {

struct Console {
    explicit Console(sim::SimConfig config = {}) : bench(std::move(config)), w(bench.driver(), bench.acquisition)
    {
        timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
        timer->stop();
        bench.clearTrace();
    }
    void tick() { QMetaObject::invokeMethod(timer, "timeout"); }

    std::vector<std::string> portCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& c : bench.calls())
            if (c.rfind("PortKit.DLL ", 0) == 0) out.push_back(c.substr(12));
        return out;
    }

    Bench bench;
    TestKX4160 w;
    QTimer* timer = nullptr;
};

inline std::string out(int port, int value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "outportb port=%04X value=%04X", port, value);
    return buf;
}

using Writes = std::vector<std::string>;

} // namespace kx::test
