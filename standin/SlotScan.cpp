// SlotScan.DLL: the card locator, answering from the simulated PC's table.
#include <type_traits>

#include "standin/Export.h"
#include "standin/StandinCard.h"

extern "C" {

KX_STANDIN_EXPORT int32_t KX_MAKER_CALL GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare)
{
    return kx::standin::card().slotScan.GetIOBaseByCardNo(cardNo, base, spare);
}
}

static_assert(std::is_same_v<decltype(&GetIOBaseByCardNo), kx::maker::GetIOBaseByCardNoFn>);
