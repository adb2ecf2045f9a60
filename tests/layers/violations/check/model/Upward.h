#pragma once
// The result model reaching up to the steps above it; its own room and the
// helpers below it are its to include.
#include "check/base/Format.h"
#include "check/model/Steps.h"
#include "check/steps/Measure.h"
