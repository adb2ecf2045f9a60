// acqdrv.dll: the simulated card's interrupt-driven acquisition.
// Built with KX_STANDIN_WITHOUT_QUERYBUF it lacks QueryBuf, so that a
// library missing one function can be tried.
#include <type_traits>

#include "standin/Export.h"
#include "standin/StandinCard.h"

extern "C" {

KX_STANDIN_EXPORT int32_t KX_MAKER_CALL Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
    // The card is asked for again on every call and never kept, because KxStandinReset destroys it
    // and a driver held across a reset would belong to the old card.
    return kx::standin::card().acq.Initial(arg1, arg2, arg3, arg4);
}

// The parameters mix 16-bit and 32-bit integers, so a width must not be evened out here; the
// assertion on StartIntrFn stops the build if one changes.
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans,
                                                  int32_t arg5, int32_t arg6, int16_t arg7)
{
    return kx::standin::card().acq.StartIntr(bufs, scans, arg3, chans, arg5, arg6, arg7);
}

#ifndef KX_STANDIN_WITHOUT_QUERYBUF
KX_STANDIN_EXPORT int16_t KX_MAKER_CALL QueryBuf() { return kx::standin::card().acq.QueryBuf(); }
// Stands inside the #ifndef, apart from the other assertions, since without QueryBuf there is no
// function whose type could be taken.
static_assert(std::is_same_v<decltype(&QueryBuf), kx::maker::QueryBufFn>);
#endif

KX_STANDIN_EXPORT int32_t KX_MAKER_CALL ADResult(int16_t* buf) { return kx::standin::card().acq.ADResult(buf); }

// Even as the very first call this builds the card before stopping it, since card() makes one on
// demand.
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL StopIntr() { return kx::standin::card().acq.StopIntr(); }

// Exported as the maker's library does; the program never calls them.
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL StartSnapshot(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                      int32_t)
{
    // Answers 0 whatever the arguments and never reaches card(), so a call here neither creates
    // nor changes the simulated card.
    return 0;
}
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL RegisterNotify(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL ADResultRecent(int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL GetSnapshot(int32_t, int32_t, int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL ConfigInfo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                   int32_t)
{
    return 0;
}
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL ChannelFrq(int32_t, int32_t) { return 0; }
KX_STANDIN_EXPORT int32_t KX_MAKER_CALL IOCtl(int32_t, int32_t, int32_t, int32_t) { return 0; }
}

// A caller that looks a function up by name gets no type check across the library boundary. These
// compare return type and parameter widths with the types the maker's interface declares, so a
// mismatch fails here at compile time.
static_assert(std::is_same_v<decltype(&Initial), kx::maker::InitialFn>);
static_assert(std::is_same_v<decltype(&StartIntr), kx::maker::StartIntrFn>);
static_assert(std::is_same_v<decltype(&ADResult), kx::maker::ADResultFn>);
static_assert(std::is_same_v<decltype(&StopIntr), kx::maker::StopIntrFn>);
