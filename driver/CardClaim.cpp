/*
 * Puts a claim in front of another card locator: a lookup first takes the card's lock, and the
 * inner locator is asked only when claim returns true. The lock stays in held_ between lookups.
 * When it cannot be made, the user is told and the lookup still goes on.
 */
#include "driver/CardClaim.h"

#include <utility>

#include "driver/UserTexts.h"

namespace kx {

ClaimingSlotScan::ClaimingSlotScan(ModuleSlotScanDef& inner, Settings settings)
    : inner_(inner), settings_(std::move(settings))
{
}

bool ClaimingSlotScan::claim(int cardNo, Sentence* why)
{
    if (held_ && held_->cardNo() == cardNo) return true;
    std::unique_ptr<CardLock> lock;
    std::string holder, error;
    const std::string card = std::to_string(cardNo);
    switch (CardLock::take(cardNo, settings_.program, &lock, &holder, &error)) {
    case CardLock::Outcome::Held:
        // The new lock is already taken when the assignment releases the old one, so a lookup
        // refused as Busy leaves the earlier card claimed.
        held_ = std::move(lock); // the card looked up before is let go
        if (settings_.held) settings_.held(held_.get());
        return true;
    case CardLock::Outcome::Busy:
        if (why)
            *why = holder.empty() ? userSentence(UserText::CardInUseByWhom, {card})
                                  : userSentence(UserText::CardInUse, {card, holder});
        return false;
    case CardLock::Outcome::Failed:
        break;
    }
    if (settings_.tell) settings_.tell(userText(UserText::CardLockFailed, settings_.language, {card, error}));
    return true;
}

int32_t ClaimingSlotScan::GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare)
{
    Sentence why;
    if (!claim(cardNo, &why)) {
        if (settings_.tell) settings_.tell(why.in(settings_.language));
        return 0; // not found for this program; the base is left as it was
    }
    return inner_.GetIOBaseByCardNo(cardNo, base, spare);
}

} // namespace kx
