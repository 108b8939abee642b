/*
 * Runs a boss fight from set-up to reward, with the state authority deciding and remote calls
 * carrying each step to all peers. Init and PostInit fill in the boss and room settings, and
 * TriggerBossBattle then sends the call that starts the cut-scene, the music and, after a delay,
 * the registered bosses. When the last registered boss is gone, Server_OnBossCharacterDead sends
 * the slow-motion call, whose routine leads through ExitBossBattle to the rewards. The flags
 * _isBattleStarted and _isBossDead gate the triggers. The message hub links the fight to
 * cut-scene, restart and player-left events, and the list of players in the room is shared per
 * device rather than per manager.
 */
#include "campaigns/bosses/BossBattleManager.h"

#include <algorithm>
#include <map>

#include "agents/Agent.h"
#include "agents/CharacterAgent.h"
#include "agents/player/PlayerManager.h"
#include "agents/records/CharacterData.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "campaigns/portals/ExtractionPortal.h"
#include "campaigns/zones/TeleportZone.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/SessionEvents.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/ViewHelper.h"
#include "enemies/bosses/BossBehavior.h"
#include "enemies/bosses/BossServices.h"
#include "maps/definitions/MapProfileSO.h"
#include "maps/model/Map.h"
#include "missions/EnemyGeneratorUtilities.h"
#include "missions/WaveRuntimeData.h"
#include "net/context/GameContext.h"
#include "platform/bt/SharedVariable.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

using Maps::Models::GameContext;

namespace {

// The boss set-up names the boss by template; the battle keeps one inactive
// copy of it (never spawned) to read its settings, and the name to spawn.
Agents::CharacterAgent* BossPrototype(BossBattleManager& manager, const std::string& templateName) {
    // The cache is per device and keyed by template name, so asking again for the same boss
    // returns the same copy. A handle tests false once its object is gone, and the copy is then
    // made afresh on the next request.
    static loom::DeviceValue<std::map<std::string, loom::Handle<loom::GameObject>>> prototypes;
    auto& cache = prototypes.Get();
    loom::Handle<loom::GameObject>& slot = cache[templateName];
    if (!slot) {
        // An unknown name leaves an empty slot behind in the map; that slot is tested again next
        // time, so a template registered later is still found.
        if (!loom::TemplateRegistry::Instance().Has(templateName)) return nullptr;
        // Under an inactive holder nothing of the copy wakes up.
        auto* holder = loom::GameObject::Create("BossPrototype", manager.gameObject());
        // The holder must be inactive before the copy is made under it; in the other order the
        // copy's components could wake up first.
        holder->SetActive(false);
        slot = loom::Instantiate(templateName, holder);
    }
    // Null also when the template was copied but carries no CharacterAgent.
    return slot ? slot->GetComponent<Agents::CharacterAgent>() : nullptr;
}

// The spotlight's search for a free point, through the waves' own search.
loom::Routine RandomPointAround(Maps::Map* map, loom::Vector3 center, float radius,
                                std::shared_ptr<loom::Vector2> out) {
    // Without a map or a place for the answer the routine ends at once and leaves the caller's
    // value as it was.
    if (!map || !out) co_return;
    auto result = std::make_shared<Missions::Vector2Result>();
    // Seeded with the centre, so a search that writes nothing yields the centre itself rather than
    // an unset point.
    result->Value = {center.x, center.y};
    co_await Missions::EnemyGeneratorUtilities::GetRandomPointAroundPositionCoroutine(map, center, radius,
                                                                                      radius, result);
    *out = result->Value;
}

}  // namespace

// Sets the hook by plain assignment, replacing whatever was installed, so the boss code can reach
// the waves' search without including it.
void InstallBossBattleServices() {
    Enemies::BossServices::randomPointAround = RandomPointAround;
}

