#include "check/cli/CheckUsage.h"

#include <string_view>

#include "check/base/TextWrap.h"
#include "driver/BackendCommandLine.h"
#include "driver/sim/SimOptions.h"

namespace kx::check {
namespace {

struct Text {
    const char* english;
    const char* chinese;
};

const char* in(Language language, const Text& t) { return language == Language::English ? t.english : t.chinese; }

constexpr Text kHead[] = {
    {"Usage: kx4160-check [options]", "用法：kx4160-check [选项]"},
    {"An automated pass/fail test of one KX4160 card on the bench wiring below. Steps, in order:",
     "在下述测试台接线上对一块 KX4160 板卡做自动的合格/不合格测试。各步骤依次为："},
};

struct Step {
    const char* name;
    Text what;
    Text wiring; // empty when the step needs none
};

constexpr Step kSteps[] = {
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

constexpr CheckOption kOptions[] = {
    {nullptr, nullptr, "Options:", "选项："},
    {"card", nullptr, "backend: the simulated card or the maker's libraries (default %BACKEND%)",
     "后端：模拟板卡或厂家的库（默认 %BACKEND%）"},
    {"maker-lib-dir", nullptr, "folder of the maker's libraries, where the platform needs one",
     "厂家库所在的文件夹（平台需要时）"},
    {"card-no", "N", "card number to test, a whole number (default 1)", "要测试的板卡号，整数（默认 1）"},
    {"trace", nullptr, "append one line per driver call to FILE", "每次驱动程序调用向 FILE 追加一行"},
    {"json", nullptr, "print the result as JSON", "以 JSON 打印结果"},
    {"language", nullptr, "language of this help and of the driver's messages (default zh_CN, Simplified Chinese)",
     "本帮助和驱动程序消息的语言（默认 zh_CN，简体中文）"},
    {"verbose", nullptr, "progress, and the time of each part of the run", "显示进度及运行各部分所用的时间"},
    {"require-all", nullptr, "a step not run fails the check (for a production line)",
     "有步骤未运行即判为不合格（用于生产线）"},
    {"skip-digital", nullptr, "no loopback plug on the digital port", "数字口没有接回环插头"},
    {"skip-analog", nullptr, "the D/A outputs are not wired to channels 1 and 2", "D/A 输出没有接到通道 1 和 2"},
    {"skip-counter", nullptr, "the counters are not wired to channels 3 and 4", "计数器没有接到通道 3 和 4"},
    {"counter-clock", "HZ", "the counters' input clock, 1000..10000000 (default 1000000)",
     "计数器的输入时钟，1000..10000000（默认 1000000）"},
    {"duration", "S", "seconds of the acquisition step (default 3, at least 2)", "采集步骤的秒数（默认 3，至少 2）"},
    {"limits", "FILE",
     "every tolerance from FILE (key = value lines; the documented default, kx4160-check-limits.conf, is installed "
     "with the program)",
     "从 FILE 读取所有容限（key = value 行；附有说明的默认文件 kx4160-check-limits.conf 随程序安装）"},
    {nullptr, nullptr, "Production bench (each report names the board, the bench and the limits):",
     "生产测试台（每份报告都写明板卡、测试台和限值）："},
    {"serial", "TEXT", "the board's serial number", "板卡的序列号"},
    {"operator", "TEXT", "who runs the check", "执行检查的人"},
    {"fixture", "TEXT", "the test fixture or bench (each of the three a printable text of at most 64 characters)",
     "测试夹具或测试台（这三项均为可打印文本，至多 64 个字符）"},
    {"json-file", "FILE", "write the JSON report to FILE, whole or not at all", "把 JSON 报告写入 FILE，要么完整，要么不写"},
    {"junit", "FILE", "write a JUnit XML report to FILE, whole or not at all",
     "把 JUnit XML 报告写入 FILE，要么完整，要么不写"},
    {"html", "FILE",
     "write a self-contained HTML page of the run to FILE, with a figure of each measured step, in the language of "
     "--language, whole or not at all",
     "把本次运行的独立 HTML 页面写入 FILE，每个测量步骤附一幅图，语言随 --language，要么完整，要么不写"},
    {"log", "FILE", "append one CSV line per run to FILE (made with a header if new)",
     "每次运行向 FILE 追加一行 CSV（新文件先写表头）"},
    {"db", "STORE",
     "write every run whole to the results store STORE: a SQLite file on this computer's own disk, or the line's "
     "PostgreSQL (postgresql://HOST/DB or service=NAME; the password only from PGPASSFILE, ~/.pgpass or the service "
     "file); opened before the card is touched",
     "把每次运行完整写入结果库 STORE：本机磁盘上的 SQLite 文件，或产线的 PostgreSQL（postgresql://主机/库 或 "
     "service=名称；密码只取自 PGPASSFILE、~/.pgpass 或服务文件）；在接触板卡之前打开"},
    {"help", nullptr, "this help, in the language of --language", "本帮助，语言随 --language"},
    {"version", nullptr, "the program's version", "程序的版本"},
    {nullptr, nullptr, "Options of the simulated card (its A/D inputs default to the bench wiring "
                       "da0,da1,counter1,counter2):",
     "模拟板卡的选项（其 A/D 输入默认按测试台接线 da0,da1,counter1,counter2）："},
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

std::string withDefaultBackend(std::string text)
{
    const std::string_view mark = "%BACKEND%";
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), backendName(kDefaultBackend));
    return text;
}

} // namespace

std::span<const CheckOption> checkOptions() { return kOptions; }

std::string checkUsage(Language language)
{
    std::string u;
    for (const Text& t : kHead) u += paragraph(in(language, t));
    for (const Step& s : kSteps) {
        u += wrapText(indented("", s.name), in(language, s.what), kStepIndent, kUsageWidth);
        if (*s.wiring.english) u += wrapText("", in(language, s.wiring), kStepIndent, kUsageWidth);
    }
    for (const Text& t : kAfterSteps) u += paragraph(in(language, t));
    for (const CheckOption& o : kOptions) {
        const std::string text = withDefaultBackend(language == Language::English ? o.english : o.chinese);
        if (!o.name) {
            u += '\n';
            u += paragraph(text);
            continue;
        }
        const BackendOption* backend = backendOption(o.name);
        u += wrapText(indented("--", o.name, backend ? backend->valueName : o.valueName), text, kOptionIndent,
                      kUsageWidth);
    }
    for (const sim::SimOption& o : sim::simOptions())
        u += wrapText(indented("--", o.name, o.valueName), language == Language::English ? o.help : o.helpChinese,
                      kOptionIndent, kUsageWidth);
    return u;
}

} // namespace kx::check
