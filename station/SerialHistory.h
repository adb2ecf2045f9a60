#pragma once
// What the store knows of a serial before the station tests it again: when
// it last passed, and how often it has failed on the card since.
#include <optional>
#include <string>

#include "common/Language.h"
#include "store/Store.h"

namespace kx::station {

struct SerialHistory {
    std::string passedAt;         // the start of its last PASS (ISO 8601 with the offset); empty: none
    int failuresSincePass = 0;    // FAILs that point at the card, after that PASS
    std::string lastFailure;      // the last such FAIL's failed steps, "digital I/O: bit 2 stuck at 0; ...", in the language
};

// The serial's runs on the backend (a simulated card's runs never count for
// a real card's, nor the other way); nullopt, *error set, when the store
// cannot answer. A result that points at the bench and an ERROR count as
// neither a pass nor a failure.
std::optional<SerialHistory> serialHistory(store::Store& store, const std::string& serial, const std::string& backend,
                                           Language language, std::string* error);

} // namespace kx::station
