#pragma once
// The words of kx4160-results' tables and page, in each of its languages.
#include "check/writers/HtmlText.h"

namespace kx::results {

using check::HtmlText;
using check::in;

inline constexpr HtmlText kDay = {"day", "日期"};
inline constexpr HtmlText kWeek = {"week", "周"};
inline constexpr HtmlText kFixture = {"fixture", "测试夹具"};
inline constexpr HtmlText kOperator = {"operator", "操作员"};
inline constexpr HtmlText kLimits = {"limits", "限值"};
inline constexpr HtmlText kBackend = {"backend", "后端"};
inline constexpr HtmlText kRuns = {"runs", "运行次数"};
inline constexpr HtmlText kSimRuns = {"on sim", "模拟板卡"};
inline constexpr HtmlText kFirstPassYield = {"first-pass yield", "直通率"};
inline constexpr HtmlText kFinalYield = {"final yield", "最终合格率"};
inline constexpr HtmlText kTotal = {"total", "合计"};
inline constexpr HtmlText kNotGiven = {"(not given)", "（未给出）"};
inline constexpr HtmlText kNoRuns = {"No runs in the store match.", "存储中没有符合条件的运行。"};
inline constexpr HtmlText kSimLeftOut = {"runs on the simulated card left out (--include-sim counts them): ",
                                         "未计入的模拟板卡运行（--include-sim 计入）："};
inline constexpr HtmlText kSimIncluded = {"runs on the simulated card are counted (--include-sim)",
                                          "已计入模拟板卡上的运行（--include-sim）"};
inline constexpr HtmlText kSimFailuresLeftOut = {
    "failures on the simulated card left out (--include-sim counts them): ",
    "未计入的模拟板卡不合格项（--include-sim 计入）："};
inline constexpr HtmlText kSimValuesLeftOut = {
    "values measured on the simulated card left out (--include-sim counts them): ",
    "未计入的模拟板卡测量值（--include-sim 计入）："};
inline constexpr HtmlText kSimMark = {"SIMULATED CARD", "模拟板卡"};
inline constexpr HtmlText kHistoryOf = {"History of serial ", "序列号的历史："};
inline constexpr HtmlText kNoHistory = {"The store holds no run of this serial.", "存储中没有此序列号的运行。"};
inline constexpr HtmlText kAttempt = {"attempt {n}", "第 {n} 次测试"};
inline constexpr HtmlText kNoAttempt = {"no attempt of the card", "不计为板卡的测试"};
inline constexpr HtmlText kStarted = {"started", "开始时间"};
inline constexpr HtmlText kVerdict = {"verdict", "结论"};
inline constexpr HtmlText kError = {"error", "错误"};
inline constexpr HtmlText kFailedSteps = {"failed steps", "不合格的步骤"};
inline constexpr HtmlText kKeyFigures = {"key figures", "关键数值"};
inline constexpr HtmlText kSuspectBench = {"points at the bench", "指向测试台"};
inline constexpr HtmlText kStep = {"step", "步骤"};
inline constexpr HtmlText kReason = {"reason", "原因"};
inline constexpr HtmlText kFailures = {"failures", "不合格次数"};
inline constexpr HtmlText kShare = {"share", "占比"};
inline constexpr HtmlText kCumulative = {"cumulative", "累计"};
inline constexpr HtmlText kCards = {"cards", "板卡数"};
inline constexpr HtmlText kNoFailures = {"No step failed in the runs that match.", "符合条件的运行中没有不合格的步骤。"};
inline constexpr HtmlText kTrendOf = {"Trend of ", "趋势："};
inline constexpr HtmlText kValues = {"values", "数值个数"};
inline constexpr HtmlText kValue = {"value", "数值"};
inline constexpr HtmlText kMean = {"mean", "平均值"};
inline constexpr HtmlText kMin = {"min", "最小值"};
inline constexpr HtmlText kMax = {"max", "最大值"};
inline constexpr HtmlText kNoValues = {"No run in the store measured this key.", "存储中没有运行测量过此数值。"};
inline constexpr HtmlText kYieldHeading = {"Yield", "合格率"};
inline constexpr HtmlText kParetoHeading = {"Failing steps and reasons", "不合格的步骤和原因"};
inline constexpr HtmlText kPageTitle = {"KX4160 test results", "KX4160 测试结果"};
inline constexpr HtmlText kStore = {"store", "存储"};
inline constexpr HtmlText kPeriod = {"period", "时段"};
inline constexpr HtmlText kWhole = {"every run", "全部运行"};
inline constexpr HtmlText kLimit = {"limit", "限值"};

} // namespace kx::results
