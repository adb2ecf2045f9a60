#pragma once
// The stand-in libraries as the tests reach them: their folders, and the
// hooks of the one card behind them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace kx::test {

inline const std::string kStandinDir = KX_STANDIN_DIR;
inline const std::string kWithoutQueryBufDir = KX_WITHOUT_QUERYBUF_DIR;

// The card library is the very file the stand-ins link, so dlopen hands back
// the copy they use and a reset here is a reset of their card.
class StandinCard {
public:
    static StandinCard& get()
    {
        static StandinCard card;
        return card;
    }

    // A fresh card in its default settings, on a clock moved by advance().
    void resetWithManualClock()
    {
        if (reset_) reset_(1);
    }
    void advance(double seconds)
    {
        if (advance_) advance_(seconds);
    }

private:
    StandinCard()
    {
        void* handle = dlopen(KX_STANDIN_CARD_LIBRARY, RTLD_NOW | RTLD_LOCAL); // kept to the end
        if (!handle) ADD_FAILURE() << dlerror();
        reset_ = reinterpret_cast<void (*)(int)>(dlsym(handle, "KxStandinReset"));
        advance_ = reinterpret_cast<void (*)(double)>(dlsym(handle, "KxStandinAdvance"));
        if (!reset_ || !advance_) ADD_FAILURE() << "the stand-in card library lacks its test hooks";
    }

    void (*reset_)(int) = nullptr;
    void (*advance_)(double) = nullptr;
};

} // namespace kx::test
