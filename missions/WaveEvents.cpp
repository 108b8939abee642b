/*
 * Carries out three kinds of wave event: starting a boss battle, offering weapons, and spawning
 * drills. Boss and drill events act on the server alone, while the weapon offer runs on any peer
 * with a local player and on a dedicated server. Settings arrive through Reflect as asset
 * references and names, CheckValues returns an empty string or the first problem found, and
 * Local_Execute resolves what it needs when the event fires. The drill event keeps its record of
 * live drills in the wave's runtime data, not in itself, and death callbacks remove entries from
 * it.
 */
#include "missions/WaveEvents.h"

#include <algorithm>
#include <any>
#include <memory>

#include "agents/AgentManager.h"
#include "agents/AgentSpawnData.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerManager.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/settings/ApplicationSettings.h"
#include "core/util/CommonUtilities.h"
#include "core/util/RNG.h"
#include "enemies/bosses/BossContent.h"
#include "enemies/bosses/TurretBossAttacks.h"
#include "enemies/components/CharacterBehavior.h"
#include "maps/model/Map.h"
#include "missions/DialogueBridges.h"
#include "missions/EnemyGenerator.h"
#include "missions/SetupSteps.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "ui/bars/WorldBars.h"
#include "weapons/controller/AgentWeaponController.h"

namespace Quillmoor::Missions {

using loom::Log;
using Maps::Models::GameContext;

// ---- the boss battle

Agents::CharacterAgent* BossBattleWaveEvent::SpawnBoss(EnemyGenerator* generator,
                                                       const std::string& bossTemplate,
                                                       loom::Vector3 spawnPosition) {
    // Builds the spawn request and leaves the boss's setup to a delegate that gets the network
    // object before it is spawned. Returns null when there is no spawner.
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner) return nullptr;
    // The resolver is a hook that may be unset. Without a template agent the override lookup below
    // is skipped and the boss gets the default targets.
    Agents::CharacterAgent* templateAgent =
        SetupBossStep::resolveBossAgent ? SetupBossStep::resolveBossAgent(bossTemplate) : nullptr;
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->SpawnPosition = spawnPosition;
    // The delegate holds plain pointers to the generator and the template agent, so both have to
    // be alive when it runs.
    request->OnBeforeSpawnedDelegate = [generator, templateAgent, spawnPosition](
                                           loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        // The position is set before the behavior check, so an object without a CharacterBehavior
        // is still placed.
        object.transform()->SetPosition(spawnPosition);
        auto* behavior = object.GetComponent<Enemies::CharacterBehavior>();
        if (!behavior) return;
        behavior->Server_TrySetBoolVariable("IsHostile", true);
        const Agents::AgentList* targets = &Agents::AgentManager::PlayerSideCats();
        if (generator && templateAgent) {
            // Overrides are keyed by the template agent and not by the spawned boss, which has no
            // entry of its own. Three outcomes follow: no entry gives the player-side list, a
            // filled entry replaces it, and an empty entry leaves TargetAgents untouched.
            auto it = generator->overrideEnemyTargetAgents.find(templateAgent);
            if (it != generator->overrideEnemyTargetAgents.end()) {
                // An entry without agents leaves the tree's own targets.
                if (it->second.empty()) return;
                targets = &it->second;
            }
        }
        if (Agents::AgentList* variable = behavior->Server_TryGetAgentListVariable("TargetAgents"))
            *variable = *targets;
    };
    return spawner->SpawnCharacter(bossTemplate, request);
}

