#pragma once
// Putting map resources, presets and enemies on the map during the build. It
// runs on every peer in lock-step: every choice is a draw from the shared RNG
// in a fixed order, and a placed thing gets its instance GUID from
// RNG.NextGuid() right after its cell was found (none when placing fails).
// Cells are (x, y, z) of the main area with z = 2 × layer; resources stand at
// z = 2, on the layer above the ground they check.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/DataAssetBase.h"
#include "maps/model/TileInfo.h"
#include "maps/resources/IPlaceable.h"
#include "maps/resources/ResourceGenerator.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"

namespace Quillmoor::Maps {

class Map;
class Zone;

class ResourcePlacerUtilities {
public:
    static constexpr int32_t MinimumZ = 2;
    static constexpr int32_t AreaRetries = 15;
    static constexpr int32_t MapRetries = 50;

    // The main area's tile position of the cell; outside the area the grid's
    // position of (x, y, z) after two error lines.
    static loom::Vector3 GetSpawnPosition(loom::Vector3Int placeCoordinates);
    static bool IsAreaValid(loom::Vector3Int worldCoord, loom::Vector2Int size,
                            const std::vector<CoreTileInfo>* validTiles);
    // False for a z below 2 (with an error line): a success must come with
    // the footprint record its caller goes on to use.
    static bool Local_TryPlaceResourceAtPosition(uint8_t width, uint8_t depth, loom::Vector3Int worldCoord,
                                                 std::optional<PlacedObjectData>& placed,
                                                 const std::vector<CoreTileInfo>* validTiles,
                                                 bool isForcePlace);
    static bool CompareCoreTileInfo(const std::vector<CoreTileInfo>& list, ConstTileRef tile);
    static void PlaceAndInitializeResource(IPlaceable& placeable, loom::Vector3Int coordinate,
                                           const loom::Guid& guid);
    static std::vector<IPlaceable*> GenerateResourceList(
        const std::vector<std::shared_ptr<ResourceGenerator>>& generators,
        const std::function<void(const std::vector<IPlaceable*>&)>& callback = {});
    // Larger footprints first; equal ones keep their order.
    static void SortByLargestDimension(std::vector<IPlaceable*>& templates);

    static loom::Routine Local_PlaceResources(std::vector<IPlaceable*> templates,
                                              std::vector<CoreTileInfo> validTiles);
    static loom::Routine Local_PlaceResourceOnRandomMapZone(std::vector<IPlaceable*> templates,
                                                            std::vector<std::shared_ptr<Zone>> zones,
                                                            std::vector<CoreTileInfo> validTiles);
    static loom::Routine Local_PlaceResourceAtPosition(IPlaceable* placeable, loom::Vector3Int cell,
                                                       std::vector<CoreTileInfo> validTiles);
    static loom::Routine Local_PlaceResourceInArea(IPlaceable* placeable, loom::Vector2Int bottomLeft,
                                                   loom::Vector2Int topRight,
                                                   std::vector<CoreTileInfo> validTiles);
    static loom::Routine Local_PlaceResourcesRandomly(std::vector<IPlaceable*> templates,
                                                      std::vector<CoreTileInfo> validTiles);

    // One template of each routine, without the frame yields: the routines
    // are these steps and their yields. True for a map resource.
    static bool PlaceOne(IPlaceable& placeable, const std::vector<CoreTileInfo>& validTiles);
    static bool PlaceOneOnZone(IPlaceable& placeable, Zone& zone,
                               const std::vector<CoreTileInfo>& validTiles);
    static void PlaceResourceInArea(IPlaceable& placeable, loom::Vector2Int bottomLeft,
                                    loom::Vector2Int topRight, const std::vector<CoreTileInfo>& validTiles);
    static void PlaceRandomly(IPlaceable& placeable, const std::vector<CoreTileInfo>& validTiles);
    // Whether the routine yields after template `index`.
    static bool YieldsAfter(int32_t index, bool isMapResource) { return !isMapResource || index % 20 == 0; }
};

// The tiles a placement may cover.
class ResourcePlacer : public DataAsset {
public:
    std::vector<CoreTileInfo> ValidTiles;
    static void Reflect(loom::Fields<ResourcePlacer>& f);

    loom::Routine Local_FasterGenerateResource(std::vector<std::shared_ptr<ResourceGenerator>> generators);
    loom::Routine Local_GenerateOnRandomMapZone(std::vector<std::shared_ptr<ResourceGenerator>> generators,
                                                std::vector<std::shared_ptr<Zone>> zones);
};

struct PreGenResourceGroup {
    std::string title;
    loom::AssetRef<ResourcePlacer> ResourcePlacerSO;
    std::vector<std::shared_ptr<ResourceGenerator>> PreGenResources;
    static void Reflect(loom::Fields<PreGenResourceGroup>& f) {
        f.Add("title", &PreGenResourceGroup::title)
            .Add("ResourcePlacerSO", &PreGenResourceGroup::ResourcePlacerSO)
            .Add("PreGenResources", &PreGenResourceGroup::PreGenResources);
    }
};

struct SakuraResourcePlacer {
    std::vector<int32_t> zoneChoices;
};

}  // namespace Quillmoor::Maps
