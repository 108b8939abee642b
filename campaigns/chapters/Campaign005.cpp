/*
 * Runs a chapter that leads from training dummies through a boss attack and a lesson about eating
 * fruit to a boss fight behind a portal. Messages named "Campaign005" start each step in
 * OnMessage, and SendCampaign005 reports milestones such as the dummies' or the boss's death back
 * on the same channel. Spawned sets up the dummies, the projectile spawner and the event handlers.
 * FixedUpdateNetwork drives the projectiles, tops up map resources and heals the dummies. The
 * portal routines move the players while the screen is covered, and the boss's health is carried
 * over from one attempt to the next.
 */
#include "campaigns/chapters/Campaign005.h"

#include <cmath>

#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentSpawnData.h"
#include "agents/AgentStateTypes.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/Factions.h"
#include "agents/IHealth.h"
#include "agents/NetworkGlobal.h"
#include "campaigns/chapters/Campaign005TeleportPortal.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ProjectileSpawnerStore.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CampaignEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/services/Logger.h"
#include "core/services/ObjectPool.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "core/util/CommonUtilities.h"
#include "enemies/components/CharacterBehavior.h"
#include "enemies/components/CharacterHealth.h"
#include "inventory/InventoryEvents.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/tiles/ResourceDataSO.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "missions/NetGameManager.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/QuestJournal.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"
#include "platform/tilemap/Grid.h"
#include "ui/camera/VirtualCamera.h"
#include "weapons/services/ProjectileBuilder.h"

