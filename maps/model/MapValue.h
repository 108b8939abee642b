#pragma once
// A value of the closed set that map data may carry in its open dictionaries
// (a tile's pre-spawn settings, a room's extra data): numbers, texts, flags,
// 2-D and 3-D vectors, and lists of these. Room data comes from downloadable
// bundles, so nothing else is accepted (see FromJson).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace Quillmoor::Maps {

struct MapValue;
using MapValueList = std::vector<MapValue>;

struct MapValue {
    std::variant<std::monostate, bool, int64_t, double, std::string, loom::Vector2, loom::Vector3,
                 MapValueList>
        value;

    MapValue() = default;
    template <class T>
    MapValue(T v) : value(std::move(v)) {}

    template <class T>
    const T* Get() const {
        return std::get_if<T>(&value);
    }
    bool operator==(const MapValue& o) const;

    // Reads a JSON value: true/false, numbers, texts, objects {"x", "y"} or
    // {"x", "y", "z"} of numbers as vectors, arrays of these. Anything else
    // (null, other objects) gives nothing and the reason in `error`.
    static std::optional<MapValue> FromJson(const nlohmann::json& json, std::string& error);
};

// Ordered by key, so every peer walks it alike.
using MapValueDictionary = std::map<std::string, MapValue>;

}  // namespace Quillmoor::Maps
