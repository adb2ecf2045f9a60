#pragma once
// A store's values as the C++ side reads and writes them.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "store/Store.h"

namespace kx::store {

inline Value textOrNull(const std::string& s) { return s.empty() ? Value{} : Value{s}; }
// A value that is no number (a measurement the run could not make) is NULL
// on both engines alike.
inline Value number(double v) { return std::isfinite(v) ? Value{v} : Value{}; }
inline Value optionalNumber(const std::optional<double>& v) { return v ? number(*v) : Value{}; }

// A column's value as text, a whole number or a number; what is not one
// (NULL) as empty or 0.
inline std::string text(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }
inline int64_t integer(const Value& v)
{
    if (std::holds_alternative<int64_t>(v)) return std::get<int64_t>(v);
    if (std::holds_alternative<double>(v)) return static_cast<int64_t>(std::get<double>(v));
    return 0;
}
inline double real(const Value& v)
{
    if (std::holds_alternative<double>(v)) return std::get<double>(v);
    if (std::holds_alternative<int64_t>(v)) return static_cast<double>(std::get<int64_t>(v));
    return 0.0;
}
inline std::optional<double> optionalReal(const Value& v)
{
    if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
    return real(v);
}

} // namespace kx::store
