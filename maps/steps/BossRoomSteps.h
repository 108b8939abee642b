#pragma once
// The boss room of a boss map, stamped inside the main area at a drawn
// position or beside the map in an area of its own, and the pair of caves
// placed away from it. Every peer stamps the same tiles and makes the local
// props; the server alone spawns the boss, the networked props and the caves,
// which reach the clients through the session.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maps/definitions/MapEntryDataSO.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/MapAlgorithm.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

namespace loom {
class Transform;
}
namespace Quillmoor::Agents {
class Agent;
class CharacterAgent;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Maps {

// The area of the boss room beside the map: neither the main area (255) nor
// the secret base (254).
inline constexpr uint8_t BossRoomMapAreaId = 253;

// What the boss steps need of the scene's boss battle, which the campaigns
// implement and install while it exists (one per device).
class IBossBattleManager {
public:
    virtual ~IBossBattleManager() = default;
    // The networked template of the boss character to spawn.
    virtual std::string bossCharacterAgent() const = 0;
    // The players now inside the boss room, whom the boss room's enemies
    // choose among; null while the battle keeps no such list.
    virtual const std::vector<loom::Handle<Agents::Agent>>* Server_PlayersInBossRoom() const {
        return nullptr;
    }
    // A boss that spawned on this peer joins the fight's list; its death on
    // the server leaves it (the last one ends the fight).
    virtual void RegisterBossCharacter(Agents::Agent*) {}
    virtual void Server_OnBossCharacterDead(Agents::Agent*) {}
    // True when the battle itself announces the end once its last boss is
    // down; the room's spawn then leaves the announcement to it, so a boss
    // with parts of its own (the queen's head) ends the fight once.
    virtual bool AnnouncesBossDeath() const { return false; }

    static IBossBattleManager* Instance() { return _instance.get(); }
    static void Set(IBossBattleManager* manager) { _instance = manager; }

private:
    static inline loom::DeviceSlot<IBossBattleManager> _instance;
};

// The cave object's side of a cave spawn, called before it goes live.
class ICaveEntrance {
public:
    virtual ~ICaveEntrance() = default;
    virtual void OnBeforeSpawned(const MapEntryDataSO* mapEntryData, bool isOpen) = 0;
};

// Stamps the current map's boss room at x0 = RNG.Next(1, W − Width − 1), then
// y0 likewise (tiles with their trigger flags).
class GenerateBossRoom final : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateBossRoom"; }
    static void Reflect(Fields<GenerateBossRoom>& f) { f.Inherit<MapAlgorithm>(); }

    void Generate(Map& map);

    // Server: places the room's "Boss" position at spawnWorldPosition and
    // spawns the boss battle's boss there under parentTransform.
    static Agents::CharacterAgent* SpawnBoss(Runner* runner, loom::Transform* parentTransform,
                                             RoomDataSO& bossRoomData, loom::Vector3 spawnWorldPosition);
    // Server: spawns the character passive ("IsHostile" false) under the
    // parent at that local position; its death publishes BossDeadEvent.
    static Agents::CharacterAgent* SpawnBoss(Runner* runner, const std::string& bossCharacterAgent,
                                             loom::Vector3 spawnPosition, loom::Transform* parentTransform);
};

// Gives the boss room an area of its own (BossRoomMapAreaId) 20 cells right
// of every area, and places its exit portal and teleport zone positions.
class GenerateBossRoomOutsideMap final : public MapAlgorithm {
public:
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateBossRoomOutsideMap"; }
    static void Reflect(Fields<GenerateBossRoomOutsideMap>& f) { f.Inherit<MapAlgorithm>(); }

    void Generate(Map& map);
};

// Stamps a cave room twice (entrance, then exit) at drawn positions that
// avoid boss-room tiles, the exit also keeping CaveGapCells free cells
// between itself and the entrance; each is re-drawn up to 1000 times.
class GenerateCaveEntrance final : public MapAlgorithm {
public:
    static constexpr int32_t RedrawBudget = 1000;
    // Each cave's countdown zone covers its ground. A player arriving at, or
    // standing by, the shut exit must not be inside the open entrance's zone
    // (it would take them into the dungeon): on the diamond grid four free
    // cells keep the two zones a player's feet apart in every direction.
    static constexpr int32_t CaveGapCells = 4;

    // Set in code, else the definition's assets.
    std::shared_ptr<RoomDataSO> caveEntranceRoom;
    loom::AssetRef<RoomDataSO> caveEntranceData;
    std::string caveEntrancePrefab;
    const MapEntryDataSO* caveEntranceEntry = nullptr;
    const MapEntryDataSO* caveExitEntry = nullptr;
    loom::AssetRef<MapEntryDataSO> caveEntranceMapEntryData;
    loom::AssetRef<MapEntryDataSO> caveExitMapEntryData;
    // Draw again where the cave would not stand on open general ground; a
    // map of trees or rooms asks for it, an open cave floor needs none.
    bool onOpenGround = false;

    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override;
    const char* KindName() const override { return "GenerateCaveEntrance"; }
    static void Reflect(Fields<GenerateCaveEntrance>& f) {
        using S = GenerateCaveEntrance;
        f.Inherit<MapAlgorithm>()
            .Add("caveEntranceData", &S::caveEntranceData)
            .Add("caveEntrancePrefab", &S::caveEntrancePrefab)
            .Add("caveEntranceMapEntryData", &S::caveEntranceMapEntryData)
            .Add("caveExitMapEntryData", &S::caveExitMapEntryData)
            .Add("onOpenGround", &S::onOpenGround);
    }

    void Generate(Map& map);
    bool IsInBossRoomArea(int32_t randomX, int32_t randomY, int32_t z) const;
    // Whether a cave at (x, y) would come within CaveGapCells of a boss-room
    // tile: a player at the room's door (its battle trigger) must not stand
    // in the cave's zone, which would move the room off its fight.
    bool IsBesideTheBossRoom(int32_t x, int32_t y) const;
    // Whether a cave at (x, y) would cover a tile that is not open general
    // ground or its rim (a tree, a wall, a room of the map): stamped there it
    // could stand walled in where no player reaches it, or cut into a room.
    bool IsOffOpenGround(int32_t x, int32_t y) const;
    // Whether a cave at `at` would come within CaveGapCells of the cells
    // `size` wide from `origin` (the map's own room, a boss-room place).
    bool IsBeside(loom::Vector2Int at, loom::Vector2Int origin, loom::Vector2Int size) const;
    // Whether a cave at `exit` would come within CaveGapCells of the one at `entrance`.
    bool IsBesideTheEntrance(loom::Vector2Int exit, loom::Vector2Int entrance) const;
    void SpawnCaveEntrance(loom::Vector3 spawnWorldPosition, loom::Vector3 caveExitSpawnWorldPosition);

private:
    RoomDataSO& Room() const;
    const MapEntryDataSO* EntranceEntry() const {
        return caveEntranceEntry ? caveEntranceEntry : caveEntranceMapEntryData.Get();
    }
    const MapEntryDataSO* ExitEntry() const {
        return caveExitEntry ? caveExitEntry : caveExitMapEntryData.Get();
    }
};

}  // namespace Quillmoor::Maps
