#include "standin/StandinCard.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "driver/Clock.h"
#include "driver/sim/SimDriver.h"
#include "driver/sim/SimOptions.h"

namespace kx::standin {
namespace {

// The stand-ins have no command line: the bench's wiring of the A/D inputs
// comes from the environment, e.g. KX_STANDIN_WIRING=da0,da1,counter1,counter2.
sim::SimConfig configFromEnvironment()
{
    sim::SimConfig config;
    if (const char* wiring = std::getenv("KX_STANDIN_WIRING"); wiring && *wiring) {
        if (const auto w = sim::parseWiring(wiring)) {
            config.wiring = *w;
            config.wiringGiven = true;
        } else {
            std::fprintf(stderr,
                         "KX_STANDIN_WIRING=%s is not four of da0, da1, counter1, counter2, sine, ground; "
                         "the stand-ins keep their default wiring\n",
                         wiring);
        }
    }
    // The cards the locator finds, as the simulated card's --sim-card words,
    // comma-separated: KX_STANDIN_CARDS=1=E000,2=E100 (one bench PC with two
    // cards, each tested by a program of its own).
    if (const char* cards = std::getenv("KX_STANDIN_CARDS"); cards && *cards) {
        std::string_view rest(cards);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string one(rest.substr(0, comma));
            Sentence error;
            if (!sim::applySimOption("sim-card", one, config, &error))
                std::fprintf(stderr, "KX_STANDIN_CARDS: %s; the stand-ins leave it out\n", error.english().c_str());
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    // The card's and the driver's faults, as the simulated card's --sim-fault
    // words, comma-separated: KX_STANDIN_FAULTS=repeat-block=7,querybuf-error=40.
    if (const char* faults = std::getenv("KX_STANDIN_FAULTS"); faults && *faults) {
        std::string_view rest(faults);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string one(rest.substr(0, comma));
            if (sim::parseFault(one, &config.faults) != sim::FaultError::None)
                std::fprintf(stderr, "KX_STANDIN_FAULTS: %s is no fault of the simulated card; the stand-ins leave it out\n",
                             one.c_str());
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
    }
    return config;
}

struct Card {
    explicit Card(bool manualClock)
    {
        if (manualClock) {
            auto m = std::make_unique<ManualClock>();
            // Taken before the move, which empties m but leaves the clock at the same address.
            manual = m.get();
            clock = std::move(m);
        } else {
            clock = std::make_unique<SteadyClock>();
        }
        // Must follow the choice of clock, which is dereferenced here.
        sim = std::make_unique<sim::SimBackend>(configFromEnvironment(), *clock);
    }

    // Declared before sim so that it is destroyed after it: the backend is built on this clock.
    std::unique_ptr<Clock> clock;
    // Not owned; null when the card runs on the steady clock, which KxStandinAdvance relies on.
    ManualClock* manual = nullptr;
    std::unique_ptr<sim::SimBackend> sim;
};

std::unique_ptr<Card>& current()
{
    static std::unique_ptr<Card> c;
    return c;
}

Card& state()
{
    if (!current()) current() = std::make_unique<Card>(false);
    return *current();
}

} // namespace

CardDriver card() { return state().sim->driver(); }

} // namespace kx::standin

void KxStandinReset(int manualClock)
{
    using namespace kx::standin;
    // Assignment alone would build the new card while the old one still existed.
    current().reset(); // the old card goes before its clock is replaced
    current() = std::make_unique<Card>(manualClock != 0);
}

void KxStandinAdvance(double seconds)
{
    // With no card yet, this makes one on the steady clock, so advancing before a manual reset
    // moves nothing.
    kx::ManualClock* m = kx::standin::state().manual;
    if (m) m->advance(seconds);
}
