#pragma once
// Rounding to the nearest integer with exact halves to the even neighbour,
// written out from its definition as the tests' reference.
#include <cmath>

namespace kx::test {

inline double referenceHalfEven(double x)
{
    double n = std::floor(x);
    if (x - n > 0.5 || (x - n == 0.5 && std::fmod(n, 2.0) != 0)) n += 1;
    return n;
}

} // namespace kx::test
