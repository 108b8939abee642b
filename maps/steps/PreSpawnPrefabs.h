#pragma once
// Networked objects that room stamping asks for by marking single tiles with a
// pre-spawn id and settings. On the server the step walks the main area once
// the map is laid out and spawns, per marked tile and layer, the first valid
// configured template whose id the tile carries, handing it the tile's
// settings before it goes live. Clients receive the objects and wait nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "maps/model/MapValue.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/Component.h"

namespace Quillmoor::Maps {

// The component of an object that tiles can ask for.
class IPreSpawnPrefab {
public:
    virtual ~IPreSpawnPrefab() = default;
    virtual std::string PreSpawnPrefabId() const = 0;
    virtual void OnBeforePreSpawn(const MapValueDictionary& preSpawnInfo) = 0;
};

// The plain pre-spawnable component: its id is configured, the settings are
// not used.
class PreSpawnPrefab final : public loom::Component, public IPreSpawnPrefab {
public:
    LOOM_COMPONENT(PreSpawnPrefab)
    std::string _preSpawnPrefabId;
    std::string PreSpawnPrefabId() const override { return _preSpawnPrefabId; }
    void OnBeforePreSpawn(const MapValueDictionary&) override {}
    static void Reflect(loom::Fields<PreSpawnPrefab>& f) {
        f.Add("_preSpawnPrefabId", &PreSpawnPrefab::_preSpawnPrefabId);
    }
};

class PreSpawnInfo {
public:
    std::string Prefab;     // the networked template
    loom::Vector2Int size;  // only y is used: the object stands 0.25·y below its tile

    // The id of the template's pre-spawnable component (empty when it has none).
    std::string PreSpawnPrefabId() const;
    // Whether the entry can be spawned; logs why not. An empty id is refused:
    // it would match every unmarked tile of every layer.
    bool Validate() const;

    static void Reflect(loom::Fields<PreSpawnInfo>& f) {
        f.Add("Prefab", &PreSpawnInfo::Prefab).Add("size", &PreSpawnInfo::size);
    }

private:
    struct Probe {
        bool found = false, preSpawnable = false, networked = false, networkTransform = false;
        std::string id;
    };
    Probe Inspect() const;
};

class PreSpawnPrefabs final : public MapAlgorithm {
public:
    static constexpr float WaitSeconds = 1.0f;
    static constexpr int32_t ObjectsBetweenWaits = 50;

    std::vector<PreSpawnInfo> _preSpawnInfoList;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "PreSpawnPrefabs"; }
    static void Reflect(Fields<PreSpawnPrefabs>& f) {
        f.Inherit<MapAlgorithm>().Add("_preSpawnInfoList", &PreSpawnPrefabs::_preSpawnInfoList);
    }
    // What the editor does on an edit: validates every entry.
    void OnValidate() const;

private:
    loom::Routine PreSpawnPrefabsAsync(Runner* runner);
};

}  // namespace Quillmoor::Maps