void BossBattleWaveEvent::Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator* generator,
                                        Maps::WaveData&) {
    // The boss is spawned by the server alone; on other peers the event does nothing.
    if (!runner || !runner->isServer()) return;
    // Resolved on first use and then kept, so data that is already set is not looked up again.
    if (!_bossCharacterData && !_bossCharacterDataAsset.empty())
        _bossCharacterData = _bossCharacterDataAsset.Get();
    IBossBattleManager* battle = IBossBattleManager::Current;
    Agents::CharacterAgent* templateAgent =
        SetupBossStep::resolveBossAgent ? SetupBossStep::resolveBossAgent(_bossCharacterAgent) : nullptr;
    // The battle has to be initialised before the boss is spawned and triggered after it. Without
    // a manager the error is logged and the boss still appears, with no battle around it.
    if (battle)
        battle->InitWaveBattle(_bossCharacterData, templateAgent, _bossCutscene, _fairyGUIBossCutscene,
                               _cutsceneDuration);
    else
        Log::Error("BossBattleWaveEvent.Local_Execute: the mission scene has no BossBattleManager.");
    // The popup takes the place of an introduction, so either kind of cutscene suppresses it.
    if (_bossCutscene.empty() && !_fairyGUIBossCutscene) {
        ShowWarningPopupEvent warning;
        warning.Content =
            Localization::LocalizationData::GetLocaleString("MissionLocalization", "BossComingText");
        warning.Duration = 3.0f;
        if (IMessageHub* hub = RoundHub()) hub->Publish(warning);
    }
    loom::Vector3 position;
    bossSpawnMethod.GetSpawnPosition(position);
    // The cast gives null for another kind of generator, and SpawnBoss then uses the default
    // targets.
    SpawnBoss(dynamic_cast<EnemyGenerator*>(generator), _bossCharacterAgent, position);
    if (battle) battle->TriggerBossBattle();
}

// ---- the weapon offer

std::vector<const BaseWeaponSO*> SelectWeaponWaveEvent::Options(
    const std::vector<const BaseWeaponSO*>& owned, uint16_t primary, uint16_t augment, bool firstSelection,
    const std::function<void(std::vector<const BaseWeaponSO*>&)>& shuffle) const {
    // Builds the offer in two stages: a pool of the owned weapons topped up with others to
    // kPoolSize, then the first WEAPON_OPTION_COUNT suitable entries of that pool. Owned weapons
    // therefore always get into the pool, but not necessarily into the offer.
    std::vector<const BaseWeaponSO*> pool = owned;
    std::vector<const BaseWeaponSO*> others;
    for (const BaseWeaponSO* weapon : _weaponSOList) {
        if (!weapon) continue;
        const bool isOwned = std::any_of(owned.begin(), owned.end(), [weapon](const BaseWeaponSO* o) {
            // Weapons are matched by ID and not by pointer, cut to 16 bits like the primary and
            // augment IDs they are compared with later.
            return o && static_cast<uint16_t>(o->baseWeaponID) == static_cast<uint16_t>(weapon->baseWeaponID);
        });
        if (!isOwned) others.push_back(weapon);
    }
    if (shuffle) shuffle(others);
    // Signed arithmetic matters here: with more owned weapons than the pool holds, the difference
    // is negative and becomes 0, where an unsigned one would wrap to a huge number. A pool size of
    // 6 with 2 owned would leave room for 4 others.
    const auto room = std::max<int64_t>(0, kPoolSize - static_cast<int64_t>(owned.size()));
    for (int64_t i = 0; i < room && i < static_cast<int64_t>(others.size()); ++i)
        pool.push_back(others[static_cast<size_t>(i)]);
    // The first shuffle decides which other weapons get in, this one decides the order. Without it
    // the owned weapons would stand at the front and be offered first.
    if (shuffle) shuffle(pool);
    std::vector<const BaseWeaponSO*> options;
    for (const BaseWeaponSO* weapon : pool) {
        if (!weapon) continue;
        const auto id = static_cast<uint16_t>(weapon->baseWeaponID);
        // Weapons already in use are passed over, except at the first selection. They have still
        // taken up places in the pool, so the offer can come out shorter than WEAPON_OPTION_COUNT.
        if (!firstSelection && (id == primary || id == augment)) continue;
        options.push_back(weapon);
        if (static_cast<int32_t>(options.size()) >= WEAPON_OPTION_COUNT) break;
    }
    return options;
}

