#pragma once
// The results store takes the check's result model and writers, not the run.
#include "check/model/CheckReport.h"
#include "check/run/CardChecker.h"
#include "check/writers/Json.h"
