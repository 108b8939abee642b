#pragma once
// Map resources for tests: definitions served by a small resolver, a ground
// map made the current map of the device, and resource templates.

#include <map>
#include <memory>
#include <string>

#include "maps/model/Map.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourceComponents.h"
#include "maps/tiles/ResourceDataSO.h"
#include "net/context/GameContext.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/GameObject.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps::Testing {

class Definitions final : public loom::AssetResolver {
public:
    std::map<std::string, std::unique_ptr<ResourceDataSO>, std::less<>> resources;
    ResourceDataSO& Add(const std::string& key, int32_t x, int32_t y, float seconds, int32_t weight,
                        int drops) {
        auto data = std::make_unique<ResourceDataSO>();
        data->ResourceName = key;
        data->AssetID = key;
        data->SizeX = x;
        data->SizeY = y;
        data->ExtractionTime = seconds;
        data->Weight = weight;
        data->ItemDrops.resize(static_cast<size_t>(drops));
        for (auto& drop : data->ItemDrops) drop.ItemCount = 1;
        return *(resources[key] = std::move(data));
    }
    void* Resolve(std::type_index type, std::string_view key) override {
        if (type != std::type_index(typeid(ResourceDataSO*))) return nullptr;
        auto it = resources.find(key);
        return it == resources.end() ? nullptr : it->second.get();
    }
};

// A stone (1 × 1, 3 s, two drops), a crate (2 × 2, 4 s), a flower without drops.
inline void AddShippedLikeDefinitions(Definitions& d) {
    d.Add("stone", 1, 1, 3, 5, 2);
    d.Add("crate", 2, 2, 4, 2, 1);
    d.Add("flower", 1, 1, 1, 3, 0);
}

// Layer 0 ground everywhere but the cells `holes` says no to; the placement
// index built; the device's current map.
inline std::unique_ptr<Map> GroundMap(loom::tilemap::Grid* grid, int32_t w, int32_t d,
                                      bool (*holes)(int32_t, int32_t) = nullptr) {
    auto map = std::make_unique<Map>(w, d, 2, grid);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < d; ++y)
            if (!holes || !holes(x, y)) (*map->MainArea().TileData)(x, y, 0).TileType = TileType::Ground;
    map->InitRegionalPlaceObjectAlgorithm();
    Models::GameContext::SetCurrentMap(map.get());
    return map;
}

// A resource template object (not placed) of the definition `key`.
inline MapResource* ResourceTemplate(const std::string& key, loom::Scene* scene,
                                     MapResourceType type = MapResourceType::Rock) {
    RegisterMapResourceComponents();
    auto* object = loom::GameObject::Create("Template_" + key, scene);
    auto* resource = object->AddComponent<MapResource>();
    resource->resourceDataSO = loom::AssetRef<ResourceDataSO>(key);
    resource->resourceType = type;
    return resource;
}

}  // namespace Quillmoor::Maps::Testing
