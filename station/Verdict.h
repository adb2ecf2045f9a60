#pragma once
// What the station's banner shows of a finished run: PASS, FAIL with the
// failed steps' sentences, ERROR with the reason, or, where every failure
// points at the bench rather than the card, the fixture to check.
#include <string>
#include <vector>

#include "check/model/CheckReport.h"

namespace kx::station {

enum class BannerKind { Pass, Fail, Error, Fixture };

struct BannerVerdict {
    BannerKind kind = BannerKind::Error;
    std::vector<std::string> lines; // the failed steps' sentences, or the reason of an ERROR
};

BannerVerdict bannerVerdict(const check::CheckReport& report, Language language);

} // namespace kx::station
