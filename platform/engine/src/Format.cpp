/*
 * Turns numbers, booleans and text into strings under .NET-style format specifiers, and fills
 * "{index,width:specifier}" items in a template. FormatArgs parses the template and asks the
 * chosen FormatArg for its text; ToString then picks default text, a one-letter standard format or
 * a custom digit pattern. Fixed, grouped, percent and custom output go through Decimal, a string
 * of digits, so rounding and padding happen on decimal text and not in binary floating point.
 * Broken templates and standard formats that do not fit the value are logged and give fallback
 * text.
 */
#include "platform/engine/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <variant>
#include <vector>

#include "platform/engine/Log.h"

namespace loom {

namespace {

// A number as decimal digits: sign, integer digits (no leading zeros, empty
// for zero) and fraction digits.
struct Decimal {
    bool negative = false;
    std::string integer;
    std::string fraction;
    bool IsZero() const {
        return integer.find_first_not_of('0') == std::string::npos &&
               fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Turns "007" into "7" and "0" into "", the form Decimal uses for a zero integer part. Code that
// prints has to put the "0" back, as FixedText does.
void StripLeadingZeros(std::string& s) {
    size_t nz = s.find_first_not_of('0');
    s.erase(0, nz == std::string::npos ? s.size() : nz);
}

// Rounds `digits` (integer and fraction parts) to `decimals` fraction digits,
// half away from zero.
void RoundTo(Decimal& d, int decimals) {
    // With too few digits there is nothing to round, just zeros to add. The early return also
    // guarantees that the digit read below exists.
    if (static_cast<int>(d.fraction.size()) <= decimals) {
        d.fraction.append(static_cast<size_t>(decimals) - d.fraction.size(), '0');
        return;
    }
    // The first dropped digit alone decides. The sign is held apart, so working on the magnitude
    // takes -2.5 to -3 at zero decimals.
    bool up = d.fraction[static_cast<size_t>(decimals)] >= '5';
    d.fraction.resize(static_cast<size_t>(decimals));
    if (!up) return;
    // Both parts are joined so that a carry can cross the decimal point. For 9.96 at one decimal
    // the kept digits "99" become "00", the carry runs off the front, a '1' is inserted, and "100"
    // splits into "10" and "0".
    std::string all = d.integer + d.fraction;
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
        if (all[static_cast<size_t>(i)] == '9') {
            all[static_cast<size_t>(i)] = '0';
        } else {
            ++all[static_cast<size_t>(i)];
            break;
        }
    }
    if (i < 0) all.insert(all.begin(), '1');
    d.fraction = all.substr(all.size() - static_cast<size_t>(decimals));
    d.integer = all.substr(0, all.size() - static_cast<size_t>(decimals));
}

// The exact decimal expansion of a double, correctly rounded far past any
// precision a format asks for.
Decimal FromDouble(double v, int extra = 40) {
    Decimal d;
    // signbit also reports negative zero, which v < 0 would miss; Signed and Custom drop the minus
    // later when the digits are zero.
    d.negative = std::signbit(v);
    v = std::fabs(v);
    // The largest double has 309 integer digits, so this leaves room for them, the point and the
    // fraction.
    std::string buf(400 + static_cast<size_t>(extra), '\0');
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, extra);
    if (ec != std::errc()) return d;
    std::string_view text(buf.data(), static_cast<size_t>(end - buf.data()));
    size_t dot = text.find('.');
    d.integer = std::string(text.substr(0, dot));
    if (dot != std::string_view::npos) d.fraction = std::string(text.substr(dot + 1));
    StripLeadingZeros(d.integer);
    return d;
}

Decimal FromInteger(int64_t v) {
    Decimal d;
    d.negative = v < 0;
    // Negating in unsigned arithmetic wraps by definition, so the smallest int64_t gives
    // 9223372036854775808, where -v would overflow.
    uint64_t u = d.negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    d.integer = std::to_string(u);
    StripLeadingZeros(d.integer);
    return d;
}

Decimal FromUnsigned(uint64_t v) {
    Decimal d;
    d.integer = std::to_string(v);
    StripLeadingZeros(d.integer);
    return d;
}

// Multiplies by 100 by moving two digits from the fraction (percent formats).
void TimesHundred(Decimal& d) {
    // Pads first so that two digits can move: fraction "5" becomes "50" and then the integer part.
    // Fraction "001" moves "00", which is stripped again, leaving an empty integer part and
    // fraction "1".
    d.fraction.append(2 - std::min<size_t>(2, d.fraction.size()), '0');
    d.integer += d.fraction.substr(0, 2);
    d.fraction.erase(0, 2);
    StripLeadingZeros(d.integer);
}

// Puts a comma wherever the number of digits still to come is a multiple of three: in "1234567" at
// i = 1 and i = 4, giving "1,234,567". Expects bare digits, so callers add sign and fraction
// afterwards.
std::string Group(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[static_cast<size_t>(i)]);
    }
    return out;
}

