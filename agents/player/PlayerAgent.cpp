/*
 * Joins the parts of one player's cat into a networked agent. At spawn it finds the controllers on
 * its object, picks the cat's stats by game state and registers the buff states. Each tick loads
 * the networked words into the plain components, runs the early behaviours, the knockback and the
 * late behaviours, and saves the words again. Rendering samples the controls for the next poll and
 * publishes changed hit points and damage. Since a load overwrites the components, a change made
 * between ticks lasts only if the state authority saves it at once.
 */
#include "agents/player/PlayerAgent.h"

#include <algorithm>

#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/AgentManager.h"
#include "agents/AgentMultiplierService.h"
#include "agents/Factions.h"
#include "agents/player/Collection.h"
#include "agents/player/Interaction.h"
#include "agents/player/Move.h"
#include "agents/player/PlayerManager.h"
#include "agents/player/PlayerMovement.h"
#include "agents/player/PlayerSpawnRules.h"
#include "agents/player/Revive.h"
#include "agents/player/SignedInPlayer.h"
#include "agents/player/WeaponBehaviors.h"
#include "agents/records/CharacterData.h"
#include "agents/records/CharacterStateManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/BossEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/MissionEvents.h"
#include "core/services/ChatBubbleRegistry.h"
#include "core/services/Logger.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "core/ui/UIToggleMediator.h"
#include "core/util/DamageFormula.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "net/context/GameContext.h"
#include "platform/dialogue/MessageSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/widgets/Text.h"

namespace Quillmoor::Agents {

using Attribute::EGameState;
using Core::Weapons::NetworkGear;
using Maps::Models::GameContext;
namespace Events = MessageHubEvents;

// The player's hit points as every agent's health answers them. Damage
// records are the projectiles layer's: its reader turns one into the values
// the player's damage formula takes.
class PlayerAgent::HealthView final : public HealthCallbacksOf<IHealth> {
public:
    HealthView(PlayerAgent& agent, Agents::PlayerHealth& health) : _agent(agent), _health(health) {}
    int32_t CurrentHP() const override { return _health.CurrentHP(); }
    int32_t BaseMaxHP() const override { return _health.BaseMaxHP(); }
    int32_t RuntimeMaxHP() const override { return _health.RuntimeMaxHP(); }
    bool IsDamageable() const override { return _health.IsDamageable(); }
    bool IsDead() const override { return _health.IsDead(); }
    ObjectMaterial GetObjectMaterial() const override { return ObjectMaterial::Flesh; }
    // Damage takes the agent's path instead of going straight to the health, because the formula
    // needs the agent's gear, stats, faction and damage reduction. Without an installed reader the
    // record is dropped with an error.
    void Network_DealDamage(const DamageActionData& data) override {
        if (!DamageRecords::Read) {
            Logger::LogError(
                "PlayerAgent: a damage record arrived but no reader of damage records is installed");
            return;
        }
        _agent.Network_DealDamage(DamageRecords::Read(data));
    }
    void Network_Heal(int32_t value) override {
        _health.Network_Heal(value);
        Keep();
    }
    void Network_SetBaseMaxHP(int32_t value) override {
        _health.Network_SetBaseMaxHP(value);
        Keep();
    }
    void Network_SetCurrentHP(int32_t value) override {
        _health.Network_SetCurrentHP(value);
        Keep();
    }
    void Network_SetDamageable(bool damageable) override {
        _health.Network_SetDamageable(damageable);
        Keep();
    }

private:
    // A change made between ticks (a quest's or a lesson's handler) would be
    // overwritten by the next tick's load of the networked state; the state
    // authority writes it through at once.
    void Keep() {
        // Other peers leave the words alone, so a change they make here may be replaced by the
        // next load.
        if (_agent.IsSpawned() && _agent.HasStateAuthority()) _agent.SaveNetworkState();
    }

