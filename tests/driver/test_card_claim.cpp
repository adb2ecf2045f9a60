// The maker's locator with the card claimed: a card another program drives
// is not looked up (the locator is not even asked), the user is told who
// drives it, and a card this program found stays its own until it looks up
// another.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/CardClaim.h"

using namespace kx;

namespace {

class CountingLocator final : public ModuleSlotScanDef {
public:
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t*) override
    {
        asked.push_back(cardNo);
        *base = static_cast<int16_t>(0xE000 - 0x10000);
        return 1;
    }
    std::vector<int16_t> asked;
};

int16_t cardOfThisTest(int k) { return static_cast<int16_t>(21000 + (::getpid() % 4000) * 2 + k); }

} // namespace

TEST(ClaimingSlotScan, ACardInUseIsNotLookedUpAndTheUserIsToldWhoDrivesIt)
{
    const int16_t card = cardOfThisTest(0);
    std::unique_ptr<CardLock> other;
    std::string holder, error;
    ASSERT_EQ(CardLock::take(card, "kx4160-check", &other, &holder, &error), CardLock::Outcome::Held) << error;

    CountingLocator locator;
    std::vector<std::string> told;
    std::vector<const CardLock*> held;
    ClaimingSlotScan claiming(locator, {"kx4160-test", Language::English,
                                        [&told](const std::string& t) { told.push_back(t); },
                                        [&held](const CardLock* l) { held.push_back(l); }});
    int16_t base = 0x123, spare = 0;
    EXPECT_EQ(claiming.GetIOBaseByCardNo(card, &base, &spare), 0);
    EXPECT_EQ(base, 0x123) << "the base is left as it was";
    EXPECT_TRUE(locator.asked.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Card " + std::to_string(card) + " is in use by another program (kx4160-check, process"),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(held.empty());

    // Once the other lets go, the lookup goes to the locator, and the card is held.
    other.reset();
    EXPECT_EQ(claiming.GetIOBaseByCardNo(card, &base, &spare), 1);
    EXPECT_EQ(locator.asked, std::vector<int16_t>{card});
    ASSERT_EQ(held.size(), 1u);
    ASSERT_NE(held[0], nullptr);
    EXPECT_EQ(held[0]->cardNo(), card);
    EXPECT_EQ(CardLock::take(card, "kx4160-check", &other, &holder, &error), CardLock::Outcome::Busy);

    // Looking it up again keeps it; another card's lookup lets it go.
    EXPECT_EQ(claiming.GetIOBaseByCardNo(card, &base, &spare), 1);
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(claiming.GetIOBaseByCardNo(cardOfThisTest(1), &base, &spare), 1);
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(CardLock::take(card, "kx4160-check", &other, &holder, &error), CardLock::Outcome::Held);

    std::error_code ignored;
    for (int16_t c : {card, cardOfThisTest(1)}) std::filesystem::remove(CardLock::lockName(c), ignored);
}
