/*
 * Drives the first map's tutorial as an exchange with the quest's dialogue messages. Start spawns
 * the dummies, the outfit stand, the gates and the triggers, and begins to listen. Each "Tutorial"
 * message opens a lesson, which arms a flag, a hub subscription or a trigger; Update and the
 * callbacks then notice what the player did, answer the quest through SendCommon and publish a hub
 * event. The swarm and the extraction room form a chain of their own, from OnSwarmTriggerEntered
 * to OnExtractTriggerEvent. Spawned objects are mostly kept as handles, since they can vanish
 * before the manager does.
 */
#include "onboarding/tutorial/TutorialManager.h"

#include <cmath>
#include <memory>

#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentPathIndicator.h"
#include "agents/AgentServices.h"
#include "agents/AgentSpawnData.h"
#include "agents/AgentStateTypes.h"
#include "agents/CharacterAgent.h"
#include "agents/CharacterEvents.h"
#include "agents/CharacterSpawner.h"
#include "agents/NetworkGlobal.h"
#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerInputAction.h"
#include "campaigns/bosses/BossRoomPieces.h"
#include "campaigns/chapters/CampaignUtilities.h"
#include "campaigns/zones/OnTrigger2DCallbacks.h"
#include "campaigns/zones/ZoneTriggerSendMessage.h"
#include "core/content/AddressablesManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/HudEvents.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/services/Logger.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "maps/model/Map.h"
#include "maps/model/TileInfo.h"
#include "maps/resources/MapResource.h"
#include "maps/resources/ResourcePlacer.h"
#include "missions/DialogueBridges.h"
#include "missions/MissionManager.h"
#include "net/context/GameContext.h"
#include "onboarding/tutorial/TrainingRoom.h"
#include "onboarding/tutorial/TutorialSceneComponents.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/Collider2D.h"
#include "platform/tilemap/Grid.h"
#include "ui/minimap/MiniMapManager.h"

