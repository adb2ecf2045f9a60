#pragma once
// The engines the store's suite runs over: a SQLite file of the test's own,
// and a database of its own on the PostgreSQL server the environment names
// (scripts/test starts one with pg_virtualenv). Where no server is reachable
// the PostgreSQL cases skip, saying so, unless KX_STORE_PG_REQUIRED is set:
// then they fail.
#include <memory>
#include <string>

#include "store/Store.h"

namespace kx::store::test {

// A fresh, empty store, removed again at the end of the test.
class StoreTarget {
public:
    virtual ~StoreTarget() = default;
    // What --db would be given.
    virtual std::string where() const = 0;
};

// nullptr, with *why set, when the engine cannot be had here.
std::unique_ptr<StoreTarget> makeTarget(Engine engine, std::string* why);

const char* engineName(Engine engine);

// Skips the test, or fails it where PostgreSQL is required, when the
// engine's store cannot be made; else sets *target.
#define KX_STORE_TARGET_OR_SKIP(engine, target)                                                                  \
    do {                                                                                                         \
        std::string why_;                                                                                        \
        target = ::kx::store::test::makeTarget(engine, &why_);                                                   \
        if (!target) {                                                                                           \
            if (::kx::store::test::engineRequired(engine)) FAIL() << why_;                                       \
            GTEST_SKIP() << why_;                                                                                \
        }                                                                                                        \
    } while (0)

bool engineRequired(Engine engine);

} // namespace kx::store::test