namespace Quillmoor::Campaigns {

namespace {
// A device moves its own cat; a dedicated server, which holds none, every
// player's, so that the whole team goes through the portal and comes back
// after a fall together.
void TriggerLocal(Agents::EAgentFSMEvent event) {
    // Players that are null or have no state machine are skipped, so one of them does not keep the
    // event from the others.
    for (Agents::Agent* player : ChapterFrame::PlayersConcerned())
        if (Agents::AgentFSM* fsm = player ? player->GetAgentFSM() : nullptr)
            fsm->Network_TriggerEvent(event);
}
void MoveLocalPlayer(loom::Vector3 to) {
    for (Agents::Agent* player : ChapterFrame::PlayersConcerned()) {
        if (!player) continue;
        // Goes through the network transform where there is one, which takes x and y alone.
        // Without it the position is set directly, z included.
        if (auto* moved = player->GetComponent<loom::net::NetworkTransform>())
            moved->Teleport(loom::Vector2{to.x, to.y});
        else
            player->transform()->SetPosition(to);
    }
}
// Gives the name under which the spawner is asked for a character: the network template's name if
// it has one, else the game object's. The agent must not be null; both callers test their prefab
// first.
std::string TemplateName(const Agents::CharacterAgent* agent) {
    const loom::net::NetworkObject* object = agent->object();
    return object && !object->templateName().empty() ? object->templateName() : agent->gameObject()->name();
}
}  // namespace

// Uses the channel that OnMessage also listens to. The parameters sent from this class match none
// of the cases there, so a message that came back would be logged and do nothing more. A new
// parameter should keep to that.
void Campaign005::SendCampaign005(const char* parameter) {
    if (loom::dialogue::MessageSystem* messages = ChapterFrame::Messages())
        messages->Send(loom::dialogue::MessageSender(ChapterFrame::LocalPlayer()), "Campaign005", parameter);
}

// The keys are those of the saved scene data. Some fill a reference or template that
// ResolveSceneReferences still has to turn into a pointer, as "_trainingDummyPrefab" does; others,
// such as "_zoomSize", go straight into the field that is used.
void Campaign005::Reflect(loom::Fields<Campaign005>& f) {
    f.Add("_catCharacterSO", &Campaign005::_catCharacterSOReference)
        .Add("_primaryWeaponSO", &Campaign005::_primaryWeaponSOReference)
        .Add("_augmentSkillWeaponSO", &Campaign005::_augmentSkillWeaponSOReference)
        .Add("_zoomDuration", &Campaign005::_zoomDuration)
        .Add("_zoomSize", &Campaign005::_zoomSize)
        .Add("_trainingDummySpawnPositions", &Campaign005::_trainingDummySpawnPositions)
        .Add("_trainingDummyPrefab", &Campaign005::_trainingDummyTemplate)
        .Add("_trainingDummyRefillHPInterval", &Campaign005::_trainingDummyRefillHPInterval)
        .Add("_targetShootCountToShowHint", &Campaign005::_targetShootCountToShowHint)
        .Add("_squirmKingLobProjectile", &Campaign005::_squirmKingLobProjectileReference)
        .Add("_squirmKingLobProjectileSpawnPosition", &Campaign005::_squirmKingLobProjectileSpawnPosition)
        .Add("_lobProjectileCount", &Campaign005::_lobProjectileCount)
        .Add("_lobProjectileInterval", &Campaign005::_lobProjectileInterval)
        .Add("_disableUseItemDebuff", &Campaign005::_disableUseItemDebuffReference)
        .Add("_fruitResource", &Campaign005::_fruitResourceReference)
        .Add("_squirmKingPrefab", &Campaign005::_squirmKingTemplate)
        .Add("_squirmKingSpawnPosition", &Campaign005::_squirmKingSpawnPosition)
        .Add("_teleportPortalPrefab", &Campaign005::_teleportPortalPrefab)
        .Add("_portalSpawnPosition", &Campaign005::_portalSpawnPosition)
        .Add("_teleportTargetPosition", &Campaign005::_teleportTargetPosition)
        .Add("_respawnPosition", &Campaign005::_respawnPosition)
        .Add("_teleportOutObjectPool", &Campaign005::_teleportOutObjectPool)
        .Add("_teleportInObjectPool", &Campaign005::_teleportInObjectPool)
        .Add("_teleportEffectDuration", &Campaign005::_teleportEffectDuration)
        .Add("_fadeToBlackDuration", &Campaign005::_fadeToBlackDuration)
        .Add("_playerFadeDuration", &Campaign005::_playerFadeDuration)
        .Add("_playerDeathAnimationDuration", &Campaign005::_playerDeathAnimationDuration)
        .Add("_fruitResourcePrefab", &Campaign005::_fruitResourcePrefab)
        .Add("_fruitSpawnPosition", &Campaign005::_fruitSpawnPosition)
        .Add("_mapResourcePrefabs", &Campaign005::_mapResourcePrefabs)
        .Add("_mapResourceSpawnPositions", &Campaign005::_mapResourceSpawnPositions)
        .Add("_maxMapResources", &Campaign005::_maxMapResources)
        .Add("_mapResourceSpawnInterval", &Campaign005::_mapResourceSpawnInterval);
}

// Covers the assets and the two character templates. The portal, the fruit and the map resources
// are not here because they stay template names until they are spawned.
void Campaign005::ResolveSceneReferences() {
    ChapterFrame::Resolve(_catCharacterSO, _catCharacterSOReference);
    ChapterFrame::Resolve(_primaryWeaponSO, _primaryWeaponSOReference);
    ChapterFrame::Resolve(_augmentSkillWeaponSO, _augmentSkillWeaponSOReference);
    ChapterFrame::Resolve(_disableUseItemDebuff, _disableUseItemDebuffReference);
    ChapterFrame::Resolve(_fruitResource, _fruitResourceReference);
    ChapterFrame::Resolve(_trainingDummyPrefab, *gameObject(), _trainingDummyTemplate);
    ChapterFrame::Resolve(_squirmKingPrefab, *gameObject(), _squirmKingTemplate);
}

std::vector<std::string> Campaign005::OnValidate() {
    // The checks at the end read the resolved pointers, so the references have to be turned into
    // pointers first, as in Spawned.
    ResolveSceneReferences();
    std::vector<std::string> failures;
    const std::string path = CommonUtilities::GetParentGameObjectNameRecursively(gameObject());
    // A failed check is both asserted on the object and added to the returned list, with the
    // object's path in front so that the reader can find it in the scene.
    auto check = [&](bool holds, const std::string& message) {
        CommonUtilities::AssertIsTrue(gameObject(), holds, message);
        if (!holds) failures.push_back(path + ": " + message);
    };
    check(!_trainingDummySpawnPositions.empty(), "_trainingDummySpawnPositions.Count <= 0!");
    const std::pair<const loom::Vector3*, const char*> positions[] = {
        {&_squirmKingLobProjectileSpawnPosition, "_squirmKingLobProjectileSpawnPosition"},
        {&_fruitSpawnPosition, "_fruitSpawnPosition"},
        {&_portalSpawnPosition, "_portalSpawnPosition"},
        {&_teleportTargetPosition, "_teleportTargetPosition"},
        {&_respawnPosition, "_respawnPosition"},
        {&_squirmKingSpawnPosition, "_squirmKingSpawnPosition"},
    };
    // A position at the origin counts as not set. The limit is on the squared length, so a vector
    // shorter than about 0.00001 fails, and none of these points can be placed at (0, 0, 0) on
    // purpose.
    for (const auto& [at, name] : positions)
        check(at->sqrMagnitude() >= 1e-10f, std::string(name) + " == (0, 0, 0)!");
    check(!_mapResourcePrefabs.empty(), "_mapResourcePrefabs.Count > 0");
    check(!_mapResourceSpawnPositions.empty(), "_mapResourceSpawnPositions.Count > 0");
    // The fourth entry, the character skill, is null here as in the loadouts below: this chapter
    // equips a cat and two weapons.
    for (std::string& line : ChapterFrame::CheckConfiguration(
             gameObject(), {_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr}))
        failures.push_back(std::move(line));
    return failures;
}

// Prepares the whole chapter before any message can start a step: references first, then dummies
// and projectile spawner, and then the message and event handlers that rely on them.
void Campaign005::Spawned() {
    ResolveSceneReferences();
    if (loom::Scene* scene = gameObject()->scene())
        _missionManager = scene->FindFirstObjectOfType<Missions::MissionManager>();
    if (!_missionManager) Logger::LogError("Campaign005: Cannot find MissionManager!");
    SpawnTrainingDummies();
    _areTrainingDummiesActivated = false;
    // Without a runner the intervals are worked out at 60 ticks a second, so they still have a
    // usable value.
    const int32_t rate = runner() ? runner()->tickRate() : 60;
    // Rounds up, so that an interval is not shorter than the seconds that were set: at 60 ticks a
    // second, 0.5 seconds gives 30 ticks and 0.51 seconds gives 31.
    _trainingDummyRefillHPIntervalTicks =
        static_cast<int32_t>(std::ceil(static_cast<double>(_trainingDummyRefillHPInterval) * rate));
    _mapResourceSpawnIntervalTicks =
        static_cast<int32_t>(std::ceil(static_cast<double>(_mapResourceSpawnInterval) * rate));
    // An empty value means that no fight has been broken off yet, and SpawnSquirmKing then leaves
    // the boss at the health it spawns with.
    _squirmKingLastHP.reset();
    StartProjectileSpawner();
    _messages.Register(this, {{"Common", nullptr}, {"Campaign005", nullptr}});
    if (auto* hub = MessageHubSingleton::Instance()) {
        // The handlers capture a bare this and read the loadout when the event comes, not now.
        // Their tokens go into _tokenList so that Despawned can end them.
        _tokenList.push_back(hub->Subscribe<Missions::NetGameManager_OnBeforeTeleportPlayers>([this] {
            ChapterFrame::EquipLocalPlayer(
                {_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr});
        }));
        // A dedicated server has no game view: it equips every player's cat
        // as it comes and once more when the round has loaded.
        ChapterFrame::EquipPlayersWithoutLocalPlayerFromTheirSpawn(_tokenList, [this] {
            return ChapterLoadout{_catCharacterSO, _primaryWeaponSO, _augmentSkillWeaponSO, nullptr};
        });
        _tokenList.push_back(
            hub->Subscribe<GameViewCreatedEvent>([] { ViewHelper::AddPopup(EViewLogicID::GameTutorial); }));
        _tokenList.push_back(hub->Subscribe<Agents::AttackPressedEvent>([this] { OnAttackPressed(); }));
        _tokenList.push_back(hub->Subscribe<ConsumedItemEvent>(
            [this](const ConsumedItemEvent& e) { OnConsumedItem(e.ItemDataSO); }));
        // There a player's eating reaches the chapter as the use the server
        // applied; a device hears its own player's from its inventory.
        _tokenList.push_back(hub->Subscribe<ItemUsedServerEvent>([this](const ItemUsedServerEvent& e) {
            if (!ChapterFrame::LocalPlayer()) OnServerAppliedItemUse(e.ItemID);
        }));
    }
    CatCharacterSO = _catCharacterSO;
    // The first resources are placed from a routine because the map may not be ready to place
    // objects yet.
    StartCoroutine(FirstTopUp(), "Campaign005.FirstTopUp");
    PublishOnDevice(Camp005_StartCampaign{});
}

void Campaign005::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    NetworkBehaviour::Despawned(runner, hasState);
    // The handlers point at this chapter, so they must be gone before it is.
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    _messages.Release(this);
}

