#pragma once
// Chooses the backend once at start-up: the simulated card or the maker's
// libraries, optionally behind the trace.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/CardLock.h"
#include "common/Language.h"
#include "common/Sentence.h"
#include "driver/CardDriver.h"
#include "driver/Clock.h"
#include "driver/sim/SimConfig.h"

namespace kx {

enum class BackendKind { Sim, Maker };

// The maker's libraries are 32-bit Windows DLLs: on Windows the programs start
// on the card; elsewhere there is no card to reach, and the simulated one is
// the default.
#ifdef _WIN32
inline constexpr BackendKind kDefaultBackend = BackendKind::Maker;
#else
inline constexpr BackendKind kDefaultBackend = BackendKind::Sim;
#endif

// "sim" or "maker", as --card spells it.
inline const char* backendName(BackendKind kind) { return kind == BackendKind::Sim ? "sim" : "maker"; }

inline std::optional<BackendKind> backendNamed(std::string_view name)
{
    for (const BackendKind kind : {BackendKind::Sim, BackendKind::Maker})
        if (name == backendName(kind)) return kind;
    return std::nullopt;
}

struct BackendOptions {
    BackendKind kind = kDefaultBackend;
    std::string traceFile;     // empty: no trace
    sim::SimConfig sim;        // the simulated card's settings
    std::string makerLibDir;   // where the maker's libraries are, where the platform needs it
    Language language = Language::Chinese; // of the messages below
    // Tells the user of a maker's library or function that is missing, once
    // per library; the windows show a message box. May be empty.
    std::function<void(const std::string& text)> notify;
    // The same failures, every one, in plain words naming the library's file
    // and the function ("PortKit.DLL: cannot load ..., outportb not called"),
    // for a program that stops at the first. May be empty.
    std::function<void(const Sentence& failure)> libraryFailed;
    // A trace line that cannot be written after the start (a full disk, say).
    // May be empty; the trace then stops silently.
    std::function<void(const Sentence& failure)> traceFailed;
    // A maker's card claimed for this program (a lookup of a card another
    // program of ours drives finds nothing; `notify` says who drives it):
    // the card held now, or nullptr, for a program that comes to the front
    // when another one asks. May be empty.
    std::function<void(const CardLock* held)> cardHeld;
    // Named in the trace's header line, and to a program that finds the card in use.
    std::string program = "kx4160";
    std::string version = "?";
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual CardDriver driver() = 0;

    // The files of the maker's libraries the run has loaded so far (the
    // maker backend's; none for the simulated card), for the reports to
    // name with their SHA-256.
    virtual std::vector<std::string> loadedLibraries() const { return {}; }

    // Claims card `cardNo` for this program before it is looked up: false,
    // with *why for the user, when another program of ours drives that card
    // of the maker's. The simulated card is every program's own.
    virtual bool claimCard(int cardNo, Sentence* why) = 0;

    // nullptr, with *error set to a message for the user, when the backend
    // cannot be made (a trace file that cannot be opened, say).
    static std::unique_ptr<Backend> create(const BackendOptions& options, Sentence* error);
};

} // namespace kx
