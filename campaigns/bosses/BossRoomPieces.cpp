/*
 * Turns touches and hits in a boss room into calls on a shared BossBattleManager, and writes
 * marked positions into the room's data. A hit on the teleport trigger runs a timed sequence on
 * the state authority: awakening, a wait, the battle, a message naming the active players, then
 * the removal of enemies. Player feet can start the battle too, and are reported as they enter and
 * leave the attack area. The entrance barrier instead moves a touching player by itself, to a
 * position looked up in the current map. The triggers find the manager on their own and skip the
 * call when there is none.
 */
#include "campaigns/bosses/BossRoomPieces.h"

#include "agents/Agent.h"
#include "agents/CharacterSpawner.h"
#include "agents/IPlayerAgent.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/bosses/BossBattleManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/Logger.h"
#include "maps/model/Map.h"
#include "net/context/GameContext.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Collider2D.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tilemap.h"

namespace Quillmoor::Campaigns {

namespace {

void SetActive(loom::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// The object's own scene is searched first, so a manager there wins over the global instance. The
// result can still be null, and callers check it.
Campaigns::BossBattleManager* FindManager(loom::Scene* scene) {
    BossBattleManager* found =
        scene ? scene->FindFirstObjectOfType<Campaigns::BossBattleManager>(true) : nullptr;
    return found ? found : BossBattleManager::Instance();
}

// A trigger's collider counts only with a parent, and tagged as feet.
bool IsPlayerFeet(loom::physics::Collider2D* collider) {
    // The tag is read from the collider's own object, not from its parent, so a player's other
    // colliders do not count as feet.
    return collider && collider->gameObject()->parent() && collider->gameObject()->CompareTag("PlayerFeet");
}

}  // namespace

Agents::Agent* PlayerOfCollider(loom::physics::Collider2D* collider) {
    if (!collider || !collider->gameObject()->parent()) return nullptr;
    auto* agent = collider->gameObject()->GetComponentInParent<Agents::Agent>();
    // The cast only tests that the agent is a player's. The agent pointer itself is returned, so
    // an enemy's agent gives null, as does a missing one.
    return dynamic_cast<Agents::IPlayerAgent*>(agent) ? agent : nullptr;
}

// --- door ---

void BossRoomDoor::OpenDoor(bool isOpen) {
    // Drawing and collider change together, so a door never looks open while it blocks. Either may
    // be unset and is then skipped, but the state is recorded all the same.
    _isOpen = isOpen;
    if (display) display->gameObject()->SetActive(!isOpen);
    if (col) col->SetEnabled(!isOpen);
}

// --- post entrance ---

void BossRoomPostEntrance::DisplayPostEntrance(bool isDisplay) {
    // The trigger collider follows the display, so a hidden barrier moves nobody. The three parts
    // are optional and independent of each other.
    _isDisplayed = isDisplay;
    SetActive(_displayGroup, isDisplay);
    SetActive(_gridGraphObstacle, isDisplay);
    if (_triggerEnterCollider) _triggerEnterCollider->SetEnabled(isDisplay);
}

std::optional<loom::Vector3> BossRoomPostEntrance::TeleportPosition() const {
    // Nothing sets the barrier's own position: the room's first player spawn
    // position, inside the room, is where a touching player belongs.
    if (Maps::Map* map = Maps::Models::GameContext::CurrentMap()) {
        Maps::BossRoomDataSO* room = map->BossRoomData;
        // The room's own lists are used when the map has boss room data. If that room lacks the
        // key, the map's lists are not tried and the result is empty.
        auto& lists = room ? room->PositionListsInfo : map->PositionListsInfo;
        auto it = lists.find(BossBattleManager::PositionInfoKey::PlayerSpawnPositions);
        if (it != lists.end() && it->second && it->second->ShiftedPositions &&
            !it->second->ShiftedPositions->empty())
            return it->second->ShiftedPositions->front();
    }
    return std::nullopt;
}

void BossRoomPostEntrance::Spawned() {
    Logger::Log(
        loom::Format("BossRoomPostEntrance.Spawned(): Teleport Position: {0}", _teleportPosition.ToString()));
}

void BossRoomPostEntrance::Despawned(loom::net::NetworkRunner&, bool) {
    DisplayPostEntrance(true);
}

void BossRoomPostEntrance::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    // Only the state authority moves players; other peers leave here, so one touch gives one move
    // and one message.
    if (!IsSpawned() || !HasStateAuthority() || !other) return;
    loom::GameObject* parent = other->gameObject()->parent();
    // Here the tag is expected on the parent, unlike the feet check, so a player's child colliders
    // can set this off whatever their own tag is.
    if (!parent || !parent->CompareTag("Player")) return;
    Agents::Agent* player = PlayerOfCollider(other);
    if (!player) return;
    const std::optional<loom::Vector3> where = TeleportPosition();
    if (!where) {
        Logger::LogError(
            "BossRoomPostEntrance.OnTriggerEnter2D: the room has no \"PlayerSpawnPositions\"; nobody is "
            "moved");
        return;
    }
    const loom::Vector3 to = *where;
    const loom::Vector3 at = player->transform()->position();
    // Only x and y come from the spawn position; the player keeps its own z. A target of (4, 7, 0)
    // for a player at z 2 gives (4, 7, 2).
    player->transform()->SetPosition({to.x, to.y, at.z});
    TeleportPlayerInServerEvent event;
    if (player->object()) event.PlayerRefs = {player->object()->inputAuthority()};
    // True here because the move is already done. The teleport trigger sends the same event with
    // false, naming the runner's active players.
    event.IsFinished = true;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}

// --- battle trigger and attack area ---

void BossBattleTrigger::Start() {
    if (!BossBattleManager) BossBattleManager = FindManager(gameObject()->scene());
}

void BossBattleTrigger::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!IsPlayerFeet(other)) return;
    // Looked up again because the manager may not have existed yet when Start ran. Once found, it
    // is kept and the search is not repeated.
    if (!BossBattleManager) BossBattleManager = FindManager(gameObject()->scene());
    if (BossBattleManager) BossBattleManager->TriggerBossBattle();
}