namespace Quillmoor {

namespace {

template <class E>
void Publish(E&& event) {
    // Without a hub the event is dropped silently, so callers don't have to check for one.
    if (auto* hub = Hub()) hub->Publish(std::forward<E>(event));
}
// Events published as a bare type: the subscribers receive no object of ours.
template <class E>
void Publish() {
    if (auto* hub = Hub()) hub->Publish<E>();
}

// A reader set in TutorialManager::readInput replaces the player's real input entirely. False
// means that there is no input to look at this frame.
bool ReadInput(Agents::PlayerInputState& input) {
    return TutorialManager::readInput ? TutorialManager::readInput(input)
                                      : Agents::PlayerInputAction::ReadInstance(input);
}

Agents::PlayerAgent* LocalPlayer() {
    return dynamic_cast<Agents::PlayerAgent*>(Campaigns::ChapterFrame::LocalPlayer());
}

// The spawner works with template names, so the name recorded on the network object comes first;
// the game object's own name is the fallback. The agent must not be null.
std::string TemplateName(const Agents::CharacterAgent* agent) {
    const loom::net::NetworkObject* object = agent->object();
    return object && !object->templateName().empty() ? object->templateName() : agent->gameObject()->name();
}

loom::GameObject* Spawn(const std::string& templateName, loom::Vector3 at) {
    // An empty template setting switches that piece of the tutorial off; callers have to expect
    // null.
    if (templateName.empty()) return nullptr;
    return loom::Instantiate(templateName, at, loom::Quaternion::identity());
}

void SetActive(const loom::Handle<loom::GameObject>& object, bool active) {
    // A handle whose object has already been destroyed resolves to null, so hints can be switched
    // without knowing whether they still exist.
    if (loom::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// ---- the hidden trigger ----

void TutorialHiddenTrigger::Init(std::vector<Action> events, bool isFireOnce) {
    // Replaces the old actions and clears the fired mark, so a trigger that has already fired can
    // be armed again. The extraction trigger depends on this: it is spawned without actions and
    // gets one later.
    _triggerEvents = std::move(events);
    _isFireOnce = isFireOnce;
    _isFired = false;
}

void TutorialHiddenTrigger::Destroy() {
    loom::Object::Destroy(gameObject());
}

void TutorialHiddenTrigger::TryTriggerAction(float collectionProgress) {
    // Stores whole percent. In the default rounding mode nearbyint takes ties to the even number,
    // so 0.125 gives 12.5 and is stored as 12, while 0.375 gives 37.5 and is stored as 38.
    lastProgress = static_cast<int32_t>(std::nearbyint(static_cast<double>(collectionProgress) * 100.0));
}

void TutorialHiddenTrigger::OnTriggerEnter2D(loom::physics::Collider2D* other) {
    // Only the collider tagged as the player's feet counts, so enemies, projectiles and the
    // player's other colliders pass through unnoticed.
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("PlayerFeet")) return;
    Fire();
}

void TutorialHiddenTrigger::Fire() {
    // Matters for fire-once triggers only; the others run their actions on each entry.
    if (_isFireOnce && _isFired) return;
    // A copy: an action may destroy the trigger or give it new actions.
    const std::vector<Action> actions = _triggerEvents;
    // Calling an empty std::function would throw, hence the check of each action.
    for (const Action& action : actions)
        if (action) action();
    _isFired = true;
}

// ---- settings ----

void TutorialManager::Reflect(loom::Fields<TutorialManager>& f) {
    // The keys are the names used in the scene data and needn't match the members:
    // "trainingDummy", "crop" and "velkStone" fill the template name strings, while the members of
    // those names hold the objects that ResolveSceneReferences finds from them.
    f.Add("_hideWeaponBuff", &TutorialManager::_hideWeaponBuffReference)
        .Add("destinationIndicator", &TutorialManager::destinationIndicator)
        .Add("tutorialDestinationSpawnPosition", &TutorialManager::tutorialDestinationSpawnPosition)
        .Add("_headArrowHint", &TutorialManager::_headArrowHint)
        .Add("_arrowHint", &TutorialManager::_arrowHint)
        .Add("_firstArrowHintPosition", &TutorialManager::_firstArrowHintPosition)
        .Add("_secondArrowHintPosition", &TutorialManager::_secondArrowHintPosition)
        .Add("_thirdArrowHintPosition", &TutorialManager::_thirdArrowHintPosition)
        .Add("_fourthArrowHintPosition", &TutorialManager::_fourthArrowHintPosition)
        .Add("trainingDummy", &TutorialManager::_trainingDummyTemplate)
        .Add("crop", &TutorialManager::_cropTemplate)
        .Add("velkStone", &TutorialManager::_velkStoneTemplate)
        .Add("autoAimTrainingDummySpawnPosition", &TutorialManager::autoAimTrainingDummySpawnPosition)
        .Add("spawnVelkStoneAmount", &TutorialManager::spawnVelkStoneAmount)
        .Add("_spawnExtractResourcesPositions", &TutorialManager::_spawnExtractResourcesPositions)
        .Add("playerDeducedHPBeforeUseItem", &TutorialManager::playerDeducedHPBeforeUseItem)
        .Add("_tutorialEquipWeaponOutfit", &TutorialManager::_tutorialEquipWeaponOutfit)
        .Add("_tutorialWeaponOutfitSpawnPosition", &TutorialManager::_tutorialWeaponOutfitSpawnPosition)
        .Add("_tutorialRoomGate", &TutorialManager::_tutorialRoomGate)
        .Add("_tutorialRoomGateSpawnPosition", &TutorialManager::_tutorialRoomGateSpawnPosition)
        .Add("_hiddenTrigger", &TutorialManager::_hiddenTrigger)
        .Add("_tutorialRoomSpawnTriggerPosition", &TutorialManager::_tutorialRoomSpawnTriggerPosition)
        .Add("_tutorialRoomExtractTriggerPosition", &TutorialManager::_tutorialRoomExtractTriggerPosition)
        .Add("_tutorialRoomHideFirstArrowTriggerPosition",
             &TutorialManager::_tutorialRoomHideFirstArrowTriggerPosition)
        .Add("_spawnExitPortalPosition", &TutorialManager::_spawnExitPortalPosition)
        .Add("_exitPortalEnemyWaveTemplate", &TutorialManager::_exitPortalEnemyWaveTemplate)
        .Add("_exitPortalEnemyWaveData", &TutorialManager::_exitPortalEnemyWaveData)
        .Add("_playerRespawnPosition", &TutorialManager::_playerRespawnPosition)
        .Add("_mirel", &TutorialManager::_mirel)
        .Add("_analyticsFireEventPositions", &TutorialManager::_analyticsFireEventPositions);
}

// Collects every broken rule instead of stopping at the first; an empty result means that the
// settings hold together. Nothing is changed or logged here.
std::vector<std::string> TutorialManager::CheckSettings(int32_t playerHPAtUseItem) const {
    std::vector<std::string> broken;
    // With no dummy the auto-aim answer would go out every frame.
    if (autoAimTrainingDummySpawnPosition.empty()) broken.push_back("no auto-aim dummy position");
    // SpawnAnalyticsZones pairs each position with a name by index, so positions beyond the names
    // would be ignored.
    if (_analyticsFireEventPositions.size() > std::size(AnalyticsZoneNames))
        broken.push_back("more than five telemetry positions");
    // The crop lesson uses position 0 even when no stones are wanted, hence the minimum of 1: an
    // amount of 0 still needs one position, an amount of 3 needs three.
    if (_spawnExtractResourcesPositions.size() < static_cast<size_t>(std::max(1, spawnVelkStoneAmount)))
        broken.push_back("fewer resource positions than stones (and at least one for the crop)");
    // Equality counts as broken too: with 100 hit points a deduction of 100 leaves 0, while 99
    // leaves 1 and is accepted.
    if (playerDeducedHPBeforeUseItem >= playerHPAtUseItem)
        broken.push_back("the use-item lesson would take all the player's hit points");
    // OnSwarmEnemyDead counts up before it compares, so its first value is 1 and an amount of 0
    // could never match.
    if (_exitPortalEnemyWaveData.Amount < 1) broken.push_back("an empty swarm never opens the next gate");
    return broken;
}

void RegisterTutorialTypes() {
    // A function-local static is initialised once, so calling this function again doesn't register
    // the types twice.
    static const bool registered = [] {
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<TutorialManager>();
        components.Register<TutorialHiddenTrigger>();
        components.Register<TrainingRoomManager>();
        components.Register<TutorialMirelOutfit>();
        components.Register<TutorialEquipWeaponOutfit>();
        components.Register<TutorialWarrior>();
        components.Register<CheckEngineButtonClickable>();
        // The mission-zone components the first map's documents place:
        // its gates and the walking destination.
        components.Register<Campaigns::BossRoomDoor>();
        components.Register<Campaigns::OnTrigger2DCallbacks>();
        components.Register<Campaigns::ZoneTriggerSendMessage>();
        return true;
    }();
    (void)registered;
}

// ---- start and end ----

void TutorialManager::Start() {
    Instance = this;
    // A buff already set in code wins over the reference from the scene data.
    if (!_hideWeaponBuff) _hideWeaponBuff = _hideWeaponBuffReference.Get();
    // Has to come before the spawning below: SpawnAutoAimDummies needs the resolved training dummy
    // and gives up without it.
    ResolveSceneReferences();
    _checkingPlayerMove = _checkingPlayerDash = _checkingUseSkill = _checkingShootAimDummy = false;
    _destroyedAutoAimDummyCount = 0;
    _autoAimTrainingDummies.clear();
    _messages = Missions::DialogueSystemUtilities::Messages();
    if (_messages) {
        // "Tutorial" and "Common" are heard with any parameter, "EnterZone" only for the
        // tutorial's own destination, so other zones never reach OnMessage through this listener.
        _messages->AddListener(this, "Tutorial");
        _messages->AddListener(this, "Common");
        _messages->AddListener(this, "EnterZone", "TutorialDestination");
    }
    if (auto* hub = Hub()) {
        // The player starts with the weapon-hiding buff, applied once the game view exists. The
        // "EquipOutfit" message takes it off again in OnMessage.
        _tokens.push_back(hub->Subscribe<GameViewCreatedEvent>([this] {
            ViewHelper::AddPopup(EViewLogicID::GameTutorial);
            Publish<TutorialShowMapEvent>();
            if (Agents::Agent* player = LocalPlayer(); player && _hideWeaponBuff)
                if (auto* buffs = player->CharacterBuffController())
                    buffs->Network_TryAddBuff(*_hideWeaponBuff);
        }));
        // Gives the starting weapon at level 0 on each spawn of the local player. The weapon is
        // set first, because the call that makes it default and active takes no id.
        _tokens.push_back(hub->Subscribe<LocalPlayerSpawnedEvent>([] {
            Agents::PlayerAgent* player = LocalPlayer();
            Agents::IAgentWeaponController* weapons = player ? player->WeaponController() : nullptr;
            if (!weapons) return;
            weapons->Network_SetNewPrimaryWeaponAndMainSkill(StartingWeaponID, 0);
            weapons->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
        }));
    }
    if (Inventory::InventoryManager* inventory = Inventory::InventoryManager::Instance())
        inventory->ClearBackpackAndToolbar();
    Publish<ServerPauseEnemySpawnEvent>();
    SpawnAutoAimDummies();
    SpawnEquipmentStand();
    SpawnGatesAndTriggers();
    SpawnAnalyticsZones();
    // Looked up once and kept as a handle; OnSwarmTriggerEntered simply skips the conversation
    // when there is no mission manager.
    if (loom::Scene* scene = gameObject()->scene())
        _missionManager = scene->FindFirstObjectOfType<Missions::MissionManager>();
    // The task is kept in a static member because the quest-complete hook in TutorialLoadout reads
    // it to learn whether the download is still running. A function set in downloadEssentialBundle
    // takes the place of the real download.
    SecretDownloadTask = downloadEssentialBundle ? downloadEssentialBundle()
                                                 : MyAddressables::AddressablesManager::TryDownloadBundle(
                                                       "HomeSceneEssential", false, false);
}

void TutorialManager::OnDestroy() {
    // The cached message system is only used if it is still the current one; after a replacement
    // or shutdown the old pointer may no longer be valid.
    if (_messages && Missions::DialogueSystemUtilities::Messages() == _messages)
        _messages->RemoveListener(this);
    _messages = nullptr;
    if (auto* hub = Hub()) {
        hub->Unsubscribe(_tokens);
        // These lesson tokens live outside _tokens. One that was handed to UnsubscribeNextFrame is
        // empty by now and its copy went with _tokens above.
        for (SubscriptionToken* token :
             {&_extractFruitEventGuid, &_consumedItemEventGuid, &_minimapToggleEventGuid})
            if (!token->IsEmpty()) hub->Unsubscribe(*token);
    }
    _tokens.clear();
    // A newer manager may already have registered itself; its entry must not be cleared by the old
    // one's end.
    if (Instance.get() == this) Instance = nullptr;
}

void TutorialManager::Send(const char* message, const char* parameter) {
    // Sends in the name of the local player's transform. Before Start has found a message system,
    // and after OnDestroy, nothing is sent.
    if (_messages)
        _messages->Send(loom::dialogue::MessageSender(Campaigns::ChapterFrame::LocalPlayerTransform()),
                        message, parameter);
}

// ---- spawning ----

void TutorialManager::ResolveSceneReferences() {
    Campaigns::ChapterFrame::Resolve(trainingDummy, *gameObject(), _trainingDummyTemplate);
    // An enemy already assigned to the wave is kept; the template name is only resolved for an
    // empty reference.
    if (!_exitPortalEnemyWaveData.CharacterAgent.Names()) {
        Agents::CharacterAgent* enemy = nullptr;
        Campaigns::ChapterFrame::Resolve(enemy, *gameObject(), _exitPortalEnemyWaveTemplate);
        if (enemy) _exitPortalEnemyWaveData.CharacterAgent = enemy;
    }
    if (!crop) crop = ResourceTemplate(_cropTemplate);
    if (!velkStone) velkStone = ResourceTemplate(_velkStoneTemplate);
}

// Loads the template that PlaceResource later copies onto the map. An empty name gives null
// quietly, while a name that leads to no map resource is logged and its object destroyed, so
// nothing useless stays under the holder.
Maps::MapResource* TutorialManager::ResourceTemplate(const std::string& templateName) {
    if (templateName.empty()) return nullptr;
    // Under an inactive holder the template stays off the map; the placed
    // copies go under the map's grid and are active.
    if (!_resourceTemplates) {
        // Created on the first request and shared by the crop and the stone; as a child of the
        // manager's object it disappears together with it.
        loom::GameObject* holder = loom::GameObject::Create("ResourceTemplates", gameObject());
        holder->SetActive(false);
        _resourceTemplates = holder;
    }
    loom::GameObject* object =
        loom::Instantiate(templateName, {}, loom::Quaternion::identity(), _resourceTemplates.Get());
    auto* resource = object ? object->GetComponent<Maps::MapResource>() : nullptr;
    if (!resource) {
        Logger::LogError("TutorialManager: '" + templateName + "' is no map resource template");
        if (object) loom::Object::Destroy(object);
    }
    return resource;
}

void TutorialManager::SpawnAutoAimDummies() {
    Agents::CharacterSpawner* spawner = Networking::NetworkGlobal::CharacterSpawner();
    if (!spawner || !trainingDummy) return;
    // A dummy can die after the manager has gone, so the death callback holds a handle and not the
    // bare pointer.
    const loom::Handle<TutorialManager> self(this);
    for (const loom::Vector2& at : autoAimTrainingDummySpawnPosition) {
        auto data = std::make_shared<Agents::AgentSpawnData>();
        data->WithSpawnPosition(loom::Vector3{at.x, at.y, 2.0f});
        data->Server_OnAgentDeadCallback = [self](Agents::Agent*) {
            if (TutorialManager* manager = self.Get()) ++manager->_destroyedAutoAimDummyCount;
        };
        Agents::CharacterAgent* dummy = spawner->SpawnCharacter(TemplateName(trainingDummy), data);
        if (!dummy) continue;
        if (Agents::IHealth* health = dummy->GetHealth()) {
            // Maximum and current value get the same number, so each dummy starts at full health
            // whatever its template says.
            health->Network_SetBaseMaxHP(DummyHP);
            health->Network_SetCurrentHP(DummyHP);
        }
        // Only dummies that really spawned are listed, and Update compares the deaths with this
        // list's size: of three positions with one failed spawn, two deaths complete the lesson.
        _autoAimTrainingDummies.emplace_back(dummy);
    }
}

void TutorialManager::SpawnEquipmentStand() {
    _spawnedEquipWeaponOutfit = Spawn(_tutorialEquipWeaponOutfit, _tutorialWeaponOutfitSpawnPosition);
    // The marker over the stand joins the shared list, so the HideHeadArrows call after choosing
    // the outfit removes it from view.
    if (loom::GameObject* marker = SpawnHeadArrow(_tutorialWeaponOutfitSpawnPosition))
        _headArrowHints.emplace_back(marker);
}

void TutorialManager::SpawnGatesAndTriggers() {
    // The order of the positions becomes the index for SetGate: gate 0 opens for the outfit, 1 for
    // the swarm, 2 for the extraction room and 3 for the exit portal. Reordering the setting
    // changes which door each lesson moves.
    if (!_tutorialRoomGate.empty())
        for (const loom::Vector3& at : _tutorialRoomGateSpawnPosition)
            if (loom::GameObject* gate = Spawn(_tutorialRoomGate, at)) _tutorialRoomGates.emplace_back(gate);
    if (_hiddenTrigger.empty()) return;
    _spawnEnemyTriggerKilledCount = 0;
    const loom::Handle<TutorialManager> self(this);
    // Not fire-once, since OnSwarmTriggerEntered destroys the trigger itself on the first entry.
    _spawnEnemyHiddenTrigger = SpawnHiddenTrigger(_tutorialRoomSpawnTriggerPosition, {[self] {
                                                      if (TutorialManager* manager = self.Get())
                                                          manager->OnSwarmTriggerEntered();
                                                  }},
                                                  false);
    // Spawned without actions, so walking through it early has no effect; OnSwarmEnemyDead arms it
    // once the swarm is dead.
    _extractHiddenTrigger = SpawnHiddenTrigger(_tutorialRoomExtractTriggerPosition, {}, false);
}

void TutorialManager::SpawnAnalyticsZones() {
    if (_hiddenTrigger.empty()) return;
    // The shorter of the two lists decides, which keeps the name lookup in range.
    const size_t count = std::min(_analyticsFireEventPositions.size(), std::size(AnalyticsZoneNames));
    for (size_t i = 0; i < count; ++i) {
        // A copy of the name, captured by value below, because the action runs long after this
        // loop has ended. Each of these triggers reports its zone once.
        const std::string zone = AnalyticsZoneNames[i];
        TutorialHiddenTrigger* trigger =
            SpawnHiddenTrigger(_analyticsFireEventPositions[i],
                               {[zone] { Publish(TutorialEnterZoneTriggerAnalyticsEvent(zone)); }}, true);
        if (!trigger) continue;
        trigger->gameObject()->SetName("analyticsTrigger_" + zone);
        _tutorialAnalyticsHiddenTrigger.emplace_back(trigger);
    }
}

TutorialHiddenTrigger* TutorialManager::SpawnHiddenTrigger(loom::Vector3 at,
                                                           std::vector<TutorialHiddenTrigger::Action> actions,
                                                           bool isFireOnce) {
    loom::GameObject* object = Spawn(_hiddenTrigger, at);
    auto* trigger = object ? object->GetComponent<TutorialHiddenTrigger>() : nullptr;
    // A template without the trigger component yields null, which callers treat like a trigger
    // that is switched off.
    if (trigger) trigger->Init(std::move(actions), isFireOnce);
    return trigger;
}

loom::GameObject* TutorialManager::SpawnHeadArrow(loom::Vector3 at) {
    return Spawn(_headArrowHint, at);
}
loom::GameObject* TutorialManager::SpawnArrow(loom::Vector3 at) {
    return Spawn(_arrowHint, at);
}

void TutorialManager::SetGate(size_t index, bool open) {
    // Asking for a gate that was never placed does nothing: index 3 needs at least four gates. A
    // destroyed gate or one without a door is skipped as well.
    if (_tutorialRoomGates.size() < index + 1) return;
    loom::GameObject* gate = _tutorialRoomGates[index].Get();
    if (auto* door = gate ? gate->GetComponent<Campaigns::BossRoomDoor>() : nullptr) door->OpenDoor(open);
}

void TutorialManager::HideHeadArrows() {
    // Markers are only hidden and stay in the list, so later calls go over them again, which
    // changes nothing.
    for (const auto& marker : _headArrowHints) SetActive(marker, false);
}

void TutorialManager::PlaceResource(Maps::MapResource* resource, loom::Vector2 at) {
    Maps::Map* map = Maps::Models::GameContext::CurrentMap();
    // Placing needs the template, a current map and its grid; if one is missing, the lesson goes
    // on without the resource.
    if (!resource || !map || !map->GetGrid()) return;
    const loom::Vector3Int cell = map->GetGrid()->WorldToCell(loom::Vector3{at.x, at.y, 2.0f});
    // Restricts the placement to normal, general ground tiles.
    std::vector<Maps::CoreTileInfo> filter{
        Maps::CoreTileInfo(Maps::TileType::Ground, Maps::AreaType::General, Maps::TileAreaType::Normal)};
    // Placement runs as a coroutine, so callers can't count on the resource being there when this
    // returns.
    StartCoroutine(
        Maps::ResourcePlacerUtilities::Local_PlaceResourceAtPosition(resource, cell, std::move(filter)),
        "TutorialManager.PlaceResource");
}

Agents::AgentPathIndicator* TutorialManager::PathIndicator() {
    // Found on first use below the local player and then remembered. As long as there is no player
    // the answer is null, and the next call tries again.
    if (!_agentPathIndicator)
        if (Agents::Agent* player = LocalPlayer())
            _agentPathIndicator = player->gameObject()->GetComponentInChildren<Agents::AgentPathIndicator>();
    return _agentPathIndicator.Get();
}

void TutorialManager::UnsubscribeNextFrame(SubscriptionToken& token) {
    // The slot is emptied at once, while the subscription itself lives on until the next frame.
    // The lesson's token can therefore be filled anew without losing track of the old one.
    const SubscriptionToken held = token;
    token = SubscriptionToken{};
    if (held.IsEmpty()) return;
    // Kept with the other tokens too, so a manager gone before the next frame
    // still drops it.
    _tokens.push_back(held);
    // Removing the subscription during its own delivery would cut that
    // delivery short for the subscribers after it.
    StartCoroutine(
        [](SubscriptionToken t) -> loom::Routine {
            // The token comes in as a parameter and not as a capture: parameters are copied into
            // the coroutine's frame, while the lambda object is a temporary that is gone before
            // execution resumes here.
            co_await loom::NextFrame();
            // The hub is fetched again because it may have disappeared during the wait.
            if (auto* hub = Hub()) hub->Unsubscribe(t);
        }(held),
        "TutorialManager.Unsubscribe");
}

// ---- each frame ----

void TutorialManager::Update() {
    // Each check below is armed by its lesson and disarms itself on success, so the quest gets one
    // answer per lesson even if the player keeps moving.
    if (_checkingPlayerMove) {
        Agents::PlayerInputState input;
        const bool hasInput = ReadInput(input);
        const loom::Vector2 direction = hasInput ? input.MoveDirection : loom::Vector2{};
        // The squared length saves a square root; the limit of 1e-10 matches a stick deflection of
        // 0.00001. Missing input counts as no movement.
        const float lengthSquared = direction.x * direction.x + direction.y * direction.y;
        if (lengthSquared < 1e-10f) {
            // Catches a player who presses the joystick without dragging it. The hint goes out
            // once per Move lesson, which resets the mark when it starts.
            if (!_sentTutorialClickedJoystickButNotMovingEvent && _touchedMoveJoystick &&
                !_draggedMoveJoystick) {
                Logger::Log("TutorialManager: Player click joystick but not moving");
                Publish<TutorialClickedJoystickButNotMovingEvent>();
                _sentTutorialClickedJoystickButNotMovingEvent = true;
            }
        } else {
            Logger::Log("TutorialManager: Player moved.");
            SendCommon("Move");
            Publish<TutorialMoveEvent>();
            _checkingPlayerMove = false;
        }
    }
    if (_checkingPlayerDash) {
        Agents::Agent* player = LocalPlayer();
        Agents::AgentFSM* fsm = player ? player->GetAgentFSM() : nullptr;
        // Asks for the dash state and not for the button, so a press that leads to no dash doesn't
        // complete the lesson.
        if (fsm && fsm->Network_IsInState(Agents::EAgentState::IsDashing, false)) {
            Logger::Log("TutorialManager: Player dashed.");
            SendCommon("Dash");
            Publish<TutorialDashEvent>();
            _checkingPlayerDash = false;
        }
    }
    // With three dummies the third death makes the count 3 and the answer goes out; the reset to 0
    // then keeps it from being repeated on the next frame.
    if (_destroyedAutoAimDummyCount >= static_cast<int32_t>(_autoAimTrainingDummies.size())) {
        Logger::Log("TutorialManager: Player auto aim and destroyed dummy.");
        SendCommon("AutoAim");
        Publish<TutorialShootDummyEvent>();
        _destroyedAutoAimDummyCount = 0;
    }
    if (_checkingUseSkill || _checkingShootAimDummy) {
        Agents::PlayerInputState input;
        // Leaves Update early, which is harmless only because these checks are the last ones; a
        // step added below this block would be skipped on frames without input.
        if (!ReadInput(input)) return;
        if (_checkingUseSkill && input.IsSkill1Pressed) {
            Publish<TutorialUseSkillEvent>();
            _checkingUseSkill = false;
        }
        // Tested separately from the skill, so pressing both in the same frame completes both.
        if (_checkingShootAimDummy && input.IsShootPressed) {
            Publish<ShowShootMovementDecreaseEvent>();
            Publish<TutorialFirstShootEvent>();
            _checkingShootAimDummy = false;
        }
    }
}

// ---- the quest's messages ----

void TutorialManager::OnMessage(const loom::dialogue::MessageArgs& messageArgs) {
    // Routes the three kinds of message Start subscribed to: lessons go on to OnTutorialLesson,
    // the zone entry ends the walking lesson, and "Common" carries the quest's progress marks.
    // Other parameters are ignored.
    const std::string& parameter = messageArgs.parameter;
    if (messageArgs.message == "Tutorial") {
        OnTutorialLesson(parameter);
    } else if (messageArgs.message == "EnterZone" && parameter == "TutorialDestination") {
        // The marker is removed here and its path hidden, so the walking lesson leaves nothing
        // behind on the map.
        if (loom::GameObject* destination = _destinationIndicator.Get()) loom::Object::Destroy(destination);
        _destinationIndicator = nullptr;
        if (Agents::AgentPathIndicator* path = PathIndicator()) path->HidePath();
        Publish<TutorialGoToDestinationEvent>();
    } else if (messageArgs.message == "Common") {
        if (parameter == "ReachExtractionPortal") {
            SetActive(_extractionPortalArrowHint, false);
            // Heals by the full base maximum instead of working out the missing part, so the
            // current value doesn't have to be read.
            if (Agents::Agent* player = LocalPlayer())
                if (Agents::IHealth* health = player->GetHealth()) health->Network_Heal(health->BaseMaxHP());
            Publish<TutorialReachPortalEvent>();
        } else if (parameter == "EquipOutfit") {
            Publish<TutorialShowEnergyBarEvent>();
            if (Agents::AgentPathIndicator* path = PathIndicator()) path->HidePath();
            Publish<TutorialSelectedOutfitEvent>();
            // Takes the stand out of the scene now that an outfit has been chosen; its marker goes
            // with the next call.
            ConfirmedCatOutfitIndex();
            HideHeadArrows();
            // Counterpart of the buff added when the game view was created: from here on the
            // weapon is no longer hidden.
            if (Agents::Agent* player = LocalPlayer(); player && _hideWeaponBuff)
                if (auto* buffs = player->CharacterBuffController())
                    buffs->Network_TryRemoveBuff(*_hideWeaponBuff);
        }
    }
}

// Opens one lesson by name. Most branches arm something that answers later, so the quest decides
// the order and this method doesn't check it. An unknown name does nothing.
void TutorialManager::OnTutorialLesson(const std::string& lesson) {
    IMessageHub* hub = Hub();
    const loom::Handle<TutorialManager> self(this);
    if (lesson == "Move") {
        _sentTutorialClickedJoystickButNotMovingEvent = false;
        _checkingPlayerMove = true;
        if (!hub) return;
        // These three handlers keep the touched and dragged marks that Update reads: down sets
        // one, moving sets the other, up clears both. They stay subscribed until OnDestroy, which
        // drops them with _tokens.
        _tokens.push_back(
            hub->Subscribe<MoveJoystickOnPointerDownEvent>([this] { _touchedMoveJoystick = true; }));
        _tokens.push_back(hub->Subscribe<MoveJoystickOnPointerUpEvent>([this] {
            _touchedMoveJoystick = false;
            _draggedMoveJoystick = false;
        }));
        _tokens.push_back(
            hub->Subscribe<MoveJoystickOnPointerMoveEvent>([this] { _draggedMoveJoystick = true; }));
    } else if (lesson == "Dash") {
        _checkingPlayerDash = true;
        Publish<TutorialShowDashButtonEvent>();
    } else if (lesson == "OpenMinimap") {
        Publish(DisplayGameTopLeftPanelEvent{true});
        if (!hub) return;
        _minimapToggleEventGuid = hub->Subscribe<MiniMapToggleEvent>([this](const MiniMapToggleEvent& e) {
            // Opening the map is only announced. The quest gets its answer when the map is closed
            // again, so the player has to do both.
            if (e.IsMiniMapOpened) {
                Publish<TutorialOpenMinimapEvent>();
                return;
            }
            Logger::Log("TutorialManager: Clicked minimap.");
            SendCommon("OpenMinimap");
            // We are inside this event's own delivery, so the subscription is dropped a frame
            // later.
            UnsubscribeNextFrame(_minimapToggleEventGuid);
        });
    } else if (lesson == "GoToDestination") {
        _destinationIndicator = Spawn(destinationIndicator, tutorialDestinationSpawnPosition);
    } else if (lesson == "AutoAim") {
        Publish(TutorialShowShootButtonEvent{true});
        for (const auto& dummy : _autoAimTrainingDummies) {
            Agents::ICharacterBehavior* behavior = nullptr;
            if (dummy && dummy->TryGetCharacterBehavior(behavior))
                behavior->Server_TrySetBoolVariable("ShowOnGround", true);
        }
        // Deaths before the lesson don't count; from here on there have to be as many as dummies
        // were spawned.
        _destroyedAutoAimDummyCount = 0;
        _checkingShootAimDummy = true;
        Publish<TutorialSpawnDummyEvent>();
    } else if (lesson == "EquipOutfit") {
        // Opens the way to the stand and leads there twice, with a path from the player and with
        // an arrow that a hidden trigger switches off on the way. Entering that trigger again only
        // hides the arrow once more.
        SetGate(0, true);
        if (Agents::AgentPathIndicator* path = PathIndicator())
            path->ShowPath(_tutorialWeaponOutfitSpawnPosition);
        _equipOutfitArrowHint = SpawnArrow(_firstArrowHintPosition);
        if (!_hiddenTrigger.empty())
            _hideFirstArrowHintTrigger =
                SpawnHiddenTrigger(_tutorialRoomHideFirstArrowTriggerPosition, {[self] {
                                       if (TutorialManager* m = self.Get())
                                           SetActive(m->_equipOutfitArrowHint, false);
                                   }},
                                   false);
    } else if (lesson == "ShowSelectOutfitPanel") {
        Publish(ShowSelectOutfitPanel{true});
    } else if (lesson == "KilledAllSmallBugs") {
        // Opens the way to the swarm's trigger, which shuts gate 1 again when the player enters.
        // The same word also reports the swarm's end, but there it goes out through SendCommon.
        SetGate(1, true);
        _killSmallBugArrowHint = SpawnArrow(_secondArrowHintPosition);
        _checkingUseSkill = true;
    } else if (lesson == "Extract") {
        SetActive(_extractCropArrowHint, false);
        // Subscribed before the crop is placed, so a quick pickup can't be missed.
        if (hub)
            _extractFruitEventGuid = hub->Subscribe<CollectedResourceLocalEvent>([this] {
                SendCommon("Extract");
                Publish<TutorialExtractCropEvent>();
                UnsubscribeNextFrame(_extractFruitEventGuid);
                // A null target takes the indicator off the crop, where the end of this lesson's
                // set-up had pointed it.
                Publish(SetPortalIndicatorEvent{nullptr});
            });
        // Position 0 is used next and must exist.
        if (_spawnExtractResourcesPositions.empty()) return;
        const loom::Vector2 at = _spawnExtractResourcesPositions[0];
        PlaceResource(crop, at);
        loom::GameObject* marker = SpawnHeadArrow({at.x, at.y, 2.0f});
        if (marker) _headArrowHints.emplace_back(marker);
        Publish(SetPortalIndicatorEvent{marker ? marker->transform() : nullptr});
    } else if (lesson == "UseItem") {
        Publish<TutorialShowUseitemButtonEvent>();
        if (hub)
            _consumedItemEventGuid = hub->Subscribe<ConsumedItemEvent>([this] {
                SendCommon("UseItem");
                Publish<TutorialConsumeCropEvent>();
                UnsubscribeNextFrame(_consumedItemEventGuid);
            });
        // Lowers the health so that the item has something to restore: 100 hit points with a
        // deduction of 30 leave 70. The result isn't limited here; CheckSettings reports a
        // deduction that would use up everything.
        if (Agents::Agent* player = LocalPlayer())
            if (Agents::IHealth* health = player->GetHealth())
                health->Network_SetCurrentHP(health->CurrentHP() - playerDeducedHPBeforeUseItem);
        HideHeadArrows();
    } else if (lesson == "CollectVelkStones") {
        // A negative amount has to become 0 before the cast, since -1 as a size_t is the largest
        // possible value and would select all positions.
        const size_t count = std::min(_spawnExtractResourcesPositions.size(),
                                      static_cast<size_t>(std::max(spawnVelkStoneAmount, 0)));
        for (size_t i = 0; i < count; ++i) {
            const loom::Vector2 at = _spawnExtractResourcesPositions[i];
            PlaceResource(velkStone, at);
            if (loom::GameObject* marker = SpawnHeadArrow({at.x, at.y, 2.0f}))
                _headArrowHints.emplace_back(marker);
        }
    } else if (lesson == "CollectedVelkStones") {
        Publish<TutorialCollectVelkStonesEvent>();
        HideHeadArrows();
    } else if (lesson == "CreateExitPortalAtPositionEvent") {
        SetGate(3, true);
        _extractionPortalArrowHint = SpawnArrow(_fourthArrowHintPosition);
        // The indicator follows a transform, so an empty object is placed where the portal will
        // be, to serve as its target.
        loom::GameObject* target = loom::GameObject::Create("ExitPortalIndicatorTarget");
        target->transform()->SetPosition(_spawnExitPortalPosition);
        _exitPortalTarget = target;
        Publish(SetPortalIndicatorEvent{target->transform()});
        Publish(CreateExitPortalAtPositionEvent{_spawnExitPortalPosition});
        Agents::Agent* player = LocalPlayer();
        Agents::IHealth* health = player ? player->GetHealth() : nullptr;
        if (!health) return;
        // Keeps the handler that was there before and calls it first, so the usual consequences of
        // a death still happen. The replacement is set only in this lesson, which means that an
        // earlier death doesn't lead to PlayerDead.
        auto before = health->Server_OnAgentDead();
        health->SetServer_OnAgentDead([before, self](Agents::Agent* agent) {
            if (before) before(agent);
            if (TutorialManager* manager = self.Get())
                manager->StartCoroutine(manager->PlayerDead(), "TutorialManager.PlayerDead");
        });
    }
}

// ---- the swarm and the extraction room ----

void TutorialManager::OnSwarmTriggerEntered() {
    // Entry into the swarm's room. The trigger is destroyed, so the swarm can't be started twice,
    // and gate 1 closes to keep the fight in the room. Destroying the trigger from its own action
    // works because Fire runs over a copy of the list.
    SetActive(_killSmallBugArrowHint, false);
    if (TutorialHiddenTrigger* trigger = _spawnEnemyHiddenTrigger.Get()) trigger->Destroy();
    _spawnEnemyHiddenTrigger = nullptr;
    SetGate(1, false);
    Publish<TutorialShowSkillButton1Event>();
    if (Missions::MissionManager* manager = _missionManager.Get())
        manager->StartConversationWithMissionControl("m00g000/UseSkill");
    StartSwarm();
    Publish<TutorialShowHpEvent>();
}

void TutorialManager::StartSwarm() {
    Publish<ShowSkillHintEvent>();
    Agents::CharacterAgent* enemy = _exitPortalEnemyWaveData.CharacterAgent.Get();
    auto request = std::make_shared<Agents::SpawnEnemyData>(enemy);
    // Stays at the origin if there is no local player; otherwise the swarm is centred on the
    // player.
    loom::Vector2 at{};
    if (Agents::Agent* player = LocalPlayer()) {
        const loom::Vector3 p = player->transform()->position();
        at = {p.x, p.y};
    }
    const loom::Handle<TutorialManager> self(this);
    // The targets are the player-side agents at this moment, copied into a list that the request
    // owns; agents who join later aren't in it.
    request->WithSpawnAmount(_exitPortalEnemyWaveData.Amount)
        .WithSpawnPosition(at)
        .WithAutoPursuit(_exitPortalEnemyWaveData.IsAutoPursuit)
        .WithTargetAgents(std::make_shared<Agents::AgentList>(Agents::AgentManager::PlayerSideAgentList()))
        .WithOnEnemySpawnedCallback([](Agents::CharacterAgent* spawned) {
            auto* bug = spawned ? spawned->GetComponentInChildren<Enemies::SmallBugAttack>() : nullptr;
            // Enemies without this attack need no dash hint. For the others the hint is shown
            // while there is a target and withdrawn when the signal brings null.
            if (!bug) return;
            bug->Local_OnFaceHugTarget.Connect(
                [](Agents::Agent* target) { Publish(ShowTutorialDashSmallBugHint{target != nullptr}); });
        })
        .WithOnEnemyDeadCallback([self](Agents::CharacterAgent*) {
            if (TutorialManager* manager = self.Get()) manager->OnSwarmEnemyDead();
        });
    // The request is shared, so it stays alive in the queue after this method has returned.
    Publish(Agents::ServerAddSpawnEnemyToQueueEvent{request});
}

void TutorialManager::OnSwarmEnemyDead() {
    ++_spawnEnemyTriggerKilledCount;
    // Compared for equality so that the next room opens exactly once: with an amount of 3, the
    // first two deaths return here, the third goes on, and a fourth would return again.
    if (_spawnEnemyTriggerKilledCount != _exitPortalEnemyWaveData.Amount) return;
    SetGate(2, true);
    SendCommon("KilledAllSmallBugs");
    _extractCropArrowHint = SpawnArrow(_thirdArrowHintPosition);
    // Arms the trigger that has been waiting without actions since SpawnGatesAndTriggers. Its
    // entry publishes a hub event, and the subscription below turns that into
    // OnExtractTriggerEvent.
    if (TutorialHiddenTrigger* trigger = _extractHiddenTrigger.Get())
        trigger->Init({[] { Publish<TutorialExtractHiddenTriggerEvent>(); }}, false);
    if (auto* hub = Hub())
        _extractTriggerEventGuid =
            hub->Subscribe<TutorialExtractHiddenTriggerEvent>([this] { OnExtractTriggerEvent(); });
}

void TutorialManager::OnExtractTriggerEvent() {
    // Ends the subscription, empties its token and removes the trigger, so "TriggerExtract" is
    // sent to the quest once and gate 2 isn't shut a second time.
    if (auto* hub = Hub(); hub && !_extractTriggerEventGuid.IsEmpty())
        hub->Unsubscribe(_extractTriggerEventGuid);
    _extractTriggerEventGuid = SubscriptionToken{};
    if (TutorialHiddenTrigger* trigger = _extractHiddenTrigger.Get()) trigger->Destroy();
    _extractHiddenTrigger = nullptr;
    SetGate(2, false);
    SendCommon("TriggerExtract");
}

// ---- the outfit and a late death ----

void TutorialManager::ConfirmedCatOutfitIndex() {
    loom::GameObject* stand = _spawnedEquipWeaponOutfit.Get();
    if (!stand) return;
    // The outfit's own switch-off runs first, while its object is still active. The stand is
    // hidden and not destroyed, so the handle to it stays usable.
    if (auto* outfit = stand->GetComponent<TutorialEquipWeaponOutfit>()) outfit->Deactivate();
    stand->SetActive(false);
}

// Brings the player back after a death in the last lesson: the transition covers the screen, and a
// second later the player is moved, healed and revived behind it.
loom::Routine TutorialManager::PlayerDead() {
    Publish<TutorialPlayerDeadEvent>();
    ViewHelper::AddPopup(EViewLogicID::TeleportTransition);
    co_await loom::WaitForSeconds(1.0f);
    // Looked up only after the wait, because the player may have been removed or replaced during
    // that second.
    Agents::Agent* player = LocalPlayer();
    if (player) {
        // A networked position has to be set through Teleport, so that the jump isn't treated as
        // ordinary movement; without that component the transform is moved directly.
        if (auto* moved = player->GetComponent<loom::net::NetworkTransform>())
            moved->Teleport(loom::Vector2{_playerRespawnPosition.x, _playerRespawnPosition.y});
        else
            player->transform()->SetPosition(_playerRespawnPosition);
        // The hit points come back before the state machine is told that the revival is finished,
        // so the player never leaves the dead state with none.
        if (Agents::IHealth* health = player->GetHealth()) health->Network_SetCurrentHP(RespawnHP);
        if (Agents::AgentFSM* fsm = player->GetAgentFSM())
            fsm->Network_TriggerEvent(Agents::EAgentFSMEvent::FinishedBeingRevived);
    }
    // Sent even when no player was found, since the transition opened above is waiting for its
    // end.
    Publish<CompleteTeleportTransitionEvent>();
}

}  // namespace Quillmoor
