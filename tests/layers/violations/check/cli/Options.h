#pragma once
// The command line on top takes every room of check/ and the results store.
#include "check/run/CardChecker.h"
#include "check/writers/Report.h"
#include "store/Store.h"