void SelectWeaponWaveEvent::Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator*,
                                          Maps::WaveData&) {
    Agents::Agent* local =
        Agents::PlayerManager::HasInstance() ? Agents::PlayerManager::Instance()->LocalPlayer.Get() : nullptr;
    // A dedicated server arms nobody of its own, yet its weapon states draw
    // and send every player's offer: it offers from the list alone. Any
    // other peer with nobody to arm offers nothing.
    const bool server =
        !local && runner && runner->isServer() && Settings::ApplicationSettings::IsDedicatedServer();
    if (!local && !server) return;
    // Turns the named references into pointers once: a list that already has entries is left
    // alone. A weapon that is not loaded is skipped with a warning, and a list that stays empty is
    // tried again at the next event.
    auto fill = [](std::vector<const BaseWeaponSO*>& list, const std::vector<AssetRef<BaseWeaponSO>>& named) {
        if (!list.empty()) return;
        for (const auto& ref : named)
            if (const BaseWeaponSO* weapon = ref.Get())
                list.push_back(weapon);
            else
                Log::Warning("SelectWeaponWaveEvent: the weapon '" + ref.key() + "' is not loaded.");
    };
    fill(_weaponSOList, _weaponAssets);
    fill(_debugWeaponSOList, _debugWeaponAssets);
    std::vector<const BaseWeaponSO*> owned;
    Networking::RoomPlayer* roomPlayer = nullptr;
    AgentDataManager* data = AgentDataManager::Instance();
    // Owned weapons are known only for a local player with a room entry. ID 0 and IDs the data
    // manager does not know are left out; in all other cases owned stays empty and the pool is
    // filled from the list alone.
    if (local && Networking::Session::HasInstance() &&
        Networking::Session::Instance()->TryGetLocalRoomPlayer(roomPlayer) && roomPlayer && data)
        for (int32_t id : roomPlayer->MissionWeapons())
            if (id != 0)
                if (const BaseWeaponSO* weapon = data->GetBaseWeaponSO(id)) owned.push_back(weapon);
    uint16_t primary = 0;
    uint16_t augment = 0;
    if (auto* weapons = local ? local->GetComponent<Weapons::AgentWeaponController>() : nullptr) {
        // An unset primary ID becomes 0, which excludes nothing unless a weapon has the ID 0.
        primary = weapons->Network_PrimaryWeaponID().value_or(0);
        augment = weapons->Network_AugmentSkillWeaponID();
    }
    // The server's one offer serves players holding different weapons: it
    // skips none of them.
    bool first = server;
    // Only a known count of exactly 0 makes this the first selection. If the hook is unset or has
    // no count, the offer is treated as a later one and skips the weapons in use.
    if (local && localWeaponSelectionCount) {
        const auto count = localWeaponSelectionCount(Agents::PlayerManager::Instance()->LocalPlayerRef);
        first = count.has_value() && *count == 0;
    }
    // The debug list is offered as it stands: not shuffled, not filtered by the weapons in use,
    // and not cut to WEAPON_OPTION_COUNT.
    std::vector<const BaseWeaponSO*> options =
        _useDebugListOnly
            ? _debugWeaponSOList
            : Options(owned, primary, augment, first, [](std::vector<const BaseWeaponSO*>& list) {
                  Common::Services::RNG::ENGINE_RANDOM_Shuffle(list);
              });
    // A short offer is only warned about and still goes out. The size has to be read here, before
    // the list is moved into the event.
    if (static_cast<int32_t>(options.size()) < WEAPON_OPTION_COUNT)
        Log::Warning(
            loom::Format("Weapon Option Count ({0}) is less than {1}!", options.size(), WEAPON_OPTION_COUNT));
    if (IMessageHub* hub = RoundHub()) hub->Publish(EnterWeaponSelectionEvent(std::move(options)));
}

// Looks at the resolved pointers; the names they come from are checked by CheckValues.
void SelectWeaponWaveEvent::OnValidate() {
    for (const BaseWeaponSO* weapon : _weaponSOList)
        if (!weapon) Log::Warning("SelectWeaponWaveEvent: a weapon of the list is missing.");
}

// ---- the drills

