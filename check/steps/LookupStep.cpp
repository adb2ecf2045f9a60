#include "check/steps/LookupStep.h"

#include <string>

#include "check/base/Format.h"
#include "common/HexDisplay.h"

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
    if (found == 0) {
        s.summary = format("card %d reports base 0, which is no card's base", cardNo);
        return s;
    }
    *base = found;
    s.outcome = Outcome::Pass;
    s.summary = "card " + std::to_string(cardNo) + " at base " + hexDisplay(found);
    s.figures.push_back({"base", static_cast<double>(static_cast<uint16_t>(found))});
    return s;
}

} // namespace kx::check
