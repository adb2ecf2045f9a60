#pragma once
// A bench for the window tests: a simulated card on a hand-advanced clock,
// traced into memory, and the program-wide acquisition state.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/AcquisitionState.h"
#include "driver/sim/SimDriver.h"
#include "driver/trace/Trace.h"
#include "driver/trace/TracingDriver.h"

namespace kx::test {

class Bench {
public:
    explicit Bench(sim::SimConfig config = {})
        : pc(std::move(config), clock), log(trace, clock), traced(pc.driver(), log)
    {
    }

    CardDriver driver() { return traced.driver(); }

    // The trace lines without their time stamps.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
    void clearTrace() { trace.str({}); }

    ManualClock clock;
    sim::SimBackend pc;
    std::ostringstream trace;
    TraceLog log;
    TracingDriver traced;
    AcquisitionState acquisition;
};

// Twips to pixels at a DPI, written out plainly as the tests' reference.
inline int px(int twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

template <typename T>
T* child(const QWidget& window, const char* name)
{
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control " << name;
    return c;
}

inline void click(const QWidget& window, const char* button)
{
    if (auto* b = child<QPushButton>(window, button)) QTest::mouseClick(b, Qt::LeftButton);
}

inline void type(const QWidget& window, const char* box, const QString& text)
{
    if (auto* e = child<QLineEdit>(window, box)) e->setText(text);
}

inline QString textOf(const QWidget& window, const char* box)
{
    auto* e = child<QLineEdit>(window, box);
    return e ? e->text() : QString();
}

// The message boxes that are open now.
inline std::vector<QMessageBox*> openMessageBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

// Closes every open message box, returning their texts.
inline std::vector<QString> dismissMessageBoxes()
{
    std::vector<QString> texts;
    for (QMessageBox* box : openMessageBoxes()) {
        texts.push_back(box->text());
        box->close();
    }
    QApplication::processEvents();
    return texts;
}

} // namespace kx::test