// Each remote call may be sent by the state authority alone and targets all peers, so its handler
// is the place for local effects such as camera, cut-scene and time scale. Handlers that spawn or
// move things must ask IsAuthority again, because they run on the other peers too.
BossBattleManager::BossBattleManager()
    : RPC_StartBossAwakening(this, "RPC_StartBossAwakening", loom::net::RpcSources::StateAuthority,
                             loom::net::RpcTargets::All,
                             [](const loom::net::RpcInfo&) {
                                 // The hub may be absent, so it is tested before use here and at
                                 // the other publishing places.
                                 if (auto* hub = MessageHubSingleton::Instance())
                                     hub->Publish(ShakeCameraEvent{loom::Vector2(0.45f, 0.45f)});
                             }),
      RPC_StartBossBattle(this, "RPC_StartBossBattle", loom::net::RpcSources::StateAuthority,
                          loom::net::RpcTargets::All,
                          [this](const loom::net::RpcInfo&) { Local_StartBossBattle(); }),
      RPC_BossDeadSlowMotion(
          this, "RPC_BossDeadSlowMotion", loom::net::RpcSources::StateAuthority, loom::net::RpcTargets::All,
          [this](const loom::net::RpcInfo&) { StartCoroutine(BossDeadSlowMotion(), "BossDeadSlowMotion"); }) {
}

// Repeats the part of Despawned that other code could still reach through. The two interface
// pointers are cleared only while they name this object, so a manager that has registered since
// keeps its place.
BossBattleManager::~BossBattleManager() {
    _triggerBossTween.Kill();
    if (Maps::IBossBattleManager::Instance() == this) Maps::IBossBattleManager::Set(nullptr);
    if (Missions::IBossBattleManager::Current.get() == this) Missions::IBossBattleManager::Current = nullptr;
}

// The spawned test comes first and short-circuits, so the authority question is put only to a
// spawned object.
bool BossBattleManager::IsAuthority() const {
    return IsSpawned() && HasStateAuthority();
}

// Makes this the device's current manager under both interfaces and as a behaviour-tree global,
// then subscribes to the hub. Subscribing comes last because a missing hub returns early, and the
// registrations must hold even then.
void BossBattleManager::Spawned() {
    _instance = this;
    Maps::IBossBattleManager::Set(this);
    Missions::IBossBattleManager::Current = this;
    // The step's resolver looks up Instance when it is called instead of capturing this, so it
    // reaches the newest manager and answers null when there is none. Besides returning the
    // prototype it records the template name, which bossCharacterAgent then reports.
    Missions::SetupBossStep::resolveBossAgent = [](const std::string& name) -> Agents::CharacterAgent* {
        BossBattleManager* manager = Instance();
        if (!manager) return nullptr;
        manager->SetBossCharacterTemplate(name);
        return BossPrototype(*manager, name);
    };
    loom::bt::GlobalVariables::SetValue(GlobalVariableName, loom::Handle<loom::GameObject>(gameObject()));
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    // The tokens are kept because Despawned needs them to unsubscribe; a handler that captures
    // this must not outlive the manager.
    _tokenList.push_back(hub->Subscribe<MessageHubEvents::PlayBossCutsceneEvent>(
        [this](const MessageHubEvents::PlayBossCutsceneEvent& e) { OnPlayBossCutscene(e.Visible); }));
    _tokenList.push_back(
        hub->Subscribe<RestartQuestEvent>([this](const RestartQuestEvent&) { OnRestartQuest(); }));
    // The event carries a player reference, not an agent, so the entry is found by input
    // authority. Handles whose agent or network object is already gone are passed over. Nothing is
    // captured, since the list belongs to the device.
    _tokenList.push_back(
        hub->Subscribe<MessageHubEvents::PlayerLeftEvent>([](const MessageHubEvents::PlayerLeftEvent& e) {
            auto& inside = PlayersInBossRoom();
            auto it =
                std::find_if(inside.begin(), inside.end(), [&](const loom::Handle<Agents::Agent>& agent) {
                    return agent && agent->object() && agent->object()->inputAuthority() == e.PlayerRef;
                });
            if (it != inside.end()) inside.erase(it);
        }));
}

