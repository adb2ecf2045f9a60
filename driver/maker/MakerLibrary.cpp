#include "driver/maker/MakerLibrary.h"

#include <utility>

#include "driver/UserTexts.h"
#include "driver/trace/Trace.h"

namespace kx::maker {
namespace {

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
            const Language lang = settings_.language;
            report(userText(UserText::LibraryNotLoaded, lang, {path_, name}) + userText(UserText::WhereToPutIt, lang) +
                       userText(UserText::LoadError, lang, {why}) + userText(UserText::HowToSimulate, lang),
                   "cannot load " + path_ + " (" + why + "), " + name + " not called");
            return nullptr;
        }
    }
    if (state_ == State::Failed) return nullptr;
    AnyFunction fn = library_.function(name);
    if (!fn)
        report(userText(UserText::FunctionMissing, settings_.language, {path_, name}),
               std::string("has no function ") + name + " (" + path_ + "), not called");
    return fn;
}

void MakerLibrary::report(const std::string& userText, const std::string& traceText)
{
    if (settings_.trace) settings_.trace->event(name_, traceText);
    if (settings_.libraryFailed) settings_.libraryFailed(std::string(name_) + ": " + traceText);
    if (userTold_) return;
    userTold_ = true;
    if (settings_.notify) settings_.notify(userText);
}

} // namespace kx::maker
