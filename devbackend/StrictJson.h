#pragma once
// Reading a record from JSON written by hand (the rule files): besides the
// records' own type checks, a key the record does not have is an error, so a
// misspelt field is reported instead of silently left at its default.

#include <set>
#include <string>
#include <type_traits>

#include "backend/records/Json.h"

namespace Quillmoor::DevBackend {

namespace strict_detail {

template <class T>
concept Record = requires(T& t, json_detail::Writer& w) {
    t.Visit(w);
};

template <class T>
void Check(const Json& in, const std::string& path);

struct KeyCollector {
    const Json* in;
    const std::string* path;
    std::set<std::string>* known;
    template <class M>
    void operator()(const char* key, M&) {
        known->insert(key);
        if (in->contains(key)) Check<M>((*in)[key], *path + "." + key);
    }
    template <class M>
    void Derived(const char* key, const M&) {
        known->insert(key);
    }
};

template <class T>
void Check(const Json& in, const std::string& path) {
    if constexpr (json_detail::IsOptional<T>::value) {
        if (!in.is_null()) Check<typename T::value_type>(in, path);
    } else if constexpr (json_detail::IsVector<T>::value) {
        if (!in.is_array()) return;  // the reader names the type error
        for (size_t i = 0; i < in.size(); ++i)
            Check<typename T::value_type>(in[i], path + "[" + std::to_string(i) + "]");
    } else if constexpr (json_detail::IsMap<T>::value) {
        if (!in.is_object()) return;
        for (const auto& [k, v] : in.items()) Check<typename T::mapped_type>(v, path + "[\"" + k + "\"]");
    } else if constexpr (Record<T> && !std::is_same_v<T, Json>) {
        if (!in.is_object()) return;
        T probe{};
        std::set<std::string> known;
        KeyCollector collector{&in, &path, &known};
        probe.Visit(collector);
        for (const auto& [k, v] : in.items())
            if (!known.count(k))
                throw JsonReadError("JSON key " + path + "." + k + " is not a field of this record");
    }
}

}  // namespace strict_detail

// Throws JsonReadError naming the key path.
template <class T>
T ReadStrict(const Json& in) {
    strict_detail::Check<T>(in, "$");
    T value{};
    FromJsonValue(in, value);
    return value;
}

}  // namespace Quillmoor::DevBackend
