#include "driver/UserTexts.h"

#include <array>
#include <vector>

#include "common/Text.h"

namespace kx {
namespace {

struct Entry {
    UserText id;
    Text text;
};

constexpr std::array kTable = {
    Entry{UserText::LibraryNotLoaded,
          {"Cannot load the driver library %1, so %2 cannot be called; none of this library's functions work in "
           "this run.",
           "无法加载驱动程序库 %1，函数 %2 无法调用，本次运行中此库的功能都不可用。"}},
#ifdef _WIN32
    Entry{UserText::WhereToPutIt,
          {" Put the file in the program's folder or in the Windows system folder.",
           "请把该文件放在程序所在的文件夹或 Windows 的系统文件夹中。"}},
#else
    Entry{UserText::WhereToPutIt,
          {" Give the file's folder with --maker-lib-dir.", "请用 --maker-lib-dir 指定该文件所在的文件夹。"}},
#endif
    Entry{UserText::DependencyMissing,
          {" The file %2 is there, but %3, which %4 needs, is missing: put %3 in the program's folder or in the "
           "Windows system folder.",
           "文件 %2 已在，但 %4 需要的 %3 缺失：请把 %3 放在程序所在的文件夹或 Windows 的系统文件夹中。"}},
    Entry{UserText::NotThirtyTwoBit,
          {" The file %2 is there, but %3 is not a 32-bit DLL (most likely a 64-bit one); this 32-bit program "
           "can load only 32-bit DLLs.",
           "文件 %2 已在，但 %3 不是 32 位的库（多半是 64 位的）；本程序是 32 位程序，只能加载 32 位的库。"}},
    Entry{UserText::CannotTellWhy,
          {" The file %2 is there, but a DLL that %1 needs is missing, or it is not a 32-bit DLL.",
           "文件 %2 已在，但 %1 需要的某个库缺失，或它不是 32 位的库。"}},
    Entry{UserText::LoadError, {" (%1)", "（%1）"}},
    Entry{UserText::HowToSimulate,
          {" Without a card or its libraries, --card\u00a0sim runs the program on a simulated card.",
           "没有板卡或驱动程序库时，可加参数 --card\u00a0sim 在模拟板卡上运行。"}},
    Entry{UserText::FunctionMissing,
          {"The driver library %1 has no function %2; it does not work in this run.",
           "驱动程序库 %1 中没有函数 %2，本次运行中此函数不可用。"}},
    Entry{UserText::CardInUse,
          {"Card %1 is in use by another program (%2); it was asked to come to the front. This program does not "
           "drive card %1 while the other one does.",
           "板卡 %1 正由另一个程序使用（%2），已请它显示在前面；在它使用期间，本程序不驱动板卡 %1。"}},
    Entry{UserText::CardInUseByWhom,
          {"Card %1 is in use by another program; it was asked to come to the front. This program does not drive "
           "card %1 while the other one does.",
           "板卡 %1 正由另一个程序使用，已请它显示在前面；在它使用期间，本程序不驱动板卡 %1。"}},
    Entry{UserText::CardLockFailed,
          {"Cannot tell whether another program drives card %1 (%2); it is driven without that check.",
           "无法确定是否有别的程序在使用板卡 %1（%2），本程序不经此检查而驱动它。"}},
};

} // namespace

std::string userText(UserText id, Language language, std::initializer_list<std::string_view> args)
{
    const char* pattern = "";
    for (const Entry& e : kTable)
        if (e.id == id) pattern = text(e.text, language);
    const std::vector<std::string_view> values(args);
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && static_cast<size_t>(p[1] - '1') < values.size()) {
            out += values[static_cast<size_t>(p[1] - '1')];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace kx
