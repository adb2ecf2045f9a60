// The catalogue: a language is found by its name and a text by its English;
// places are filled by name, in the order the translation puts them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/Catalogue.h"
#include "common/Language.h"
#include "common/Places.h"
#include "common/Text.h"
#include "tests/catalogue/texts.h"

using namespace kx;

// A language added by its .po alone: its table is made at build time as the
// program's are, and every text marked for it is found in it.
TEST(Catalogue, ALanguageAddedByItsPoFileAloneHasEveryMarkedText)
{
    const Catalogue* french = catalogueNamed(test_catalogue::kCatalogues, "fr");
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(catalogueNamed(test_catalogue::kCatalogues, "zh_CN"), nullptr);
    EXPECT_EQ(catalogueNamed(test_catalogue::kCatalogues, "f"), nullptr);
    struct Case {
        const Text& text;
        const char* french;
    };
    const Case cases[] = {
        {test_catalogue::kGreeting, "La carte est prête."},
        {test_catalogue::kOrdered, "Pendant que DA{da} oscille, la voie {channel}"},
        {test_catalogue::kBraces, "une accolade {{littérale}} et {value}"},
    };
    for (const Case& c : cases) {
        const char* found = translated(*french, c.text.english());
        ASSERT_NE(found, nullptr) << c.text.english();
        EXPECT_STREQ(found, c.french);
    }
    EXPECT_EQ(translated(*french, "The card is ready"), nullptr) << "found by the whole English only";
    EXPECT_EQ(translated(*french, ""), nullptr);
}

// Every language --language names has its catalogue, but English, which is
// the texts' own; and the program's catalogue is the one text() reads.
TEST(Catalogue, EveryLanguageOfTheOptionHasItsCatalogue)
{
    for (const LanguageName& l : kLanguageNames) {
        EXPECT_EQ(languageNamed(l.name), l.language);
        EXPECT_EQ(nameOf(l.language), l.name);
        if (l.language != Language::English) {
            EXPECT_NE(catalogueNamed(kCatalogues, l.name), nullptr) << l.name;
        }
    }
    EXPECT_EQ(languageNamed("zh"), std::nullopt);
    EXPECT_EQ(languageNamed("fr"), std::nullopt) << "the test language is not the program's";
}

// Each of the program's tables is sorted by its English's bytes, as the
// lookup's binary search needs, and every text in it is found.
TEST(Catalogue, TheProgramsTablesAreSortedAndEachTextIsFound)
{
    for (std::size_t i = 0; i < kCatalogues.size; ++i) {
        const Catalogue& c = kCatalogues.languages[i];
        EXPECT_GT(c.size, 0u) << c.language;
        for (std::size_t j = 0; j < c.size; ++j) {
            if (j > 0) {
                EXPECT_LT(std::strcmp(c.texts[j - 1].english, c.texts[j].english), 0) << c.texts[j].english;
            }
            EXPECT_EQ(translated(c, c.texts[j].english), c.texts[j].translated) << c.texts[j].english;
        }
    }
}

TEST(Catalogue, TextReadsTheLanguagesCatalogueAndEnglishAsWritten)
{
    const Text card = KX_TEXT("Card");
    EXPECT_STREQ(text(card, Language::English), "Card");
    EXPECT_STREQ(text(card, Language::Chinese), "板卡");
    const Text none;
    EXPECT_STREQ(text(none, Language::Chinese), "");
    EXPECT_STREQ(text(none, Language::English), "");
}

TEST(Places, AreFilledByNameInTheTranslationsOrder)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Channel {channel} while DA{da} swings", "Channel 3 while DA1 swings"},
        {"Pendant que DA{da} oscille, la voie {channel}", "Pendant que DA1 oscille, la voie 3"},
        {"{channel}{channel}", "33"},
        // A place with no value stays as written, so that nothing is lost.
        {"a {missing} place", "a {missing} place"},
        {"{{literal}} and {{{da}}}", "{literal} and {1}"},
        {"an unclosed { brace", "an unclosed { brace"},
        {"a lone } brace", "a lone } brace"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillPlaces(c.format, {{"channel", "3"}, {"da", "1"}}), c.expected) << c.format;
    // A value is not read for places again.
    EXPECT_EQ(fillPlaces("{a} {b}", {{"a", "{b}"}, {"b", "x"}}), "{b} x");
}