void SpawnDrillerWaveEvent::Local_Execute(loom::net::NetworkRunner* runner, Maps::IWaveGenerator* generator,
                                          Maps::WaveData&) {
    if (!runner || !runner->isServer()) return;
    // The cast is needed to reach the wave's runtime data, where the drill records live; without
    // it there is nowhere to track drills and none are spawned.
    auto* enemies = dynamic_cast<EnemyGenerator*>(generator);
    if (!enemies || !enemies->server_waveRuntimeData) return;
    auto& table = enemies->server_waveRuntimeData->EventRuntimeData;
    auto it = table.find(RuntimeData::Key);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an entry
    // of another type is replaced by a fresh record. The stored type must be exactly
    // shared_ptr<RuntimeData> for later lookups to find it. Drill events that run on the same
    // table share one record and so avoid each other's positions.
    if (it == table.end() || !std::any_cast<std::shared_ptr<RuntimeData>>(&it->second))
        it = table.insert_or_assign(RuntimeData::Key, std::make_shared<RuntimeData>()).first;
    Server_Execute(**std::any_cast<std::shared_ptr<RuntimeData>>(&it->second));
}

void SpawnDrillerWaveEvent::Server_Execute(RuntimeData& runtimeData) {
    Log::Info("SpawnDrillerWaveEvent.Server_Execute");
    for (int32_t i = 0; i < _numberOfDrills; ++i) {
        loom::Vector3 position;
        // Stops the whole batch at the first drill without a position, since the next one would
        // face the same list.
        if (!TryGetRandomAvailableDrillSpawnPosition(runtimeData, position)) return;
        TrySpawnDrillAtPosition(runtimeData, position);
    }
}

bool SpawnDrillerWaveEvent::TryGetRandomAvailableDrillSpawnPosition(const RuntimeData& runtimeData,
                                                                    loom::Vector3& spawnPosition) const {
    spawnPosition = {};
    const Maps::Map* map = GameContext::CurrentMap();
    // The default iterator is a mere placeholder for a missing map. It must not be compared with
    // anything, which is why the check below tests the map first.
    auto it = map ? map->PositionListsInfo.find(_drillerSpawnPositionsKey)
                  : decltype(map->PositionListsInfo)::const_iterator{};
    if (!map || it == map->PositionListsInfo.end() || !it->second) {
        Log::Error("SpawnDrillerWaveEvent.TryGetRandomAvailableDrillSpawnPosition: MissionID " +
                   GameContext::CurrentMissionId() + " PositionListsInfo does not have key " +
                   _drillerSpawnPositionsKey + "! Unable to spawn drill! Ignoring...");
        return false;
    }
    const std::vector<loom::Vector3>& positions = it->second->Positions;
    if (positions.empty()) {
        Log::Error(
            "SpawnDrillerWaveEvent.TryGetRandomAvailableDrillSpawnPosition: no drill spawn positions "
            "available!");
        return false;
    }
    // One drill per position: with 4 positions and 4 living drills nothing is drawn. This is an
    // expected state, so it is logged as information and not as an error.
    if (runtimeData.SpawnedDrills.size() >= positions.size()) {
        Log::Info(loom::Format(
            "SpawnDrillerWaveEvent.TryGetRandomAvailableDrillSpawnPosition: Max drill count ({0}) reached!",
            positions.size()));
        return false;
    }
    // The bound is inclusive, so there are kMaxRetry + 1 draws. A free position can still be
    // missed: with 3 of 4 taken, each draw has a one in four chance of hitting it. The bound also
    // ends the loop when the list repeats a position and fewer places exist than its size
    // suggests.
    for (int32_t attempt = 0; attempt <= kMaxRetry; ++attempt) {
        const loom::Vector3 candidate =
            positions[static_cast<size_t>(loom::Random::Range(0, static_cast<int32_t>(positions.size())))];
        const bool taken = std::any_of(runtimeData.SpawnedDrills.begin(), runtimeData.SpawnedDrills.end(),
                                       [candidate](const SpawnedDrillData& d) {
                                           // Compares squared lengths: below 1e-10 means closer
                                           // than 1e-5 units, which counts as the same position.
                                           return (d.SpawnPosition - candidate).sqrMagnitude() < 1e-10f;
                                       });
        if (!taken) {
            spawnPosition = candidate;
            return true;
        }
    }
    Log::Error(loom::Format("SpawnDrillerWaveEvent.TryGetRandomAvailableDrillSpawnPosition: Max retry ({0})!",
                            kMaxRetry));
    return false;
}