// Clears the fight's state so that a later spawn of the same object does not start with the old
// boss, and takes the manager out of the interfaces if it is still the registered one.
void BossBattleManager::Despawned(loom::net::NetworkRunner&, bool) {
    _bossCharacterAgents.clear();
    _bossCharacterData = nullptr;
    _bossCharacterAgent = nullptr;
    _bossCutscene.clear();
    _bossBGMEvent.clear();
    _fairyGUIBossCutscene = Maps::EFairyGUIBossCutscene::None;
    _cutsceneDuration = 0.0f;
    _isBattleStarted = _isBossDead = false;
    _spawnPortalAfterBossDead = false;
    PlayersInBossRoom().clear();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // Without this a cut-scene still running would trigger the bosses after the manager had
    // despawned.
    _triggerBossTween.Kill();
    if (Maps::IBossBattleManager::Instance() == this) Maps::IBossBattleManager::Set(nullptr);
    if (Missions::IBossBattleManager::Current.get() == this) Missions::IBossBattleManager::Current = nullptr;
}

// Takes the music from the boss's own behaviour. With no agent or no BossBehavior the earlier
// event stays; an empty event makes Local_StartBossBattle leave the music state alone.
void BossBattleManager::ReadBossMusic() {
    if (!_bossCharacterAgent) return;
    if (auto* behavior = _bossCharacterAgent->GetComponent<Enemies::BossBehavior>())
        _bossBGMEvent = behavior->BossBGMEvent();
}

// Must run before PostInit, which refuses to go on without character data and agent. The pointers
// are stored as given and not owned. With null room data the room options keep their previous
// values, while the boss, cut-scene and duration are replaced all the same.
void BossBattleManager::Init(Maps::BossRoomDataSO* bossRoomData, Agents::CharacterData* bossCharacterData,
                             Agents::CharacterAgent* bossCharacterAgent, const std::string& bossCutscene,
                             float cutsceneDuration) {
    _bossCharacterData = bossCharacterData;
    _bossCharacterAgent = bossCharacterAgent;
    _bossCutscene = bossCutscene;
    _cutsceneDuration = cutsceneDuration;
    _bossRoomData = bossRoomData;
    if (bossRoomData) {
        _teleportPlayerWhenStartBossBattle = bossRoomData->TeleportPlayers;
        _spawnPortalAfterBossDead = bossRoomData->SpawnPortalAfterBossDead;
        _spawnTeleportZoneAfterBossDead = bossRoomData->SpawnTeleportZoneAfterBossDead;
        _portalMapEntryData = bossRoomData->PortalMapEntryData;
        _teleportZoneEntryData = bossRoomData->TeleportZoneEntryData;
        _fairyGUIBossCutscene = bossRoomData->FairyGUIBossCutscene;
    }
    ReadBossMusic();
}

// Here the cut-scene kind comes as an argument, whereas the other overload reads it from the room
// data.
void BossBattleManager::Init(Agents::CharacterData* bossCharacterData,
                             Agents::CharacterAgent* bossCharacterAgent, const std::string& bossCutscene,
                             Maps::EFairyGUIBossCutscene fairyGUIBossCutscene, float cutsceneDuration) {
    _bossCharacterData = bossCharacterData;
    _bossCharacterAgent = bossCharacterAgent;
    _bossCutscene = bossCutscene;
    _fairyGUIBossCutscene = fairyGUIBossCutscene;
    _cutsceneDuration = cutsceneDuration;
    ReadBossMusic();
}

// Second half of the set-up, to be called after Init. Only the authority resets the battle flag
// and spawns, but every peer looks up the room's door and entrance piece, because each peer opens
// and closes its own.
void BossBattleManager::PostInit() {
    if (!_bossCharacterData || !_bossCharacterAgent) {
        Logger::LogError(
            "BossBattleManager.Init: No character data or boss character agent! Not initializing...");
        return;
    }
    if (IsAuthority()) {
        _isBattleStarted = false;
        // A boss already dead brings its way out back; the teleport zone by
        // its own option.
        if (_isBossDead && _spawnPortalAfterBossDead) Server_SpawnPortalInBossRoom();
        if (_isBossDead && _spawnTeleportZoneAfterBossDead) Server_SpawnTeleportZone();
    }
    loom::Scene* scene = gameObject()->scene();
    // Either piece may be missing from the scene; the handles are then null and the later uses
    // skip them.
    _bossRoomDoor = scene ? scene->FindFirstObjectOfType<BossRoomDoor>(true) : nullptr;
    _bossRoomPostEntrance = scene ? scene->FindFirstObjectOfType<BossRoomPostEntrance>(true) : nullptr;
    if (_bossRoomPostEntrance) _bossRoomPostEntrance->DisplayPostEntrance(false);
}