// Two channels arrive here: "Common", of which just "MissionStarted" matters, and "Campaign005",
// whose parameter picks a step. Everything is logged, even what is then ignored.
void Campaign005::OnMessage(const loom::dialogue::MessageArgs& args) {
    Logger::Log("Campaign005.OnMessage: " + args.message + ": " + args.parameter);
    if (!IsSpawned()) return;
    if (args.message == "Common") {
        if (args.parameter != "MissionStarted") return;
        Logger::Log("Campaign005: Start Campaign");
        // Kept for EndChapter, which hands it to the finish event.
        _startTime = loom::Time::time();
        Logger::Log("Campaign005.AddDisableUseItemDebuff");
        // The debuff stays on the players until "AllowEatFruit" takes it off, so the item's use
        // waits for the lesson.
        ChapterFrame::SetBuffOnPlayersConcerned(_disableUseItemDebuff, true);
        return;
    }
    if (args.message != "Campaign005") return;
    if (args.parameter == "ActivateTrainingDummies") {
        PublishOnDevice(Camp005_StartTrainingDummy{});
        ActivateTrainingDummies();
    } else if (args.parameter == "SquirmKingAttack") {
        PublishOnDevice(Camp005_StartSquirmKingAttack{});
        StartCoroutine(LobAttack(), "Campaign005.SquirmKingAttack");
    } else if (args.parameter == "SpawnPortal") {
        PublishOnDevice(Camp005_SpawnPortal{});
        Logger::Log("Campaign005.SpawnPortal");
        const loom::Handle<Campaign005> self(this);
        // The portal is remembered because RestartBossFight arms it again after a fall. The
        // callback holds a handle, since the portal could outlive the chapter.
        _portalInstance = SpawnArmedPortal(_portalSpawnPosition, [self] {
            if (Campaign005* chapter = self.Get())
                chapter->StartCoroutine(chapter->TeleportToBoss(), "Campaign005.Teleport");
        });
    } else if (args.parameter == "RestartBossFight") {
        PublishOnDevice(Camp005_RestartBossFight{});
        StartCoroutine(RestartBossFight(), "Campaign005.Restart");
    } else if (args.parameter == "SpawnExitPortal") {
        PublishOnDevice(Camp005_SpawnExitPortal{});
        const loom::Handle<Campaign005> self(this);
        // Placed where the boss fell, which its death callback stores before it reports the
        // defeat. Unlike the first portal this one is not kept, as nothing comes back to it.
        SpawnArmedPortal(_squirmKingLastPosition, [self] {
            if (Campaign005* chapter = self.Get())
                chapter->StartCoroutine(chapter->EndChapter(), "Campaign005.End");
        });
    } else if (args.parameter == "SpawnFruit") {
        PublishOnDevice(Camp005_SpawnFruit{});
        SpawnFruit();
    } else if (args.parameter == "HighlightFruit") {
        PublishOnDevice(Camp005_HighlightFruit{});
        HighlightFruit();
    } else if (args.parameter == "AllowEatFruit") {
        PublishOnDevice(Camp005_AllowEatFruit{});
        // The tutorial is told before the debuff is lifted, so that it hears of the step before
        // the player can use the fruit.
        if (loom::dialogue::MessageSystem* messages = ChapterFrame::Messages())
            messages->Send(loom::dialogue::MessageSender(ChapterFrame::LocalPlayerTransform()), "Tutorial",
                           "UseItem");
        Logger::Log("Campaign005.RemoveDisableUseItemDebuff");
        ChapterFrame::SetBuffOnPlayersConcerned(_disableUseItemDebuff, false);
    }
}

namespace {
// The chapter's lob is no one's attack: every attribute reads 0.
class ZeroAttackStat final : public Core::Projectiles::IAttackStatGetter {
public:
    float GetAttackStat(EAttribute) const override { return 0.0f; }
};
std::string Text(loom::Vector3 v) {
    return loom::Format("({0}, {1}, {2})", v.x, v.y, v.z);
}
}  // namespace

