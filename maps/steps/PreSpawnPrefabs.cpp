/*
 * Turns marks on map tiles into networked objects. A configured entry is judged by building a
 * throwaway copy of its template and reading the components off it; both the id lookup and the
 * validation go through that one probe. The step lets the base class run first, then builds a
 * table from id to valid entry and walks the main area against it, so tiles have to be marked
 * before it starts. Spawning is spread out by timed pauses, and the number of objects made is
 * logged at the end.
 */
#include "maps/steps/PreSpawnPrefabs.h"

#include <map>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/tilemap/Grid.h"

namespace Quillmoor::Maps {

using loom::Log;

namespace {
constexpr const char* ValidatePrefix = "PreSpawnPrefabs.PreSpawnInfo.Validate(): ";
}

// An empty or unregistered name yields the default Probe, all flags false and the id empty, so
// callers need no separate error path.
PreSpawnInfo::Probe PreSpawnInfo::Inspect() const {
    Probe probe;
    if (Prefab.empty() || !loom::TemplateRegistry::Instance().Has(Prefab)) return probe;
    // Built under an inactive holder, so none of its components starts.
    loom::GameObject* holder = loom::GameObject::Create("PreSpawnProbe");
    holder->SetActive(false);
    loom::GameObject* copy =
        loom::TemplateRegistry::Instance().Instantiate(Prefab, holder, {}, loom::Quaternion::identity());
    if (copy) {
        probe.found = true;
        if (auto* preSpawnable = copy->GetComponent<IPreSpawnPrefab>()) {
            probe.preSpawnable = true;
            probe.id = preSpawnable->PreSpawnPrefabId();
        }
        probe.networked = copy->GetComponent<loom::net::NetworkObject>() != nullptr;
        probe.networkTransform = copy->GetComponent<loom::net::NetworkTransform>() != nullptr;
    }
    // The copy hangs under the holder and goes with it. The id was copied into the probe
    // beforehand, so nothing returned refers to the destroyed object.
    loom::Object::Destroy(holder);
    return probe;
}

// Builds and destroys a whole template copy per call, so fetch the id once and keep it rather than
// asking again for each tile.
std::string PreSpawnInfo::PreSpawnPrefabId() const {
    return Inspect().id;
}

// The checks stop at the first failure, so one call logs at most one error.
bool PreSpawnInfo::Validate() const {
    const Probe probe = Inspect();
    const std::string name = "'" + Prefab + "'";
    if (!probe.found) {
        Log::Error(std::string(ValidatePrefix) + "No template found for " + name + "!");
        return false;
    }
    if (!probe.preSpawnable) {
        Log::Error(ValidatePrefix + name + " does not implement the interface IPreSpawnPrefab!");
        return false;
    }
    if (!probe.networked) {
        Log::Error(ValidatePrefix + name + " has no NetworkObject component!");
        return false;
    }
    if (!probe.networkTransform) {
        Log::Error(ValidatePrefix + name + " has no NetworkTransform component!");
        return false;
    }
    if (probe.id.empty()) {
        Log::Error(ValidatePrefix + name +
                   " has an empty pre-spawn id, which would match every unmarked tile!");
        return false;
    }
    return true;
}

void PreSpawnPrefabs::OnValidate() const {
    for (const PreSpawnInfo& info : _preSpawnInfoList) info.Validate();
}

loom::Routine PreSpawnPrefabs::ExecuteAsyn(IMap* map, Runner* runner) {
    co_await MapAlgorithm::ExecuteAsyn(map, runner);
    co_await PreSpawnPrefabsAsync(runner);
}

loom::Routine PreSpawnPrefabs::PreSpawnPrefabsAsync(Runner* runner) {
    // A null runner ends the step here too: a build without a session neither waits nor writes the
    // closing log line.
    if (!runner || !runner->isServer()) co_return;
    int32_t count = 0;
    const loom::WaitForSeconds wait(WaitSeconds);
    co_await wait;
    // Each entry is validated once a run (an invalid one logs once, not at
    // every tile); per id the first valid entry is the one spawned.
    std::map<std::string, const PreSpawnInfo*, std::less<>> byId;
    // try_emplace leaves an id that is already present alone, which is how the first entry wins.
    // The stored pointers refer into _preSpawnInfoList, so that list must stay unchanged until the
    // walk is over, pauses included.
    for (const PreSpawnInfo& info : _preSpawnInfoList)
        if (info.Validate()) byId.try_emplace(info.PreSpawnPrefabId(), &info);
    TileGrid& tiles = MainTiles();
    loom::tilemap::Grid* grid = _map ? _map->GetGrid() : nullptr;
    const int32_t width = tiles.GetLength(0), depth = tiles.GetLength(1), height = tiles.GetLength(2);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < depth; ++y) {
            for (int32_t z = 0; z < height; ++z) {
                if (byId.empty()) break;
                TileRef tile = tiles(x, y, z);
                // The transparent comparator std::less<> lets the map be searched by string_view,
                // without building a std::string per tile.
                auto entry = byId.find(std::string_view(tile.PreSpawnPrefabId));
                if (entry == byId.end()) continue;
                const PreSpawnInfo& info = *entry->second;
                const loom::Vector3 at =
                    tile.WorldPosition + loom::Vector3(0.0f, -0.25f * static_cast<float>(info.size.y), 0.0f);
                // The callback below captures this by reference, so it has to run before this
                // iteration ends.
                const MapValueDictionary settings = tile.PreSpawnPrefabInfo.get();
                loom::net::NetworkObject* object =
                    runner->Spawn(info.Prefab, at, loom::Quaternion::identity(), loom::net::PlayerRef::None(),
                                  [&settings](loom::net::NetworkRunner&, loom::net::NetworkObject& spawned) {
                                      if (auto* preSpawnable = spawned.GetComponent<IPreSpawnPrefab>())
                                          preSpawnable->OnBeforePreSpawn(settings);
                                  });
                // A failed spawn is neither parented nor counted, so the pauses and the logged
                // total go by real objects.
                if (!object) continue;
                if (grid) object->transform()->SetParent(grid->transform(), true);
                // With 120 marks this pauses after objects 50 and 100, in addition to the wait
                // before the walk.
                if (++count % ObjectsBetweenWaits == 0) co_await wait;
            }
        }
    }
    co_await loom::NextFrame();
    Log::Info("PreSpawnPrefabs: Spawned " + std::to_string(count));
}

}  // namespace Quillmoor::Maps