bool SpawnDrillerWaveEvent::TrySpawnDrillAtPosition(RuntimeData& runtimeData, loom::Vector3 spawnPosition) {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    // The counter only goes up, so an ID is not given out again after its drill dies, and a
    // callback cannot remove a newer drill's record.
    const int32_t id = ++runtimeData.AccumulatedDrillCount;
    auto parameters = std::make_shared<Agents::CharacterBehaviorSpawnParameters>();
    parameters->WithAutoStartBehaviorTree(true);
    auto request = std::make_shared<Agents::AgentSpawnData>();
    request->WithSpawnPosition(spawnPosition)
        .WithBehaviorTreeParameters(parameters)
        .WithOtherParameter("SpawnWallsOnSpawned", true);
    // Copied to a local so that the delegate carries the value and does not depend on this event
    // object.
    const float duration = _drillSelfDestructCountdownDuration;
    request->OnBeforeSpawnedDelegate = [duration](loom::net::NetworkRunner&,
                                                  loom::net::NetworkObject& object) {
        auto* bar = object.gameObject()->GetComponentInChildren<SelfDestructBar>();
        if (!bar) {
            Log::Error("RIK_PCEE does not have SelfDestructBar in children!");
            return;
        }
        bar->OnBeforeSpawn(true, duration);
    };
    // The record outlives this call: the drill dies in a later tick.
    RuntimeData* record = &runtimeData;
    request->Server_OnAgentDeadCallback = [record, id](Agents::Agent*) {
        auto& drills = record->SpawnedDrills;
        // Searched by ID because erasing moves the later records to other indices. If the record
        // is already gone, nothing is erased.
        auto found = std::find_if(drills.begin(), drills.end(),
                                  [id](const SpawnedDrillData& d) { return d.Id == id; });
        // Removing the record also frees its position for a later drill.
        if (found != drills.end()) drills.erase(found);
        Log::Info(loom::Format("SpawnDrillerWaveEvent: drill {0} destroyed.", id));
    };
    Agents::CharacterAgent* drill = spawner ? spawner->SpawnCharacter(_drillPrefab, request) : nullptr;
    // The position is recorded here, so the next drill of the same batch already finds it taken.
    runtimeData.SpawnedDrills.push_back(SpawnedDrillData{id, spawnPosition});
    // The beam starts over in its countdown look.
    if (auto* attack = drill ? drill->GetComponent<Enemies::RIK_PCEE_Attack>() : nullptr)
        if (loom::animation::Animator* beam = attack->LightBeamAnimator()) {
            beam->ResetTrigger(Enemies::DrillSelfDestructIdleTrigger);
            beam->SetTrigger(Enemies::DrillSelfDestructIdleTrigger);
        }
    return drill != nullptr;
}

// Logs problems without refusing the values, and its limits are looser than those of CheckValues:
// a countdown of 0.5 passes here but is turned down there.
void SpawnDrillerWaveEvent::OnValidate() {
    if (_drillPrefab.empty()) Log::Error("SpawnDrillerWaveEvent: _drillPrefab is missing!");
    if (_drillSelfDestructCountdownDuration <= 0.0f) Log::Error("_drillSelfDestructCountdownDuration <= 0!");
    if (_drillerSpawnPositionsKey.empty()) Log::Error("_drillerSpawnPositionsKey is null or empty!");
}

// ---- definitions

void BossBattleWaveEvent::Reflect(Fields<BossBattleWaveEvent>& f) {
    // The name _bossCharacterData is bound to the asset reference and not to the pointer of that
    // name, which Local_Execute fills from it.
    f.Add("bossSpawnMethod", &BossBattleWaveEvent::bossSpawnMethod)
        .Add("_bossCharacterData", &BossBattleWaveEvent::_bossCharacterDataAsset)
        .Add("_bossCharacterAgent", &BossBattleWaveEvent::_bossCharacterAgent)
        .Add("_bossCutscene", &BossBattleWaveEvent::_bossCutscene)
        .Add("_fairyGUIBossCutscene", &BossBattleWaveEvent::_fairyGUIBossCutscene)
        .Add("_cutsceneDuration", &BossBattleWaveEvent::_cutsceneDuration);
}

