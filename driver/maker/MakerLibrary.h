#pragma once
// One of the maker's libraries, loaded at the first call of one of its
// functions, each function looked up at its own first call. A library that
// cannot be loaded, or lacks a function, is reported to the user once, and
// the calls that need it fail safely instead of ending the program.
#include <functional>
#include <string>
#include <string_view>

#include "common/Language.h"
#include "common/Sentence.h"
#include "driver/maker/DynamicLibrary.h"

namespace kx::maker {

// Tells the user something in a sentence of the program's own language;
// the windows show it in a message box, a console program prints it.
using UserNotify = std::function<void(const std::string& text)>;

// Every failure of a library, each time, in plain words for a record
// ("cannot load ..., inportb not called"), with the maker's name of the
// library; whoever keeps a record (the trace in English, a program that stops
// at the first in its reader's language) writes it.
using LibraryFailed = std::function<void(std::string_view library, const Sentence& record)>;

struct MakerSettings {
    std::string libDir;            // not Windows: the folder of the shared libraries (absolute)
    UserNotify notify;             // may be empty
    LibraryFailed libraryFailed;   // may be empty
    Language language = Language::Chinese; // of what `notify` is told
};

class MakerLibrary {
public:
    // name: the maker's name for it (as in the trace); file: the file loaded.
    MakerLibrary(const char* name, const char* file, MakerSettings settings);

    // The function, loading the library on first use; nullptr when the
    // library or the function is missing.
    AnyFunction function(const char* name);

    // The file loaded (see DynamicLibrary::path); empty while none is.
    std::string loadedPath() const { return library_.path(); }

private:
    void report(const std::string& userText, const Sentence& record);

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

} // namespace kx::maker
