#include "check/cli/CheckOptionTable.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "check/model/CheckSettings.h"
#include "common/OptionValue.h"
#include "driver/Backend.h"

namespace kx::check {
namespace {

constexpr CheckOption kOptions[] = {
    {nullptr, nullptr, {"Options:", "选项："}},
    {"card", nullptr,
     {"backend: the simulated card or the maker's libraries (default %BACKEND%)",
      "后端：模拟板卡或厂家的库（默认 %BACKEND%）"}},
    {"maker-lib-dir", nullptr, {"folder of the maker's libraries, where the platform needs one", "厂家库所在的文件夹（平台需要时）"}},
    {"card-no", "N",
     {"card number to test, a whole number (default %DEFAULT%)",
      "要测试的板卡号，整数（默认 %DEFAULT%）"},
     {{std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), kDefaultCardNo, true}}, "one whole number %MIN%..%MAX%"},
    {"trace", nullptr, {"append one line per driver call to FILE", "每次驱动程序调用向 FILE 追加一行"}},
    {"json", nullptr, {"print the result as JSON", "以 JSON 打印结果"}},
    {"language", nullptr,
     {"language of this help and of the driver's messages (default zh_CN, Simplified Chinese)",
      "本帮助和驱动程序消息的语言（默认 zh_CN，简体中文）"}},
    {"verbose", nullptr, {"progress, and the time of each part of the run", "显示进度及运行各部分所用的时间"}},
    {"require-all", nullptr, {"a step not run fails the check (for a production line)", "有步骤未运行即判为不合格（用于生产线）"}},
    {"skip-digital", nullptr, {"no loopback plug on the digital port", "数字口没有接回环插头"}},
    {"skip-analog", nullptr, {"the D/A outputs are not wired to channels 1 and 2", "D/A 输出没有接到通道 1 和 2"}},
    {"skip-counter", nullptr, {"the counters are not wired to channels 3 and 4", "计数器没有接到通道 3 和 4"}},
    {"counter-clock", "HZ",
     {"the counters' input clock, %MIN%..%MAX% (default %DEFAULT%)",
      "计数器的输入时钟，%MIN%..%MAX%（默认 %DEFAULT%）"},
     {{kMinCounterClockHz, kMaxCounterClockHz, kDefaultCounterClockHz}}, "%MIN%..%MAX% Hz"},
    {"duration", "S",
     {"seconds of the acquisition step (default %DEFAULT%, at least %MIN%)",
      "采集步骤的秒数（默认 %DEFAULT%，至少 %MIN%）"},
     {{kMinDurationSeconds, kMaxDurationSeconds, kDefaultDurationSeconds}},
     "%MIN%..%MAX% seconds: the block rate's fit needs at least %MIN% s"},
    {"limits", "FILE",
     {"every tolerance from FILE (key = value lines; the documented default, kx4160-check-limits.conf, is installed "
      "with the program)",
      "从 FILE 读取所有容限（key = value 行；附有说明的默认文件 kx4160-check-limits.conf 随程序安装）"},
     {}, "a file name"},
    {nullptr, nullptr,
     {"Production bench (each report names the board, the bench and the limits):",
      "生产测试台（每份报告都写明板卡、测试台和限值）："}},
    {"serial", "TEXT", {"the board's serial number", "板卡的序列号"}, {}, "a text"},
    {"operator", "TEXT", {"who runs the check", "执行检查的人"}, {}, "a text"},
    {"fixture", "TEXT",
     {"the test fixture or bench (each of the three a printable text of at most 64 characters)",
      "测试夹具或测试台（这三项均为可打印文本，至多 64 个字符）"},
     {}, "a text"},
    {"json-file", "FILE",
     {"write the JSON report to FILE, whole or not at all",
      "把 JSON 报告写入 FILE，要么完整，要么不写"},
     {}, "a file name"},
    {"junit", "FILE",
     {"write a JUnit XML report to FILE, whole or not at all",
      "把 JUnit XML 报告写入 FILE，要么完整，要么不写"},
     {}, "a file name"},
    {"html", "FILE",
     {"write a self-contained HTML page of the run to FILE, with a figure of each measured step, in the language of "
      "--language, whole or not at all",
      "把本次运行的独立 HTML 页面写入 FILE，每个测量步骤附一幅图，语言随 --language，要么完整，要么不写"},
     {}, "a file name"},
    {"log", "FILE",
     {"append one CSV line per run to FILE (made with a header if new)",
      "每次运行向 FILE 追加一行 CSV（新文件先写表头）"},
     {}, "a file name"},
    {"db", "STORE",
     {"write every run whole to the results store STORE: a SQLite file on this computer's own disk, or the line's "
      "PostgreSQL (postgresql://HOST/DB or service=NAME; the password only from PGPASSFILE, ~/.pgpass or the service "
      "file); opened before the card is touched",
      "把每次运行完整写入结果库 STORE：本机磁盘上的 SQLite 文件，或产线的 PostgreSQL（postgresql://主机/库 或 "
      "service=名称；密码只取自 PGPASSFILE、~/.pgpass 或服务文件）；在接触板卡之前打开"},
     {}, "a SQLite file or a PostgreSQL connection (postgresql://... or service=NAME)"},
    {"help", nullptr, {"this help, in the language of --language", "本帮助，语言随 --language"}},
    {"version", nullptr, {"the program's version", "程序的版本"}},
    {nullptr, nullptr,
     {"Options of the simulated card (its A/D inputs default to the bench wiring "
      "da0,da1,counter1,counter2):",
      "模拟板卡的选项（其 A/D 输入默认按测试台接线 da0,da1,counter1,counter2）："}},
};

// A number of the help: a whole one without a point (10000000, not 1e+07).
std::string numberText(double v)
{
    char buf[32];
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%" PRId64, static_cast<int64_t>(v));
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void replaceAll(std::string& text, std::string_view mark, const std::string& with)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size()))
        text.replace(at, mark.size(), with);
}

std::string withMarks(const CheckOption& option, std::string text)
{
    replaceAll(text, "%BACKEND%", backendName(kDefaultBackend));
    if (option.range) {
        replaceAll(text, "%MIN%", numberText(option.range->min));
        replaceAll(text, "%MAX%", numberText(option.range->max));
        replaceAll(text, "%DEFAULT%", numberText(option.range->byDefault));
    }
    return text;
}

} // namespace

std::span<const CheckOption> checkOptions() { return kOptions; }

const CheckOption* checkOption(std::string_view name)
{
    for (const CheckOption& o : kOptions)
        if (o.name && name == o.name) return &o;
    return nullptr;
}

std::string optionHelp(const CheckOption& option, Language language)
{
    return withMarks(option, text(option.help, language));
}

std::string optionRefusal(const CheckOption& option)
{
    return withMarks(option, std::string("--") + option.name + " takes " + option.takes);
}

std::optional<double> optionValueInRange(const CheckOption& option, std::string_view value)
{
    if (!option.range) return std::nullopt;
    std::optional<double> n;
    if (option.range->whole) {
        if (const std::optional<int64_t> whole = optionInteger<int64_t>(value)) n = static_cast<double>(*whole);
    } else {
        n = optionNumber(value);
    }
    if (!n || *n < option.range->min || *n > option.range->max) return std::nullopt;
    return n;
}

} // namespace kx::check
