// A maker's card is driven by one program at a time: the second finds it in
// use, learns who drives it, and the first hears the request to come to the
// front. Locks are per open file, so one process plays both programs; the
// card numbers are this process's own, so that tests run side by side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "common/CardLock.h"

using kx::CardLock;

namespace {

int cardOfThisTest(int k) { return 20000 + static_cast<int>(::getpid() % 5000) * 2 + k; }

// The lock files stay for the next holder; this test's own go with it.
class CardLockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        for (int k : {0, 1}) {
            std::filesystem::remove(CardLock::lockName(cardOfThisTest(k)), ignored);
            for (const char* backend : {"sim", "maker"})
                std::filesystem::remove(CardLock::stationLockName(backend, cardOfThisTest(k)), ignored);
        }
    }
};

// A runtime folder of this test's own, as a session's (only the user's).
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        char name[] = "/tmp/kx-runtime-XXXXXX";
        path_ = ::mkdtemp(name);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        old_ = old ? old : "";
        hadOld_ = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~RuntimeFolder()
    {
        if (hadOld_)
            ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::string path_, old_;
    bool hadOld_ = false;
};

bool readable(int fd)
{
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    return n == 1;
}

} // namespace

TEST_F(CardLockTest, TheSecondProgramFindsTheCardInUseAndWhoDrivesItUntilTheFirstLetsGo)
{
    const int card = cardOfThisTest(0);
    std::unique_ptr<CardLock> first, second;
    std::string holder, error;
    ASSERT_EQ(CardLock::take(card, "kx4160-test", &first, &holder, &error), CardLock::Outcome::Held) << error;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cardNo(), card);

    EXPECT_EQ(CardLock::take(card, "kx4160-check", &second, &holder, &error), CardLock::Outcome::Busy);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(holder, "kx4160-test, process " + std::to_string(::getpid()));

    // Another card is another lock.
    std::unique_ptr<CardLock> other;
    EXPECT_EQ(CardLock::take(cardOfThisTest(1), "kx4160-check", &other, &holder, &error), CardLock::Outcome::Held);

    first.reset();
    EXPECT_EQ(CardLock::take(card, "kx4160-check", &second, &holder, &error), CardLock::Outcome::Held) << error;
}

TEST_F(CardLockTest, AProgramThatFindsTheCardInUseAsksItsHolderToComeToTheFront)
{
    RuntimeFolder runtime;
    const int card = cardOfThisTest(0);
    std::unique_ptr<CardLock> first, second;
    std::string holder, error;
    ASSERT_EQ(CardLock::take(card, "kx4160-test", &first, &holder, &error), CardLock::Outcome::Held) << error;
    ASSERT_GE(first->raiseRequestFd(), 0);
    EXPECT_FALSE(readable(first->raiseRequestFd())) << "no request yet";

    ASSERT_EQ(CardLock::take(card, "kx4160-test", &second, &holder, &error), CardLock::Outcome::Busy);
    EXPECT_TRUE(readable(first->raiseRequestFd()));
    first->takeRaiseRequests();
    EXPECT_FALSE(readable(first->raiseRequestFd())) << "each request is taken once";
}

// A station's lock is one per backend and card number, beside the card's
// own: the station holds it while its runs take and give back the card's.
TEST_F(CardLockTest, OneStationPerBackendAndCardAsksTheFirstToComeToTheFront)
{
    RuntimeFolder runtime;
    const int card = cardOfThisTest(0);
    std::unique_ptr<CardLock> first, second, other, run;
    std::string holder, error;
    ASSERT_EQ(CardLock::takeStation("sim", card, "kx4160-station", &first, &holder, &error), CardLock::Outcome::Held)
        << error;
    ASSERT_GE(first->raiseRequestFd(), 0);
    EXPECT_FALSE(readable(first->raiseRequestFd()));

    EXPECT_EQ(CardLock::takeStation("sim", card, "kx4160-station", &second, &holder, &error), CardLock::Outcome::Busy);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(holder, "kx4160-station, process " + std::to_string(::getpid()));
    EXPECT_TRUE(readable(first->raiseRequestFd())) << "the first station is asked to come to the front";

    const struct {
        const char* backend;
        int cardNo;
    } apart[] = {{"maker", card}, {"sim", cardOfThisTest(1)}};
    for (const auto& a : apart) {
        EXPECT_EQ(CardLock::takeStation(a.backend, a.cardNo, "kx4160-station", &other, &holder, &error),
                  CardLock::Outcome::Held)
            << a.backend << a.cardNo << error;
        other.reset();
    }
    EXPECT_EQ(CardLock::take(card, "kx4160-station", &run, &holder, &error), CardLock::Outcome::Held) << error;
    run.reset();
    first.reset();
    EXPECT_EQ(CardLock::takeStation("sim", card, "kx4160-station", &second, &holder, &error), CardLock::Outcome::Held);
}

TEST_F(CardLockTest, ALinkPlantedAtTheLocksNameIsNotFollowed)
{
    const int card = cardOfThisTest(0);
    const std::string name = CardLock::lockName(card);
    const std::string target = name + ".target";
    std::filesystem::remove(name);
    std::filesystem::create_symlink(target, name);
    std::unique_ptr<CardLock> lock;
    std::string holder, error;
    EXPECT_EQ(CardLock::take(card, "kx4160-test", &lock, &holder, &error), CardLock::Outcome::Failed);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(target)) << "nothing made where the link points";
    std::filesystem::remove(name);
}
