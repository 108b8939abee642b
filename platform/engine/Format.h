#pragma once
// Composite formatting as the game's messages use it, with the en-US
// conventions:
//
//   Format("{0} of {1}", 3, 10)        "3 of 10"
//   Format("{0:00}", 7)                "07"       custom: 0 # . , % and 'quoted' text
//   Format("{0:F2}", 2.5f)             "2.50"     fixed point
//   Format("{0:N0}", 1234567)          "1,234,567"
//   Format("{0:D3}", 7)                "007"
//   Format("{0:P0}", 0.25)             "25%"
//   Format("{0,5}|{0,-5}|", "ab")      "   ab|ab   |"
//   Format("{{literal}}")              "{literal}"
//
// Values round half away from zero on their exact decimal value. Plain floats
// print as the shortest text that reads back as the same value ("0.1",
// "1E+20"). Any type with a ToString() method formats through it, and one
// with ToString(specifier) gets the format specifier too. A malformed format string
// (which may come from a content file) is logged and returned as it is.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace loom {

template <class T>
concept FormatsWithSpecifier = requires(const T& t, std::string_view specifier) {
    { t.ToString(specifier) } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};

template <class T>
concept NamedEnum = requires(T v) {
    { ToString(v) } -> std::convertible_to<std::string>;
};
namespace detail {
// Outside FormatArg, whose own ToString would hide the enum's.
template <class E>
std::string EnumName(E v) {
    return std::string(ToString(v));
}
}  // namespace detail

class FormatArg {
public:
    using Custom = std::function<std::string(std::string_view specifier)>;
    enum class Kind { Int, UInt, Float, Double, Bool, Text, Custom };

    FormatArg(bool v) : kind_(Kind::Bool), bool_(v) {}
    FormatArg(char v) : kind_(Kind::Text), text_(1, v) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T v) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Int;
            int_ = static_cast<int64_t>(v);
        } else {
            kind_ = Kind::UInt;
            uint_ = static_cast<uint64_t>(v);
        }
    }
    // An enum prints as its name when a ToString(value) is found for it
    // (SystemLanguage, LogLevel), else as its number.
    template <class T>
    requires(std::is_enum_v<T> && !NamedEnum<T>) FormatArg(T v)
        : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    template <class T>
    requires(std::is_enum_v<T>&& NamedEnum<T>) FormatArg(T v)
        : kind_(Kind::Text), text_(detail::EnumName(v)) {}
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(double v) : kind_(Kind::Double), double_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    // A type that formats itself with a specifier (DateTime: "{0:yyyy-MM-dd}").
    template <class T>
    requires FormatsWithSpecifier<T> FormatArg(const T& v)
        : kind_(Kind::Custom),
          custom_([v](std::string_view specifier) { return std::string(v.ToString(specifier)); }) {}
    // A type with a plain ToString() (Vector3).
    template <class T>
    requires(HasToString<T> && !FormatsWithSpecifier<T>) FormatArg(const T& v)
        : kind_(Kind::Text), text_(v.ToString()) {}

    // The value formatted with one specifier ("F2", "00", "" for the default).
    std::string ToString(std::string_view specifier = {}) const;

private:
    Kind kind_ = Kind::Int;
    int64_t int_ = 0;
    uint64_t uint_ = 0;
    float float_ = 0.0f;
    double double_ = 0.0;
    bool bool_ = false;
    std::string text_;
    Custom custom_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return FormatArgs(format, list);
    }
}

}  // namespace loom