// Gets the spawner on this object ready to fire without a weapon or an agent behind it. Parts that
// are already set are kept; the missing ones are filled in. Without a spawner the chapter goes on,
// and the boss's lobs are left out.
void Campaign005::StartProjectileSpawner() {
    if (!_projectileSpawner) _projectileSpawner = GetComponent<Core::Projectiles::ProjectileSpawner>();
    Core::Projectiles::ProjectileSpawner* spawner = _projectileSpawner;
    if (!spawner) return;
    if (!spawner->Store()) spawner->SetStore(GetComponent<Core::Projectiles::ProjectileSpawnerStore>());
    // The lob is the boss's: it hurts the players' side.
    if (!spawner->GetFaction()) {
        // An existing faction member on the object is used as it is. The enemy faction is given
        // just to one that is added here.
        auto* member = GetComponent<Agents::FactionMember>();
        if (!member) {
            member = gameObject()->AddComponent<Agents::FactionMember>();
            member->SetDesignTimeFaction(Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
        }
        spawner->SetFactionMember(member);
    }
    // Builds the projectile from its definition once. If the field is already filled, or the
    // definition is missing, it is left as it is, and LobAttack tests for null.
    if (!_squirmKingLobProjectile)
        if (const Core::Projectiles::ProjectileSO* definition = _squirmKingLobProjectileReference.Get())
            _squirmKingLobProjectile =
                Weapons::ProjectileBuilder(spawner, definition->GenerateProjectileProperties()).BuildPrefab();
    // Comes after the store, the faction and the prefab are in place. The chapter runs this
    // spawner by hand: later steps come from FixedUpdateNetwork and Render.
    spawner->OnSpawned();
    spawner->Local_SetAttackStatGetter(std::make_shared<ZeroAttackStat>());
}

// Falls back to the first player listed when none is alive, and to null when there are no players
// at all.
Agents::Agent* Campaign005::LobTarget() {
    // A device's own cat; a dedicated server, which has none, aims at the
    // first player whose cat stands (else the first listed).
    const std::vector<Agents::Agent*> players = ChapterFrame::PlayersConcerned();
    for (Agents::Agent* player : players)
        if (player && player->GetHealth() && !player->GetHealth()->IsDead()) return player;
    return players.empty() ? nullptr : players.front();
}

// Fires a series of lobs at one spot. The target position is read once before the loop, so every
// lob goes to where the player stood at the start, and a player who moves away is not followed.
loom::Routine Campaign005::LobAttack() {
    Agents::Agent* player = LobTarget();
    // With no player to aim at, the lobs go to the origin.
    const loom::Vector3 destination = player ? player->transform()->position() : loom::Vector3{};
    const std::string projectile =
        _squirmKingLobProjectile ? _squirmKingLobProjectile->gameObject()->name() : "null";
    Logger::Log(loom::Format("Campaign005.SquirmKingAttack: Spawning {0} from {1}, destination: {2}",
                             projectile, Text(_squirmKingLobProjectileSpawnPosition), Text(destination)));
    for (int32_t i = 0; i < _lobProjectileCount; ++i) {
        // Tested inside the loop, so that without a projectile the routine still lasts as long as
        // the attack would have.
        if (_projectileSpawner && _squirmKingLobProjectile) {
            Core::Projectiles::FireParameters parameters;
            parameters["lobTargetPosition"].Position = destination;
            _projectileSpawner->Network_SpawnProjectile(
                _squirmKingLobProjectile, _squirmKingLobProjectileSpawnPosition, loom::Vector3(), parameters);
        }
        // The pause is in real time and also follows the last lob: three lobs at 0.5 seconds apart
        // take 1.5 seconds in all.
        co_await loom::WaitForSecondsRealtime(_lobProjectileInterval);
    }
}

// Spawns one dummy for each position, on the state authority alone. The list and the death count
// are cleared before the checks, so a call that spawns nothing leaves both empty and in step with
// each other.
void Campaign005::SpawnTrainingDummies() {
    _trainingDummyInstances.clear();
    _deadTrainingDummyCount = 0;
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !HasStateAuthority() || !_trainingDummyPrefab) return;
    const loom::Handle<Campaign005> self(this);
    for (const loom::Vector3& at : _trainingDummySpawnPositions) {
        auto data = std::make_shared<Agents::AgentSpawnData>();
        data->WithSpawnPosition(at);
        data->Server_OnAgentDeadCallback = [self](Agents::Agent*) {
            if (Campaign005* chapter = self.Get()) chapter->OnTrainingDummyDied();
        };
        // The damage callback is added before the dummy is spawned. It wraps the one already there
        // and calls that first, so the dummy's own reaction to a hit is kept.
        data->OnBeforeSpawnedDelegate = [self](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
            if (auto* health = object.gameObject()->GetComponent<Enemies::CharacterHealth>()) {
                auto before = health->Local_OnDamaged();
                health->SetLocal_OnDamaged([before, self] {
                    if (before) before();
                    if (Campaign005* chapter = self.Get()) chapter->OnTrainingDummyDamaged();
                });
            }
        };
        // Dummies that failed to spawn are not listed. OnTrainingDummyDied compares with the size
        // of this list, so a missing one cannot hold up the step.
        if (Agents::CharacterAgent* dummy = spawner->SpawnCharacter(TemplateName(_trainingDummyPrefab), data))
            _trainingDummyInstances.emplace_back(dummy);
    }
}

// A hit restarts the wait for the refill, so the dummies are healed once they have been left alone
// for the whole interval, not while they are being shot at.
void Campaign005::OnTrainingDummyDamaged() {
    if (runner()) _lastRefillTrainingDummyHPTick = runner()->tick();
}

