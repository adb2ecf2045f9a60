// The hardware layer's sentences for the user, in both languages.
#include <gtest/gtest.h>

#include <set>

#include "driver/UserTexts.h"

using namespace kx;

namespace {

// Checks the text userText returns for each language, first as raw sentences with their
// placeholders and then with arguments filled in. The first test loops over this hand-written
// list, so a UserText value left out of it goes unchecked there.
constexpr UserText kAll[] = {UserText::LibraryNotLoaded,  UserText::WhereToPutIt,   UserText::DependencyMissing,
                             UserText::NotThirtyTwoBit,   UserText::CannotTellWhy, UserText::LoadError,
                             UserText::HowToSimulate,     UserText::FunctionMissing};

// Braces stay part of each name, and a set drops order and repeats: "{a} needs {b}, {a}" gives
// "{a}" and "{b}". A translation may therefore reorder or repeat placeholders, but not lose or
// rename one.
std::set<std::string> placeholders(const std::string& s)
{
    std::set<std::string> found;
    for (size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1))
        found.insert(s.substr(open, s.find('}', open) + 1 - open));
    return found;
}

// ASCII, but for the no-break spaces that keep a command together.
bool isAscii(std::string s)
{
    // In UTF-8 the no-break space takes two bytes, so both give way to one plain space. The string
    // is a by-value copy, which leaves the caller's text unchanged.
    for (size_t at; (at = s.find("\u00a0")) != std::string::npos;) s.replace(at, 2, 1, ' ');
    // Where char is signed, bytes from 0x80 up are negative, and without the cast below they would
    // pass as ASCII.
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

TEST(UserTexts, EverySentenceHasAChineseAndAnAllEnglishFormWithTheSamePlaceholders)
{
    for (const UserText t : kAll) {
        const std::string zh = userText(t, Language::Chinese);
        const std::string en = userText(t, Language::English);
        const int id = static_cast<int>(t);
        EXPECT_FALSE(zh.empty()) << id;
        // One character outside ASCII is enough, which catches a Chinese entry that merely repeats
        // the English.
        EXPECT_FALSE(isAscii(zh)) << "the design's language is Chinese: " << zh;
        EXPECT_TRUE(isAscii(en)) << "no Chinese left in English: " << en;
        EXPECT_EQ(placeholders(zh), placeholders(en)) << zh << " / " << en;
    }
}

TEST(UserTexts, ArgumentsReplaceTheirPlaceholdersAndAreNotReadAgain)
{
    struct Case {
        UserText text;
        Language language;
        std::initializer_list<std::string_view> args;
        std::string expected;
    };
    // Arguments go by position, not by their place in the sentence: in the last case the second
    // one, the path, comes out first, and vcrt.dll, given once, appears twice. Rescanning
    // filled-in text would turn /tmp/{function}/x.so into /tmp/Initial/x.so.
    const Case cases[] = {
        {UserText::FunctionMissing, Language::English, {"/opt/lib/libacqdrv.so", "QueryBuf"},
         "The driver library /opt/lib/libacqdrv.so has no function QueryBuf; it does not work in this run."},
        {UserText::FunctionMissing, Language::Chinese, {"/opt/lib/libacqdrv.so", "QueryBuf"},
         "驱动程序库 /opt/lib/libacqdrv.so 中没有函数 QueryBuf，本次运行中此函数不可用。"},
        {UserText::LoadError, Language::English, {"No such file"}, " (No such file)"},
        {UserText::LoadError, Language::Chinese, {"No such file"}, "（No such file）"},
        // A file name that holds a placeholder stays as it is.
        {UserText::FunctionMissing, Language::English, {"/tmp/{function}/x.so", "Initial"},
         "The driver library /tmp/{function}/x.so has no function Initial; it does not work in this run."},
        // The Chinese names the DLL that needs the missing one first.
        {UserText::DependencyMissing, Language::Chinese, {"acq.dll", "C:\\kx\\acq.dll", "vcrt.dll", "acq.dll"},
         "文件 C:\\kx\\acq.dll 已在，但 acq.dll 需要的 vcrt.dll 缺失：请把 vcrt.dll 放在程序所在的文件夹或 Windows "
         "的系统文件夹中。"},
    };
    for (const Case& c : cases) EXPECT_EQ(userText(c.text, c.language, c.args), c.expected);
}

// A message box wraps at spaces: the command stays on one line in both languages.
TEST(UserTexts, TheCommandToRunWithoutTheCardIsOneUnbreakableWord)
{
    for (const Language language : {Language::Chinese, Language::English}) {
        const std::string text = userText(UserText::HowToSimulate, language);
        EXPECT_NE(text.find("--card\u00a0sim"), std::string::npos) << text;
        // The check above is met by one good occurrence; this one rules out another with an
        // ordinary space, where the line could break.
        EXPECT_EQ(text.find("--card "), std::string::npos) << text;
    }
}