// Shortest round-trip text in the .NET style: fixed notation for decimal
// exponents from -4 to 14, else "d.dddE+XX".
template <class F>
std::string Shortest(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    char buf[64];
    // Without a precision, to_chars gives the fewest digits that read back to the same F. That is
    // why this is a template: 0.1f prints as "0.1" and not as its longer double expansion.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf, static_cast<size_t>(end - buf));
    bool neg = sci[0] == '-';
    if (neg) sci.remove_prefix(1);
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    std::string out = neg ? "-" : "";
    // 1e15 becomes "1E+15", and 0.00001 becomes "1E-05" with its exponent padded to two digits.
    if (exponent >= 15 || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        std::string ex = std::to_string(std::abs(exponent));
        if (ex.size() < 2) ex.insert(0, "0");
        return out + ex;
    }
    if (exponent < 0) {
        return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // For 1500 the digits are "15" and intLen is 4, so two zeros are appended. For 12.5 the digits
    // are "125" and intLen is 2, so the point goes after "12".
    size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) return out + digits + std::string(intLen - digits.size(), '0');
    return out + digits.substr(0, intLen) + "." + digits.substr(intLen);
}

using Value = std::variant<int64_t, uint64_t, float, double, bool, std::string>;

// Gives nothing for NaN, infinity, bool and text, which have no digits to work on. Standard passes
// that on as nullopt, while Custom falls back to DefaultText.
std::optional<Decimal> AsDecimal(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return FromInteger(*i);
    if (auto* u = std::get_if<uint64_t>(&v)) return FromUnsigned(*u);
    if (auto* f = std::get_if<float>(&v)) {
        if (!std::isfinite(*f)) return std::nullopt;
        // Widening a float is exact, so digits past float precision can show: 0.1f at nine
        // decimals reads 0.100000001.
        return FromDouble(static_cast<double>(*f));
    }
    if (auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) return std::nullopt;
        return FromDouble(*d);
    }
    return std::nullopt;
}

// Integers beyond 2^53 in magnitude can lose low digits here, unlike on the Decimal path.
double AsDouble(const Value& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* u = std::get_if<uint64_t>(&v)) return static_cast<double>(*u);
    return 0.0;
}

bool IsIntegral(const Value& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
}

std::string DefaultText(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto* u = std::get_if<uint64_t>(&v)) return std::to_string(*u);
    if (auto* f = std::get_if<float>(&v)) return Shortest(*f);
    if (auto* d = std::get_if<double>(&v)) return Shortest(*d);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    return std::get<std::string>(v);
}

// Looks at the digits it is given, so -0.001 already rounded to two decimals prints "0.00" without
// a minus.
std::string Signed(const Decimal& d, std::string body) {
    return (d.negative && !d.IsZero()) ? "-" + body : body;
}