// Raises the flag that also starts the counting of shots and the refilling of health, and makes
// the dummies that still exist show themselves.
void Campaign005::ActivateTrainingDummies() {
    _areTrainingDummiesActivated = true;
    for (const auto& dummy : _trainingDummyInstances)
        if (auto* behavior = dummy ? dummy->GetComponent<Enemies::CharacterBehavior>() : nullptr)
            behavior->Server_TrySetVariable("ShowOnGround", true);
}

void Campaign005::OnTrainingDummyDied() {
    ++_deadTrainingDummyCount;
    // Compares for equality so that the report goes out once: with three dummies the first two
    // deaths return here and the third one sends the message.
    if (_deadTrainingDummyCount != static_cast<int32_t>(_trainingDummyInstances.size())) return;
    SendCampaign005("TrainingDummiesAllDead");
    PublishOnDevice(Camp005_TrainingDummiesAllDead{});
}

void Campaign005::OnAttackPressed() {
    // Shots fired before the dummies are active do not count towards the hint.
    if (!_areTrainingDummiesActivated) return;
    ++_shootCount;
    if (_shootCount <= _targetShootCountToShowHint)
        Logger::Log(loom::Format("Campaign005: Player pressed attack! shoot count: {0}/{1}", _shootCount,
                                 _targetShootCountToShowHint));
    // The equality makes the hint play a single time. With a target of 5, presses 1 to 5 are
    // logged, the fifth starts the conversation, and the sixth just adds to the count.
    if (_shootCount == _targetShootCountToShowHint)
        if (Missions::MissionManager* manager = _missionManager.Get())
            manager->StartConversationWithMissionControl("camp005/GetCloserHint");
}

// Says whether the item eaten is the lesson's fruit, eaten at the right moment. A missing item, a
// fruit without drops, or a quest node that is unknown or not active gives false.
bool Campaign005::IsFruitEatenInLesson(const ItemDataSO* consumed, const Maps::ResourceDataSO* fruit,
                                       std::optional<loom::dialogue::QuestNodeState> eatFruitNode) {
    if (!consumed || !fruit || fruit->ItemDrops.empty() ||
        eatFruitNode != loom::dialogue::QuestNodeState::Active)
        return false;
    // The fruit's first drop stands for the fruit, and the items are compared by id, so two
    // separate definitions with the same id count as the same item.
    const ItemDataSO* drop = fruit->ItemDrops.front().itemData.Get();
    return drop && drop->itemId == consumed->itemId;
}

// Looks the node up anew at each call, because its state changes as the quest goes on. An empty
// result means that the quest or the node was not found, which is logged and differs from a node
// that is not active.
std::optional<loom::dialogue::QuestNodeState> Campaign005::EatFruitNodeState() {
    loom::dialogue::QuestJournal* journal = Missions::DialogueSystemUtilities::PlayerQuestJournal();
    loom::dialogue::Quest* quest = journal ? journal->FindQuest("camp005") : nullptr;
    if (!quest) {
        Logger::LogError("Campaign005: Cannot find quest instance with id camp005!");
        return std::nullopt;
    }
    std::optional<loom::dialogue::QuestNodeState> node;
    for (const auto& n : quest->nodes())
        if (n.id == "EatFruit") node = n.state;
    if (!node) Logger::LogError("Campaign005: Cannot find quest node with id EatFruit!");
    return node;
}

// Each consumed item is announced as "UseItem", whatever it is. Just the lesson's fruit goes on to
// "AteFruit".
void Campaign005::OnConsumedItem(const ItemDataSO* item) {
    if (loom::dialogue::MessageSystem* messages = ChapterFrame::Messages())
        messages->Send(loom::dialogue::MessageSender(ChapterFrame::LocalPlayerTransform()), "Common",
                       "UseItem");
    const std::optional<loom::dialogue::QuestNodeState> node = EatFruitNodeState();
    if (!node || !IsFruitEatenInLesson(item, _fruitResource, node)) return;
    // The item cannot be null here, as IsFruitEatenInLesson returns false for null.
    Logger::Log("Campaign005: Consumed " + item->name() + " while in EatFruit quest node");
    SendCampaign005("AteFruit");
}

// The server's event carries an id and no item, so the fruit's own drop takes the item's place in
// the lesson check.
void Campaign005::OnServerAppliedItemUse(const std::string& itemID) {
    if (!_fruitResource || _fruitResource->ItemDrops.empty()) return;
    const ItemDataSO* drop = _fruitResource->ItemDrops.front().itemData.Get();
    // The id is compared before the quest is looked up, so the use of some other item ends here
    // without touching the journal or logging an error about it.
    if (!drop || drop->itemId != itemID) return;
    const std::optional<loom::dialogue::QuestNodeState> node = EatFruitNodeState();
    if (!node || !IsFruitEatenInLesson(drop, _fruitResource, node)) return;
    Logger::Log("Campaign005: A player ate " + itemID + " while in EatFruit quest node");
    SendCampaign005("AteFruit");
}

Maps::MapResource* Campaign005::Fruit() const {
    return _fruitInstance.Get();
}

