// The finder of English sentences in a Chinese text and of Chinese in an
// English one: what it must find, and the names, numbers and quoted system
// words it must pass by.
#include <gtest/gtest.h>

#include "tests/check/ForeignWords.h"
#include "tests/check/PageText.h"

using namespace kx::test;

namespace {

std::string joined(const std::vector<std::string>& found)
{
    std::string out;
    for (const std::string& f : found) out += (out.empty() ? "" : " | ") + f;
    return out;
}

} // namespace

TEST(ForeignWords, FindsEachEnglishSentenceOfAChineseTextAndPassesItsNames)
{
    struct Case {
        const char* text;
        const char* found; // the runs, " | " between them
    };
    const Case cases[] = {
        // English left in a Chinese report
        {"数字量：bit 3 stuck at 1", "bit stuck at"},
        {"the scan clock asks for", "the scan clock asks for"},
        {"card 1 not found", "card not found"},                     // a number between leaves one run
        {"blocks are missing or the scan clock is off；通道 1", "blocks are missing or the scan clock is off"},
        {"第 7 块 block 7 repeated (at 1.4 s)", "block repeated at"}, // units too
        {"channel 3 does not carry counter 1's square wave (J1 pin 20 → channel 3)",
         "channel does not carry counter square wave pin channel"},
        {"read-only file, not written", "read-only file not written"},
        {"Cannot load the driver library", "Cannot load the driver library"},
        {"two runs here. 中文 and two more", "two runs here | and two more"},
        {"one two three\x1e four five", "one two three"},           // a break ends the run
        {"one\ntwo\nthree", "one two three"},                       // a wrapped line does not
        // Chinese with what stays as it is
        {"板卡 E000 上 DA0 的增益误差 +0.213 码（限值 3.000）", ""},
        {"计数器 1：25.0064 Hz，合格 PASS", ""},
        {"未判定 NOT JUDGED", ""},
        {"worst_level_error_codes = 0.26", ""},
        {"QueryBuf StartIntr StopIntr GetIOBaseByCardNo", ""},
        {"A/D 通道 1 第 3 位 D/A", ""},
        {"报告 /tmp/kx check/report.html 已写入", ""},
        {"不用板卡时，--card sim 在模拟板卡上运行", ""},
        {"--sim-fault stuck0=01 --language en", ""},
        {"用 `kx4160-results ingest of its reports` 把结果入库", ""},
        {"无法加载 PortKit.DLL（“libfoo.so: cannot open shared object file: No such file or directory”）", ""},
        {"Windows 系统文件夹", ""},
        {"两个 words 而已", ""},
        {"", ""},
        // the system's words end a run, so two halves do not make one
        {"one two “cannot open shared object” three four", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(englishSentences(c.text)), c.found) << c.text;
}

TEST(ForeignWords, FindsEachChineseCharacterOfAnEnglishTextButTheSystemsQuotedWords)
{
    struct Case {
        const char* text;
        size_t found;
    };
    const Case cases[] = {
        {"verdict: PASS", 0},
        {"card 1 at E000, DA0 gain error +0.213 codes (limit 3.000)", 0},
        {"J1 pin 20 → channel 3, 25.0064 Hz ± 0.1 %", 0},
        {"cannot open (“没有那个文件或目录”)", 0},
        {"verdict: 合格", 1},
        {"block 7 lost；block 8 lost", 1},   // full-width punctuation is Chinese too
        {"（", 1},
        {"步骤 one, 步骤 two", 2},
        {"“引号”外 outside", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(chineseCharacters(c.text).size(), c.found) << c.text;
}

TEST(ForeignWords, APageIsReadAsItsTextAndTipsElementByElement)
{
    struct Case {
        const char* page;
        const char* found;
    };
    const Case cases[] = {
        // cells of a table are not one sentence
        {"<table><tr><td>0.8 codes</td><td>0.9 codes</td><td>1.0 codes</td></tr></table>", ""},
        // a sentence with an inline element is one
        {"<p>the <b>scan</b> clock is off</p>", "the scan clock is off"},
        {"<svg><g><title>block 7 repeated at 1.4 s</title></g></svg>", "block repeated at"},
        {"<rect title=\"the mark of a lost block\"/>", "the mark of a lost block"},
        {"<failure message=\"bit 3 stuck at 1\">合格</failure>", "bit stuck at"},
        {"<p>第 7 块重复 &amp; 丢失 &lt;3&gt;</p>", ""},
        {"<p>a &#x4E2D; b c</p>", ""},
        // what the page holds for machines
        {"<script type=\"application/json\">{\"the data for machines\": 1}</script><p>合格</p>", ""},
        {"<style>body { font-family: the sans serif }</style>", ""},
        {"<!-- a comment of the writer -->", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(englishSentences(pageText(c.page))), c.found) << c.page;
    EXPECT_EQ(pageText("<p>a &#x4E2D;</p>").find("\xE4\xB8\xAD"), 3u);
}
