#pragma once
// The sentences the hardware layer tells the user, in each of the program's
// languages: one table that both programs use (the windows show them in a
// message box, kx4160-check prints them), chosen by --language.
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/Language.h"

namespace kx {

enum class UserText {
    LibraryNotLoaded, // %1 the library's file, %2 the function that needed it
    WhereToPutIt,     // where the library's file belongs, on this platform
    DependencyMissing, // %1 the library's file, %2 where it is, %3 the DLL missing, %4 the DLL that needs it
    NotThirtyTwoBit,  // %1 the library's file, %2 where it is, %3 the DLL of the other width
    CannotTellWhy,    // %1 the library's file, %2 where it is
    LoadError,        // %1 the system's reason
    HowToSimulate,    // the way to run without the card
    FunctionMissing,  // %1 the library's file, %2 the function
    CardInUse,        // %1 the card number, %2 the program that drives it
    CardInUseByWhom,  // %1 the card number: by a program that could not be named
    CardLockFailed,   // %1 the card number, %2 the system's reason
};

// The sentence in the language, each %N replaced by the Nth argument. An
// English sentence after the first of a message starts with its space. A
// command to type keeps its words together with no-break spaces, so that a
// message box never splits it over two lines.
std::string userText(UserText id, Language language, std::initializer_list<std::string_view> args = {});

} // namespace kx