void BossAttackPlayerTrigger::Start() {
    if (!BossBattleManager) BossBattleManager = FindManager(gameObject()->scene());
}

void BossAttackPlayerTrigger::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    if (!IsPlayerFeet(other)) return;
    if (!BossBattleManager) BossBattleManager = FindManager(gameObject()->scene());
    if (BossBattleManager) BossBattleManager->PlayerEnterBattle(PlayerOfCollider(other));
}

void BossAttackPlayerTrigger::OnTriggerExit2D(loom::physics::Collider2D* other) {
    if (!IsPlayerFeet(other)) return;
    Agents::Agent* player = PlayerOfCollider(other);
    // A collider tagged as feet may sit under something that is not a player; there is then nobody
    // to report as leaving.
    if (!player) return;
    if (!BossBattleManager) BossBattleManager = FindManager(gameObject()->scene());
    if (BossBattleManager) BossBattleManager->PlayerExitBattle(player);
}

// --- teleport trigger ---

void BossRoomTeleportTrigger::Spawned() {
    _bossBattleManager = FindManager(gameObject()->scene());
    // Cleared on each spawn, so an object spawned again can be hit again.
    _hasInteracted = false;
    // Only the state authority listens for the boss's death, since it is the one that despawns
    // this object.
    if (!HasStateAuthority()) return;
    if (auto* hub = MessageHubSingleton::Instance()) {
        _tokenList.push_back(hub->Subscribe<BossDeadEvent>([this](const BossDeadEvent&) {
            StartCoroutine(DespawnNextFrame(), "BossRoomTeleportTriggerDespawn");
        }));
    }
}

void BossRoomTeleportTrigger::Despawned(loom::net::NetworkRunner&, bool) {
    // The subscribed callback captures this object, so it must be gone from the hub before the
    // object is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void BossRoomTeleportTrigger::Interact() {
    if (_hasInteracted) return;
    // Set before anything else and on whichever peer sees the hit, so a second projectile changes
    // nothing. The animation plays locally, while the sequence below starts only on the state
    // authority.
    _hasInteracted = true;
    if (animator) animator->SetBool("isDead", true);
    if (IsSpawned() && HasStateAuthority()) StartCoroutine(TriggerRoutine(), "BossRoomTeleportTrigger");
}

