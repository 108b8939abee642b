/*
 * Reads JSON values into C++ fields, checking type and range on the way. ReadFields matches the
 * members of a JSON object to a type's field table and calls each field's reader, while the detail
 * functions convert single values. Failures do not throw: a reader returns false and adds a
 * message to the shared FieldReadContext, whose where path names the field concerned. Callers must
 * keep that path current, since messages take it as their prefix.
 */
#include "platform/engine/Reflection.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace loom {

namespace {
std::string Describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "text";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a fraction";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "an unusable value";
    }
}

// Passes ok through, so a reader can test and report in one step, for example "expects text, not
// an array".
bool Expect(bool ok, const char* what, const Json& j, FieldReadContext& ctx) {
    if (!ok) ctx.Error(std::string("expects ") + what + ", not " + Describe(j));
    return ok;
}

// Fields of a vector given as an object: {"x": 1, "y": 2}.
const char* const kAxes[] = {"x", "y", "z", "w"};
}  // namespace

void FieldReadContext::Error(std::string message) {
    errors_.push_back(where.empty() ? std::move(message) : where + ": " + message);
}

GameObject* FieldReadContext::ResolveObject(std::string_view path) {
    // Without a root there is nothing to search, so the result is null and no error is recorded; a
    // failed search does record one.
    if (!root_) return nullptr;
    if (path == ".") return root_;
    GameObject* found = root_->Find(path);
    if (!found) Error("no object '" + std::string(path) + "' under '" + root_->name() + "'");
    return found;
}

namespace detail {

bool ReadBool(const Json& j, bool& out, FieldReadContext& ctx) {
    if (!Expect(j.is_boolean(), "true or false", j, ctx)) return false;
    out = j.get<bool>();
    return true;
}

bool ReadInteger(const Json& j, long long& out, long long min, long long max, FieldReadContext& ctx) {
    long long v = 0;
    if (j.is_number_integer()) {
        // Checked while still unsigned, because a value above the signed range would turn negative
        // in the conversion below and could pass the range test.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(max)) {
            ctx.Error("the number is out of range");
            return false;
        }
        v = j.get<long long>();
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
               std::fabs(j.get<double>()) < 9.0e15) {
        v = static_cast<long long>(j.get<double>());
    } else {
        return Expect(false, "a whole number", j, ctx);
    }
    if (v < min || v > max) {
        ctx.Error("the number " + std::to_string(v) + " is out of range");
        return false;
    }
    out = v;
    return true;
}

bool ReadDouble(const Json& j, double& out, FieldReadContext& ctx) {
    if (!Expect(j.is_number(), "a number", j, ctx)) return false;
    out = j.get<double>();
    return true;
}

bool ReadString(const Json& j, std::string& out, FieldReadContext& ctx) {
    if (!Expect(j.is_string(), "text", j, ctx)) return false;
    out = j.get<std::string>();
    return true;
}

// Takes an array of minCount to count numbers, or an object keyed by axis. Components not given
// keep their old value in out, so callers fill in defaults first. On failure, components read
// before the bad one have already been written. For objects count must not exceed 4, the number of
// axis names.
bool ReadFloats(const Json& j, float* out, int count, int minCount, FieldReadContext& ctx) {
    if (j.is_array()) {
        int n = static_cast<int>(j.size());
        if (n < minCount || n > count) {
            ctx.Error("expects " + std::to_string(minCount) +
                      (minCount == count ? "" : " to " + std::to_string(count)) + " numbers");
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!Expect(j[static_cast<size_t>(i)].is_number(), "numbers", j[static_cast<size_t>(i)], ctx))
                return false;
            out[i] = j[static_cast<size_t>(i)].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            int axis = -1;
            // Only the first count names are allowed, so "z" is refused for a two-component
            // vector.
            for (int i = 0; i < count; ++i) {
                if (key == kAxes[i]) axis = i;
            }
            if (axis < 0) {
                ctx.Error("has no component '" + key + "'");
                return false;
            }
            if (!Expect(value.is_number(), "numbers", value, ctx)) return false;
            out[axis] = value.get<float>();
        }
        return true;
    }
    return Expect(false, "an array of numbers", j, ctx);
}