// Places a resource through the map instead of just creating it, so the map knows that the cell is
// in use. Gives null if there is no map or grid, no template name, no free place on normal ground,
// or no MapResource on the created object.
Maps::MapResource* Campaign005::PlaceMapResource(const std::string& templateName, loom::Vector3 at) {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (!map || !map->GetGrid() || templateName.empty()) return nullptr;
    const loom::Vector3Int cell = map->GetGrid()->WorldToCell(at);
    const std::vector<Maps::CoreTileInfo> ground{
        Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)};
    std::optional<Maps::PlacedObjectData> placed;
    // Asks for a single cell, 1 by 1, at the given position. The object is then put where the
    // returned placement says, not at the raw position that came in.
    if (!map->TryPlaceObjectAtPosition(1, 1, cell, &ground, placed, false) || !placed) return nullptr;
    loom::GameObject* object =
        loom::Instantiate(templateName, Maps::ResourcePlacerUtilities::GetSpawnPosition(placed->WorldCoord),
                          loom::Quaternion::identity(), map->GetGrid()->gameObject());
    auto* instance = object ? object->GetComponent<Maps::MapResource>() : nullptr;
    if (!instance) {
        // An object without the component could not be collected or tracked, so it is removed and
        // not left on the map.
        if (object) loom::Object::Destroy(object);
        return nullptr;
    }
    instance->Local_Init(loom::Guid::NewGuid(), placed);
    return instance;
}

void Campaign005::SpawnFruit() {
    Logger::Log("Campaign005.SpawnFruit");
    Maps::MapResource* fruit = PlaceMapResource(_fruitResourcePrefab, _fruitSpawnPosition);
    // Stored before the null check, so that after a failed spawn HighlightFruit finds nothing and
    // does not point at an earlier fruit.
    _fruitInstance = fruit;
    if (!fruit) {
        Logger::LogError("Campaign005.SpawnFruit: Fruit Instance null!");
        return;
    }
    const loom::Handle<Campaign005> self(this);
    // Collecting the fruit moves the quest on and takes away the marker that is set just below.
    // The chapter is looked up through a handle because the fruit may still be there when the
    // chapter is not.
    fruit->Server_OnMapResourceCollected.Connect([self] {
        Campaign005* chapter = self.Get();
        if (!chapter) return;
        Logger::Log("Campaign005: Fruit Collected");
        chapter->SendCampaign005("CollectedFruit");
        PublishOnDevice(SetPortalIndicatorEvent{nullptr});
    });
    // The portal indicator also serves to lead the player to the fruit.
    PublishOnDevice(SetPortalIndicatorEvent{fruit->transform()});
}

void Campaign005::HighlightFruit() {
    // The fruit may have failed to spawn or be gone by now, so it is read through its handle each
    // time.
    Maps::MapResource* fruit = _fruitInstance.Get();
    if (!fruit) {
        Logger::LogError("Campaign005.HighlightFruit: Fruit Instance null!");
        return;
    }
    // A device without a gameplay camera (a dedicated server) shows nothing.
    if (VirtualCamera* camera = VirtualCamera::Instance())
        camera->LookAtTargetWithDuration(fruit->transform(), _zoomDuration, _zoomSize);
}

// Asks once a frame until there is a map that can place objects, then fills it up.
// TryTopUpMapResource would log an error and give up if it were called sooner.
loom::Routine Campaign005::FirstTopUp() {
    for (;;) {
        Maps::Map* map = Maps::Models::GameContext::CurrentMap();
        if (map && map->IsRegionalPlaceObjectAlgorithmInitialized()) break;
        co_await loom::NextFrame();
    }
    SpawnMaxMapResources();
}

void Campaign005::SpawnMaxMapResources() {
    // Makes one attempt for each place up to the maximum. An attempt that fails is not repeated
    // here; the timed top-up in FixedUpdateNetwork makes up for it later.
    for (int32_t i = 0; i < _maxMapResources; ++i) TryTopUpMapResource();
}

// Places one random resource at a position that no listed resource holds, and returns whether it
// worked. Nothing is recorded unless the placement succeeded.
bool Campaign005::TryTopUpMapResource() {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    if (!map || !map->IsRegionalPlaceObjectAlgorithmInitialized()) {
        Logger::LogError(
            "Campaign005: regional place object algo not yet initialized! unable to spawn random map "
            "resource!");
        return false;
    }
    if (static_cast<int32_t>(_spawnedMapResources.size()) >= _maxMapResources) {
        Logger::LogError(loom::Format("Campaign005: map resources count ({0}) >= max ({1})",
                                      _spawnedMapResources.size(), _maxMapResources));
        return false;
    }
    if (_mapResourceSpawnPositions.empty() || _mapResourcePrefabs.empty()) return false;
    // Positions are compared with a small tolerance and not for exact equality. A position is free
    // again once its resource has been collected and taken off the list.
    auto taken = [this](loom::Vector3 at) {
        for (const MapResourceSpawnData& spawned : _spawnedMapResources)
            if ((spawned.SpawnPosition - at).sqrMagnitude() < 1e-10f) return true;
        return false;
    };
    auto pick = [](size_t count) {
        return static_cast<size_t>(loom::Random::Range(0, static_cast<int32_t>(count)));
    };
    loom::Vector3 at = _mapResourceSpawnPositions[pick(_mapResourceSpawnPositions.size())];
    // Draws again while the position is taken. The first draw counts as try 1, so a limit of 3
    // would allow three draws. The limit is needed because the loop would not end if every
    // position were taken.
    for (int32_t tries = 1; taken(at); ++tries) {
        if (tries >= kMaxTopUpTries) {
            Logger::LogError("Campaign005: Max retry count!");
            return false;
        }
        at = _mapResourceSpawnPositions[pick(_mapResourceSpawnPositions.size())];
    }
    const std::string& templateName = _mapResourcePrefabs[pick(_mapResourcePrefabs.size())];
    const std::string where = loom::Format("({0}, {1}, {2})", at.x, at.y, at.z);
    Logger::Log("Campaign005: Spawning " + templateName + " at " + where + "...");
    Maps::MapResource* resource = PlaceMapResource(templateName, at);
    if (!resource) {
        Logger::LogError("Campaign005: Unable to spawn " + templateName + " at " + where + "...");
        return false;
    }
    _spawnedMapResources.emplace_back(resource, at);
    // The timed top-up counts its interval from the latest placement, including those made by the
    // first fill.
    if (runner()) _lastSpawnedMapResourceTick = runner()->tick();
    const loom::Handle<Campaign005> self(this);
    resource->Server_OnMapResourceCollected.Connect([self, resource] {
        Campaign005* chapter = self.Get();
        if (!chapter) return;
        // Removes the entry by its pointer, without using the resource itself. This lowers the
        // count, so FixedUpdateNetwork places a new one after the interval.
        std::erase_if(chapter->_spawnedMapResources, [resource](const MapResourceSpawnData& d) {
            return d.MapResourceInstance == resource;
        });
    });
    return true;
}

