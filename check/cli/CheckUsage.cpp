#include "check/cli/CheckUsage.h"

#include <string_view>

#include "check/base/TextWrap.h"
#include "check/cli/CheckOptionTable.h"
#include "common/Text.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

constexpr Text kHead[] = {
    {"Usage: kx4160-check [options]", "用法：kx4160-check [选项]"},
    {"An automated pass/fail test of one KX4160 card on the bench wiring below. Steps, in order:",
     "在下述测试台接线上对一块 KX4160 板卡做自动的合格/不合格测试。各步骤依次为："},
};

// A step as the help tells it.
struct StepHelp {
    const char* name;
    Text what;
    Text wiring; // empty when the step needs none
};

constexpr StepHelp kStepHelp[] = {
    {"lookup", {"the card number is found; prints the base address", "按板卡号找到板卡，打印其基地址"}, {"", ""}},
    {"digital",
     {"walking ones and zeros, 00, FF, 55, AA through the digital port", "数字口的走 1、走 0 以及 00、FF、55、AA 图样"},
     {"wiring: a loopback plug from the digital output to the digital input", "接线：数字输出到数字输入的回环插头"}},
    {"da0, da1",
     {"each D/A walks its 12 bits from mid-scale, and its ends, read back as block means: every level within "
      "da_level_error_codes, every bit's step as the measured noise allows",
      "每个 D/A 从中间值起逐一改变其 12 位，再到两端，以块均值读回：每个电平都在 da_level_error_codes 之内，"
      "每一位的台阶都在实测噪声允许的范围内"},
     {"wiring: DA0 (J2 pin 28) to A/D channel 1, DA1 (J2 pin 29) to channel 2",
      "接线：DA0（J2 第 28 脚）接 A/D 通道 1，DA1（J2 第 29 脚）接通道 2"}},
    {"isolation",
     {"while the D/As walk, channels 3 and 4 stay put, and while one D/A swings alone the other's channel does; "
      "swapped, shorted or crosstalking channels are named",
      "两个 D/A 逐位变化时通道 3 和 4 保持不动，一个 D/A 单独摆动时另一个 D/A 的通道也不动；接反、短路或串扰的通道会被指出"},
     {"", ""}},
    {"counter1",
     {"counter 1 divides its clock to a square wave: frequency, high and low halves, levels",
      "计数器 1 把时钟分频为方波：频率、高低半周、电平"},
     {"wiring: counter 1 output (J1 pin 20) to A/D channel 3", "接线：计数器 1 输出（J1 第 20 脚）接 A/D 通道 3"}},
    {"counter2", {"the same for counter 2", "计数器 2 同上"},
     {"wiring: counter 2 output (J1 pin 23) to A/D channel 4", "接线：计数器 2 输出（J1 第 23 脚）接 A/D 通道 4"}},
    {"noise", {"each channel's noise at a steady level, rms and peak-to-peak", "各通道在稳定电平下的噪声，有效值和峰峰值"},
     {"", ""}},
    {"acquisition",
     {"the program's acquisition (10 buffers x 200 scans x 4 channels, 1000 scans/s) for --duration seconds: block "
      "rate from the arrival times, no loss, channel order",
      "按程序的采集方式（10 个缓冲区 x 200 次扫描 x 4 个通道，每秒 1000 次扫描）采集 --duration 秒："
      "由到达时间求块速率，无丢失，通道顺序正确"},
     {"", ""}},
};

constexpr Text kAfterSteps[] = {
    {"A step whose wiring is not there is skipped (SKIP, with what to wire) and named in the verdict.",
     "缺少接线的步骤会被跳过（SKIP，并说明要接什么），并在结论中列出。"},
    {"Exit code: 0 every step run passed, 1 a step failed (or was skipped, with --require-all), 2 a usage or driver "
     "error (a missing library stops the check at once), or a report or log line that could not be written.",
     "退出码：0 运行的步骤全部通过；1 有步骤不合格（或在 --require-all 下被跳过）；2 用法或驱动程序错误"
     "（缺少库时检查立即停止），或报告、日志行无法写入。"},
    {"An option's value follows it, or an = sign (--duration 2, --duration=2). An option that takes a value is "
     "given at most once, but for --sim-card and --sim-fault; a flag takes no value.",
     "选项的值跟在选项之后，或写在 = 号之后（--duration 2，--duration=2）。带值的选项至多给出一次"
     "（--sim-card 和 --sim-fault 除外）；开关选项不带值。"},
};

constexpr size_t kStepIndent = 15;
constexpr size_t kOptionIndent = 25;

std::string paragraph(std::string_view text) { return wrapText("", text, 0, kUsageWidth); }

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
// operator+ of a literal and a string.
std::string indented(std::string_view prefix, std::string_view name, const char* valueName = nullptr)
{
    std::string lead = "  ";
    lead += prefix;
    lead += name;
    if (valueName) {
        lead += ' ';
        lead += valueName;
    }
    return lead;
}

} // namespace

std::string checkUsage(Language language)
{
    std::string u;
    for (const Text& t : kHead) u += paragraph(text(t, language));
    for (const StepHelp& s : kStepHelp) {
        u += wrapText(indented("", s.name), text(s.what, language), kStepIndent, kUsageWidth);
        if (*s.wiring.english()) u += wrapText("", text(s.wiring, language), kStepIndent, kUsageWidth);
    }
    for (const Text& t : kAfterSteps) u += paragraph(text(t, language));
    for (const CheckOption& o : checkOptions()) {
        const std::string help = optionHelp(o, language);
        if (!o.name) {
            u += '\n';
            u += paragraph(help);
            continue;
        }
        const BackendOption* backend = backendOption(o.name);
        u += wrapText(indented("--", o.name, backend ? backend->valueName : o.valueName), help, kOptionIndent,
                      kUsageWidth);
    }
    for (const sim::SimOption& o : sim::simOptions())
        u += wrapText(indented("--", o.name, o.valueName), text(o.help, language), kOptionIndent, kUsageWidth);
    return u;
}

} // namespace kx::check
