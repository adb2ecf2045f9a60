// PortKit.DLL: the PC's I/O port space, with the simulated card in it.
#include <type_traits>

#include "standin/Export.h"
#include "standin/StandinCard.h"

extern "C" {

KX_STANDIN_EXPORT int16_t KX_MAKER_CALL inportb(int16_t port) { return kx::standin::card().io.inportb(port); }

KX_STANDIN_EXPORT void KX_MAKER_CALL outportb(int16_t port, int16_t value)
{
    kx::standin::card().io.outportb(port, value);
}

// Exported as the maker's library does; the program never calls them.
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL inport(int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL outport(int32_t, int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL inportdw(int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL outportdw(int32_t, int32_t) { return 0; }
}

static_assert(std::is_same_v<decltype(&inportb), kx::maker::InportbFn>);
static_assert(std::is_same_v<decltype(&outportb), kx::maker::OutportbFn>);
