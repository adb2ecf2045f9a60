#pragma once
// ui/ takes the language from common/ and nothing else of it.
#include "common/Language.h"
#include "common/Numeric.h"
