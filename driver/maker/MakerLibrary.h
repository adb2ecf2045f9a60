#pragma once
// One of the maker's libraries, loaded at the first call of one of its
// functions, each function looked up at its own first call. A library that
// cannot be loaded, or lacks a function, is reported to the user once, and
// the calls that need it fail safely instead of ending the program.
#include <functional>
#include <string>

#include "common/Language.h"
#include "driver/maker/DynamicLibrary.h"

namespace kx {

class TraceLog;

namespace maker {

// Tells the user something in a sentence of the program's own language;
// the windows show it in a message box, a console program prints it.
using UserNotify = std::function<void(const std::string& text)>;

struct MakerSettings {
    std::string libDir;            // not Windows: the folder of the shared libraries (absolute)
    UserNotify notify;             // may be empty
    TraceLog* trace = nullptr;     // failures are recorded here too, when tracing
    // Every failure, in the trace's plain words prefixed with the library's
    // name; may be empty.
    std::function<void(const std::string& text)> libraryFailed;
    Language language = Language::Chinese; // of what `notify` is told
};

class MakerLibrary {
public:
    // name: the maker's name for it (as in the trace); file: the file loaded.
    MakerLibrary(const char* name, const char* file, MakerSettings settings);

    // The function, loading the library on first use; nullptr when the
    // library or the function is missing.
    AnyFunction function(const char* name);

private:
    void report(const std::string& userText, const std::string& traceText);

    enum class State { NotTried, Loaded, Failed };
    const char* name_;
    std::string path_; // what is loaded: the file name on Windows, the absolute path elsewhere
    MakerSettings settings_;
    DynamicLibrary library_;
    State state_ = State::NotTried;
    bool userTold_ = false;
};

// A function of a library, looked up once at its first call.
template <typename Fn>
class BoundFunction {
public:
    explicit BoundFunction(const char* name) : name_(name) {}

    Fn get(MakerLibrary& library)
    {
        if (!tried_) {
            tried_ = true;
            fn_ = reinterpret_cast<Fn>(library.function(name_));
        }
        return fn_;
    }

private:
    const char* name_;
    Fn fn_ = nullptr;
    bool tried_ = false;
};

} // namespace maker
} // namespace kx
