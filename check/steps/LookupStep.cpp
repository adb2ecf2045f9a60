#include "check/steps/LookupStep.h"

#include <string>

#include "check/base/Format.h"
#include "common/HexDisplay.h"
#include "common/PortAddress.h"
#include "common/Registers.h"

namespace kx::check {

StepResult lookupStep(ModuleSlotScanDef& slotScan, int16_t cardNo, int16_t* base)
{
    StepResult s{Step::Lookup, Outcome::Fail};
    int16_t found = 0;
    int16_t spare = 0;
    if (slotScan.GetIOBaseByCardNo(cardNo, &found, &spare) == 0) {
        s.summary = format("card %d not found (card numbers are assigned with the maker's setup tool)", cardNo);
        return s;
    }
    // A base whose ports reach the PC's own devices is refused before any port is touched.
    if (!isCardBase(found)) {
        s.summary = format("card %d reports base %04X, which is no card's base: its ports %04X..%04X do not all lie "
                           "within %04X..%04X (below %04X are the PC's own devices); a card's base lies within %s",
                           cardNo, static_cast<uint16_t>(found), static_cast<uint16_t>(found),
                           static_cast<uint16_t>(portAddress(found, reg::kHighestOffsetUsed)), kFirstCardPort,
                           kLastPort, kFirstCardPort, cardBaseRange().c_str());
        return s;
    }
    *base = found;
    s.outcome = Outcome::Pass;
    s.summary = "card " + std::to_string(cardNo) + " at base " + hexDisplay(found);
    s.measurements.push_back({"base", static_cast<double>(static_cast<uint16_t>(found))});
    return s;
}

} // namespace kx::check
