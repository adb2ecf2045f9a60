#pragma once
// A writer reading a step beside it rather than the result model below.
#include "check/model/CheckReport.h"
#include "check/steps/DaWalk.h"
