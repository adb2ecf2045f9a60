#pragma once
// The check's steps, in the order they are reported: the one table of their
// names in the reports, what the verdict calls the function each tests, and
// the part of the run that measures it.
#include <array>
#include <cstddef>

#include "common/Text.h"

namespace kx::check {

enum class Step { Lookup, Digital, Da0, Da1, Isolation, Counter1, Counter2, Noise, Acquisition };

struct StepName {
    Step step;
    const char* name;     // in the reports: "counter1"
    Text function;        // in the verdict: "counter 1" (计数器 1)
    const char* phase;    // lookup, digital, walk, acquisition
};

inline constexpr std::array<StepName, 9> kSteps{{
    {Step::Lookup, "lookup", KX_TEXT("card lookup"), "lookup"},
    {Step::Digital, "digital", KX_TEXT("digital I/O"), "digital"},
    {Step::Da0, "da0", KX_TEXT("DA0"), "walk"},
    {Step::Da1, "da1", KX_TEXT("DA1"), "walk"},
    {Step::Isolation, "isolation", KX_TEXT("channel isolation"), "walk"},
    {Step::Counter1, "counter1", KX_TEXT("counter 1"), "acquisition"},
    {Step::Counter2, "counter2", KX_TEXT("counter 2"), "acquisition"},
    {Step::Noise, "noise", KX_TEXT("noise"), "acquisition"},
    {Step::Acquisition, "acquisition", KX_TEXT("acquisition"), "acquisition"},
}};

constexpr const StepName& stepName(Step s) { return kSteps[static_cast<size_t>(s)]; }

} // namespace kx::check