// Register each boss once: duplicates are not filtered, and one death removes one entry, so a boss
// listed twice would still count as present after dying.
void BossBattleManager::RegisterBossCharacter(Agents::Agent* bossAgent) {
    if (bossAgent) _bossCharacterAgents.emplace_back(bossAgent);
}

// Ends the fight only when no boss is left. With two bosses registered, the first death leaves one
// entry and returns; the second empties the list and goes on to the slow motion and the death
// event. If the second had despawned instead, its empty handle would be swept out and the first
// death alone would end the fight.
void BossBattleManager::Server_OnBossCharacterDead(Agents::Agent* agent) {
    auto it = std::find_if(_bossCharacterAgents.begin(), _bossCharacterAgents.end(),
                           [agent](const loom::Handle<Agents::Agent>& boss) { return boss.Get() == agent; });
    if (it != _bossCharacterAgents.end()) _bossCharacterAgents.erase(it);
    // Bosses gone without a death (despawned) count as gone too.
    std::erase_if(_bossCharacterAgents, [](const loom::Handle<Agents::Agent>& boss) { return !boss; });
    if (!_bossCharacterAgents.empty()) return;
    if (!Resimulating()) RPC_BossDeadSlowMotion();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(BossDeadEvent{});
}

// The flag is raised only at the end of BossDeadSlowMotion, so this still answers true while the
// slow motion plays.
bool BossBattleManager::IsBossAlive() const {
    return !_isBossDead;
}

// With no runner there is no resimulation, so the answer is false.
bool BossBattleManager::Resimulating() const {
    return runner() && runner()->isResimulation();
}

// Only shakes the camera on all peers. No flag records it, so each call made before the battle
// starts shakes again.
void BossBattleManager::TriggerBossAwakening() {
    if (!IsAuthority() || Resimulating() || !IsBossAlive() || _isBattleStarted) return;
    RPC_StartBossAwakening();
}

// The flag tested here is set by the call's handler, Local_StartBossBattle, not by this method.
// From then on further triggers are ignored until the flag is cleared.
void BossBattleManager::TriggerBossBattle() {
    if (!IsAuthority() || Resimulating() || !IsBossAlive() || _isBattleStarted) return;
    RPC_StartBossBattle();
}

// Keeps each agent at most once in the device's list, so entering twice needs only one exit; a
// null agent is ignored.
void BossBattleManager::PlayerEnterBattle(Agents::Agent* player) {
    if (!player) return;
    auto& inside = PlayersInBossRoom();
    if (std::none_of(inside.begin(), inside.end(), [player](const auto& a) { return a.Get() == player; }))
        inside.emplace_back(player);
}

// An agent that is not on the list is no error; nothing happens.
void BossBattleManager::PlayerExitBattle(Agents::Agent* player) {
    auto& inside = PlayersInBossRoom();
    auto it =
        std::find_if(inside.begin(), inside.end(), [player](const auto& a) { return a.Get() == player; });
    if (it != inside.end()) inside.erase(it);
}

// Runs on every peer that receives the start call. The flag goes up first, before anything a
// boss's start might set off: with a zero cut-scene duration the bosses are triggered inside
// DisplayCutscene, before the music state changes.
void BossBattleManager::Local_StartBossBattle() {
    Logger::Log("display cutscene");
    _isBattleStarted = true;
    DisplayCutscene();
    if (!_bossBGMEvent.empty()) AudioService::SetState(BgmStateGroup, _bossBGMEvent);
}

void BossBattleManager::TriggerBosses() {
    // A copy: a boss's start may change the list.
    const auto bosses = _bossCharacterAgents;
    // A handle in the copy can still go empty while the loop runs, if one boss's start removes
    // another, so each is tested just before use.
    for (const auto& boss : bosses) {
        if (!boss) continue;
        if (auto* behavior = boss->GetComponent<Enemies::BossBehavior>()) behavior->TriggerBoss();
    }
}

