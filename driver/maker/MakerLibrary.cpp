/*
 * Loads a maker's library on the first request for one of its functions and turns each failure
 * into two texts: advice for the user in the configured language, and a sentence for the record.
 * The constructor fixes the path, function() drives the load and the lookup, and the file-local
 * helpers word the reason for a failed load. Both kinds of failure go through report(), which
 * shares one flag between them.
 */
#include "driver/maker/MakerLibrary.h"

#include <utility>

#include "common/SystemError.h"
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
    // "/opt/x" and "/opt/x/" both give "/opt/x/a.so"; an empty folder leaves the bare file name.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + file;
#endif
}

// What the user is to do about it: where the file belongs, or what is wrong
// with the file that is there.
std::string cause(const LoadFailure& f, Language lang)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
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

// Each non-empty result starts with "; " because it is spliced in right after the system's words,
// inside the parentheses of the record.
Sentence recordCause(const LoadFailure& f)
{
    switch (f.cause) {
    case LoadFailure::Cause::NotFound:
        return {};
    case LoadFailure::Cause::DependencyMissing:
        return Sentence(KX_TEXT("; {found} is there, {dependency} needed by {needer} is missing"),
                        {{"found", f.found}, {"dependency", f.dependency}, {"needer", f.neededBy}});
    case LoadFailure::Cause::NotThirtyTwoBit:
        return Sentence(KX_TEXT("; {found} is there, {dependency} is not a 32-bit DLL"),
                        {{"found", f.found}, {"dependency", f.dependency}});
    case LoadFailure::Cause::Unknown:
        break;
    }
    return Sentence(KX_TEXT("; {found} is there"), {{"found", f.found}});
}

} // namespace

// path_ must stay declared before settings_: members are initialised in declaration order, and
// libDir has to be read before settings is moved from.
MakerLibrary::MakerLibrary(const char* name, const char* file, MakerSettings settings)
    : name_(name), path_(pathOf(file, settings.libDir)), settings_(std::move(settings))
{
}

AnyFunction MakerLibrary::function(const char* name)
{
    if (state_ == State::NotTried) {
        LoadFailure failure;
        // The state is settled before anything is reported, so a callback that calls function()
        // again does not start a second load.
        state_ = library_.load(path_, &failure) ? State::Loaded : State::Failed;
        if (state_ == State::Failed) {
            const Language lang = settings_.language;
            const std::string system = quotedSystemWords(failure.system);
            report(userText(UserText::LibraryNotLoaded, lang, {path_, name}) + cause(failure, lang) +
                       userText(UserText::LoadError, lang, {system}) + userText(UserText::HowToSimulate, lang),
                   Sentence(KX_TEXT("cannot load {path} ({system}{cause}), {function} not called"),
                            {{"path", path_}, {"system", system}, {"cause", recordCause(failure)}, {"function", name}}));
            return nullptr;
        }
    }
    if (state_ == State::Failed) return nullptr;
    // A missing name leaves the state at Loaded, so other functions can still be looked up.
    AnyFunction fn = library_.function(name);
    if (!fn)
        report(userText(UserText::FunctionMissing, settings_.language, {path_, name}),
               Sentence(KX_TEXT("has no function {function} ({path}), not called"),
                        {{"function", name}, {"path", path_}}));
    return fn;
}

void MakerLibrary::report(const std::string& userText, const Sentence& record)
{
    if (settings_.libraryFailed) settings_.libraryFailed(name_, record);
    if (userTold_) return;
    // Set before notify runs and even when notify is empty; two missing functions make two records
    // but one message.
    userTold_ = true;
    if (settings_.notify) settings_.notify(userText);
}

} // namespace kx::maker