bool ReadInts(const Json& j, int* out, int count, FieldReadContext& ctx) {
    if (!j.is_array() && !j.is_object()) return Expect(false, "an array of whole numbers", j, ctx);
    // At least two numbers are required in an array; an object may name fewer, and the others stay
    // as they were.
    if (j.is_array() && (static_cast<int>(j.size()) < 2 || static_cast<int>(j.size()) > count)) {
        ctx.Error("expects 2" + (count == 2 ? std::string() : " to " + std::to_string(count)) +
                  " whole numbers");
        return false;
    }
    for (auto& [key, value] : j.items()) {
        int axis = -1;
        if (j.is_array()) {
            // For an array, items() gives the index as text, "0", "1" and so on; the size check
            // above keeps it below count.
            axis = std::stoi(key);
        } else {
            for (int i = 0; i < count; ++i) {
                if (key == kAxes[i]) axis = i;
            }
        }
        if (axis < 0) {
            ctx.Error("has no component '" + key + "'");
            return false;
        }
        long long v = 0;
        // Going through ReadInteger gives each component the same rules as a single int, so 2.0 is
        // accepted and 2.5 is not.
        if (!ReadInteger(value, v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx))
            return false;
        out[axis] = static_cast<int>(v);
    }
    return true;
}

bool ReadColor(const Json& j, Color& out, FieldReadContext& ctx) {
    if (j.is_string()) {
        auto c = Color::FromHtml(j.get<std::string>());
        if (!c) {
            ctx.Error("expects a colour \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + j.get<std::string>() + "\"");
            return false;
        }
        out = *c;
        return true;
    }
    // Channels left out become 0 and alpha becomes 1, whatever out held before: [1, 0, 0] is
    // opaque red. Since out is assigned only at the end, a failed read leaves it unchanged.
    float v[4]{0, 0, 0, 1};
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            int i = key == "r" ? 0 : key == "g" ? 1 : key == "b" ? 2 : key == "a" ? 3 : -1;
            if (i < 0) {
                ctx.Error("has no channel '" + key + "'");
                return false;
            }
            if (!Expect(value.is_number(), "numbers", value, ctx)) return false;
            v[i] = value.get<float>();
        }
    } else if (!ReadFloats(j, v, 4, 3, ctx)) {
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Null is valid here and gives an empty string.
bool ReadOptionalText(const Json& j, std::string& out, FieldReadContext& ctx) {
    if (j.is_null()) {
        out.clear();
        return true;
    }
    return ReadString(j, out, ctx);
}

bool ReadEnum(const Json& j, long long& out, const std::vector<std::pair<std::string, long long>>& names,
              FieldReadContext& ctx) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        for (auto& [name, value] : names) {
            if (name == text) {
                out = value;
                return true;
            }
        }
        // Lists the accepted names in the message, so a misspelt value can be corrected from the
        // error alone.
        std::string known;
        for (auto& [name, value] : names) known += (known.empty() ? "" : ", ") + name;
        ctx.Error("has no value named '" + text + "'" + (known.empty() ? "" : " (known: " + known + ")"));
        return false;
    }
    // A number only has to fit an int; it is not compared with the listed values.
    return ReadInteger(j, out, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx);
}

bool IsNull(const Json& j) {
    return j.is_null();
}

bool IsArray(const Json& j) {
    return j.is_array();
}
size_t ArraySize(const Json& j) {
    return j.size();
}
// The index must be below ArraySize, as the library does not check it on a const array.
const Json& ArrayAt(const Json& j, size_t i) {
    return j[i];
}

bool ForEachMember(const Json& j, const std::function<void(const std::string&, const Json&)>& member,
                   FieldReadContext& ctx) {
    if (!Expect(j.is_object(), "an object", j, ctx)) return false;
    for (auto& [key, value] : j.items()) member(key, value);
    return true;
}

}  // namespace detail

bool ReadFields(const TypeFields& fields, const char* typeName, void* object, const Json& value,
                FieldReadContext& ctx) {
    bool ok = true;
    // Saved because each member overwrites ctx.where; nested names are built from it, so field "b"
    // inside "a" is reported as "a.b".
    std::string where = ctx.where;
    bool isObject = detail::ForEachMember(
        value,
        [&](const std::string& name, const Json& v) {
            const FieldInfo* f = fields.Find(name);
            if (!f) {
                // The previous member may have left its own path here, and an unknown field
                // belongs to the enclosing object.
                ctx.where = where;
                ctx.Error(std::string(typeName) + " has no field '" + name + "'");
                ok = false;
                return;
            }
            ctx.where = where + (where.empty() ? "" : ".") + name;
            // The read comes before ok in the expression, so later fields are still read, and
            // their errors collected, after one has failed.
            ok = f->read(object, v, ctx) && ok;
        },
        ctx);
    ctx.where = where;
    return isObject && ok;
}

}  // namespace loom
