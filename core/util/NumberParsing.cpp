/*
 * Both parsers trim blanks, deal with the sign and let from_chars read the rest, which must be
 * used up to its last character. The output is written only on success, so a caller's default
 * survives a failed parse.
 */
#include "core/util/NumberParsing.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Quillmoor {

namespace {
// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

bool TryParseInt32(std::string_view text, int32_t& value) {
    std::string_view s = Trim(text);
    // from_chars does not accept a leading plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses "12a", where characters are left over, and "2147483648", which does not fit.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool TryParseSingle(std::string_view text, float& value) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        // The sign is kept apart so that it also applies to "Infinity" and to results that are out
        // of range.
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    if (s == "Infinity") {
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    if (s == "NaN") {
        value = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    // Only digits, one point and an exponent: from_chars alone would also
    // take "inf", "nan" and hexadecimal forms.
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Checked before the range error, because from_chars moves the end past the number in that
    // case too: "1e99x" fails while "1e99" goes on.
    if (end != s.data() + s.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        bool tiny = s.find_first_of("eE") != std::string_view::npos &&
                    s[s.find_first_of("eE") + 1 < s.size() ? s.find_first_of("eE") + 1 : 0] == '-';
        // The sign of the exponent decides: "1e99" gives infinity and "1e-99" gives 0.
        v = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (ec != std::errc()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

}  // namespace Quillmoor
