#pragma once
// The maker's card locator with the card claimed for this program: a lookup
// of a card that another program of ours drives finds nothing here, and the
// user is told who drives it, rather than two programs writing one card's
// registers at once. Once found, a card stays this program's until it looks
// up another one or ends.
#include <functional>
#include <memory>
#include <string>

#include "common/CardLock.h"
#include "common/Language.h"
#include "common/Sentence.h"
#include "driver/ModuleSlotScanDef.h"

namespace kx {

class ClaimingSlotScan final : public ModuleSlotScanDef {
public:
    struct Settings {
        std::string program;  // named to the next program that asks
        Language language = Language::Chinese;
        // Why a card is not driven, or driven unchecked, for the user.
        std::function<void(const std::string& text)> tell;
        // The card now held (nullptr: none), for a program that comes to the
        // front when another asks (the windows).
        std::function<void(const CardLock* held)> held;
    };

    ClaimingSlotScan(ModuleSlotScanDef& inner, Settings settings);

    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override;

    // Claims card `cardNo` for this program: true when it is this program's
    // now (or its lock could not be made, which `tell` says); false, with
    // `*why` for the user, when another program drives it.
    bool claim(int cardNo, Sentence* why);

private:
    ModuleSlotScanDef& inner_;
    Settings settings_;
    std::unique_ptr<CardLock> held_;
};

} // namespace kx
