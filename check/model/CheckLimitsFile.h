#pragma once
// kx4160-check's limits file: the keys of CheckLimits's table, the range each
// can take, and the struct from a file that was read whole.
#include "check/model/Limits.h"
#include "check/model/LimitsFile.h"

namespace kx::check {

// The name and version of the program's own limits; the documented default
// file, installed with the program, carries the same and the same values.
inline constexpr const char* kDefaultLimitsName = "KX4160 default limits";
inline constexpr const char* kDefaultLimitsVersion = "1";
// Its file name, in share/kx4160-test/ and beside kx4160-check.exe.
inline constexpr const char* kDefaultLimitsFileName = "kx4160-check-limits.conf";

// Every key of kLimitKeys, with the range its unit allows (codes 0..4095,
// percent 0..100, volts -5..5, ...), and the TTL low level below the high.
const LimitsSchema& checkLimitsSchema();

// The limits the check judges by without --limits.
LimitSet builtInLimits();

// The struct the steps read, from limits of checkLimitsSchema().
CheckLimits toCheckLimits(const LimitSet& limits);

} // namespace kx::check
