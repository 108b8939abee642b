#pragma once
// The values that travel between content, scripts and code: message values,
// script arguments and results, and dialogue variables.

#include <cstdint>
#include <string>
#include <variant>

namespace loom::dialogue {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;

inline bool IsNil(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Integers as they are, whole doubles converted; anything else gives `fallback`.
inline int64_t AsInt(const Value& v, int64_t fallback = 0) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) {
        // Range first: converting an out-of-range double is undefined.
        if (*d >= -9.2e18 && *d <= 9.2e18 && *d == static_cast<double>(static_cast<int64_t>(*d)))
            return static_cast<int64_t>(*d);
    }
    return fallback;
}
inline double AsNumber(const Value& v, double fallback = 0.0) {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return fallback;
}
inline std::string AsString(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}
// Lua truthiness: only nil and false are false.
inline bool IsTruthy(const Value& v) {
    if (IsNil(v)) return false;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    return true;
}

}  // namespace loom::dialogue
