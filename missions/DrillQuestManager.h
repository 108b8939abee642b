#pragma once
// Places the drills of the elimination quest "m00g002". It is a quest build
// step in the form of a scene component (run through ExecuteQuestManager):
// the candidate positions come from the room definition's extra information
// "m00g002_info" (a list of positions), their order from the shared seeded
// random source, the number from the objective, so every peer marks the same
// cells; the server or host spawns the drills, and a destroyed drill frees
// its cell.

#include <functional>
#include <string>
#include <vector>

#include "missions/QuestObjective.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Missions {

class M00G002Manager final : public loom::net::NetworkBehaviour, public IQuestAlgorithm {
public:
    LOOM_COMPONENT(M00G002Manager)
    struct QuestInfo {
        static constexpr const char* KEY = "m00g002_info";
        std::vector<loom::Vector3> DrillSpawnPositions;
    };

    std::string _drillPrefab;  // the drill template's name
    static void Reflect(loom::Fields<M00G002Manager>& f) {
        f.Add("_drillPrefab", &M00G002Manager::_drillPrefab);
    }

    loom::Routine ExecuteAsyn(Maps::Map* map, QuestObjective* questObjective, QuestRunner* runner) override;
    void OnGenerateRoomData(DataAsset*) {}

    // The cells this device marked in the last run, in drill order.
    const std::vector<loom::Vector3Int>& PlacedCells() const { return _placedCells; }
    // Spawns one drill with its despawn callback (the character spawner by
    // default); replaceable for tests.
    using Spawn = std::function<bool(const std::string& drillTemplate, loom::Vector3 position,
                                     std::function<void()> onDespawned)>;
    static inline Spawn serverSpawn;

private:
    std::vector<loom::Vector3Int> _placedCells;
};

}  // namespace Quillmoor::Missions