    PlayerAgent& _agent;
    Agents::PlayerHealth& _health;
};

// The poll object keeps a pointer to playerAgentInput, which is why both Despawned and the
// destructor have to take it off the runner.
PlayerAgent::PlayerAgent() : _healthView(std::make_unique<HealthView>(*this, playerHealth)) {
    _inputPoll.input = &playerAgentInput;
}
// Repeats the parts of Despawned that would otherwise leave dangling pointers when an agent is
// destroyed without despawning: the runner's callback and the installed local agent. The instance
// is compared with this one, so a newer local agent stays in place.
PlayerAgent::~PlayerAgent() {
    if (_pollRunner) _pollRunner->RemoveCallbacks(&_inputPoll);
    if (_installedAsLocal && Networking::ILocalPlayerAgent::Instance() == this)
        Networking::ILocalPlayerAgent::Set(nullptr);
}

// Builds the movement parts once; a null body or a second call changes nothing. The behaviour and
// the knockback are built on the move, and the move on its body, so the order of construction
// matters.
void PlayerAgent::EnableMovement(loom::physics::Rigidbody2D* body) {
    if (!body || _move) return;
    _moveBody = std::make_unique<RigidbodyMoveBody>(*body);
    // The service is looked up at each call, so one that is set later still counts; without a
    // service the factor is 1.
    _move = std::make_unique<Agents::Move>(*_moveBody, [this] {
        return _speedMultiplierService ? _speedMultiplierService->Network_GetTotalMultiplier() : 1.0f;
    });
    _moveBehavior = std::make_unique<MoveBehavior>(
        *_move, [this] { return runner() ? runner()->deltaTime() : 1.0f / 60.0f; },
        [] { return loom::Time::timeScale(); });
    // Inserted at the front, so that Move stands ahead of the other early behaviours whichever of
    // the two Enable methods was called first.
    humanoid.earlyFunBehaviorDict.insert(humanoid.earlyFunBehaviorDict.begin(),
                                         {EHumanoidBehaviorType::Move, _moveBehavior.get()});
    _ownedKnockback = std::make_unique<Agents::PlayerKnockback>(
        *_move, [this](loom::Vector2 impulse) { _moveBody->AddImpulse(impulse); }, [] { return false; });
}

static_assert(std::is_same_v<UseItem::DisableList, NetworkSourceList<4>>,
              "item use's list travels in the agent's words");

// Creates the action behaviours with empty contexts, so that they can join the groups at once;
// WireActions hands over the real contexts at spawn. A second call does nothing, because an
// existing _shoot marks the work as done.
void PlayerAgent::EnableActions() {
    if (_shoot) return;
    _shoot = std::make_unique<Agents::Shoot>(ActionBehaviorContext{});
    _switchGun = std::make_unique<Agents::SwitchGun>(ActionBehaviorContext{});
    _useItem = std::make_unique<Agents::UseItem>(UseItem::Device{});
    // Revive gets functions instead of values, since ResolveControllers may find the controller
    // only at spawn; the second one answers whether the agent is spawned and has its network
    // object.
    _revive = std::make_unique<Agents::Revive>([this] { return _revivingOthersController; },
                                               [this] { return IsSpawned() && object() != nullptr; });
    _collectResource = std::make_unique<Agents::CollectResource>(CollectResource::Context{});
    humanoid.behaviorDict.push_back({EHumanoidBehaviorType::UseItem, _useItem.get()});
    // The pushes below fix the order within the early group: collect, interact, revive, switch
    // gun.
    auto& early = humanoid.earlyFunBehaviorDict;
    early.push_back({EHumanoidBehaviorType::CollectResource, _collectResource.get()});
    // Interact exists only if the object already has its controller at this point; a controller
    // added later gets no behaviour from here.
    if (auto* controller = gameObject() ? gameObject()->GetComponent<PlayerInteractController>() : nullptr) {
        _interact = std::make_unique<Agents::Interact>(controller);
        early.push_back({EHumanoidBehaviorType::Interact, _interact.get()});
    }
    early.push_back({EHumanoidBehaviorType::Revive, _revive.get()});
    early.push_back({EHumanoidBehaviorType::SwitchGun, _switchGun.get()});
    humanoid.lateFunBehaviorDict.push_back({EHumanoidBehaviorType::Shoot, _shoot.get()});
}

// What the behaviours reach is found on the object when it spawns, so the
// weapon, skill and buff layers may add their components after the template.
void PlayerAgent::ResolveControllers() {
    loom::GameObject* go = gameObject();
    if (!go) return;
    // Only empty slots are filled, so a controller given through SetControllers or found by an
    // earlier call stays. This runs before the spawn and again in WireActions, which picks up
    // components added in between.
    if (!_weaponController) _weaponController = go->GetComponent<IAgentWeaponController>();
    if (!_skillController) _skillController = go->GetComponent<IAgentSkillController>();
    if (!_gearController) _gearController = go->GetComponent<IAgentGearController>();
    if (!_weaponTrigger) _weaponTrigger = go->GetComponent<IWeaponTriggerController>();
    if (!_skillInput) _skillInput = go->GetComponent<ISkillInputController>();
    if (!CharacterBuffController()) SetCharacterBuffController(go->GetComponent<ICharacterBuffController>());
    if (!_revivingOthersController)
        _revivingOthersController = go->GetComponent<IAgentRevivingOthersController>();
    if (!_beingRevivedController) _beingRevivedController = go->GetComponent<IPlayerBeingRevivedController>();
    _pickupController = go->GetComponent<PlayerPickupController>();
}

// Needs EnableActions to have run: without _shoot it resolves the controllers and wires nothing.
void PlayerAgent::WireActions() {
    ResolveControllers();
    loom::GameObject* go = gameObject();
    if (!go || !_shoot) return;
    ActionBehaviorContext context;
    context.weapons = _weaponTrigger;
    context.skills = _skillInput;
    context.buffs = CharacterBuffController();
    // Asked anew at each use, because the answer changes from tick to tick: it is false while a
    // past tick is simulated again.
    context.isForwardTick = [this] { return runner() && runner()->isForward(); };
    context.isProxy = [this] { return !HasStateAuthority() && !HasInputAuthority(); };
    _shoot->SetContext(context);
    _switchGun->SetContext(context);
    // Forced, since a null inventory equals the cached null pointer: an unforced call would return
    // early and leave the empty device from EnableActions, without its key function.
    Local_RefreshFruitInventory(true);
    CollectResource::Context collect;
    collect.gun = go->GetComponentInChildren<ICollectionGun>(true);
    collect.fsm = GetAgentFSM();
    collect.currentTick = [this] { return runner() ? runner()->tick() : 0; };
    collect.tickRate = [this] { return runner() ? runner()->tickRate() : 60; };
    collect.postSound = [this](const char* name) { Local_PostSoundEvent(name); };
    collect.onCollectReleased = [this] {
        if (_weaponController) _weaponController->Network_OnCollectReleased();
    };
    collect.onCollectPressed = [this] {
        if (_weaponController) _weaponController->Network_OnCollectPressed();
    };
    _collectResource->SetContext(std::move(collect));
}

// The inventory may be installed after the cat spawned (a scene loading
// later): item use takes whatever this device holds now.
void PlayerAgent::Local_RefreshFruitInventory(bool force) {
    if (!_useItem) return;
    IFruitInventory* inventory = localFruitInventory.Get();
    // Render comes here without force on frames that accept input, so the device is rebuilt only
    // when the inventory pointer has changed.
    if (!force && inventory == _local_fruitInventory) return;
    _local_fruitInventory = inventory;
    // The use key is read from localControls at the moment item use asks, not from the tick's
    // input record. No source, or one that gives no controls, reads as not pressed.
    _useItem->SetDevice(UseItem::Device{inventory, [] {
                                            PlayerInputState controls;
                                            const ControlsSource& source = localControls.Get();
                                            return source && source(controls) && controls.IsUseItemPressed;
                                        }});
}

bool PlayerAgent::Pickup_IsHoldingItem() const {
    return _pickupController && _pickupController->GetIsHoldingPickableItem();
}

void PlayerAgent::Pickup_Server_DropHeldItem() {
    if (_pickupController) _pickupController->Server_OnDropItem(_pickupController->ServerPickableItem());
}

IHealth* PlayerAgent::GetHealth() {
    return _healthView.get();
}

// Replaces all five slots, nulls included; a slot left null is looked up on the object again by
// the next ResolveControllers.
void PlayerAgent::SetControllers(IAgentWeaponController* weapons, IAgentSkillController* skills,
                                 IAgentGearController* gear, IPlayerBeingRevivedController* beingRevived,
                                 IAgentRevivingOthersController* revivingOthers) {
    _weaponController = weapons;
    _skillController = skills;
    _gearController = gear;
    _beingRevivedController = beingRevived;
    _revivingOthersController = revivingOthers;
}

// Collects the controllers that the agent itself steps, leaving out nulls, in the fixed order
// weapons, skills, being revived, reviving others. The gear controller is not among them, so it
// gets no spawn, tick or render calls from here.
PlayerAgent::Controllers PlayerAgent::DrivenControllers() const {
    Controllers list;
    for (IPlayerAgentController* c : std::initializer_list<IPlayerAgentController*>{
             _weaponController, _skillController, _beingRevivedController, _revivingOthersController})
        if (c) list.items[list.count++] = c;
    return list;
}

uint32_t PlayerAgent::ObjectID() const {
    return object() ? object()->id() : 0u;
}

const Core::Projectiles::IAttackStatGetter* PlayerAgent::AttackStat() const {
    return _gearController ? _gearController->AttackStatGetter() : nullptr;
}

// An installed finder replaces the hub request altogether, even when it answers null. Otherwise
// the callback writes into a local variable, so the request must be answered before Publish
// returns; when nobody answers, the result is null.
const CatCharacterSO* PlayerAgent::FindCat(int32_t id) {
    if (findCatCharacter) return findCatCharacter(id);
    const CatCharacterSO* found = nullptr;
    if (auto* hub = MessageHubSingleton::Instance()) {
        Events::RequestCatCharacterSOEvent request;
        request.ID = id;
        request.ResponseCatCharacterSO = [&found](const CatCharacterSO* cat) { found = cat; };
        hub->Publish(request);
    }
    return found;
}

// Controllers are resolved first, or DrivenControllers would leave out those still to be found and
// they would miss this call.
void PlayerAgent::OnBeforeSpawned() {
    ResolveControllers();
    Local_BeginCharacterStates();
    if (_runtimeStatService) _runtimeStatService->OnBeforeSpawned();
    for (IPlayerAgentController* c : DrivenControllers()) c->OnBeforeSpawned();
}

// A null cat still gets the stats passed in; only its skill is left out, with a warning.
void PlayerAgent::InitCatCharacterStatAndSkill(const CatCharacterSO* cat, int32_t strength, int32_t tech,
                                               int32_t occult, int32_t agility, int32_t vitality,
                                               int32_t resilience) {
    loom::Log::Info(loom::Format(
        "PlayerAgent.InitCatCharacterStatAndSkill: {0} strength {1} tech {2} occult {3} agility {4} vitality "
        "{5} "
        "resilience {6}",
        cat ? cat->assetName : std::string("no cat"), strength, tech, occult, agility, vitality, resilience));
    auto stat =
        std::make_unique<Agents::CatCharacterStat>(strength, tech, occult, agility, vitality, resilience);
    // Taken before the move below, which hands the ownership over; the pointer is good only for as
    // long as that stat object lives.
    _catCharacterStat = stat.get();
    SetCharacterStat(std::move(stat));
    SetCharacterSkillOf(cat, true);
}

// Sets the cat's own skill only when every link is there: the cat, its data, the skill component
// and the skill object. Otherwise the earlier skill remains. The warning is asked for at set-up,
// but not when a changed record names another cat.
void PlayerAgent::SetCharacterSkillOf(const CatCharacterSO* cat, bool warnWhenMissing) {
    CharacterSkillData* skill = nullptr;
    CharacterData* data = cat ? cat->CharacterData() : nullptr;
    if (data && data->TryGetDataComponent(skill) && skill && skill->CharacterSkillSO.Get()) {
        if (_skillController)
            _skillController->Network_SetSkill(ESkillType::PrimaryCharacterSkill,
                                               skill->CharacterSkillSO.Get()->gearSkillID);
        return;
    }
    if (warnWhenMissing)
        Logger::LogWarning("PlayerAgent.InitCatCharacterStatAndSkill: catCharacterSO " +
                           (cat ? cat->assetName : std::string("null")) +
                           " does not have CharacterSkillData component!");
}

// The primary weapon has to be set before it is made the default and active one, so the first two
// calls must keep their order.
void PlayerAgent::ApplyWeapons(GearChoice primary, GearChoice augment) {
    if (!_weaponController) return;
    _weaponController->Network_SetNewPrimaryWeaponAndMainSkill(primary.weaponID, primary.level);
    _weaponController->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    _weaponController->Network_SetNewAugmentSkillWeaponAndAugmentSkill(augment.weaponID, augment.level);
}

void PlayerAgent::InitWeaponAndGearComponentsFromCurrentWeaponSet() {
    std::optional<LocalPlayerData> local = localPlayerData ? localPlayerData() : std::nullopt;
    if (!local) {
        Logger::LogError("PlayerAgent.InitWeaponAndGearComponentsFromCurrentWeaponSet: no local player data");
        return;
    }
    ApplyWeapons(local->primaryWeapon, local->augmentSkillWeapon);
}

void PlayerAgent::Local_ForceUpdatePlayerUI() {
    if (_skillController) _skillController->Local_ForceInitializePlayerUI();
}

// Starts from the room player's present record, puts the agent's current hit points and weapons to
// it and sends the result by RPC. Spawned arranges this for the end of a game, on the input
// authority. Without a weapon controller both weapons go out as empty.
void PlayerAgent::Local_UpdateRoomPlayerPlayerStateData() {
    if (!_roomPlayer) return;
    const NetworkGear primary =
        _weaponController ? _weaponController->Network_PrimaryWeapon() : NetworkGear::Empty();
    const NetworkGear augment =
        _weaponController ? _weaponController->Network_AugmentSkillWeapon() : NetworkGear::Empty();
    PlayerStateNetworkData record = RecordWithAgentState(_roomPlayer->GetPlayerStateNetworkData(),
                                                         playerHealth.CurrentHP(), primary, augment);
    Logger::Log(loom::Format("PlayerAgent.UpdateRoomPlayerPlayerStateData: {0}", record.HP));
    _roomPlayer->RPC_SetPlayerStateNetworkData(record);
}

// Sends a new choice of cat, stats and weapons to the local room player's record and touches no
// agent directly; an agent follows when its room player reports the change. Without a cat, a
// session or a local room player nothing is sent.
void PlayerAgent::UpdateCharacterStatAndWeapon(const CatCharacterSO* cat, int32_t valorLevel,
                                               int32_t strength, int32_t tech, int32_t occult,
                                               int32_t agility, int32_t vitality, int32_t resilience,
                                               uint16_t primaryWeaponID, uint16_t augmentSkillWeaponID,
                                               uint8_t primaryWeaponLevel, uint8_t augmentSkillWeaponLevel) {
    if (!cat || !Networking::Session::HasInstance()) return;
    Networking::RoomPlayer* roomPlayer = nullptr;
    if (!Networking::Session::Instance()->TryGetLocalRoomPlayer(roomPlayer) || !roomPlayer) return;
    CharacterStatAndWeapon choice;
    choice.catCharacterID = cat->ID();
    choice.valorLevel = valorLevel;
    choice.strength = strength;
    choice.tech = tech;
    choice.occult = occult;
    choice.agility = agility;
    choice.vitality = vitality;
    choice.resilience = resilience;
    choice.primaryWeaponID = primaryWeaponID;
    choice.augmentSkillWeaponID = augmentSkillWeaponID;
    choice.primaryWeaponLevel = primaryWeaponLevel;
    choice.augmentSkillWeaponLevel = augmentSkillWeaponLevel;
    const PlayerStateNetworkData record = CharacterStatAndWeaponRecord(choice);
    Logger::Log(loom::Format("RoomPlayer.SetPlayerStateNetworkData: {0}", record.CatCharacterID));
    roomPlayer->RPC_SetPlayerStateNetworkData(record);
    roomPlayer->SetPlayerNetworkDisplayData(cat->CatDisplayData());
}

// Applies only the parts in which the two records differ, so that a new weapon alone leaves the
// hit points as they are.
void PlayerAgent::OnPlayerStateNetworkDataChangedEvent(const PlayerStateNetworkData& n,
                                                       const PlayerStateNetworkData& o) {
    const PlayerStateRecordChange change = DiffPlayerStateRecords(o, n);
    if (change.attributes && _catCharacterStat) {
        _catCharacterStat->UpdateCharacterStat(n.Strength, n.Tech, n.Occult, n.Agility, n.Vitality,
                                               n.Resilience);
        // New attributes bring a new maximum, and the cat starts from it with full hit points.
        InitHealth(_catCharacterStat->MaxHP(), _catCharacterStat->MaxHP());
    }
    if (change.catCharacter) SetCharacterSkillOf(FindCat(n.CatCharacterID), false);
    // Saved ahead of the weapon part, because the return below would skip it for an agent without
    // a weapon controller, and the next load would bring the old hit points back.
    if (change.attributes && IsSpawned() && HasStateAuthority()) SaveNetworkState();
    if (!_weaponController) return;
    if (change.primaryWeapon) {
        const GearChoice primary = GearChoiceOf(n.PrimaryWeapon);
        _weaponController->Network_SetNewPrimaryWeaponAndMainSkill(primary.weaponID, primary.level);
        _weaponController->Network_SetPrimaryWeaponAsDefaultAndActiveWeapon();
    }
    if (change.augmentWeapon) {
        const GearChoice augment = GearChoiceOf(n.AugmentSkillWeapon);
        _weaponController->Network_SetNewAugmentSkillWeaponAndAugmentSkill(augment.weaponID, augment.level);
    }
}

// Sets both name tags, coloured by whether this cat belongs to the local player, and registers the
// cat for chat lines under its username. The username is stored because Despawned needs it to take
// the registration off.
void PlayerAgent::SetupPlayerName(const std::string& displayname, const std::string& username) {
    _displayname = displayname;
    _username = username;
    const bool local = HasInputAuthority();
    _mainNameTag = {NameTagText(local, displayname), local};
    _minimapNameTag = _mainNameTag;
    for (loom::render::Text* label : {_mainNameTagText.Get(), _minimapNameTagText.Get()}) {
        if (!label) continue;
        label->text = _mainNameTag.text;
        label->SetColor(local ? _localPlayerNameTagColor : _otherPlayerNameTagColor);
    }
    // Public chat lines of this user now show over this cat.
    const loom::Handle<PlayerAgent> self(this);
    // The handle is checked for each line, as the callback may still be registered after the agent
    // is gone; a plain pointer would then dangle.
    ChatBubbleRegistry::Register(username, [self](const std::string& line) {
        if (self) self->ReceivedMessage(line);
    });
}

void PlayerAgent::SetNameTagLabels(loom::render::Text* main, loom::render::Text* minimap) {
    _mainNameTagText = main;
    _minimapNameTagText = minimap;
}

void PlayerAgent::ToggleGameSceneOnlyUIs(bool isOn) {
    _gameSceneOnlyUIsShown = isOn;
    for (const auto& object : GameSceneOnlyUIs)
        if (loom::GameObject* o = object.Get()) o->SetActive(isOn);
}

void PlayerAgent::SetChatBubble(loom::animation::Animator* animator, loom::render::Text* content) {
    _chatBubbleAnimator = animator;
    _chatBubbleContent = content;
}

// The text is set before the trigger, so that the bubble opens with the new line.
void PlayerAgent::ReceivedMessage(const std::string& message) {
    _chatBubbleText = message;
    if (loom::render::Text* content = _chatBubbleContent.Get()) content->text = message;
    if (loom::animation::Animator* animator = _chatBubbleAnimator.Get()) animator->SetTrigger("Display");
}

// Gathers the signed-in player's data step by step and returns what there is: no user data gives
// nothing at all, no selected character leaves the cat unset, and a player state that has not
// loaded yet leaves both weapons at their defaults.
std::optional<PlayerAgent::LocalPlayerData> SignedInPlayerData() {
    UserRuntimeData* data = UserRuntimeData::Instance;
    if (!data) return std::nullopt;
    const PlayerProfile& profile = data->playerProfile;
    PlayerAgent::LocalPlayerData out;
    if (profile.Profile()) {
        out.displayName = profile.Profile()->display_name.value_or("");
        out.username = profile.Profile()->username.value_or("");
    }
    if (profile.HasSelectedCharacter()) {
        out.cat = profile.CurrentCatCharacterSO();
        const auto* character = profile.CurrentCatCharacter();
        if (character && character->stats) {
            const auto& stats = *character->stats;
            out.strength = stats.strength;
            out.tech = stats.tech;
            out.occult = stats.occult;
            out.agility = stats.agility;
            out.vitality = stats.vitality;
            out.resilience = stats.resilience;
        }
    }
    if (!data->playerStateData.loaded()) return out;
    const auto& set = data->playerStateData.PlayerState().GetCurrentWeaponSet();
    auto choice = [](APIInventorySchemaV2::WeaponRef weapon) {
        return GearChoice{static_cast<uint16_t>(weapon.first), static_cast<uint8_t>(weapon.second)};
    };
    out.primaryWeapon = choice(set.GetFirstMissionWeapon(profile.Gears()));
    out.augmentSkillWeapon = choice(set.GetCurrentSecondaryWeapon(profile.Gears()));
    return out;
}

// Uses cat id 0 and the default stat arguments. If no cat answers to that id, the stats are still
// set and only the skill is missing.
void PlayerAgent::InitFallbackCat() {
    InitCatCharacterStatAndSkill(FindCat(0));
}

// Name and cat are taken separately: a player who has signed in without a selected cat keeps the
// name and plays the fallback cat.
void PlayerAgent::InitFromLocalPlayer() {
    std::optional<LocalPlayerData> local = localPlayerData ? localPlayerData() : std::nullopt;
    if (local) SetupPlayerName(local->displayName, local->username);
    if (local && local->cat)
        InitCatCharacterStatAndSkill(local->cat, local->strength, local->tech, local->occult, local->agility,
                                     local->vitality, local->resilience);
    else
        InitFallbackCat();
}

// Chooses name, cat and stats by game state; hit points and weapons follow later in
// LoadPlayerStateData. Each branch ends with stats set except a hub without an entry, which is one
// reason why the readers of _catCharacterStat check it for null.
void PlayerAgent::InitPlayerData() {
    const EGameState state = GameContext::CurrentGameState();
    Logger::Log(loom::Format("PlayerAgent.InitPlayerData [Debug Info] GameContext.CurrentGameState: {0}",
                             Attribute::ToString(state)));
    switch (state) {
        case EGameState::SocialHub: {
            std::optional<HubPlayerEntry> entry =
                hubPlayerEntry ? hubPlayerEntry(inputAuthority()) : std::nullopt;
            // When the entry has not arrived yet the cat stays without stats, and the maximum hit
            // points later come from CalculateHP(0).
            if (!entry) return;
            ToggleGameSceneOnlyUIs(false);
            // In the hub every agent takes the local player's cat stats.
            std::optional<LocalPlayerData> local = localPlayerData ? localPlayerData() : std::nullopt;
            SetupPlayerName(entry->Name, entry->Username);
            if (local && local->cat)
                InitCatCharacterStatAndSkill(local->cat, local->strength, local->tech, local->occult,
                                             local->agility, local->vitality, local->resilience);
            else
                InitFallbackCat();
            return;
        }
        case EGameState::MainGame: {
            ToggleGameSceneOnlyUIs(false);
            Networking::Session* session =
                Networking::Session::HasInstance() ? Networking::Session::Instance() : nullptr;
            _roomPlayer = session ? session->GetRoomPlayer(inputAuthority()) : nullptr;
            if (!_roomPlayer) {
                Logger::LogError("PlayerAgent.InitPlayerData: no room player for " +
                                 inputAuthority().ToString());
                InitFallbackCat();
                return;
            }
            // Later changes to the record reach the agent through this connection. An event that
            // lacks the old or the new record is ignored, since the comparison needs both.
            _roomPlayerConnection = _roomPlayer->Local_OnPlayerStateNetworkDataChanged.Connect(
                [this](const Events::PlayerStateNetworkDataChangedEvent& e) {
                    if (e.PlayerStateNetworkData && e.OldPlayerStateNetworkData)
                        OnPlayerStateNetworkDataChangedEvent(*e.PlayerStateNetworkData,
                                                             *e.OldPlayerStateNetworkData);
                });
            SetupPlayerName(_roomPlayer->DisplayName(), _roomPlayer->Username());
            std::optional<LocalPlayerData> local = localPlayerData ? localPlayerData() : std::nullopt;
            const PlayerStateNetworkData record = _roomPlayer->GetPlayerStateNetworkData();
            // A device without a player of its own (a dedicated server) plays
            // every cat its record names.
            const CatCharacterSO* cat = FindCat(record.CatCharacterID);
            // The record's stats are used if this device has a selected cat of its own or, on a
            // dedicated server, if the record names a cat that can be found. The tutorial map
            // plays the fallback cat whatever the record says.
            const bool fromRecord =
                (local && local->cat) || (cat && Settings::ApplicationSettings::IsDedicatedServer());
            if (fromRecord && !GameContext::IsTutorialMap())
                InitCatCharacterStatAndSkill(cat, record.Strength, record.Tech, record.Occult, record.Agility,
                                             record.Vitality, record.Resilience);
            else
                InitFallbackCat();
            return;
        }
        case EGameState::HomeSpace:
            ToggleGameSceneOnlyUIs(false);
            InitFromLocalPlayer();
            return;
        default:
            Logger::LogError(loom::Format(
                "PlayerAgent.InitPlayerData: DID NOT INIT PLAYER DATA! Fallback as white cat.. [Debug Info] "
                "GameContext.CurrentGameState: {0}",
                Attribute::ToString(state)));
            InitFallbackCat();
            return;
    }
}

// Expects InitPlayerData to have set the stats, as the maximum hit points come from them; without
// stats it is what CalculateHP gives for 0. ApplyPlayerState then turns the record and this
// maximum into the values to set.
void PlayerAgent::InitAgentComponentsFromNetworkPlayerState(const PlayerStateNetworkData& record) {
    const int32_t maxHP = _catCharacterStat ? _catCharacterStat->MaxHP() : CatCharacterStat::CalculateHP(0);
    const AppliedPlayerState applied = ApplyPlayerState(record, maxHP);
    InitHealth(applied.hp, applied.maxHP);
    ApplyWeapons(applied.primary, applied.augment);
}

// Returns true once the hub's entry has been applied, which ends the retries in Render. Those run
// between ticks, so the state authority has to save the result at once.
bool PlayerAgent::TryLoadSocialHubPlayerData() {
    std::optional<HubPlayerEntry> entry = hubPlayerEntry ? hubPlayerEntry(inputAuthority()) : std::nullopt;
    if (!entry) return false;
    InitAgentComponentsFromNetworkPlayerState(entry->PlayerState);
    SetupPlayerName(entry->Name, entry->Username);
    if (IsSpawned() && HasStateAuthority()) SaveNetworkState();
    return true;
}

// Gives the agent its hit points and weapons from the source that fits the game state: the
// signed-in player at home, the hub's entry in the hub, the room player's record in a mission.
// Other states leave both untouched.
void PlayerAgent::LoadPlayerStateData() {
    switch (GameContext::CurrentGameState()) {
        case EGameState::HomeSpace: {
            const int32_t maxHP =
                _catCharacterStat ? _catCharacterStat->MaxHP() : CatCharacterStat::CalculateHP(0);
            InitHealth(maxHP, maxHP);
            InitWeaponAndGearComponentsFromCurrentWeaponSet();
            return;
        }
        case EGameState::SocialHub:
            // The hub's entry may arrive after the agent: try once per frame.
            _waitingForHubEntry = !TryLoadSocialHubPlayerData();
            return;
        case EGameState::MainGame:
            if (_roomPlayer)
                InitAgentComponentsFromNetworkPlayerState(_roomPlayer->GetPlayerStateNetworkData());
            return;
        default:
            return;
    }
}

// The order carries dependencies: InitPlayerData sets the stats that movement and hit points read,
// WireActions resolves the controllers before they are told of the spawn, and the save comes last
// so that it holds the finished result. The hub subscriptions and the zone and room connections
// made on the way are undone in Despawned.
void PlayerAgent::Spawned() {
    Agent::Spawned();
    const bool stateAuthority = HasStateAuthority();
    const bool inputAuthority = HasInputAuthority();
    if (_runtimeStatService) {
        _runtimeStatService->SetCharacterStateManagerGetter([this] { return &GetCharacterStateManager(); });
        _runtimeStatService->InitializeOnSpawned();
    }
    playerAgentInput.Spawned(inputAuthority, GameContext::CurrentGameState() == EGameState::MainGame);
    auto* hub = MessageHubSingleton::Instance();
    if (hub) {
        _tokenList.push_back(hub->Subscribe<Quillmoor::LocalPlayerToggleUIEvent>(
            [this](const Quillmoor::LocalPlayerToggleUIEvent& e) { ToggleGameSceneOnlyUIs(e.isOn); }));
        _tokenList.push_back(hub->Subscribe<Quillmoor::AllowPlayerInputEvent>(
            [this](const Quillmoor::AllowPlayerInputEvent& e) {
                playerAgentInput.OnAllowPlayerInputEvent(e.Source, e.CanInput);
            }));
        // Only the input authority acts here. At the end of a game it blocks its input and reports
        // its hit points and weapons; when loading has finished it publishes the matching allow
        // for the same Default source.
        if (inputAuthority) {
            Logger::Log("PlayerAgent.InputAuthoritySubscribeEvents");
            _tokenList.push_back(
                hub->Subscribe<Events::GameCompleteEvent>([this](const Events::GameCompleteEvent&) {
                    if (auto* h = MessageHubSingleton::Instance())
                        h->Publish(Quillmoor::AllowPlayerInputEvent{EBlockLocalInputSource::Default, false});
                    Local_UpdateRoomPlayerPlayerStateData();
                }));
            _tokenList.push_back(hub->Subscribe<Events::GameManagerCompletedLoadingEvent>(
                [](const Events::GameManagerCompletedLoadingEvent&) {
                    if (auto* h = MessageHubSingleton::Instance())
                        h->Publish(Quillmoor::AllowPlayerInputEvent{EBlockLocalInputSource::Default, true});
                }));
        }
    }
    if (hub) {
        // No damage while a boss cut-scene plays, none after the round ends.
        // The events come between ticks, so the state authority stores the
        // change for the next tick to start from.
        auto setDamageable = [this](bool damageable) {
            playerHealth.Network_SetDamageable(damageable);
            if (IsSpawned() && HasStateAuthority()) SaveNetworkState();
        };
        _tokenList.push_back(hub->Subscribe<Events::PlayBossCutsceneEvent>(
            [setDamageable](const Events::PlayBossCutsceneEvent& e) { setDamageable(!e.Visible); }));
        _tokenList.push_back(hub->Subscribe<Events::GameCompleteEvent>(
            [setDamageable](const Events::GameCompleteEvent&) { setDamageable(false); }));
    }
    InitPlayerData();
    playerHealth.OnSpawned();
    if (_healthBar) _healthBar->Local_Init();
    playerHealth.Network_OnAgentDead = [this] { Network_OnAgentDead(); };
    // Stands for nothing shown yet, so that the first rendered frame publishes the hit points
    // whatever they are.
    _local_shownHP = _local_shownMaxHP = -1;
    if (_ownedKnockback) _ownedKnockback->OnSpawned();
    WireActions();
    humanoid.OnSpawned(inputAuthority);
    if (_move) {
        const float speed = _catCharacterStat ? _catCharacterStat->MovementSpeed() : Move::kDefaultSpeed;
        _move->OnSpawned(&speed,
                         {Settings::Const::DefaultLookDirection.x, Settings::Const::DefaultLookDirection.y});
        if (_speedMultiplierService && stateAuthority)
            _speedMultiplierService->Network_InitializeMultipliers();
    }
    RegisterCharacterStates();
    if (inputAuthority)
        _localAimDirectionInput =
            std::make_unique<LocalAimDirectionInput>(loom::Application::isMobilePlatform(), AimQueries());
    if (inputAuthority && runner()) {
        // The runner is remembered, since the callbacks have to be taken off this same one later.
        _pollRunner = runner();
        _pollRunner->AddCallbacks(&_inputPoll);
    }
    // The controllers hear of the spawn before LoadPlayerStateData sets the weapons, so those
    // calls reach a weapon controller that has already been through its own spawn step.
    for (IPlayerAgentController* c : DrivenControllers()) c->OnSpawned(stateAuthority);
    if (AgentFSM* fsm = GetAgentFSM()) fsm->OnSpawned();
    LoadPlayerStateData();
    // Enter is stored first and exit second; Despawned takes the connections by these positions.
    _zoneConnections.push_back(OnEnterZone.Connect([this](std::string zone) { Local_OnEnterZone(zone); }));
    _zoneConnections.push_back(OnExitZone.Connect([this](std::string zone) { Local_OnExitZone(zone); }));
    if (inputAuthority) {
        // The player manager, the static local agent and the flag are set before the hub announces
        // the spawn, so a listener can already find the local player.
        if (PlayerManager::HasInstance())
            PlayerManager::Instance()->AssignLocalPlayer(this->inputAuthority(), this);
        Networking::ILocalPlayerAgent::Set(this);
        _installedAsLocal = true;
        if (hub) hub->Publish(Quillmoor::LocalPlayerSpawnedEvent{object()});
    }
    if (hub && runner() && runner()->gameMode() == loom::net::GameMode::Single)
        hub->Publish(Events::PlayerSpawnedInSingleMode{object()});
    if (hub) hub->Publish(Events::PlayerAgentSpawnedEvent{object()});
    AgentManager::TryAddPlayerSideCat(this);
    // What the spawn set up is the agent's first networked state.
    if (stateAuthority) SaveNetworkState();
}

// Ties each buff state to the component that holds it, as functions for asking, adding and
// removing. A state whose holder is absent, such as the movement states of an agent without Move,
// is not registered.
void PlayerAgent::RegisterCharacterStates() {
    CharacterStateManager& states = GetCharacterStateManager();
    using B = EBooleanCharacterState;
    using M = EMultiplicativeCharacterState;
    Agents::PlayerHealth& h = playerHealth;
    if (_useItem) _useItem->RegisterStates(states);
    // A buff put on between ticks (before the players' teleport, from a
    // lesson) would be undone by the next tick's load of the networked
    // health; the state authority writes the change through at once.
    auto keep = [this] {
        if (IsSpawned() && HasStateAuthority()) SaveNetworkState();
    };
    // Multiplying on apply and dividing on removal lets several buffs stack and leave in any
    // order: 1.5 and then 2 give 3, and taking off 1.5 leaves 2. A factor of 0 must not come in,
    // as it could not be divided out again.
    states.RegisterMultiplicativeState(
        M::MaxHPMultiplier, [&h] { return h.MaxHPMultiplier(); },
        [&h, keep](float f) {
            h.Network_SetMaxHPMultiplier(h.MaxHPMultiplier() * f);
            keep();
        },
        [&h, keep](float f) {
            h.Network_SetMaxHPMultiplier(h.MaxHPMultiplier() / f);
            keep();
        });
    states.RegisterBooleanState(
        B::Invincible, [&h] { return h.IsInvincible(); }, [&h](int32_t s) { return h.HasInvincible(s); },
        [&h, keep](int32_t s) {
            h.AddInvincible(s);
            keep();
        },
        [&h, keep](int32_t s) {
            h.RemoveInvincible(s);
            keep();
        });
    states.RegisterBooleanState(
        B::Immunity, [&h] { return h.IsImmune(); }, [&h](int32_t s) { return h.HasImmunity(s); },
        [&h, keep](int32_t s) {
            h.AddImmunity(s);
            keep();
        },
        [&h, keep](int32_t s) {
            h.RemoveImmunity(s);
            keep();
        });
    states.RegisterBooleanState(
        B::HealthLowerBound, [&h] { return h.IsLowerBounded(); },
        [&h](int32_t s) { return h.HasLowerBound(s); },
        [&h, keep](int32_t s) {
            h.AddLowerBound(s);
            keep();
        },
        [&h, keep](int32_t s) {
            h.RemoveLowerBound(s);
            keep();
        });
    if (AgentMultiplierService* reduction = _damageReductionMultiplierService) {
        // The service holds the share of damage that gets through, while the state speaks of the
        // share taken off: a reduction of 0.25 is applied as 0.75, and a total of 0.75 reads back
        // as 0.25. The clamp keeps a reduction above 1 from turning damage negative and one below
        // 0 from enlarging it. Removal clamps in the same way, so that it names the same factor as
        // the apply did.
        states.RegisterMultiplicativeState(
            M::DamageReductionMultiplier,
            [reduction] { return 1.0f - reduction->Network_GetTotalMultiplier(); },
            [reduction](float value) {
                reduction->Network_ApplyMultiplicativeEffect(std::clamp(1.0f - value, 0.0f, 1.0f));
            },
            [reduction](float value) {
                reduction->Network_RemoveMultiplicativeEffect(std::clamp(1.0f - value, 0.0f, 1.0f));
            });
    }
    if (!_move) return;
    Agents::Move& m = *_move;
    if (AgentMultiplierService* speed = _speedMultiplierService) {
        states.RegisterMultiplicativeState(
            M::MovementSpeedMultiplier, [speed] { return speed->Network_GetTotalMultiplier(); },
            [speed](float f) { speed->Network_ApplyMultiplicativeEffect(f); },
            [speed](float f) { speed->Network_RemoveMultiplicativeEffect(f); });
    }
    // For this and the two states below the integer is the source's id: each source removes its
    // own entry, and the state lasts until no entry is left.
    states.RegisterBooleanState(
        B::Immobile, [&m] { return m.Network_IsImmobile(); },
        [&m](int32_t s) { return m.Network_HasImmobile(s); }, [&m](int32_t s) { m.Network_AddImmobile(s); },
        [&m](int32_t s) { m.Network_RemoveImmobile(s); });
    states.RegisterBooleanState(
        B::Unstoppable, [&m] { return m.Network_IsUnstoppable(); },
        [&m](int32_t s) { return m.Network_HasUnstoppable(s); },
        [&m](int32_t s) { m.Network_AddUnstoppable(s); },
        [&m](int32_t s) { m.Network_RemoveUnstoppable(s); });
    states.RegisterBooleanState(
        B::Intangible, [&m] { return m.Network_IsIntangible(); },
        [&m](int32_t s) { return m.Network_HasIntangibleBuff(s); },
        [&m](int32_t s) { m.Network_AddIntangibleBuff(s); },
        [&m](int32_t s) { m.Network_RemoveIntangibleBuff(s); });
}

// Takes back what Spawned connected, so that no hub, zone, room or poll callback reaches an agent
// that has left. The hub may be gone already; the tokens are then simply dropped.
void PlayerAgent::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    Logger::Log("PlayerAgent Despawned!");
    Agent::Despawned(runner, hasState);
    // A cat that goes leaves no collection gun running.
    if (_collectResource) _collectResource->Network_OnDisabledBehavior();
    for (IPlayerAgentController* c : DrivenControllers()) c->OnDespawned();
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
    // With fewer than two stored connections, as after a spawn that never got that far, 0 is
    // passed instead of reading past the end.
    OnEnterZone.Disconnect(_zoneConnections.size() > 0 ? _zoneConnections[0] : 0);
    OnExitZone.Disconnect(_zoneConnections.size() > 1 ? _zoneConnections[1] : 0);
    _zoneConnections.clear();
    if (_roomPlayer) _roomPlayer->Local_OnPlayerStateNetworkDataChanged.Disconnect(_roomPlayerConnection);
    _roomPlayer = nullptr;
    _waitingForHubEntry = false;
    playerAgentInput.Despawned();
    if (_pollRunner) _pollRunner->RemoveCallbacks(&_inputPoll);
    _pollRunner = nullptr;
    _localAimDirectionInput.reset();
    // Another agent may have been installed in the meantime; only this agent's own entry is
    // cleared.
    if (_installedAsLocal && Networking::ILocalPlayerAgent::Instance() == this)
        Networking::ILocalPlayerAgent::Set(nullptr);
    _installedAsLocal = false;
    AgentManager::TryRemovePlayerSideCat(this);
    if (_healthBar) _healthBar->Local_Reset();
    if (!_username.empty()) ChatBubbleRegistry::Unregister(_username);
}

