#pragma once
// A backend that writes into the trace itself: refused.
#include "driver/trace/Trace.h"