std::string FixedText(Decimal d, int decimals, bool group) {
    // Rounding comes before grouping because a carry can add an integer digit: 999.999 at two
    // decimals becomes "1,000.00".
    RoundTo(d, decimals);
    std::string integer = d.integer.empty() ? "0" : d.integer;
    std::string body = group ? Group(integer) : integer;
    if (decimals > 0) body += "." + d.fraction;
    return Signed(d, body);
}

// Standard numeric formats: a letter and an optional precision.
std::optional<std::string> Standard(const Value& v, char letter, int precision) {
    // Case is folded for the switch, but letter itself is kept because X and E carry its case into
    // the output.
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    auto dec = AsDecimal(v);
    if (!dec) return std::nullopt;
    switch (upper) {
        case 'D': {
            if (!IsIntegral(v)) return std::nullopt;
            std::string digits = dec->integer.empty() ? "0" : dec->integer;
            if (precision > static_cast<int>(digits.size()))
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return Signed(*dec, digits);
        }
        case 'F':
            return FixedText(*dec, precision < 0 ? 2 : precision, false);
        case 'N':
            return FixedText(*dec, precision < 0 ? 2 : precision, true);
        case 'P': {
            Decimal scaled = *dec;
            // The value is a fraction of one: 0.125 is scaled to 12.5 and prints as "12.50%" by
            // default.
            TimesHundred(scaled);
            return FixedText(scaled, precision < 0 ? 2 : precision, true) + "%";
        }
        case 'X': {
            if (!IsIntegral(v)) return std::nullopt;
            // A negative value is shown as its 64-bit two's complement, so -1 has sixteen hex
            // digits. Precision pads on the left and does not cut.
            uint64_t u = std::holds_alternative<int64_t>(v) ? static_cast<uint64_t>(std::get<int64_t>(v))
                                                            : std::get<uint64_t>(v);
            char buf[32];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u, 16);
            (void)ec;
            std::string hex(buf, end);
            if (letter == 'X') {
                for (auto& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            if (precision > static_cast<int>(hex.size()))
                hex.insert(0, static_cast<size_t>(precision) - hex.size(), '0');
            return hex;
        }
        case 'G':
        case 'R':
            if (precision <= 0 || upper == 'R') return DefaultText(v);
            {
                double d = AsDouble(v);
                char buf[64];
                auto [end, ec] =
                    std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
                (void)ec;
                std::string s(buf, end);
                if (auto e = s.find('e'); e != std::string::npos) s[e] = 'E';
                return s;
            }
        case 'E': {
            int p = precision < 0 ? 6 : precision;
            double d = AsDouble(v);
            char buf[64];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, p);
            (void)ec;
            std::string s(buf, end);
            size_t e = s.find('e');
            // to_chars writes a sign after the 'e', so the exponent digits start two characters
            // on. For 1234.5 with E2, "1.23e+03" splits into "1.23", '+' and "03", and padding to
            // three digits gives "1.23E+003".
            std::string mant = s.substr(0, e), ex = s.substr(e + 2);
            char sign = s[e + 1];
            while (ex.size() < 3) ex.insert(0, "0");
            return mant + (letter == 'E' ? "E" : "e") + sign + ex;
        }
        default:
            return std::nullopt;
    }
}

