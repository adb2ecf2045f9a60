#pragma once
// The lapped-count rule beside the driver contract; it lives in common/ so
// that the run record counts by it too.
#include "common/WaitingBlocks.h"