// With a duration of 5 the popup opens and the bosses start five real seconds later; with 0 or
// less there is no popup and they start at once.
void BossBattleManager::DisplayCutscene() {
    if (_cutsceneDuration > 0.0f) {
        // Drops a delayed start still pending, so that the bosses are not triggered by both the
        // old call and the new one.
        _triggerBossTween.Kill();
        // The callback holds a handle rather than this, so it does nothing if the manager is
        // destroyed during the delay.
        loom::Handle<BossBattleManager> self(this);
        // Real time: neither the slow motion nor a pause holds it back.
        _triggerBossTween = loom::tween::DelayedCall(
            _cutsceneDuration,
            [self] {
                if (self) self->TriggerBosses();
            },
            true);
        ViewHelper::AddPopup(EViewLogicID::BossCutscene, {}, false);
    } else {
        TriggerBosses();
    }
}

// Prepares the room when the cut-scene appears; its disappearance is only logged. A room entered
// on foot is shut by every peer for itself, while in a teleport room the door stays untouched and
// the authority alone moves the players.
void BossBattleManager::OnPlayBossCutscene(bool visible) {
    Logger::Log(loom::Format(
        "BossBattleManager.OnPlayBossCutsceneEvent: visible: {0}, _bossRoomData.TeleportPlayers): {1}",
        visible ? "True" : "False", _teleportPlayerWhenStartBossBattle ? "True" : "False"));
    if (!visible) return;
    if (!_teleportPlayerWhenStartBossBattle) {
        if (_bossRoomDoor) _bossRoomDoor->OpenDoor(false);
        if (_bossRoomPostEntrance) _bossRoomPostEntrance->DisplayPostEntrance(true);
    }
    if (!IsAuthority()) return;
    // The waves stay paused until ExitBossBattle publishes the matching resume.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(ServerPauseEnemySpawnEvent{});
    if (!_teleportPlayerWhenStartBossBattle) return;
    Server_TeleportPlayersIntoRoom();
    // Puts the teleported players on the room's list as well, since the bosses choose their
    // targets from it; PlayerEnterBattle ignores null and those already listed.
    if (Agents::PlayerManager::HasInstance())
        for (Agents::Agent* player : Agents::PlayerManager::Instance()->GetPlayers())
            PlayerEnterBattle(player);
}

void BossBattleManager::Server_TeleportPlayersIntoRoom() {
    std::shared_ptr<Maps::PositionListInfo> spawns = FindPositionList(PositionInfoKey::PlayerSpawnPositions);
    // A missing entry, an unset list and an empty list all become null here, so past the check
    // below the list has at least one position.
    const std::vector<loom::Vector3>* positions =
        spawns && spawns->ShiftedPositions && !spawns->ShiftedPositions->empty() ? &*spawns->ShiftedPositions
                                                                                 : nullptr;
    if (!positions) {
        // The players stay where they are; they still leave their loading.
        Logger::LogError(
            "BossBattleManager.TeleportPlayers: the room has no \"PlayerSpawnPositions\"; the players stay "
            "where they are");
    } else if (Agents::PlayerManager::HasInstance()) {
        size_t next = 0;
        for (Agents::Agent* player : Agents::PlayerManager::Instance()->GetPlayers()) {
            if (!player) continue;
            // Players take positions in turn, and any beyond the end share the first. With three
            // positions and five players the indices are 0, 1, 2, 0, 0. Null players are skipped
            // without using up a position.
            const loom::Vector3 entry = (*positions)[next < positions->size() ? next : 0];
            ++next;
            // Only x and y come from the room; the player's own z is kept.
            const loom::Vector3 at = player->transform()->position();
            player->transform()->SetPosition({entry.x, entry.y, at.z});
        }
    }
    // Published after the moves and also when nobody could be moved, with the runner's active
    // players, or none if there is no runner.
    TeleportPlayerInServerEvent event;
    if (loom::net::NetworkRunner* net = runner()) event.PlayerRefs = net->activePlayers();
    event.IsFinished = true;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(event);
}

// Plays on every peer: two seconds of slow motion, the victory message, then the room's reopening.
// ExitBossBattle and the loot box wait until the time scale is normal again.
loom::Routine BossBattleManager::BossDeadSlowMotion() {
    loom::Time::SetTimeScale(0.1f);
    // The wait must be in real time: at a scale of 0.1, two seconds of game time would last
    // twenty.
    co_await loom::WaitForSecondsRealtime(2.0f);
    loom::Time::SetTimeScale(1.0f);
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(ShowBossBattleVictoryEvent{});
    ExitBossBattle();
    if (IsAuthority()) Server_SpawnLootBox();
    // Set last and on every peer, so from here on the triggers refuse and a later PostInit treats
    // the boss as beaten.
    _isBossDead = true;
}

