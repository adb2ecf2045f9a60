#include "driver/maker/MakerLibrary.h"

#include <utility>

#include "driver/UserTexts.h"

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

// What the user is to do about it: where the file belongs, or what is wrong
// with the file that is there.
std::string cause(const LoadFailure& f, Language lang)
{
    const std::string file = f.found.substr(f.found.find_last_of("\\/") + 1);
    switch (f.cause) {
    case LoadFailure::Cause::NotFound:
        return userText(UserText::WhereToPutIt, lang);
    case LoadFailure::Cause::DependencyMissing:
        return userText(UserText::DependencyMissing, lang, {file, f.found, f.dependency, f.neededBy});
    case LoadFailure::Cause::NotThirtyTwoBit:
        return userText(UserText::NotThirtyTwoBit, lang, {file, f.found, f.dependency});
    case LoadFailure::Cause::Unknown:
        break;
    }
    return userText(UserText::CannotTellWhy, lang, {file, f.found});
}

std::string recordCause(const LoadFailure& f)
{
    switch (f.cause) {
    case LoadFailure::Cause::NotFound:
        return "";
    case LoadFailure::Cause::DependencyMissing:
        return "; " + f.found + " is there, " + f.dependency + " needed by " + f.neededBy + " is missing";
    case LoadFailure::Cause::NotThirtyTwoBit:
        return "; " + f.found + " is there, " + f.dependency + " is not a 32-bit DLL";
    case LoadFailure::Cause::Unknown:
        break;
    }
    return "; " + f.found + " is there";
}

} // namespace

MakerLibrary::MakerLibrary(const char* name, const char* file, MakerSettings settings)
    : name_(name), path_(pathOf(file, settings.libDir)), settings_(std::move(settings))
{
}

AnyFunction MakerLibrary::function(const char* name)
{
    if (state_ == State::NotTried) {
        LoadFailure failure;
        state_ = library_.load(path_, &failure) ? State::Loaded : State::Failed;
        if (state_ == State::Failed) {
            const Language lang = settings_.language;
            report(userText(UserText::LibraryNotLoaded, lang, {path_, name}) + cause(failure, lang) +
                       userText(UserText::LoadError, lang, {failure.system}) + userText(UserText::HowToSimulate, lang),
                   "cannot load " + path_ + " (" + failure.system + recordCause(failure) + "), " + name + " not called");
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

void MakerLibrary::report(const std::string& userText, const std::string& recordText)
{
    if (settings_.libraryFailed) settings_.libraryFailed(name_, recordText);
    if (userTold_) return;
    userTold_ = true;
    if (settings_.notify) settings_.notify(userText);
}

} // namespace kx::maker
