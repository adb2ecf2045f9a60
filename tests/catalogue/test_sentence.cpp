// A sentence made once and written in each language: its places filled in
// the language's order, a place's sentence translated with it, the store's
// format and values in English.
#include <gtest/gtest.h>

#include "common/Sentence.h"

using kx::Language;
using kx::Sentence;

namespace {

const Sentence kFinding = Sentence::verbatim("bit 2 stuck at 0");

// The finding goes in as a Sentence, not as finished text, so that writing the result in a
// language can translate it too.
Sentence benchAdvice(Sentence finding)
{
    return Sentence(KX_TEXT("{finding} — check the fixture, then test the card again"), {{"finding", std::move(finding)}});
}

TEST(Sentence, IsWrittenInEachLanguageWithItsPlacesFilled)
{
    const Sentence s = benchAdvice(kFinding);
    EXPECT_EQ(s.english(), "bit 2 stuck at 0 — check the fixture, then test the card again");
    EXPECT_EQ(s.in(Language::Chinese), "bit 2 stuck at 0 — 检查夹具，然后重新测试这块板卡");
}

// The inner sentence fills {finding} of the outer one, so the advice appears twice, and both times
// in Chinese. Had the inner one been turned into English on the way in, its half would stay
// English.
TEST(Sentence, APlaceThatIsASentenceIsTranslatedWithIt)
{
    const Sentence inner = benchAdvice(kFinding);
    const Sentence outer = benchAdvice(inner);
    EXPECT_EQ(outer.in(Language::Chinese),
              "bit 2 stuck at 0 — 检查夹具，然后重新测试这块板卡 — 检查夹具，然后重新测试这块板卡");
}

TEST(Sentence, AListTakesTheLanguagesSeparator)
{
    // The separator is a marked text with its own translation: "; " becomes the full-width "；" in
    // Chinese, while verbatim items stay as they are.
    const Sentence list = Sentence::list({kFinding, benchAdvice(Sentence::verbatim("no signal"))}, KX_TEXT("; "));
    EXPECT_EQ(list.english(), "bit 2 stuck at 0; no signal — check the fixture, then test the card again");
    EXPECT_EQ(list.in(Language::Chinese), "bit 2 stuck at 0；no signal — 检查夹具，然后重新测试这块板卡");
    EXPECT_TRUE(Sentence::list({}, KX_TEXT("; ")).empty());
}

TEST(Sentence, TheStoreKeepsTheEnglishFormatApartFromItsValues)
{
    const Sentence s = benchAdvice(kFinding);
    EXPECT_EQ(s.format(), "{finding} — check the fixture, then test the card again");
    // The place's value is expected already written out in English, paired with its name.
    const std::vector<std::pair<std::string, std::string>> places{{"finding", "bit 2 stuck at 0"}};
    EXPECT_EQ(s.englishPlaces(), places);
    // Verbatim words are their own format, with nothing to fill.
    EXPECT_EQ(kFinding.format(), "bit 2 stuck at 0");
    EXPECT_TRUE(kFinding.englishPlaces().empty());
}

TEST(Sentence, EmptyAndEqualByWhatTheySayInEnglish)
{
    EXPECT_TRUE(Sentence().empty());
    EXPECT_TRUE(Sentence::verbatim("").empty());
    EXPECT_FALSE(kFinding.empty());
    // One side is verbatim and the other is a format with a filled place, yet they are equal
    // because their English reads the same.
    EXPECT_EQ(Sentence::verbatim("x — check the fixture, then test the card again"), benchAdvice(Sentence::verbatim("x")));
    EXPECT_FALSE(kFinding == benchAdvice(kFinding));
}

} // namespace