// Custom numeric formats: 0 (digit or zero), # (digit if any), '.', ','
// (grouping when between digit placeholders), '%' (times 100), quoted text
// and backslash escapes; up to three sections for positive;negative;zero.
std::string Custom(const Value& v, std::string_view specifier) {
    auto dec = AsDecimal(v);
    if (!dec) return DefaultText(v);
    // Pick the section.
    std::vector<std::string_view> sections;
    {
        size_t start = 0;
        char quote = 0;
        // Quotes and backslashes are tracked while splitting so that a ';' inside literal text
        // does not start a new section.
        for (size_t i = 0; i < specifier.size(); ++i) {
            char c = specifier[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '\\') {
                ++i;
            } else if (c == ';') {
                sections.push_back(specifier.substr(start, i - start));
                start = i + 1;
            }
        }
        sections.push_back(specifier.substr(start));
    }
    std::string_view section = sections[0];
    bool useSectionSign = false;
    // The second section supplies its own marks for negative values, so the minus is left out: -5
    // with "0;(0)" prints "(5)".
    if (sections.size() >= 2 && dec->negative && !dec->IsZero()) {
        section = sections[1];
        useSectionSign = true;
    }

    // Scan the placeholders.
    int intZeros = -1, intPlaceholders = 0, fracZeros = 0, fracPlaceholders = 0;
    bool seenDot = false, grouping = false, percent = false;
    int firstPlaceholder = -1, lastPlaceholder = -1;
    int lastIntPlaceholderIndex = -1;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '\'' || c == '"') {
            size_t close = section.find(c, i + 1);
            i = close == std::string_view::npos ? section.size() : close;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '0' || c == '#') {
            if (firstPlaceholder < 0) firstPlaceholder = static_cast<int>(i);
            lastPlaceholder = static_cast<int>(i);
            if (!seenDot) {
                ++intPlaceholders;
                // Counts the placeholders before the first '0'; from there on, integer
                // placeholders demand a digit. "#,##0" has four placeholders and intZeros 3, hence
                // one required digit.
                if (c == '0' && intZeros < 0) intZeros = intPlaceholders - 1;
                lastIntPlaceholderIndex = static_cast<int>(i);
            } else {
                ++fracPlaceholders;
                if (c == '0') fracZeros = fracPlaceholders;
            }
        } else if (c == '.' && !seenDot) {
            seenDot = true;
            if (firstPlaceholder < 0) firstPlaceholder = static_cast<int>(i);
            lastPlaceholder = static_cast<int>(i);
        } else if (c == ',' && !seenDot && intPlaceholders > 0) {
            grouping = true;
        } else if (c == '%') {
            percent = true;
        }
    }
    (void)lastIntPlaceholderIndex;
    int minIntDigits = intZeros < 0 ? 0 : intPlaceholders - intZeros;

    Decimal d = *dec;
    // Scaling has to come before rounding, or the two digits that move into the integer part could
    // already be lost.
    if (percent) TimesHundred(d);
    RoundTo(d, fracPlaceholders);
    // RoundTo filled the fraction up to the placeholder count; zeros past the last '0' placeholder
    // go again. 1.5 with "0.0##" is first "500", then "5".
    while (static_cast<int>(d.fraction.size()) > fracZeros && !d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.pop_back();
    // Zeros are padded before grouping so that they get commas too: 5 with "0,000" becomes "0005",
    // then "0,005".
    std::string integer = d.integer;
    if (static_cast<int>(integer.size()) < minIntDigits)
        integer.insert(0, static_cast<size_t>(minIntDigits) - integer.size(), '0');
    if (grouping) integer = Group(integer);
    std::string number = integer;
    if (!d.fraction.empty()) number += "." + d.fraction;
    if (number.empty()) number = "0";  // "#" with zero
    // A section without placeholders is pure text, so the digits must not appear beside it.
    if (intPlaceholders == 0 && fracPlaceholders == 0 && !seenDot) number.clear();

    // Literal text before and after the number.
    auto literal = [&](std::string_view part) {
        std::string out;
        for (size_t i = 0; i < part.size(); ++i) {
            char c = part[i];
            if (c == '\'' || c == '"') {
                size_t close = part.find(c, i + 1);
                out += part.substr(i + 1, (close == std::string_view::npos ? part.size() : close) - i - 1);
                i = close == std::string_view::npos ? part.size() : close;
            } else if (c == '\\') {
                if (i + 1 < part.size()) out.push_back(part[++i]);
            } else if (c == ',' || c == '0' || c == '#' || c == '.') {
                continue;
            } else {
                out.push_back(c);
            }
        }
        return out;
    };
    std::string prefix, suffix;
    if (firstPlaceholder < 0) {
        prefix = literal(section);
    } else {
        prefix = literal(section.substr(0, static_cast<size_t>(firstPlaceholder)));
        suffix = literal(section.substr(static_cast<size_t>(lastPlaceholder) + 1));
    }
    // Tests the rounded digits, so -0.4 with "0" prints "0". The minus goes before the prefix: -5
    // with "$0.00" gives "-$5.00".
    bool negative = dec->negative && !useSectionSign &&
                    !(d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos);
    return (negative ? "-" : "") + prefix + number + suffix;
}

}  // namespace

