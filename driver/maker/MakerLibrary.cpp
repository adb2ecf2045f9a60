#include "driver/maker/MakerLibrary.h"

#include <utility>

#include "driver/trace/Trace.h"

namespace kx::maker {
namespace {

#ifdef _WIN32
constexpr const char* kWhereToPutIt = "请把该文件放在程序所在的文件夹或 Windows 的系统文件夹中。";
#else
constexpr const char* kWhereToPutIt = "请用 --maker-lib-dir 指定该文件所在的文件夹。";
#endif
// Without a card, or before the maker's files are in place, the program still runs.
constexpr const char* kHowToSimulate = "没有板卡或驱动程序库时，可加参数 --card sim 在模拟板卡上运行。";

std::string pathOf(const char* file, const std::string& libDir)
{
#ifdef _WIN32
    (void)libDir; // the search order is the system's safe one, not a folder of ours
    return file;
#else
    std::string path = libDir;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + file;
#endif
}

} // namespace

MakerLibrary::MakerLibrary(const char* name, const char* file, MakerSettings settings)
    : name_(name), path_(pathOf(file, settings.libDir)), settings_(std::move(settings))
{
}

AnyFunction MakerLibrary::function(const char* name)
{
    if (state_ == State::NotTried) {
        std::string why;
        state_ = library_.load(path_, &why) ? State::Loaded : State::Failed;
        if (state_ == State::Failed) {
            report("无法加载驱动程序库 " + path_ + "，函数 " + name + " 无法调用，本次运行中此库的功能都不可用。" +
                       kWhereToPutIt + "（" + why + "）" + kHowToSimulate,
                   "cannot load " + path_ + " (" + why + "), " + name + " not called");
            return nullptr;
        }
    }
    if (state_ == State::Failed) return nullptr;
    AnyFunction fn = library_.function(name);
    if (!fn)
        report("驱动程序库 " + path_ + " 中没有函数 " + name + "，本次运行中此函数不可用。",
               std::string("has no function ") + name + " (" + path_ + "), not called");
    return fn;
}

void MakerLibrary::report(const std::string& userText, const std::string& traceText)
{
    if (settings_.trace) settings_.trace->event(name_, traceText);
    if (settings_.failed) settings_.failed(std::string(name_) + ": " + traceText);
    if (userTold_) return;
    userTold_ = true;
    if (settings_.notify) settings_.notify(userText);
}

} // namespace kx::maker