// Builds the audio event from the map's name with its spaces removed: a map called Old Mill gives
// Play_GameLoop_OldMill. Without a map or profile only the bare prefix is posted.
void BossBattleManager::PlayMapMusic() const {
    Maps::Map* map = GameContext::CurrentMap();
    std::string name = map && map->MapProfile ? map->MapProfile->mapName : std::string();
    std::erase(name, ' ');
    AudioService::PostEvent("Play_GameLoop_" + name);
}

void BossBattleManager::PublishBattleClosed() const {
    BossBattleEvent closed;
    closed.hasTriggerBattle = false;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(closed);
}

// Undoes what OnPlayBossCutscene did: the door opens and the entrance piece hides only in rooms
// that were shut that way, so a teleport room's door is again left alone. The spawns are the
// authority's, while music and hub messages go out on each peer.
void BossBattleManager::ExitBossBattle() {
    Logger::Log(loom::Format(
        "BossBattleManager.ExitBossBattle() [Debug Info] bossRoomData.TeleportPlayers: {0}, "
        "bossRoomData.SpawnPortalAfterBossDead: {1}",
        _teleportPlayerWhenStartBossBattle ? "True" : "False", _spawnPortalAfterBossDead ? "True" : "False"));
    PlayMapMusic();
    if (!_teleportPlayerWhenStartBossBattle) {
        if (_bossRoomDoor) _bossRoomDoor->OpenDoor(true);
        if (_bossRoomPostEntrance) _bossRoomPostEntrance->DisplayPostEntrance(false);
    }
    if (IsAuthority()) {
        if (_spawnPortalAfterBossDead) Server_SpawnPortalInBossRoom();
        if (_spawnTeleportZoneAfterBossDead) Server_SpawnTeleportZone();
    }
    PublishBattleClosed();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Publish(ServerResumeEnemySpawnEvent{});
}

// A restart takes back the music, the player list and the battle notice, but spawns no rewards and
// leaves the door as it is.
void BossBattleManager::OnRestartQuest() {
    PlayMapMusic();
    PlayersInBossRoom().clear();
    PublishBattleClosed();
}

// Searches from the most specific source to the most general: the current map's own positions, the
// map's room data, then the room given to Init. A null entry in the first two counts as missing,
// so a key that is null on the map but set in its room data yields the room's position.
std::shared_ptr<Maps::PositionInfo> BossBattleManager::FindPosition(const char* key) const {
    if (Maps::Map* map = GameContext::CurrentMap()) {
        if (auto it = map->PositionsInfo.find(key); it != map->PositionsInfo.end() && it->second)
            return it->second;
        if (Maps::BossRoomDataSO* room = map->BossRoomData)
            if (auto it = room->PositionsInfo.find(key); it != room->PositionsInfo.end() && it->second)
                return it->second;
    }
    // The last source needs no null test on the entry, since a null result already means not found
    // to the callers.
    if (_bossRoomData)
        if (auto it = _bossRoomData->PositionsInfo.find(key); it != _bossRoomData->PositionsInfo.end())
            return it->second;
    return nullptr;
}

// Same order as FindPosition. A list that exists but holds no positions still wins over later
// sources, so callers must check ShiftedPositions themselves.
std::shared_ptr<Maps::PositionListInfo> BossBattleManager::FindPositionList(const char* key) const {
    if (Maps::Map* map = GameContext::CurrentMap()) {
        if (auto it = map->PositionListsInfo.find(key); it != map->PositionListsInfo.end() && it->second)
            return it->second;
        if (Maps::BossRoomDataSO* room = map->BossRoomData)
            if (auto it = room->PositionListsInfo.find(key);
                it != room->PositionListsInfo.end() && it->second)
                return it->second;
    }
    if (_bossRoomData)
        if (auto it = _bossRoomData->PositionListsInfo.find(key);
            it != _bossRoomData->PositionListsInfo.end())
            return it->second;
    return nullptr;
}

