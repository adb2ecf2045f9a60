#pragma once
// The station window's own English translation (kx4160-station_en.ts),
// built into the program, beside the other windows' translators.
#include "common/Language.h"

namespace kx::station {

// Installs it for English (a QCoreApplication must exist); true also for
// Chinese, the source texts' language, which needs none.
bool installStationTranslation(Language language);

} // namespace kx::station
