#pragma once
// The marker of networked objects that the map build places before the game
// starts: the build finds such an object by its id and calls OnBeforePreSpawn
// with the spawn information just before spawning it. A behaviour without
// networked state, so it adds no words to its object.

#include <any>
#include <string>
#include <unordered_map>

#include "platform/engine/Reflection.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor {

using PreSpawnInfo = std::unordered_map<std::string, std::any>;

class IPreSpawnPrefab {
public:
    virtual ~IPreSpawnPrefab() = default;
    virtual const std::string& PreSpawnPrefabId() const = 0;
    virtual void OnBeforePreSpawn(const PreSpawnInfo& preSpawnInfo) = 0;
};

class PreSpawnPrefab : public loom::net::NetworkBehaviour, public IPreSpawnPrefab {
public:
    LOOM_COMPONENT(PreSpawnPrefab)

    const std::string& PreSpawnPrefabId() const override { return _preSpawnPrefabId; }
    // Needs nothing before spawning: its id comes from its template.
    void OnBeforePreSpawn(const PreSpawnInfo& preSpawnInfo) override { (void)preSpawnInfo; }

    static void Reflect(loom::Fields<PreSpawnPrefab>& f) {
        f.Add("_preSpawnPrefabId", &PreSpawnPrefab::_preSpawnPrefabId);
    }

private:
    std::string _preSpawnPrefabId;
};

}  // namespace Quillmoor
