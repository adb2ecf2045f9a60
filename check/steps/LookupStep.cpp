/*
 * Asks the slot scan for a card's I/O base and passes it on only if it is a plausible one. The
 * result starts as Fail and becomes Pass once both the lookup and the range check succeed. The
 * caller's base is written only then, so the outcome must be checked before the base is used.
 */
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
    // A return of 0 is taken as no such card; the spare output is not used.
    if (slotScan.GetIOBaseByCardNo(cardNo, &found, &spare) == 0) {
        s.summary = Sentence(KX_TEXT("card {card} not found (card numbers are assigned with the maker's setup tool)"),
                             {{"card", std::to_string(cardNo)}});
        return s;
    }
    // A base whose ports reach the PC's own devices is refused before any port is touched.
    if (!isCardBase(found)) {
        // The cast stops sign extension: a negative int16_t base would otherwise print with more
        // than four digits.
        const auto hex4 = [](int port) { return format("%04X", static_cast<uint16_t>(port)); };
        s.summary = Sentence(KX_TEXT("card {card} reports base {base}, which is no card's base: its ports "
                                     "{base}..{last} do not all lie within {firstCardPort}..{lastPort} (below "
                                     "{firstCardPort} are the PC's own devices); a card's base lies within {range}"),
                             {{"card", std::to_string(cardNo)},
                              {"base", hex4(found)},
                              {"last", hex4(portAddress(found, reg::kHighestOffsetUsed))},
                              {"firstCardPort", hex4(kFirstCardPort)},
                              {"lastPort", hex4(kLastPort)},
                              {"range", cardBaseRange()}});
        return s;
    }
    *base = found;
    s.outcome = Outcome::Pass;
    s.summary = Sentence(KX_TEXT("card {card} at base {base}"), {{"card", std::to_string(cardNo)}, {"base", hexDisplay(found)}});
    // Going through uint16_t keeps the reported number from being negative when the top bit is
    // set.
    s.measurements.push_back({"base", static_cast<double>(static_cast<uint16_t>(found))});
    return s;
}

} // namespace kx::check
