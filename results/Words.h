#pragma once
// The words of kx4160-results' tables and page, in each of its languages.
#include "common/Text.h"

namespace kx::results {

inline constexpr Text kDay = {"day", "日期"};
inline constexpr Text kWeek = {"week", "周"};
inline constexpr Text kFixture = {"fixture", "测试夹具"};
inline constexpr Text kOperator = {"operator", "操作员"};
inline constexpr Text kLimits = {"limits", "限值"};
inline constexpr Text kBackend = {"backend", "后端"};
inline constexpr Text kRuns = {"runs", "运行次数"};
inline constexpr Text kSimRuns = {"on sim", "模拟板卡"};
inline constexpr Text kFirstPassYield = {"first-pass yield", "直通率"};
inline constexpr Text kFinalYield = {"final yield", "最终合格率"};
inline constexpr Text kTotal = {"total", "合计"};
inline constexpr Text kNotGiven = {"(not given)", "（未给出）"};
inline constexpr Text kNoRuns = {"No runs in the store match.", "存储中没有符合条件的运行。"};
inline constexpr Text kSimLeftOut = {"runs on the simulated card left out (--include-sim counts them): ",
                                         "未计入的模拟板卡运行（--include-sim 计入）："};
inline constexpr Text kSimIncluded = {"runs on the simulated card are counted (--include-sim)",
                                          "已计入模拟板卡上的运行（--include-sim）"};
inline constexpr Text kSimFailuresLeftOut = {
    "failures on the simulated card left out (--include-sim counts them): ",
    "未计入的模拟板卡不合格项（--include-sim 计入）："};
inline constexpr Text kSimValuesLeftOut = {
    "values measured on the simulated card left out (--include-sim counts them): ",
    "未计入的模拟板卡测量值（--include-sim 计入）："};
inline constexpr Text kSimMark = {"SIMULATED CARD", "模拟板卡"};
inline constexpr Text kHistoryOf = {"History of serial ", "序列号的历史："};
inline constexpr Text kNoHistory = {"The store holds no run of this serial.", "存储中没有此序列号的运行。"};
inline constexpr Text kAttempt = {"attempt {n}", "第 {n} 次测试"};
inline constexpr Text kNoAttempt = {"no attempt of the card", "不计为板卡的测试"};
inline constexpr Text kStarted = {"started", "开始时间"};
inline constexpr Text kVerdict = {"verdict", "结论"};
inline constexpr Text kError = {"error", "错误"};
inline constexpr Text kFailedSteps = {"failed steps", "不合格的步骤"};
inline constexpr Text kKeyFigures = {"key figures", "关键数值"};
inline constexpr Text kSuspectBench = {"points at the bench", "指向测试台"};
inline constexpr Text kStep = {"step", "步骤"};
inline constexpr Text kReason = {"reason", "原因"};
inline constexpr Text kFailures = {"failures", "不合格次数"};
inline constexpr Text kShare = {"share", "占比"};
inline constexpr Text kCumulative = {"cumulative", "累计"};
inline constexpr Text kCards = {"cards", "板卡数"};
inline constexpr Text kNoFailures = {"No step failed in the runs that match.", "符合条件的运行中没有不合格的步骤。"};
inline constexpr Text kTrendOf = {"Trend of ", "趋势："};
inline constexpr Text kValues = {"values", "数值个数"};
inline constexpr Text kValue = {"value", "数值"};
inline constexpr Text kMean = {"mean", "平均值"};
inline constexpr Text kMin = {"min", "最小值"};
inline constexpr Text kMax = {"max", "最大值"};
inline constexpr Text kNoValues = {"No run in the store measured this key.", "存储中没有运行测量过此数值。"};
inline constexpr Text kYieldHeading = {"Yield", "合格率"};
inline constexpr Text kParetoHeading = {"Failing steps and reasons", "不合格的步骤和原因"};
inline constexpr Text kPageTitle = {"KX4160 test results", "KX4160 测试结果"};
inline constexpr Text kStore = {"store", "存储"};
inline constexpr Text kPeriod = {"period", "时段"};
inline constexpr Text kWhole = {"every run", "全部运行"};
inline constexpr Text kLimit = {"limit", "限值"};

} // namespace kx::results