// For the state authority only; both callers check this first. A missing position is logged, while
// a missing runner or an unset template ends it quietly.
void BossBattleManager::Server_SpawnPortalInBossRoom() {
    std::shared_ptr<Maps::PositionInfo> at = FindPosition(PositionInfoKey::MapExitPortal);
    if (!at) {
        Logger::LogError(
            "BossBattleManager.SpawnPortalInBossRoom(): The key 'MapExitPortal' does not exist in "
            "bossRoomData.PositionsInfo!");
        return;
    }
    Logger::Log(loom::Format("BossBattleManager.SpawnPortalInBossRoom(): Spawning at {0}",
                             at->ShiftedPosition.ToString()));
    loom::net::NetworkRunner* net = runner();
    if (!net || exitPortal.empty()) return;
    const auto& props = GameContext::SessionProps();
    // Without a map id the portal is still spawned, but its destination is not set up.
    const std::optional<Common::Models::MapId> mapId = props ? props->GetMapId() : std::nullopt;
    loom::net::NetworkObject* spawned = net->Spawn(
        exitPortal, at->ShiftedPosition, loom::Quaternion::identity(), object()->inputAuthority(),
        [mapId, entry = _portalMapEntryData](loom::net::NetworkRunner&, loom::net::NetworkObject& spawned) {
            auto* portal = spawned.GetComponent<ExtractionPortal>();
            if (portal && mapId) portal->Server_SetupPortal(*mapId, entry);
        });
    // A room whose way out leads home ends the mission there: its portal
    // opens for all players at once, as the map's own exit does when the
    // generator places it; hidden and without targets it would never end.
    auto* portal = spawned ? spawned->GetComponent<ExtractionPortal>() : nullptr;
    if (portal && portal->toHomeSpace) portal->Server_OnPortalCreated();
}

// Authority only, like the portal, and with the same handling of a missing position, runner or
// template.
void BossBattleManager::Server_SpawnTeleportZone() {
    std::shared_ptr<Maps::PositionInfo> at = FindPosition(PositionInfoKey::BossRoomTeleportZone);
    if (!at) {
        Logger::LogError(
            "BossBattleManager.SpawnTeleportZone(): The key 'BossRoomTeleportZone' does not exist in "
            "bossRoomData.PositionsInfo!");
        return;
    }
    Logger::Log(loom::Format("BossBattleManager.SpawnTeleportZone(): Spawning at {0}",
                             at->ShiftedPosition.ToString()));
    loom::net::NetworkRunner* net = runner();
    if (!net || teleportZone.empty()) return;
    // An empty entry name is passed on as no value, so the zone can tell unset from set.
    std::optional<std::string> entry;
    if (!_teleportZoneEntryData.empty()) entry = _teleportZoneEntryData;
    net->Spawn(teleportZone, at->ShiftedPosition, loom::Quaternion::identity(), object()->inputAuthority(),
               [entry](loom::net::NetworkRunner&, loom::net::NetworkObject& spawned) {
                   if (auto* zone = spawned.GetComponent<TeleportZone>()) zone->OnBeforeSpawn(entry, nullptr);
               });
}

// Called by the authority after ExitBossBattle. A missing list and an empty one are logged
// separately; an unset chest template simply spawns nothing.
void BossBattleManager::Server_SpawnLootBox() {
    std::shared_ptr<Maps::PositionListInfo> boxes = FindPositionList(PositionInfoKey::LootBox);
    if (!boxes) {
        Logger::LogError(
            "BossBattleManager.Server_SpawnLootBox: PositionListsInfo does not contain key LootBox!");
        return;
    }
    if (!boxes->ShiftedPositions || boxes->ShiftedPositions->empty()) {
        Logger::LogError(
            "BossBattleManager.Server_SpawnLootBox: lootboxPositionListsInfo.ShiftedPositions.Count <= 0!");
        return;
    }
    loom::net::NetworkRunner* net = runner();
    // Only the first position is used: a list of four still gives one chest, at index 0.
    if (net && !rareChest.empty()) net->Spawn(rareChest, boxes->ShiftedPositions->front());
}

}  // namespace Quillmoor::Campaigns
