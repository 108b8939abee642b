#pragma once
// Rewrites of the main area's layer 0 by tile filters (a tile matches a list
// of filters when it matches one of them): blobs painted where a rotated,
// randomly shifted Perlin field falls inside a band, of which only some stay;
// the removal of all but the largest areas of one tile type; and the plain
// conversion of every matching tile.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Maps {

// Draws a, b = RNG.Next(0, 1000) twice, then one RNG.Next(1, 101) per blob
// that is inside ShapeSize and among the ShapeCountThreshold largest. Painted
// tiles keep their TileId.
class GeneratePerlinNoiseShape final : public MapAlgorithm {
public:
    loom::Vector2 tolerant{0.0f, 0.0f};
    float scale = 10.0f;
    float ShapeFormChance = 0.0f;
    loom::Vector2Int ShapeSize{1, 1000};
    int32_t ShapeCountThreshold = 10;
    std::vector<CoreTileInfo> FromTileTypes;
    CoreTileInfo ToTileType;
    float angleDegrees = 25.0f;
    // What each tile painted by the last run was before it, by cell index
    // x · depth + y in rising order (only painted cells are kept); replaced
    // by every run.
    std::vector<std::pair<size_t, CoreTileInfo>> cacheTileInfo;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GeneratePerlinNoiseShape"; }
    static void Reflect(Fields<GeneratePerlinNoiseShape>& f) {
        using S = GeneratePerlinNoiseShape;
        f.Inherit<MapAlgorithm>()
            .Add("tolerant", &S::tolerant)
            .Add("scale", &S::scale)
            .Add("ShapeFormChance", &S::ShapeFormChance)
            .Add("ShapeSize", &S::ShapeSize)
            .Add("ShapeCountThreshold", &S::ShapeCountThreshold)
            .Add("FromTileTypes", &S::FromTileTypes)
            .Add("ToTileType", &S::ToTileType)
            .Add("angleDegrees", &S::angleDegrees);
    }

private:
    loom::Routine GeneratePerlineNoiseCarpetAsyn();
    loom::Routine PerlinShapeSizeCheck();
    // The tile's kinds before the last run painted it; null when it did not.
    const CoreTileInfo* Cached(int32_t x, int32_t y, int32_t depth) const;
    // Per cell x · depth + y: 1 + its place in cacheTileInfo, or 0.
    std::vector<uint32_t> _cachedAt;
};

// Keeps the MaxAreaCount largest areas of AreaTileType's tile type (carpets
// not tested) and rewrites the others with ToTileType; TileId stays.
class RemoveClosedOffAreas final : public MapAlgorithm {
public:
    int32_t MaxAreaCount = 1;
    CoreTileInfo AreaTileType;
    CoreTileInfo ToTileType;
    std::string Reminder = "CarpetInfo is not used for this checking";

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "RemoveClosedOffAreas"; }
    static void Reflect(Fields<RemoveClosedOffAreas>& f) {
        using S = RemoveClosedOffAreas;
        f.Inherit<MapAlgorithm>()
            .Add("MaxAreaCount", &S::MaxAreaCount)
            .Add("AreaTileType", &S::AreaTileType)
            .Add("ToTileType", &S::ToTileType)
            .Add("Reminder", &S::Reminder);
    }

private:
    loom::Routine PerlinShapeSizeCheck();
};

// Every matching tile becomes ToTileType, TileId (−1 too) and carpets included.
class ConvertTileTypeToAnotherOne final : public MapAlgorithm {
public:
    std::vector<CoreTileInfo> FromTileTypes;
    CoreTileInfo ToTileType;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "ConvertTileTypeToAnotherOne"; }
    static void Reflect(Fields<ConvertTileTypeToAnotherOne>& f) {
        f.Inherit<MapAlgorithm>()
            .Add("FromTileTypes", &ConvertTileTypeToAnotherOne::FromTileTypes)
            .Add("ToTileType", &ConvertTileTypeToAnotherOne::ToTileType);
    }

private:
    loom::Routine ConvertTileTypeAsyn();
};

}  // namespace Quillmoor::Maps