// Handling may alter the tick's input, so a copy is taken first and put back at the end. The aim
// is followed before that, and so uses the input as the early behaviours left it.
void PlayerAgent::OnEarlyFixedUpdate() {
    const InputData copy = playerAgentInput.FixedInput();
    playerAgentInput.SetInTick(true);
    humanoid.HandleEarlyFUNInput(playerAgentInput);
    Local_FollowAim(humanoid.earlyFunBehaviorDict, EHumanoidBehaviorType::Move,
                    playerAgentInput.FixedInput());
    // The behaviours after the early ones see the input of the tick's start.
    playerAgentInput.SetFixedInput(copy, false);
}

void PlayerAgent::OnLateFixedUpdate() {
    humanoid.HandleLateFUNInput(playerAgentInput);
    Local_FollowAim(humanoid.lateFunBehaviorDict, EHumanoidBehaviorType::Shoot,
                    playerAgentInput.FixedInput());
    // Replaced only after the late behaviours have run, so that during the tick the last known
    // input is still the earlier one; SaveNetworkState then carries the new one on to the next
    // tick.
    playerAgentInput.SetLastKnownInput(playerAgentInput.FixedInput(), true);
    playerAgentInput.SetInTick(false);
    // The controllers step last, after the behaviours have passed on the tick's input and the
    // in-tick flag is down.
    for (IPlayerAgentController* c : DrivenControllers()) c->OnFixedUpdate();
}

