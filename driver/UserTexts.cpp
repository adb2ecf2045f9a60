/*
 * Finds a message by its id in one constant table and fills the named places in its text. userText
 * goes through userSentence and only then picks the language, so both draw on the same entry.
 * Arguments carry no names: they are matched by position to the entry's places, so reordering an
 * entry's names changes what its callers must pass.
 */
#include "driver/UserTexts.h"

#include <array>
#include <vector>

#include "common/Text.h"

namespace kx {
namespace {

struct Entry {
    UserText id;
    Text text;
    // The names of the text's places, in the order of userText's arguments.
    std::array<std::string_view, 4> places = {};
};

// The names list what callers pass, not only what the text shows: DependencyMissing's English text
// has no {file}, yet the name must stay first, or the path would be filled in as the file. The
// search takes the first entry with a matching id, so a second one for the same id would never be
// used.
constexpr std::array kTable = {
    Entry{UserText::LibraryNotLoaded,
          KX_TEXT("Cannot load the driver library {library}, so {function} cannot be called; none of this library's "
                  "functions work in this run."),
          {"library", "function"}},
#ifdef _WIN32
    Entry{UserText::WhereToPutIt, KX_TEXT(" Put the file in the program's folder or in the Windows system folder.")},
#else
    Entry{UserText::WhereToPutIt, KX_TEXT(" Give the file's folder with --maker-lib-dir.")},
#endif
    Entry{UserText::DependencyMissing,
          KX_TEXT(" The file {path} is there, but {missing}, which {needer} needs, is missing: put {missing} in the "
                  "program's folder or in the Windows system folder."),
          {"file", "path", "missing", "needer"}},
    Entry{UserText::NotThirtyTwoBit,
          KX_TEXT(" The file {path} is there, but {dll} is not a 32-bit DLL (most likely a 64-bit one); this 32-bit "
                  "program can load only 32-bit DLLs."),
          {"file", "path", "dll"}},
    Entry{UserText::CannotTellWhy,
          KX_TEXT(" The file {path} is there, but a DLL that {file} needs is missing, or it is not a 32-bit DLL."),
          {"file", "path"}},
    Entry{UserText::LoadError, KX_TEXT(" ({reason})"), {"reason"}},
    Entry{UserText::HowToSimulate,
          KX_TEXT(" Without a card or its libraries, --card\u00a0sim runs the program on a simulated card.")},
    Entry{UserText::FunctionMissing,
          KX_TEXT("The driver library {library} has no function {function}; it does not work in this run."),
          {"library", "function"}},
    Entry{UserText::CardInUse,
          KX_TEXT("Card {card} is in use by another program ({holder}); a window of it was asked to come to the "
                  "front. This program does not drive card {card} while the other one does."),
          {"card", "holder"}},
    Entry{UserText::CardInUseByWhom,
          KX_TEXT("Card {card} is in use by another program; a window of it was asked to come to the front. This "
                  "program does not drive card {card} while the other one does."),
          {"card"}},
    Entry{UserText::CardLockFailed,
          KX_TEXT("Cannot tell whether another program drives card {card} ({reason}); it is driven without that "
                  "check."),
          {"card", "reason"}},
};

} // namespace

Sentence userSentence(UserText id, std::initializer_list<std::string_view> args)
{
    for (const Entry& e : kTable) {
        if (e.id != id) continue;
        // A place without an argument stays as it is written.
        std::vector<Sentence::Place> places;
        // The shorter list ends the pairing: CardInUse given only "3" fills {card} and leaves
        // {holder} standing, and a fifth argument is dropped. Each value becomes a string of its
        // own, since the views point at the caller's text.
        for (size_t i = 0; i < args.size() && i < e.places.size(); ++i)
            places.emplace_back(e.places[i], std::string(args.begin()[i]));
        return Sentence(e.text, std::move(places));
    }
    // An id without an entry gives an empty-constructed Sentence and no error, so a new UserText
    // value needs its row in the table.
    return {};
}

std::string userText(UserText id, Language language, std::initializer_list<std::string_view> args)
{
    return userSentence(id, args).in(language);
}

} // namespace kx