std::string FormatArg::ToString(std::string_view specifier) const {
    Value value;
    // Custom, text and bool arguments return from the switch, and of these just the custom one
    // sees the specifier. Numbers continue below in value.
    switch (kind_) {
        case Kind::Custom:
            return custom_ ? custom_(specifier) : std::string();
        case Kind::Text:
            return text_;
        case Kind::Bool:
            return bool_ ? "True" : "False";
        case Kind::Int:
            value = int_;
            break;
        case Kind::UInt:
            value = uint_;
            break;
        case Kind::Float:
            value = float_;
            break;
        case Kind::Double:
            value = double_;
            break;
    }
    if (specifier.empty()) return DefaultText(value);
    char letter = specifier[0];
    // A letter with at most two digits after it is a standard format, such as "F2" or "N". A short
    // specifier with another character after the letter falls through to Custom.
    if (std::isalpha(static_cast<unsigned char>(letter)) && specifier.size() <= 3) {
        // -1 stands for "no precision given", which lets Standard tell "F" (two decimals) from
        // "F0" (none).
        int precision = -1;
        bool digits = true;
        for (char c : specifier.substr(1)) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits) {
            if (specifier.size() > 1) precision = std::atoi(std::string(specifier.substr(1)).c_str());
            if (auto s = Standard(value, letter, precision)) return *s;
            Log::Error("Format: the format '" + std::string(specifier) + "' does not apply to " +
                       DefaultText(value));
            return DefaultText(value);
        }
    }
    return loom::Custom(value, specifier);
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    // A failure returns the whole template unchanged and drops what was built so far; the log
    // holds the reason.
    auto fail = [&](const std::string& why) {
        Log::Error("Format: " + why + " in \"" + std::string(format) + "\"");
        return std::string(format);
    };
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // A '}' met here lies outside an item, since the item code below moves i onto its own
        // closing brace.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            return fail("a lone '}'");
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        // The first '}' ends the item, so a specifier cannot contain one.
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) return fail("an unclosed '{'");
        std::string_view item = format.substr(i + 1, close - i - 1);
        i = close;
        std::string_view specifier;
        // The colon is split off first so that commas in the specifier are not taken for an
        // alignment: "{0:#,##0}" has no width, while "{0,8:F2}" has width 8.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view w = item.substr(comma + 1);
            while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
            while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
            // from_chars stops at the first character that does not fit, so comparing p with the
            // end is what rejects "5x". An empty width fails through ec.
            auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), width);
            if (ec != std::errc() || p != w.data() + w.size()) return fail("a bad alignment");
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        int index = -1;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (ec != std::errc() || p != item.data() + item.size() || index < 0)
            return fail("a bad argument index");
        if (static_cast<size_t>(index) >= args.size())
            return fail("argument {" + std::to_string(index) + "} of " + std::to_string(args.size()));
        std::string text = args[static_cast<size_t>(index)].ToString(specifier);
        // A positive width pads on the left, a negative one on the right. Longer text is kept
        // whole, and size() counts bytes, not characters.
        size_t pad = static_cast<size_t>(std::abs(width));
        if (text.size() < pad) {
            if (width > 0) {
                text.insert(0, pad - text.size(), ' ');
            } else {
                text.append(pad - text.size(), ' ');
            }
        }
        out += text;
    }
    return out;
}

}  // namespace loom