// The look follows the record's aim while the group's moving or shooting
// behaviour may act: a cat that cannot shoot keeps its look.
void PlayerAgent::Local_FollowAim(const Humanoid::Group& group, EHumanoidBehaviorType type,
                                  const InputData& record) {
    // The look is updated at most once. If the type is not in the group, or its behaviour is null
    // or disabled, nothing happens.
    for (const auto& [entryType, behavior] : group)
        if (entryType == type && behavior && behavior->Network_IsEnabled()) {
            FollowAim(record);
            return;
        }
}

// What the installed queries leave open and this object can answer: the
// nearest hostile and the quadrant assist come from the cat's auto-aim.
LocalAimDirectionInput::Queries PlayerAgent::AimQueries() {
    LocalAimDirectionInput::Queries queries =
        aimQueries ? aimQueries(*this) : LocalAimDirectionInput::Queries{};
    const loom::Handle<AgentAutoAim> autoAim(gameObject() ? gameObject()->GetComponent<AgentAutoAim>()
                                                          : nullptr);
    if (!autoAim) return queries;
    if (!queries.nearestEnemy)
        queries.nearestEnemy = [autoAim]() -> std::optional<loom::Vector2> {
            loom::Vector2 direction;
            if (!autoAim || !autoAim->TryGetUnnormalizedDirectionOfNearestEnemy(direction))
                return std::nullopt;
            return direction;
        };
    if (!queries.quadrantAutoAim)
        queries.quadrantAutoAim = [autoAim](loom::Vector2 joystick) {
            // Preset to the joystick, so that an auto-aim that has gone away still gives the
            // joystick's own direction.
            loom::Vector2 direction = joystick;
            if (autoAim) autoAim->TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant(joystick, direction);
            return direction;
        };
    return queries;
}

