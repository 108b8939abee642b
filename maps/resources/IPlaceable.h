#pragma once
// What the resource placement asks of a template: its footprint and weight,
// and how to put a copy of it (or, for a preset, its members; for a
// character, a spawn request) on a cell with an instance GUID drawn from the
// shared RNG.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maps/model/RegionalPlaceObjectAlgorithm.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::Maps {

class IPlaceable {
public:
    virtual ~IPlaceable() = default;

    // The footprint record in the map's occupancy, once placed.
    virtual const std::optional<PlacedObjectData>& GetPlacedObjectData() const = 0;
    virtual void SetPlacedObjectData(std::optional<PlacedObjectData> data) = 0;
    virtual int32_t GetLargestDimension() const {
        const loom::Vector2Int size = GetSize();
        return std::max(size.x, size.y);
    }
    virtual int32_t GetWeight() const = 0;
    // Width in x, depth in y.
    virtual loom::Vector2Int GetSize() const = 0;
    virtual std::string GetAssetID() const = 0;
    virtual void PlaceAndInit(loom::Vector3Int coordinate, const loom::Guid& instanceGuid) = 0;
    virtual void PlaceAndInit(const PlacedObjectData& placedObjectData, const loom::Guid& instanceGuid) = 0;
    virtual loom::Vector3 TransformPosition() const = 0;
    virtual void SetTransformPosition(loom::Vector3 position) = 0;
    virtual void SetActive(bool active) = 0;
    // The template's scene object; null when it cannot be had.
    virtual loom::GameObject* PlaceableGameObject() const = 0;
};

// Chooses templates for a placement by weight (maps/resources/ResourceGenerator.h).
class ResourceGenerator;

}  // namespace Quillmoor::Maps