loom::Routine BossRoomTeleportTrigger::TriggerRoutine() {
    if (_bossBattleManager) _bossBattleManager->TriggerBossAwakening();
    // Real time, so the pause is not stretched by a slowed game. The manager is checked again
    // afterwards, as it may have gone in the meantime.
    co_await loom::WaitForSecondsRealtime(durationBeforeDisplayBossCutscene);
    if (_bossBattleManager) _bossBattleManager->TriggerBossBattle();
    TeleportPlayerInServerEvent event;
    if (loom::net::NetworkRunner* net = runner()) event.PlayerRefs = net->activePlayers();
    event.IsFinished = false;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
    if (Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner())
        spawner->Network_DespawnAllEnemies();
}

loom::Routine BossRoomTeleportTrigger::DespawnNextFrame() {
    // Waiting a frame lets the BossDeadEvent reach its other subscribers before this object goes.
    // Runner and object are then checked again, because either may be gone by that time.
    co_await loom::NextFrame();
    if (loom::net::NetworkRunner* net = runner(); net && object()) net->Despawn(object());
}

// --- authoring ---

void EditBossRoom::GenerateRoomTileData() {
    if (!roomData) return;
    Maps::BossRoomDataSO& room = *roomData;
    if (bossBattleTriggerTilemap) {
        // The bounds are inclusive: a Width of 10 visits x from 0 to 10, eleven columns. Depth
        // runs along y and Height along z.
        for (int32_t x = 0; x <= room.Width; ++x)
            for (int32_t y = 0; y <= room.Depth; ++y)
                for (int32_t z = 0; z <= room.Height; ++z) {
                    if (!bossBattleTriggerTilemap->GetTile({x, y, z})) continue;
                    // A marked cell counts only if the room already has tile data at that
                    // position; no tile data is created here.
                    for (Maps::RoomTileData& tile : room.RoomTilesData)
                        if (tile.Position == loom::Vector3Int(x, y, z)) tile.HasTrigger = true;
                }
    }
    if (bossPositionTilemap) {
        // The boss stands at the average of the marked cells, so a block of tiles can mark a large
        // boss. The sums are 64-bit to leave room for many cells.
        int64_t sx = 0, sy = 0, sz = 0, count = 0;
        for (int32_t x = 0; x <= room.Width; ++x)
            for (int32_t y = 0; y <= room.Depth; ++y)
                for (int32_t z = 0; z <= room.Height; ++z) {
                    if (!bossPositionTilemap->GetTile({x, y, z})) continue;
                    sx += x;
                    sy += y;
                    sz += z;
                    ++count;
                }
        // Also keeps the divisions below from dividing by zero.
        if (count == 0) {
            Logger::LogError("You have not marked the boss position.");
        } else {
            // Integer division drops the fraction: marks at x 3 and 4 give 7 / 2 = 3, and marks at
            // 3, 4 and 5 give 4.
            const loom::Vector3Int cell(static_cast<int32_t>(sx / count), static_cast<int32_t>(sy / count),
                                        static_cast<int32_t>(sz / count));
            // Without a grid the cell's coordinates serve directly as the world position.
            const loom::Vector3 world =
                grid ? grid->CellToWorld(cell) : loom::Vector3(cell.x, cell.y, cell.z);
            room.PositionsInfo.emplace("Boss", std::make_shared<Maps::PositionInfo>(world));
        }
    }
    if (mapExitPortalSpawnPosition)
        room.PositionsInfo.emplace(
            BossBattleManager::PositionInfoKey::MapExitPortal,
            std::make_shared<Maps::PositionInfo>(mapExitPortalSpawnPosition->position()));
    if (bossRoomTeleportZoneSpawnPosition)
        room.PositionsInfo.emplace(
            BossBattleManager::PositionInfoKey::BossRoomTeleportZone,
            std::make_shared<Maps::PositionInfo>(bossRoomTeleportZoneSpawnPosition->position()));
    // Unset entries are skipped, so the stored list can be shorter than the authored one, or
    // empty. It is handed over even when empty.
    std::vector<loom::Vector3> boxes;
    for (loom::Transform* box : lootBoxPositions)
        if (box) boxes.push_back(box->position());
    room.PositionListsInfo.emplace(BossBattleManager::PositionInfoKey::LootBox,
                                   std::make_shared<Maps::PositionListInfo>(std::move(boxes)));
}

}  // namespace Quillmoor::Campaigns