// Takes either a tick's record or the frame's cached input, and moves the look and the telegraph
// together. An object without AgentDirection is left alone.
void PlayerAgent::FollowAim(const InputData& record) {
    AgentDirection* direction = gameObject() ? gameObject()->GetComponent<AgentDirection>() : nullptr;
    if (!direction) return;
    direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(record.AimDirection_Unnormalized);
    direction->LocalNetwork_UpdateTelegraphPosition(record.TelegraphPosition);
}

void PlayerAgent::LoadNetworkState() {
    playerAgentInput.SetLastKnownInput(_network_lastKnownInput.Get(), false);
    if (_move) _move->LoadState(_network_moveState.Get());
    // A spawn brings the words as the server wrote them before the agent's
    // own spawn gave it its hit points: no maximum, no hit points. Until a
    // snapshot brings the server's, another peer keeps the hit points its
    // own spawn read from the player's record; loading those words would
    // show a full cat as fallen (its HUD at 0 of 0, its camera turned to the
    // other players) for the ticks in between.
    const Agents::PlayerHealth::NetworkState health = _network_healthState.Get();
    // The state authority loads even an empty state, since its words are the ones that count; for
    // other peers a maximum of 0 marks words that have not been filled yet.
    if (health.baseMaxHP > 0 || HasStateAuthority()) playerHealth.LoadState(health);
    if (_ownedKnockback) _ownedKnockback->LoadState(_network_knockbackState.Get());
    humanoid.LoadState(_network_humanoidState.Get());
    if (_useItem) _useItem->LoadDisabledList(_network_useItemDisabledList.Get());
}

