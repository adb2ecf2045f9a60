// Every sentence for a person in the language of the run: each row of the
// check's fault table, in Chinese and in English, through the text report,
// the HTML page and JUnit; and what the program tells on standard error when
// it cannot run or file a card. A Chinese report holds no English sentence
// (three English words in a row, names, units, hex and the system's quoted
// words aside), an English one no Chinese character.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "check/model/CheckLimitsFile.h"
#include "check/writers/HtmlReport.h"
#include "check/writers/MachineReport.h"
#include "check/writers/Report.h"
#include "tests/check/CheckRun.h"
#include "tests/check/FaultCases.h"
#include "tests/check/ForeignWords.h"
#include "tests/check/PageText.h"

using namespace kx;
using namespace kx::check;
using namespace kx::test;

namespace {

// What a person reads of a run, in the language: the text report from its
// head to its verdict, the page and JUnit's messages and bodies.
struct Read {
    const char* where;
    std::string text;
};

std::vector<Read> readOf(const CheckReport& run, Language language)
{
    return {
        {"text report", reportHeadText(run, language) + textReport(run, language, true)},
        {"HTML page", pageText(htmlReport(run, language))},
        {"JUnit", pageText(junitReport(run, language))},
    };
}

// What of the text is in the other language, one finding a line.
std::string foreignIn(const std::string& text, Language language)
{
    std::string out;
    for (const std::string& f : language == Language::Chinese ? englishSentences(text) : chineseCharacters(text))
        out += "  " + f + "\n";
    return out;
}

const char* languageWord(Language language) { return language == Language::Chinese ? "Chinese" : "English"; }

} // namespace

TEST(ReportLanguage, EachFaultRowReadsWhollyInTheRunsLanguage)
{
    for (const FaultCase& c : faultCases()) {
        sim::SimConfig config = benchConfig();
        c.tweak(config);
        CheckRun run(config);
        ReportHead head;
        head.program = "kx4160-check 0.1.0";
        head.backend = "sim";
        head.host = "bench-7";
        head.dateTime = "2027-01-04T06:00:00+08:00";
        run.report.describe(head, {"KX-1", "Li", "fixture 3"}, builtInLimits());
        for (const Language language : {Language::Chinese, Language::English})
            for (const Read& r : readOf(run.report, language))
                EXPECT_EQ(foreignIn(r.text, language), "")
                    << c.what << ", " << languageWord(language) << ", " << r.where << ":\n" << r.text;
    }
}

#ifdef KX_CHECK_PROGRAM

namespace {

// The program's standard error for the arguments, and its exit code.
std::string stderrOf(const std::string& args, int* code)
{
    const std::string command = std::string(KX_CHECK_PROGRAM) + " " + args + " 2>&1 >/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = pipe ? ::pclose(pipe) : -1;
    *code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace

// A run that cannot start or whose files cannot be written tells why on
// standard error, in the language of --language.
TEST(ReportLanguage, WhatTheProgramTellsOnStandardErrorIsInItsLanguage)
{
    const std::string folder = ::testing::TempDir() + "kx-report-language";
    std::filesystem::create_directories(folder);
    const struct {
        const char* what;
        std::string args;
        int exitCode;
    } cases[] = {
        {"a report into a folder", "--html " + folder, 2},
        {"two reports into one file", "--json-file " + folder + "/r --junit " + folder + "/r", 2},
        {"a limits file that is not one", "--limits /etc/hostname", 2},
        {"a number out of range", "--duration 1", 2},
        {"a flag given a value", "--json=1", 2},
        {"an option not known", "--colour", 2},
        {"a serial with a control character", "--serial \"$(printf 'KX\\t1')\"", 2},
        {"no driver library", "--card maker --maker-lib-dir " + folder + "/none --card-no 4711", 2},
        {"a trace file that cannot be opened", "--trace " + folder + "/none/t.txt", 2},
        {"a store that cannot be", "--db " + folder + "/none/runs.sqlite", 2},
    };
    for (const auto& c : cases)
        for (const Language language : {Language::Chinese, Language::English}) {
            int code = -1;
            const std::string said =
                stderrOf("--language " + std::string(kx::nameOf(language)) + " " + c.args, &code);
            EXPECT_EQ(code, c.exitCode) << c.what << ": " << said;
            EXPECT_FALSE(said.empty()) << c.what;
            EXPECT_EQ(foreignIn(said, language), "") << c.what << ", " << languageWord(language) << ":\n" << said;
        }
}

#endif
