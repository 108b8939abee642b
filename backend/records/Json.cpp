/*
 * Converts single JSON values to C++ scalars for the templates in the header, accepting another
 * JSON type only where the meaning is kept. Whatever doesn't fit goes to Fail, which throws with
 * the key path, so a reader returns either a full value or nothing.
 */
#include "backend/records/Json.h"

#include <charconv>

#include "platform/engine/Log.h"

namespace Quillmoor::json_detail {

namespace {
std::string Describe(const Json& value) {
    // The replace handler keeps dump from throwing its own exception on invalid UTF-8, which would
    // hide the JsonReadError being built.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // 61 characters plus three dots make 64, the longest text let through uncut.
    if (text.size() > 64) text = text.substr(0, 61) + "...";
    return text;
}
}  // namespace

void Fail(const std::string& path, const std::string& what, const Json& value) {
    throw JsonReadError("JSON value at " + path + " should be " + what + ", found " + Describe(value));
}

std::string ReadText(const Json& in, const std::string& path) {
    if (in.is_string()) return in.get<std::string>();
    if (in.is_number_integer() || in.is_number_unsigned() || in.is_number_float()) return in.dump();
    if (in.is_boolean()) return in.get<bool>() ? "True" : "False";
    Fail(path, "a text", in);
}

int64_t ReadInteger(const Json& in, const std::string& path, int64_t min, int64_t max) {
    int64_t v = 0;
    // Must come before the next branch, because is_number_integer is also true for unsigned values
    // and a large one would wrap to a negative.
    if (in.is_number_unsigned()) {
        uint64_t u = in.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            Fail(path, "an integer in range", in);
        v = static_cast<int64_t>(u);
    } else if (in.is_number_integer()) {
        v = in.get<int64_t>();
    } else if (in.is_number_float()) {
        double d = in.get<double>();
        // The bounds lie just inside the int64 range, about 9.22e18, so the cast below is defined.
        // 12.0 passes as 12; 12.5 fails.
        if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18)
            Fail(path, "an integer", in);
        v = static_cast<int64_t>(d);
    } else if (in.is_string()) {
        const std::string& s = in.get_ref<const std::string&>();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be the number: "12" reads, while "12.0", " 12" and "+12" fail.
        if (ec != std::errc() || end != s.data() + s.size() || s.empty()) Fail(path, "an integer", in);
    } else {
        Fail(path, "an integer", in);
    }
    if (v < min || v > max) Fail(path, "an integer in range", in);
    return v;
}

double ReadNumber(const Json& in, const std::string& path) {
    if (in.is_number()) return in.get<double>();
    if (in.is_string()) {
        const std::string& s = in.get_ref<const std::string&>();
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return d;
    }
    Fail(path, "a number", in);
}

bool ReadBool(const Json& in, const std::string& path) {
    if (in.is_boolean()) return in.get<bool>();
    // Zero is false and other integers are true, but the texts "0" and "1" are refused below.
    if (in.is_number_integer() || in.is_number_unsigned()) return in.get<int64_t>() != 0;
    if (in.is_string()) {
        std::string s = in.get<std::string>();
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true") return true;
        if (s == "false") return false;
    }
    Fail(path, "a boolean", in);
}

loom::DateTime ReadDateTime(const Json& in, const std::string& path) {
    if (in.is_string()) {
        if (auto parsed = loom::DateTime::ParseIso8601(in.get_ref<const std::string&>())) return *parsed;
    }
    Fail(path, "a date text", in);
}

void WarnNullEntry(const std::string& path) {
    loom::Log::Warning("Json: null entry left out at " + path);
}

}  // namespace Quillmoor::json_detail