// Has to mirror LoadNetworkState: a part that is loaded but not saved would lose its changes at
// the next tick. Parts the agent was built without are skipped on both sides.
void PlayerAgent::SaveNetworkState() {
    _network_lastKnownInput = playerAgentInput.LastKnownInput();
    if (_move) _network_moveState = _move->SaveState();
    _network_healthState = playerHealth.SaveState();
    if (_ownedKnockback) _network_knockbackState = _ownedKnockback->SaveState();
    _network_humanoidState = humanoid.SaveState();
    if (_useItem) _network_useItemDisabledList = _useItem->SaveDisabledList();
}

void PlayerAgent::InitHealth(int32_t hp, int32_t maxHP) {
    playerHealth.InitHealth(hp, maxHP);
    // Fresh hit points also initialise the damage reduction again, provided that its service has
    // spawned.
    if (_damageReductionMultiplierService && _damageReductionMultiplierService->IsSpawned())
        _damageReductionMultiplierService->Network_InitializeMultipliers();
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(Events::SetMaxPlayerHPEvent{playerHealth.RuntimeMaxHP(), playerHealth.CurrentHP()});
}

// Works out the damage from the hit, the cat's defence and negation, and a product of three
// factors: map scaling, damage reduction and the hit's own multiplier. With 0.5, 0.8 and 2 the
// formula receives 0.8. Missing gear, stats or services count as zero defence, zero negation and a
// factor of 1.
void PlayerAgent::Network_DealDamage(const DamageRecords::Hit& hit) {
    const float potency = static_cast<float>(hit.potency);
    const Core::Projectiles::IDefenceStatGetter* defenceStat =
        _gearController ? _gearController->DefenceStatGetter() : nullptr;
    const float defence = defenceStat ? defenceStat->GetDefenceStat(hit.mainAttribute) : 0.0f;
    const float negation = _catCharacterStat ? _catCharacterStat->GetNegation() : 0.0f;
    float scaling = 1.0f;
    FactionManager* factions = FactionManager::Instance();
    Faction* own = _factionMember ? _factionMember->GetFaction() : nullptr;
    // The scaling stays 1 when either faction is unknown or the two are neither friendly nor
    // hostile; otherwise the map can scale friendly fire and enemy damage separately.
    if (factions && hit.instigatorFaction && own) {
        const MapScaling* map = MapScaling::Instance();
        switch (factions->GetRelationship(hit.instigatorFaction, own)) {
            case ERelationship::Friendly:
                scaling = map ? map->GetScaledData(MapScalingDataKey::FriendlyFireScaling) : 1.0f;
                break;
            case ERelationship::Hostile:
                scaling = map ? map->GetScaledData(MapScalingDataKey::EnemyDamageScaling) : 1.0f;
                break;
            default:
                break;
        }
    }
    // Slots exist once the object is spawned; a hit before that has no reduction.
    const float reduction =
        _damageReductionMultiplierService && _damageReductionMultiplierService->IsSpawned()
            ? _damageReductionMultiplierService->Network_GetTotalMultiplier()
            : 1.0f;
    const int32_t damage = Common::Utilities::DamageFormula::Calculate(
        potency, hit.attack, defence, negation, 1.0f, scaling * reduction * hit.damageMultiplier);
    if (DEBUG_DEAL_DAMAGE)
        Logger::Log(
            loom::Format("PlayerHealth.DealDamage: damageValue = {0}, fluctuatedPotency: {1}, attack: {2}, "
                         "defence: {3}, negation: {4}, multiplier =  scalingMultiplier {5} x "
                         "damageReductionMultiplier {6}",
                         damage, hit.potency, hit.attack, defence, negation, scaling, reduction));
    // Checked after the calculation, so that the debug line also covers hits that are then
    // refused.
    if (!playerHealth.CanTakeDamage()) return;
    const bool stateAuthority = IsSpawned() && HasStateAuthority();
    if (stateAuthority) {
        // Published before the hit points go down, so a listener that reads them at once sees the
        // value from before the hit. The event carries the calculated damage, not the hit points
        // actually lost.
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(Quillmoor::DealDamageServerEvent{hit.instigator, hit.mainAttribute, damage});
    }
    playerHealth.Network_DealDamage(damage, static_cast<int32_t>(hit.mainAttribute));
    // Comes after the damage, once for each hit that the state authority has let through.
    if (stateAuthority && playerHealth.Server_OnReceivedDamage) playerHealth.Server_OnReceivedDamage();
}

