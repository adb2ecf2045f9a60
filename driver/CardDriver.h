#pragma once
// The three libraries as one handle, chosen once at start-up.
#include "driver/DllDef.h"
#include "driver/IoDef.h"
#include "driver/ModuleSlotScanDef.h"

namespace kx {

struct CardDriver {
    IoDef& io;
    ModuleSlotScanDef& slotScan;
    DllDef& acq;
};

} // namespace kx