void Campaign005::Render() {
    if (_projectileSpawner) _projectileSpawner->OnRender();
}

void Campaign005::FixedUpdateNetwork() {
    // Runs before the checks below, so the projectiles also move on in resimulated ticks, while
    // the timers and the spawning of resources skip them.
    if (_projectileSpawner) _projectileSpawner->OnFixedUpdate();
    loom::net::NetworkRunner* r = runner();
    if (!r || r->isResimulation()) return;
    const int32_t t = r->tick();
    // The interval must have fully passed: with 300 ticks and the last placement at tick 1000, the
    // next one comes at tick 1301.
    if (t - _lastSpawnedMapResourceTick > _mapResourceSpawnIntervalTicks) {
        // Set even if the map is full or the attempt fails, so the next attempt is a whole
        // interval away and errors are not logged at every tick.
        _lastSpawnedMapResourceTick = t;
        if (static_cast<int32_t>(_spawnedMapResources.size()) < _maxMapResources) TryTopUpMapResource();
    }
    if (!_areTrainingDummiesActivated) return;
    if (t - _lastRefillTrainingDummyHPTick <= _trainingDummyRefillHPIntervalTicks) return;
    _lastRefillTrainingDummyHPTick = t;
    for (const auto& dummy : _trainingDummyInstances) {
        Agents::IHealth* health = dummy ? dummy->GetHealth() : nullptr;
        // Fills a living dummy up to one point below its maximum. Dead ones are left alone, since
        // bringing them back would upset the count of deaths.
        if (health && !health->IsDead()) health->Network_SetCurrentHP(health->RuntimeMaxHP() - 1);
    }
}

// Used for the first fight and for each new attempt. Spawns nothing without a spawner, without
// authority over it, or without the boss's prefab.
void Campaign005::SpawnSquirmKing() {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !spawner->HasStateAuthority() || !_squirmKingPrefab) return;
    auto data = std::make_shared<Agents::AgentSpawnData>();
    data->WithSpawnPosition(_squirmKingSpawnPosition);
    const loom::Handle<Campaign005> self(this);
    data->Server_OnAgentDeadCallback = [self](Agents::Agent* boss) {
        Campaign005* chapter = self.Get();
        if (!chapter) return;
        Logger::Log("Campaign005: Squirm King Died!");
        // Stored before the defeat is reported, because the message that follows can ask for the
        // exit portal, which is placed at this spot.
        if (boss) chapter->_squirmKingLastPosition = boss->transform()->position();
        chapter->SendCampaign005("DefeatedSquirmKing");
    };
    // No wave spawns the king, so no wave hands him his targets: without
    // them his tree finds no player near and he never lobs. He hunts the
    // cats of the players' side, wherever their players play from.
    data->OnBeforeSpawnedDelegate = [](loom::net::NetworkRunner&, loom::net::NetworkObject& object) {
        // A boss without the behavior, or without a "TargetAgents" list, is spawned as it is.
        auto* behavior = object.GetComponent<Enemies::CharacterBehavior>();
        if (!behavior) return;
        if (Agents::AgentList* targets = behavior->Server_TryGetAgentListVariable("TargetAgents"))
            *targets = Agents::AgentManager::PlayerSideCats();
    };
    Agents::CharacterAgent* boss = spawner->SpawnCharacter(TemplateName(_squirmKingPrefab), data);
    _squirmKingInstance = boss;
    // Just a boss from a broken-off fight has a saved value: if he had 400 points left when the
    // player fell, he comes back with 400, not with full health.
    if (boss && _squirmKingLastHP) {
        Logger::Log(loom::Format("Campaign005.SpawnSquirmKing: Setting boss HP from last HP {0}",
                                 *_squirmKingLastHP));
        if (Agents::IHealth* health = boss->GetHealth()) health->Network_SetCurrentHP(*_squirmKingLastHP);
    }
}

// Spawns a portal, ties the given action to it and points the indicator at it. The result is null
// if there is no runner, no prefab name, or no portal component on the spawned object; then the
// action is dropped and the indicator stays as it was.
Campaign005TeleportPortal* Campaign005::SpawnArmedPortal(loom::Vector3 at, std::function<void()> onStepped) {
    loom::net::NetworkRunner* r = runner();
    if (!r || _teleportPortalPrefab.empty()) return nullptr;
    loom::net::NetworkObject* object =
        r->Spawn(_teleportPortalPrefab, at, loom::Quaternion::identity(), r->localPlayer(),
                 [](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
                     if (auto* portal = o.gameObject()->GetComponent<Campaign005TeleportPortal>())
                         portal->OnBeforeSpawned();
                 });
    auto* portal = object ? object->gameObject()->GetComponent<Campaign005TeleportPortal>() : nullptr;
    if (!portal) return nullptr;
    // The action is added after the spawn, onto the instance that was really created.
    portal->OnPlayerSteppedOnPortal.push_back(std::move(onStepped));
    PublishOnDevice(SetPortalIndicatorEvent{portal->transform()});
    return portal;
}

