#pragma once
// The objects of a boss room: the door (closed until the fight ends), the
// barrier at the entrance that moves a touching player inside while the
// fight runs, the trigger whose touch starts the battle, the room's area
// that keeps who is inside (on every peer), the object the players hit to
// wake the boss, the authoring step that writes a room's positions and
// trigger tiles into its data, and a plain record of a room's layout.

#include <optional>
#include <string>
#include <vector>

#include "combat/hits/HitboxCallbacks.h"
#include "core/hub/SubscriptionToken.h"
#include "maps/definitions/RoomDataSO.h"
#include "maps/steps/PreSpawnPrefabs.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/VectorInt.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"

namespace loom::animation {
class Animator;
}
namespace loom::physics {
class Collider2D;
}
namespace loom::tilemap {
class Grid;
class Tilemap;
}  // namespace loom::tilemap
namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Campaigns {

class BossBattleManager;

// The player's agent on a collider's object or its parents, when the
// collider's object has a parent; null otherwise.
Agents::Agent* PlayerOfCollider(loom::physics::Collider2D* collider);

class BossRoomDoor final : public loom::Component {
public:
    LOOM_COMPONENT(BossRoomDoor)
    loom::animation::Animator* ani = nullptr;  // not driven here
    loom::Handle<loom::physics::Collider2D> col;
    loom::Handle<loom::Transform> display;

    // A door placed from a document names its blocking collider and drawing.
    static void Reflect(loom::Fields<BossRoomDoor>& f) {
        f.Add("col", &BossRoomDoor::col).Add("display", &BossRoomDoor::display);
    }
    // Open: no drawing and no blocking collider.
    void OpenDoor(bool isOpen);
    bool IsOpen() const { return _isOpen; }

protected:
    void Start() override { OpenDoor(false); }

private:
    bool _isOpen = true;
};

class BossRoomPostEntrance final : public loom::net::NetworkBehaviour,
                                   public Maps::IPreSpawnPrefab,
                                   public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(BossRoomPostEntrance)
    loom::physics::Collider2D* _triggerEnterCollider = nullptr;
    loom::GameObject* _displayGroup = nullptr;
    loom::GameObject* _gridGraphObstacle = nullptr;
    std::string _itemId;
    // Kept for the record; a touching player goes to the room's first player
    // spawn position, and nowhere when the room has none.
    loom::Vector3 _teleportPosition;

    void DisplayPostEntrance(bool isDisplay);
    bool IsDisplayed() const { return _isDisplayed; }
    std::string PreSpawnPrefabId() const override { return _itemId; }
    void OnBeforePreSpawn(const Maps::MapValueDictionary&) override {}
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

    // Where a player who touches the barrier goes; none without a room.
    std::optional<loom::Vector3> TeleportPosition() const;

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    bool _isDisplayed = false;
};

class BossBattleTrigger final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(BossBattleTrigger)
    loom::Handle<Campaigns::BossBattleManager> BossBattleManager;
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;

protected:
    void Start() override;
};

class BossAttackPlayerTrigger final : public loom::Component, public loom::physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(BossAttackPlayerTrigger)
    loom::Handle<Campaigns::BossBattleManager> BossBattleManager;
    void OnTriggerEnter2D(loom::physics::Collider2D* other) override;
    void OnTriggerExit2D(loom::physics::Collider2D* other) override;

protected:
    void Start() override;
};

class BossRoomTeleportTrigger final : public loom::net::NetworkBehaviour,
                                      public Maps::IPreSpawnPrefab,
                                      public Core::Projectiles::IHitboxCallback {
public:
    LOOM_COMPONENT(BossRoomTeleportTrigger)
    std::string _itemId;
    loom::animation::Animator* animator = nullptr;
    float durationBeforeDisplayBossCutscene = 0.0f;
    std::string _teleportZone;                 // not used by the trigger
    std::string _bossDungeonRoomTeleportData;  // not used by the trigger

    std::string PreSpawnPrefabId() const override { return _itemId; }
    void OnBeforePreSpawn(const Maps::MapValueDictionary&) override {}
    void OnEnterHitbox(Core::Projectiles::IProjectileActionData&) override { Interact(); }
    void OnExitHitbox(Core::Projectiles::IProjectileActionData&) override {}
    // The first hit after spawning wakes the boss; later ones do nothing.
    void Interact();
    bool HasInteracted() const { return _hasInteracted; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;

private:
    loom::Routine TriggerRoutine();
    loom::Routine DespawnNextFrame();

    loom::Handle<BossBattleManager> _bossBattleManager;
    TokenList _tokenList;
    bool _hasInteracted = false;
};

// The authoring step of a boss room: trigger tiles, the boss's cell and the
// positions of the portal, the teleport zone and the loot boxes.
class EditBossRoom final : public loom::Component {
public:
    LOOM_COMPONENT(EditBossRoom)
    Maps::BossRoomDataSO* roomData = nullptr;
    loom::tilemap::Grid* grid = nullptr;
    loom::tilemap::Tilemap* bossBattleTriggerTilemap = nullptr;
    loom::tilemap::Tilemap* bossPositionTilemap = nullptr;
    loom::Transform* mapExitPortalSpawnPosition = nullptr;
    loom::Transform* bossRoomTeleportZoneSpawnPosition = nullptr;
    std::vector<loom::Transform*> lootBoxPositions;

    void GenerateRoomTileData();
};

// A scene record of a room's layout; nothing reads it.
class BossRoomData final : public loom::Component {
public:
    LOOM_COMPONENT(BossRoomData)
    int32_t Width = 0, Depth = 0, Height = 0, MapPropsCount = 0;
    loom::Transform* MapProps = nullptr;
    loom::Vector3Int BossPosition;
    loom::Vector3 PortalSpawnPosition, ShiftedPortalSpawnPosition;
    std::vector<loom::Vector3> TeleportPositions, LootBoxPositions, MapPropsData, ShiftedTeleportPositions,
        ShiftedLootBoxPositions;
    std::vector<Maps::RoomTileData> RoomTilesData;
};

}  // namespace Quillmoor::Campaigns