// An empty result means the values are acceptable; otherwise the first problem found is returned
// and the rest go unchecked.
std::string BossBattleWaveEvent::CheckValues() const {
    if (_bossCharacterAgent.empty()) return "_bossCharacterAgent names no template";
    if (!loom::TemplateRegistry::Instance().Has(_bossCharacterAgent))
        return "unknown boss template '" + _bossCharacterAgent + "'";
    // Written as a negated range so that NaN is refused as well, since it fails both comparisons.
    // Exactly 0 and exactly 60 are accepted.
    if (!(_cutsceneDuration >= 0.0f && _cutsceneDuration <= 60.0f))
        return "_cutsceneDuration is not within 0 to 60 s";
    return {};
}

void SelectWeaponWaveEvent::Reflect(Fields<SelectWeaponWaveEvent>& f) {
    // Both list names are bound to the references; the pointer lists with similar names are filled
    // when the event runs.
    f.Add("_weaponSOList", &SelectWeaponWaveEvent::_weaponAssets)
        .Add("_useDebugListOnly", &SelectWeaponWaveEvent::_useDebugListOnly)
        .Add("_debugWeaponSOList", &SelectWeaponWaveEvent::_debugWeaponAssets);
}

std::string SelectWeaponWaveEvent::CheckValues() const {
    for (const auto* list : {&_weaponAssets, &_debugWeaponAssets}) {
        // Exactly 64 entries still pass, and so does an empty list. Whether a named weapon is
        // loaded is not tested here but when the event runs.
        if (list->size() > 64) return "more than 64 weapons in a list";
        for (const auto& ref : *list)
            if (ref.empty()) return "a weapon of a list is unnamed";
    }
    return {};
}

void SpawnDrillerWaveEvent::Reflect(Fields<SpawnDrillerWaveEvent>& f) {
    f.Add("_numberOfDrills", &SpawnDrillerWaveEvent::_numberOfDrills)
        .Add("_drillPrefab", &SpawnDrillerWaveEvent::_drillPrefab)
        .Add("_drillSelfDestructCountdownDuration",
             &SpawnDrillerWaveEvent::_drillSelfDestructCountdownDuration)
        .Add("_drillerSpawnPositionsKey", &SpawnDrillerWaveEvent::_drillerSpawnPositionsKey);
}

std::string SpawnDrillerWaveEvent::CheckValues() const {
    // The upper limit also bounds the loop in Server_Execute, which makes one spawn attempt for
    // each drill.
    if (_numberOfDrills < 1 || _numberOfDrills > 32)
        return "_numberOfDrills is " + std::to_string(_numberOfDrills) + ", not within 1 to 32";
    if (_drillPrefab.empty() || !loom::TemplateRegistry::Instance().Has(_drillPrefab))
        return "unknown drill template '" + _drillPrefab + "'";
    // The same negated form as for the cutscene, so NaN is refused here too.
    if (!(_drillSelfDestructCountdownDuration >= 1.0f && _drillSelfDestructCountdownDuration <= 3600.0f))
        return "_drillSelfDestructCountdownDuration is not within 1 to 3600 s";
    if (_drillerSpawnPositionsKey.empty()) return "_drillerSpawnPositionsKey names no list";
    return {};
}

// The strings are the names the kinds are registered under. They do not follow the class names by
// themselves, so renaming a class leaves them as they are.
void RegisterWaveEventKinds() {
    Maps::WaveEventKinds::RegisterReflected<BossBattleWaveEvent>("BossBattleWaveEvent");
    Maps::WaveEventKinds::RegisterReflected<SelectWeaponWaveEvent>("SelectWeaponWaveEvent");
    Maps::WaveEventKinds::RegisterReflected<SpawnDrillerWaveEvent>("SpawnDrillerWaveEvent");
}

}  // namespace Quillmoor::Missions
