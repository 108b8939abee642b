#pragma once
// A trait part code: a category of letters and hyphens followed by a decimal
// number ("B0", "CLF-S4_L" reads as category "CLF-S", number "4"). Codes come
// from content and from other peers, so reading never throws: a text without
// such a run simply has no code in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor {

struct TraitCode {
    std::string category;
    std::string number;  // the digits as written ("007" stays "007")
    // Where the matched category and number sit in the text it was read from.
    size_t position = 0;

    // The first run of letters or hyphens directly followed by digits, as a
    // regular-expression search for "([a-zA-Z\-]+)(\d+)" finds it.
    static std::optional<TraitCode> Find(std::string_view text);
    // A whole text that is exactly one code; anything else is none.
    static std::optional<TraitCode> Parse(std::string_view text);

    std::string ToString() const { return category + number; }
    size_t length() const { return category.size() + number.size(); }
    // The number's value, saturated at the 32-bit maximum.
    int32_t Value() const;
};

}  // namespace Quillmoor
