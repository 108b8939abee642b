#pragma once
// Reading and writing backend records as JSON.
//
// Every record lists its members once, in declaration order, in a member
// template `Visit(v)` that calls `v("key", member)` for each; the one list
// serves the writer and the reader, so a key can't be spelled two ways.
//
// Writer: every member is written, in declaration order; an unset optional
// (text, list, dictionary, nested record, optional number) as null;
// enumerations as their integers; dictionaries as objects; date-times as
// ISO 8601 texts with their offset ("o"); compact text.
// Members listed with `v.Derived("key", value)` are written and never read.
//
// Reader: keys are matched to members in the order of the text, so when two
// keys fill one member the later wins; unknown keys are ignored; missing keys
// leave the member as constructed. A value of the wrong type is an error
// (JsonReadError naming the key path), so a broken answer never becomes a
// half-filled record. Like the backend's own serializer the reader converts
// where nothing is lost: a number into a text member, a text holding a number
// into a number member, an enumeration by its name or its number. A date-time
// is read from an ISO 8601 text (with "Z", an offset, or neither). A null entry
// of a list or dictionary is left out, unless its entries are any JSON value.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/DateTime.h"

namespace Quillmoor {

using Json = nlohmann::ordered_json;

// An absent value of a reference-typed member (text, list, dictionary, record)
// or an optional number; written as null.
template <class T>
using Nullable = std::optional<T>;

class JsonReadError : public std::runtime_error {
public:
    explicit JsonReadError(const std::string& message) : std::runtime_error(message) {}
};

// Names of an enumeration's members, for reading by name. Specialise with a
// static `values` array of {name, value} pairs.
template <class E>
struct EnumNames;

namespace json_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class T>
struct IsMap<std::map<std::string, T>> : std::true_type {};

template <class E>
concept HasEnumNames = requires {
    EnumNames<E>::values;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what, const Json& value);

std::string ReadText(const Json& in, const std::string& path);
int64_t ReadInteger(const Json& in, const std::string& path, int64_t min, int64_t max);
double ReadNumber(const Json& in, const std::string& path);
bool ReadBool(const Json& in, const std::string& path);
loom::DateTime ReadDateTime(const Json& in, const std::string& path);
void WarnNullEntry(const std::string& path);

struct Writer;
struct Reader;

template <class T>
void Write(Json& out, const T& value);
template <class T>
void Read(const Json& in, T& value, const std::string& path);

struct Writer {
    Json* out;
    template <class T>
    void operator()(const char* key, const T& member) {
        Write((*out)[key], member);
    }
    template <class T>
    void Derived(const char* key, const T& value) {
        Write((*out)[key], value);
    }
};

struct Reader {
    const std::string* key;
    const Json* value;
    const std::string* path;
    template <class T>
    void operator()(const char* name, T& member) {
        if (*key == name) Read(*value, member, *path + "." + name);
    }
    template <class T>
    void Derived(const char*, const T&) {}
};

template <class T>
void Write(Json& out, const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        out = value;
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            Write(out, *value);
        } else {
            out = nullptr;
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (std::is_same_v<T, bool>) {
        out = value;
    } else if constexpr (std::is_same_v<T, loom::DateTime>) {
        out = value.ToString("o");
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
        out = value;
    } else if constexpr (IsVector<T>::value) {
        out = Json::array();
        for (const auto& e : value) {
            Json item;
            Write(item, e);
            out.push_back(std::move(item));
        }
    } else if constexpr (IsMap<T>::value) {
        out = Json::object();
        for (const auto& [k, e] : value) Write(out[k], e);
    } else {
        out = Json::object();
        Writer w{&out};
        const_cast<T&>(value).Visit(w);
    }
}

template <class E>
E ReadEnum(const Json& in, const std::string& path) {
    using U = std::underlying_type_t<E>;
    if constexpr (HasEnumNames<E>) {
        if (in.is_string()) {
            const std::string& name = in.get_ref<const std::string&>();
            for (const auto& [n, v] : EnumNames<E>::values) {
                if (name == n) return v;
            }
            // A number written as text is still read as the number.
            bool digits = !name.empty() && name.find_first_not_of("-0123456789") == std::string::npos;
            if (!digits) Fail(path, "a member name of the enumeration", in);
        }
    }
    return static_cast<E>(
        ReadInteger(in, path, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
}

template <class T>
void Read(const Json& in, T& value, const std::string& path) {
    if constexpr (std::is_same_v<T, Json>) {
        value = in;
    } else if constexpr (IsOptional<T>::value) {
        if (in.is_null()) {
            value.reset();
        } else {
            typename T::value_type inner{};
            Read(in, inner, path);
            value = std::move(inner);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = ReadText(in, path);
    } else if constexpr (std::is_same_v<T, bool>) {
        value = ReadBool(in, path);
    } else if constexpr (std::is_same_v<T, loom::DateTime>) {
        value = ReadDateTime(in, path);
    } else if constexpr (std::is_enum_v<T>) {
        value = ReadEnum<T>(in, path);
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(
            ReadInteger(in, path, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(ReadNumber(in, path));
    } else if constexpr (IsVector<T>::value) {
        if (!in.is_array()) Fail(path, "an array", in);
        value.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            std::string at = path + "[" + std::to_string(i) + "]";
            if (in[i].is_null() && !std::is_same_v<typename T::value_type, Json>) {
                WarnNullEntry(at);
                continue;
            }
            typename T::value_type e{};
            Read(in[i], e, at);
            value.push_back(std::move(e));
        }
    } else if constexpr (IsMap<T>::value) {
        if (!in.is_object()) Fail(path, "an object", in);
        value.clear();
        for (const auto& [k, v] : in.items()) {
            std::string at = path + "[\"" + k + "\"]";
            if (v.is_null() && !std::is_same_v<typename T::mapped_type, Json>) {
                WarnNullEntry(at);
                continue;
            }
            typename T::mapped_type e{};
            Read(v, e, at);
            value[k] = std::move(e);
        }
    } else {
        if (!in.is_object()) Fail(path, "an object", in);
        for (const auto& [k, v] : in.items()) {
            Reader r{&k, &v, &path};
            value.Visit(r);
        }
    }
}

}  // namespace json_detail

template <class T>
Json ToJsonValue(const T& value) {
    Json out;
    json_detail::Write(out, value);
    return out;
}

// Compact JSON text of a record, list, dictionary or value.
template <class T>
std::string ToJson(const T& value) {
    return ToJsonValue(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class T>
void FromJsonValue(const Json& in, T& value) {
    json_detail::Read(in, value, "$");
}

// Parses `text` into a T. Throws JsonReadError for malformed text or a type
// mismatch. The JSON literal null, and a text of blanks only, give the empty
// value of T.
template <class T>
T FromJson(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return T{};
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw JsonReadError("malformed JSON text");
    T value{};
    if constexpr (json_detail::IsOptional<T>::value) {
        json_detail::Read(doc, value, "$");
    } else {
        if (doc.is_null()) return value;
        json_detail::Read(doc, value, "$");
    }
    return value;
}

}  // namespace Quillmoor
