#pragma once
// A lower layer reaching up three ways: the check of the layers must name each.
#include <QString>

#include "../ui/Twips.h"
#include "common/Numeric.h"
#include "console/TestKX4160.h"