// Takes the players to the boss in step with the screen: effect, cat fades out, cover closes,
// move, cover opens, effect, cat fades in. StartTeleporting and FinishedTeleporting enclose the
// whole course, so the last event must be sent for the players to leave that state.
loom::Routine Campaign005::TeleportToBoss() {
    PublishOnDevice(SetPortalIndicatorEvent{nullptr});
    TriggerLocal(Agents::EAgentFSMEvent::StartTeleporting);
    ChapterFrame::ShowPooledEffect(_teleportOutObjectPool.Get(),
                                   ChapterFrame::LocalPlayerPropDisplayPosition());
    co_await loom::WaitForSecondsRealtime(_teleportEffectDuration);
    ChapterFrame::FadeLocalCat(false);
    co_await loom::WaitForSecondsRealtime(_playerFadeDuration);
    ViewHelper::AddPopup(EViewLogicID::TeleportTransition);
    // Waits for the cover to close completely. The jump and the boss's arrival come after it, so
    // that neither is seen.
    co_await loom::WaitForSecondsRealtime(_fadeToBlackDuration);
    MoveLocalPlayer(_teleportTargetPosition);
    SpawnSquirmKing();
    PublishOnDevice(CompleteTeleportTransitionEvent{});
    co_await loom::WaitForSecondsRealtime(_fadeToBlackDuration);
    ChapterFrame::ShowPooledEffect(_teleportInObjectPool.Get(),
                                   ChapterFrame::LocalPlayerPropDisplayPosition());
    co_await loom::WaitForSecondsRealtime(_teleportEffectDuration);
    ChapterFrame::FadeLocalCat(true);
    co_await loom::WaitForSecondsRealtime(_playerFadeDuration);
    TriggerLocal(Agents::EAgentFSMEvent::FinishedTeleporting);
}

// Starts a new attempt after the player has fallen. The death animation plays out first; then,
// behind the cover, the boss is put away and the players go back to the respawn point.
loom::Routine Campaign005::RestartBossFight() {
    co_await loom::WaitForSecondsRealtime(_playerDeathAnimationDuration);
    ViewHelper::AddPopup(EViewLogicID::TeleportTransition);
    co_await loom::WaitForSecondsRealtime(_fadeToBlackDuration);
    SaveAndDespawnSquirmKing();
    // Turns the portal's search for players on again, so that stepping on it runs TeleportToBoss
    // once more, which brings the boss back with his saved health.
    if (Campaign005TeleportPortal* portal = _portalInstance.Get())
        portal->SetRaycastingForPlayers(true);
    else
        Logger::LogError("Campaign005.RestartBossFightAsync: Portal instance null!");
    TriggerLocal(Agents::EAgentFSMEvent::StartTeleporting);
    // The players are moved after they enter the teleporting state and before the revival is
    // reported, so they do not come back to life at the place where they fell.
    MoveLocalPlayer(_respawnPosition);
    TriggerLocal(Agents::EAgentFSMEvent::FinishedBeingRevived);
    if (Agents::Agent* player = ChapterFrame::LocalPlayer())
        if (Agents::IHealth* health = player->GetHealth())
            health->Network_SetCurrentHP(health->RuntimeMaxHP());
    PublishOnDevice(CompleteTeleportTransitionEvent{});
    co_await loom::WaitForSecondsRealtime(_fadeToBlackDuration);
    TriggerLocal(Agents::EAgentFSMEvent::FinishedTeleporting);
    // TeleportToBoss took the marker off this portal; it is set again to show the way back to the
    // fight.
    if (Campaign005TeleportPortal* portal = _portalInstance.Get())
        PublishOnDevice(SetPortalIndicatorEvent{portal->transform()});
}

// Leaves through the exit portal and closes the chapter. No FinishedTeleporting follows and the
// cat is not faded in again, since the finish event is the last step.
loom::Routine Campaign005::EndChapter() {
    SendCampaign005("SteppedOnExitPortal");
    PublishOnDevice(SetPortalIndicatorEvent{nullptr});
    TriggerLocal(Agents::EAgentFSMEvent::StartTeleporting);
    ChapterFrame::ShowPooledEffect(_teleportOutObjectPool.Get(),
                                   ChapterFrame::LocalPlayerPropDisplayPosition());
    co_await loom::WaitForSecondsRealtime(_teleportEffectDuration);
    ChapterFrame::FadeLocalCat(false);
    co_await loom::WaitForSecondsRealtime(_playerFadeDuration);
    PublishOnDevice(Camp005_MissionFinishedEvent{_startTime});
}

// Must run before the next SpawnSquirmKing, which reads the saved health and puts a new boss into
// the handle.
void Campaign005::SaveAndDespawnSquirmKing() {
    Agents::CharacterAgent* boss = _squirmKingInstance.Get();
    if (!boss) {
        Logger::LogError("Campaign005.RestartBossFightAsync: SquirmKing instance null!");
        return;
    }
    // Read before the despawn, while the boss still exists. Without a health component, an earlier
    // saved value stays as it is.
    if (Agents::IHealth* health = boss->GetHealth()) _squirmKingLastHP = health->CurrentHP();
    Logger::Log(loom::Format("Campaign005.RestartBossFightAsync: Saved boss last HP as {0}",
                             _squirmKingLastHP.value_or(0)));
    if (runner() && boss->object()) runner()->Despawn(boss->object());
    // Cleared so that a second call before the next spawn finds no boss, logs it, and keeps the
    // health that was saved.
    _squirmKingInstance = nullptr;
}

}  // namespace Quillmoor::Campaigns
