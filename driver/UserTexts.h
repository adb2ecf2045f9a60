#pragma once
// The sentences the hardware layer tells the user, in each of the program's
// languages: one table that both programs use (the windows show them in a
// message box, kx4160-check prints them), chosen by --language.
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/Language.h"
#include "common/Sentence.h"

namespace kx {

enum class UserText {
    LibraryNotLoaded,  // the library's file, the function that needed it
    WhereToPutIt,      // where the library's file belongs, on this platform
    DependencyMissing, // the library's file, where it is, the DLL missing, the DLL that needs it
    NotThirtyTwoBit,   // the library's file, where it is, the DLL of the other width
    CannotTellWhy,     // the library's file, where it is
    LoadError,         // the system's reason
    HowToSimulate,     // the way to run without the card
    FunctionMissing,   // the library's file, the function
    CardInUse,         // the card number, the program that drives it
    CardInUseByWhom,   // the card number: by a program that could not be named
    CardLockFailed,    // the card number, the system's reason
};

// The sentence, its places filled by the arguments in the order above (the
// Chinese may put them otherwise), to be written in the reader's language. An
// English sentence after the first of a message starts with its space. A
// command to type keeps its words together with no-break spaces, so that a
// message box never splits it over two lines.
Sentence userSentence(UserText id, std::initializer_list<std::string_view> args = {});

// The sentence in the language, from the catalogue.
std::string userText(UserText id, Language language, std::initializer_list<std::string_view> args = {});

} // namespace kx