// Shows one number for each entry, but plays the hurt effect and the voice once per frame however
// many hits are in the list. The camera shakes only for the player whose cat was hit.
void PlayerAgent::Local_RenderDamage() {
    const Agents::PlayerHealth::RenderedDamage shown = playerHealth.Local_RenderDamageHistory();
    if (!shown.hurtEffect) return;
    if (_healthBar) {
        // Only the low byte of the stored attribute is read as the attribute; the mask drops
        // whatever the higher bits hold.
        for (const PlayerDamageEntry& entry : shown.numbers)
            _healthBar->Local_DamagePopup(entry.damage, static_cast<EAttribute>(entry.attribute & 0xFF));
        _healthBar->Local_DamageEffect();
    }
    Local_PostSoundEvent("Play_voice_long");
    if (HasInputAuthority())
        if (auto* hub = MessageHubSingleton::Instance())
            hub->Publish(Quillmoor::ShakeCameraEvent{{0.3f, 0.3f}});
}

// Skills and state machine react on whichever peer simulates the death. The server event goes out
// only from the state authority and only on a forward tick, so that simulating a tick again does
// not announce the same death twice.
void PlayerAgent::Network_OnAgentDead() {
    if (DEBUG_CANNOT_DIE) return;
    if (_skillController) _skillController->Network_OnAgentDead();
    if (AgentFSM* fsm = GetAgentFSM()) fsm->Network_TriggerEvent(EAgentFSMEvent::Killed);
    if (!HasStateAuthority() || !runner() || !runner()->isForward()) return;
    Logger::Log("Publishing PlayerDyingServerEvent... player: " + inputAuthority().ToString());
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(Events::PlayerDyingServerEvent{inputAuthority()});
}

// Compares with the pair last shown, so the call in each frame publishes only on a change. The
// camera flag is hp < 1: it is true at 0, and false again as soon as a revive brings the hit
// points to 1 or more.
void PlayerAgent::Local_PublishHitPointChanges() {
    const int32_t hp = playerHealth.CurrentHP();
    const int32_t maxHP = playerHealth.RuntimeMaxHP();
    if (hp == _local_shownHP && maxHP == _local_shownMaxHP) return;
    _local_shownHP = hp;
    _local_shownMaxHP = maxHP;
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    if (HasInputAuthority())
        hub->Publish(Events::UpdatePlayerHPEvent{hp, maxHP});
    else
        hub->Publish(Events::UpdateOtherPlayerHPEvent{hp, maxHP, inputAuthority()});
    hub->Publish(Quillmoor::ToggleCameraFollowOtherPlayersEvent{inputAuthority(), hp < 1});
}

// Every tick, forward or resimulated, starts from the words every peer holds
// (proxies included, so what they draw follows the snapshots), and what the
// tick's behaviours changed goes back into the words after it.
void PlayerAgent::BeforeTick() {
    LoadNetworkState();
}
void PlayerAgent::AfterTick() {
    SaveNetworkState();
}

// The order is part of the behaviour: the tick's input first, then moving and the other early
// behaviours, then the knockback, which shares Move's body, then the late behaviours, and the
// death check after all of these.
void PlayerAgent::FixedUpdateNetwork() {
    InputData fresh;
    const bool hasInput = runner() && runner()->TryGetInput(inputAuthority(), fresh);
    // Null stands for a tick without a record from the player; what is used in its place is up to
    // PlayerAgentInput.
    playerAgentInput.BeforeTick(hasInput ? &fresh : nullptr);
    OnEarlyFixedUpdate();
    if (runner() && _ownedKnockback) _ownedKnockback->FixedUpdateNetwork(runner()->tick());
    OnLateFixedUpdate();
    Local_ObserveDeath();
}

