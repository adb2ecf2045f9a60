#pragma once
// The one simulated card behind the three stand-in libraries. They live in
// separate files, as the maker's do, yet must see one card: a lookup, a port
// write and an acquisition all reach the same card state, which lives here,
// in a fourth library that the three link.
#include "driver/CardDriver.h"

#if defined(_WIN32)
#ifdef KX_STANDIN_CARD_BUILD
#define KX_STANDIN_CARD_API __declspec(dllexport)
#else
#define KX_STANDIN_CARD_API __declspec(dllimport)
#endif
#else
#define KX_STANDIN_CARD_API __attribute__((visibility("default")))
#endif

namespace kx::standin {

// The card as the simulated PC sees it: card 1 at E000 with the loopback
// plug, on the steady clock, made at the first call; its A/D inputs wired
// as KX_STANDIN_WIRING says (the simulated card's --sim-wiring words), or
// as the windowed program's bench without it; with the faults that
// KX_STANDIN_FAULTS names (its --sim-fault words, comma-separated).
KX_STANDIN_CARD_API CardDriver card();

} // namespace kx::standin

// Hooks for tests, looked up with dlsym / GetProcAddress.
extern "C" {
// Replaces the card with a fresh one in its default settings. manualClock
// non-zero: its time stands at 0 and moves only by KxStandinAdvance.
KX_STANDIN_CARD_API void KxStandinReset(int manualClock);
// Moves the manual clock on; nothing when the card runs on the steady clock.
KX_STANDIN_CARD_API void KxStandinAdvance(double seconds);
}
