// Each measured value's name for people, found by its key; a number in the
// key is a place of the name, in whichever order the language puts it.
#include <gtest/gtest.h>

#include <string>

#include "check/model/FigureNames.h"

using namespace kx;
using namespace kx::check;

TEST(FigureNames, AKeyIsNamedInBothLanguagesWithItsNumbersInPlace)
{
    const struct {
        const char* key;
        const char* english;
        const char* chinese;
        const char* unit; // in Chinese
    } named[] = {
        {"worst_level_error_codes", "worst level error", "最大电平误差", "码值"},
        {"bit11_step_codes", "step of bit 11", "位 11 的台阶", "码值"},
        {"bit0_step_codes", "step of bit 0", "位 0 的台阶", "码值"},
        {"channel2_from_da0_codes", "movement of channel 2 while DA0 swings alone", "DA0 单独摆动时通道 2 的变化",
         "码值"},
        {"channel4_pp_codes", "noise of channel 4, peak to peak", "通道 4 的噪声（峰峰值）", "码值"},
        {"error_at_FFF_codes", "error at FFF", "FFF 处的误差", "码值"},
        {"hz_by_scan_clock", "frequency by the scan clock", "按扫描时钟测得的频率", "Hz"},
        {"mismatches", "patterns read back wrong", "读回不符的图案数", ""},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.key);
        const std::optional<FigureWords> words = figureWords(n.key);
        ASSERT_TRUE(words);
        EXPECT_EQ(words->name.english(), n.english);
        EXPECT_EQ(words->name.in(Language::Chinese), n.chinese);
        EXPECT_STREQ(text(words->unit, Language::Chinese), n.unit);
    }
}

TEST(FigureNames, AKeyOfNoRowHasNoName)
{
    // A number where the row has none, none where it has one, a key that runs on: all unnamed.
    for (const char* key : {"", "bit_step_codes", "bitx_step_codes", "bit3_step_codes_extra", "worst_level_error",
                            "channel1_from_da_codes", "blocks2", "no_such_figure"})
        EXPECT_FALSE(figureWords(key)) << key;
}
