/*
 * Turns a parsed JSON tree into the closed MapValue variant and compares such values. An array
 * reads its items through the same function, and the first item refused ends the whole read with
 * its reason in error.
 */
#include "maps/model/MapValue.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Maps {

bool MapValue::operator==(const MapValue& o) const {
    // The variant compares which alternative is held first, so an integer 1 and a double 1.0
    // differ; lists compare item by item through this operator.
    return value == o.value;
}

std::optional<MapValue> MapValue::FromJson(const nlohmann::json& json, std::string& error) {
    switch (json.type()) {
        case nlohmann::json::value_t::boolean:
            return MapValue(json.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            // Whole numbers are stored as int64_t, so an unsigned one above INT64_MAX is refused
            // instead of turning negative.
            if (json.is_number_unsigned() && json.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
                error = "a number out of range";
                return std::nullopt;
            }
            return MapValue(json.get<int64_t>());
        case nlohmann::json::value_t::number_float:
            return MapValue(json.get<double>());
        case nlohmann::json::value_t::string:
            return MapValue(json.get<std::string>());
        case nlohmann::json::value_t::array: {
            MapValueList list;
            for (const auto& item : json) {
                auto v = FromJson(item, error);
                if (!v) return std::nullopt;
                list.push_back(std::move(*v));
            }
            return MapValue(std::move(list));
        }
        case nlohmann::json::value_t::object: {
            auto number = [&](const char* key) { return json.contains(key) && json[key].is_number(); };
            // The size must match exactly: an object with x, y and one other key has size 3 but no
            // z, so it is refused.
            if (json.size() == 2 && number("x") && number("y"))
                return MapValue(loom::Vector2(json["x"].get<float>(), json["y"].get<float>()));
            if (json.size() == 3 && number("x") && number("y") && number("z"))
                return MapValue(
                    loom::Vector3(json["x"].get<float>(), json["y"].get<float>(), json["z"].get<float>()));
            error = "an object that is not a vector";
            return std::nullopt;
        }
        default:
            error = "a value of type " + std::string(json.type_name());
            return std::nullopt;
    }
}

}  // namespace Quillmoor::Maps