// Every peer tells its listeners once when the agent's hit points reach zero
// and once when they come back. The state authority sends the first standing
// AI cat to where its player fell: the cat fights on (and can revive) there,
// and when it falls too the round is lost.
void PlayerAgent::Local_ObserveDeath() {
    // An agent not yet given its hit points has not fallen.
    if (playerHealth.RuntimeMaxHP() <= 0) return;
    const int32_t hp = playerHealth.CurrentHP();
    // The flag turns a lasting state into single events: with hit points of 30, 0, 0 and 20 over
    // four ticks, the dead callback runs at the first 0 and the revived one at 20.
    if (hp == 0 && !_local_isDead) {
        _local_isDead = true;
        if (const auto& dead = _healthView->Local_OnAgentDead()) dead();
        if (!HasStateAuthority() || !PlayerManager::HasInstance()) return;
        for (Agent* cat : PlayerManager::Instance()->GetCatAIs()) {
            // A cat whose health is null is taken as standing. The first one that qualifies is
            // moved and the loop ends, so the other cats stay where they are.
            IHealth* health = cat->GetHealth();
            if (health && health->IsDead()) continue;
            cat->transform()->SetPosition(transform()->position());
            break;
        }
    } else if (hp > 0 && _local_isDead) {
        _local_isDead = false;
        if (const auto& revived = _healthView->Local_OnAgentRevived()) revived();
    }
}

void PlayerAgent::OnEarlyRender() {
    if (HasInputAuthority()) humanoid.HandleEarlyRenderInput(playerAgentInput);
    for (IPlayerAgentController* c : DrivenControllers()) c->OnRender();
    if (AgentFSM* fsm = GetAgentFSM()) fsm->OnRender();
}

// Everything up to the authority check runs on each peer that draws this cat; what follows serves
// the player's own device: it samples the controls for the poll, then handles the keys and the
// behaviours that work per frame.
void PlayerAgent::Render() {
    if (_waitingForHubEntry) _waitingForHubEntry = !TryLoadSocialHubPlayerData();
    Local_PublishHitPointChanges();
    Local_RenderDamage();
    OnEarlyRender();
    if (!runner() || !HasInputAuthority()) return;
    // One sample per rendered frame; the runner's next poll sends the frames'
    // record.
    PlayerInputState controls;
    const ControlsSource& source = localControls.Get();
    if (source && source(controls)) {
        PlayerAgentInput::FrameSample frame;
        frame.deltaTime = loom::Time::deltaTime();
        frame.aim = _localAimDirectionInput
                        ? _localAimDirectionInput->Local_GetUnnormalizedAimDirection(controls)
                        : controls.JoystickAimDirection;
        playerAgentInput.SampleFrame(controls, frame);
        // The telegraph gets the very aim that was sampled, so what is drawn agrees with what is
        // sent.
        if (_weaponController) _weaponController->Local_UpdateTelegraph_OnUpdateAutoAim(frame.aim);
    }
    // Between missions the backpack key opens the backpack and shuts it
    // again; an open backpack may hold the cat still, and the same key must
    // still close it. A mission's screen opens no backpack, and a scene
    // without one leaves the key alone.
    if (controls.IsBackpackPressed && GameContext::CurrentGameState() != EGameState::MainGame &&
        UIToggleMediator::IsRegistered(EUIToggle::Backpack) &&
        (playerAgentInput.Local_CanInput() || UIToggleMediator::IsActive(EUIToggle::Backpack)))
        UIToggleMediator::AutoToggle(EUIToggle::Backpack);
    // From here on nothing runs while the player's input is blocked, the pause and ping keys
    // included.
    if (!playerAgentInput.Local_CanInput()) return;
    // The map key and the map button both set the flag.
    if (controls.IsMapTogglePressed) UIToggleMediator::AutoToggle(EUIToggle::MiniMap);
    Local_RefreshFruitInventory(false);
    humanoid.HandleLocalInput(playerAgentInput);
    // Turns the look between ticks as well, under the same condition as in the late tick step, an
    // enabled Shoot, so that frame and tick agree on whether the cat follows the aim.
    if (HumanoidBehavior* shoot = humanoid.TryGetHumanoidBehavior(EHumanoidBehaviorType::Shoot);
        shoot && shoot->Network_IsEnabled())
        FollowAim(playerAgentInput.CachedInput());
    Local_HandleFrameKeys(controls.IsPausePressed, controls.IsViewPingPressed);
}

// Turns held keys into single events. A pause key held over frames 1 to 3 calls onPausePressed in
// frame 1 only, and can do so again after a frame with the key up. The pause flag follows the key
// outside missions too, so a key still held when a mission begins does not count as a new press.
void PlayerAgent::Local_HandleFrameKeys(bool pausePressed, bool viewPingPressed) {
    const bool mission = GameContext::CurrentGameState() == EGameState::MainGame;
    if (pausePressed && !_isPausePressed) {
        _isPausePressed = true;
        if (mission && onPausePressed) onPausePressed();
    } else if (!pausePressed) {
        _isPausePressed = false;
    }
    if (!mission) return;
    auto* hub = MessageHubSingleton::Instance();
    // The ping view lasts as long as the key is held: one event when it goes down, one when it
    // comes up, none in between.
    if (viewPingPressed && !_isViewingPing) {
        _isViewingPing = true;
        if (hub) hub->Publish(Quillmoor::TogglePlayersPingView{true});
    } else if (!viewPingPressed && _isViewingPing) {
        _isViewingPing = false;
        if (hub) hub->Publish(Quillmoor::TogglePlayersPingView{false});
    }
}

void PlayerAgent::Local_OnEnterZone(const std::string& zoneName) {
    Logger::Log(loom::Format("Player {0} entered {1}", inputAuthority().ToString(), zoneName));
    if (loom::dialogue::MessageSystem* messages = ZoneMessages())
        messages->Send("Player", "EnterZone", zoneName);
}
void PlayerAgent::Local_OnExitZone(const std::string& zoneName) {
    if (loom::dialogue::MessageSystem* messages = ZoneMessages())
        messages->Send("Player", "ExitZone", zoneName);
}

void PlayerAgent::Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                                   const std::vector<EHumanoidBehaviorType>& behaviors) {
    humanoid.Network_DisableBehavior(source, behaviors);
    // Between ticks (a chapter's teleport routine, a quest's handler) the
    // next tick's load of the words would undo the change, or a later one's
    // save keep only half of a disable and enable pair: a cat a server took
    // through a portal stayed unable to walk or shoot. The state authority
    // writes it through at once.
    if (IsSpawned() && HasStateAuthority()) SaveNetworkState();
}
void PlayerAgent::Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                                  const std::vector<EHumanoidBehaviorType>& behaviors) {
    humanoid.Network_EnableBehavior(source, behaviors);
    if (IsSpawned() && HasStateAuthority()) SaveNetworkState();
}
void PlayerAgent::Local_DisableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                                 const std::vector<EHumanoidBehaviorType>& behaviors) {
    humanoid.Local_DisableBehavior(source, behaviors);
}
void PlayerAgent::Local_EnableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                                const std::vector<EHumanoidBehaviorType>& behaviors) {
    humanoid.Local_EnableBehavior(source, behaviors);
}
// The velocity is cleared first, so that the body does not enter the kinematic state with its old
// speed. It stays kinematic until every source that asked for this has called Move_SetDynamic.
void PlayerAgent::Move_StopAndSetKinematic(EDisableDynamicRigidbodySource source) {
    if (!_move) return;
    _move->Local_SetRigidbodyVelocityZero();
    _move->Local_SetRigidbodyKinematic(source);
}
void PlayerAgent::Move_SetDynamic(EDisableDynamicRigidbodySource source) {
    if (_move) _move->Local_SetRigidbodyDynamic(source);
}
// Without a scaling function the revive gets the factor 1. The buff controller is passed along as
// it is and may be null.
void PlayerAgent::PlayerHealth_Network_Revive() {
    playerHealth.Network_Revive(reviveHealthScaling ? reviveHealthScaling() : 1.0f,
                                CharacterBuffController());
}
void PlayerAgent::SkillController_Network_ResetAllSkillCooldownAndStack() {
    if (_skillController) _skillController->Network_ResetAllSkillCooldownAndStack();
}
void PlayerAgent::Weapons_AddDisableSource(uint8_t source) {
    if (_weaponController) _weaponController->AddDisableSource(source);
}
void PlayerAgent::Weapons_RemoveDisableSource(uint8_t source) {
    if (_weaponController) _weaponController->RemoveDisableSource(source);
}

}  // namespace Quillmoor::Agents
