#pragma once
// A sentence in a test's failure message: its English, which is what the
// tests compare.
#include <ostream>

#include "common/Sentence.h"

namespace kx {

inline std::ostream& operator<<(std::ostream& out, const Sentence& s) { return out << s.english(); }

} // namespace kx
