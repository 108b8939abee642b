/*
 * Manages an agent's skill slots as small value copies: a method reads a slot, works on the copy,
 * and writes it back if the slot must change. Giving a slot a skill discards the old runtime,
 * writes the new id and then spawns a runtime whose reference is stored in the slot. A press only
 * informs the weapon controller; the release makes sure a runtime exists and asks it to start the
 * attack. Queries about active skills go through the slot to its runtime, and they feed the frozen
 * look, the aim and the weapon controller. The install function at the end registers the templates
 * and wires these parts together on each player root.
 */
#include "weapons/skills/AgentSkillController.h"

#include "agents/AgentDirection.h"
#include "agents/AgentTemplates.h"
#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/data/GearDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/CombatEvents.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/render/Camera.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/pickup/NetworkWeaponPickup.h"
#include "weapons/skills/GearSkillKinds.h"
#include "weapons/skills/SimpleGearSkillHelper.h"
#include "weapons/telegraph/AimTelegraph.h"

#include <utility>

namespace Quillmoor::Weapons {

using Service::GearSkillNetworkRuntimeService;
using Service::GearSkillNetworkStateService;

namespace {

// Order matters here: the search for the active skill stops at the first active slot, so an
// earlier entry wins over a later one. Each entry also needs its case in Slot(), or every loop
// over this array logs an error for it.
constexpr ESkillType kSlots[] = {ESkillType::MainSkill, ESkillType::AugmentSkill,
                                 ESkillType::PrimaryCharacterSkill, ESkillType::SecondaryCharacterSkill};

}  // namespace

// NetworkSkill

NetworkSkill NetworkSkill::Create(uint16_t skillID) {
    // Id 0 is reported but not refused: the value returned is then the same as Empty(), so
    // IsEmpty() holds for it.
    if (skillID == 0)
        Logger::LogError(
            "NetworkSkill with EMPTY ID created! Are you sure this is intended? Ensure proper checking is "
            "done before "
            "creating. Consider using NetworkSkill.Empty() instead.");
    NetworkSkill skill;
    skill._skillID = skillID;
    return skill;
}

// Emptiness is judged on the low 16 bits alone, so a word of 0x10000 counts as empty just as 0
// does. Callers for whom an empty slot is normal test IsEmpty() first to keep the error out of the
// log.
uint16_t NetworkSkill::TryGetSkillID() const {
    if (IsEmpty()) {
        Logger::LogError(
            "NetworkSkill.TryGetSkillID: Skill Empty! No Skill ID Set! Make sure to check if is empty first! "
            "Returning "
            "empty id as fallback...");
        return 0;
    }
    return static_cast<uint16_t>(_skillID);
}

// Makes no check for an empty slot, so the callers here test IsEmpty() before they ask. They also
// handle a null result.
const GearSkillSO* NetworkSkill::GetGearSkillSO() const {
    return GearSkillSO::Find(static_cast<uint16_t>(_skillID));
}

// Resolves the stored id through the runner on each call instead of keeping a pointer. It fails,
// with an error, when no runtime is set, when the runner is null or doesn't know the id, and when
// the behaviour found has another class. On every failure `runtime` is null.
bool NetworkSkill::TryGetRuntime(loom::net::NetworkRunner* runner,
                                 GearSkillNetworkRuntimeService*& runtime) const {
    runtime = nullptr;
    if (!HasRuntime()) {
        Logger::LogError(
            "NetworkSkill.TryGetRuntime: Runtime none! Make sure to lazy spawn the runtime first!");
        return false;
    }
    loom::net::NetworkBehaviour* found = runner ? runner->FindBehaviour(_runtimeBehaviourID) : nullptr;
    if (!found) {
        Logger::LogError(loom::Format("NetworkSkill.TryGetRuntime: Unable to find [{0}:{1}]",
                                      _runtimeBehaviourID.object, _runtimeBehaviourID.behaviour));
        return false;
    }
    runtime = dynamic_cast<GearSkillNetworkRuntimeService*>(found);
    // A behaviour of another class makes the cast yield null, so the out parameter is already
    // cleared when false is returned.
    if (!runtime) {
        Logger::LogError("NetworkSkill.TryGetRuntime: " + found->ClassName() +
                         " is not GearSkillNetworkRuntimeService");
        return false;
    }
    return true;
}

// The two tests come first because a slot without a runtime is ordinary here and TryGetRuntime
// would log an error for it. This is asked for slot after slot by the active skill search.
bool NetworkSkill::IsActive(loom::net::NetworkRunner* runner) const {
    if (IsEmpty() || !HasRuntime()) return false;
    GearSkillNetworkRuntimeService* runtime = nullptr;
    return TryGetRuntime(runner, runtime) && runtime->Network_IsActive();
}

// Changes only the NetworkSkill it is called on. When that is a copy of a slot, the caller must
// still write the slot, or the slot goes on naming the old runtime.
void NetworkSkill::Discard(loom::net::NetworkRunner* runner) {
    if (IsEmpty() || !HasRuntime()) return;
    GearSkillNetworkRuntimeService* runtime = nullptr;
    if (!TryGetRuntime(runner, runtime)) return;
    // A dashing player who loses the skill must be able to move again.
    runtime->Network_EndActiveCast();
    // Other peers, and ticks that are not forward, skip the despawn and merely drop the reference
    // below. The cast has already been ended for all of them by this point.
    if (runner->isServer() && runner->isForward()) {
        Logger::Log(
            loom::Format("NetworkSkill.Discard: Despawning previous skill runtime of {0}...", _skillID));
        // The helper is reached through the runtime's state, so it has to be looked up before the
        // runtime is despawned. An object id of 0 means there is no helper.
        GearSkillNetworkStateService* state = runtime->NetworkState();
        // The helper listens to fire and damage events: it goes with its runtime.
        if (const uint32_t helper = state ? state->NetworkObjectId() : 0u) {
            if (loom::net::NetworkObject* object = runner->FindObject(helper)) runner->Despawn(object);
        }
        runner->Despawn(runtime->object());
    }
    _runtimeBehaviourID = {};
}

// Null stores an invalid id, after which HasRuntime() is false and the lazy spawn may try again.
void NetworkSkill::SetRuntime(const GearSkillNetworkRuntimeService* runtime) {
    _runtimeBehaviourID = runtime ? runtime->id() : loom::net::NetworkBehaviourId{};
}

// AgentSkillController

AgentSkillController::AgentSkillController() {
    // The handlers are connected on every peer and need no test of their own, because
    // Local_InitializeSkillUI returns early unless the controller is spawned and has input
    // authority.
    _network_mainSkill.OnChanged(
        [this](const NetworkSkill&, const NetworkSkill&) { Local_InitializeSkillUI(ESkillType::MainSkill); });
    _network_augmentSkill.OnChanged([this](const NetworkSkill&, const NetworkSkill&) {
        Local_InitializeSkillUI(ESkillType::AugmentSkill);
    });
    _network_primaryCharacterSkill.OnChanged([this](const NetworkSkill&, const NetworkSkill&) {
        Local_InitializeSkillUI(ESkillType::PrimaryCharacterSkill);
    });
    _network_secondaryCharacterSkill.OnChanged([this](const NetworkSkill&, const NetworkSkill&) {
        Local_InitializeSkillUI(ESkillType::SecondaryCharacterSkill);
    });
}

loom::net::Networked<NetworkSkill>* AgentSkillController::Slot(ESkillType type) {
    // Going through as_const selects the const overload; a plain call would recurse into this one.
    // Casting the const away is allowed because this object was not const to begin with.
    return const_cast<loom::net::Networked<NetworkSkill>*>(std::as_const(*this).Slot(type));
}

const loom::net::Networked<NetworkSkill>* AgentSkillController::Slot(ESkillType type) const {
    switch (type) {
        case ESkillType::MainSkill:
            return &_network_mainSkill;
        case ESkillType::AugmentSkill:
            return &_network_augmentSkill;
        case ESkillType::PrimaryCharacterSkill:
            return &_network_primaryCharacterSkill;
        case ESkillType::SecondaryCharacterSkill:
            return &_network_secondaryCharacterSkill;
        default:
            // The public methods may be handed a type with no slot. Null lets the reader and the
            // writer each log it: the reader then answers with an empty skill, and the writer
            // changes nothing.
            return nullptr;
    }
}

// Returns a value, so edits to it don't reach the network until they are passed to
// Network_OverrideExistingNetworkSkill.
NetworkSkill AgentSkillController::Network_GetExistingNetworkSkillCopy(ESkillType type) const {
    const auto* slot = Slot(type);
    if (!slot) {
        Logger::LogError(loom::Format(
            "AgentSkillController.GetNetworkSkillCopy: Did not handle {0}! Returning NetworkSkill.Empty()...",
            static_cast<int32_t>(type)));
        return NetworkSkill::Empty();
    }
    return slot->Get();
}

void AgentSkillController::Network_OverrideExistingNetworkSkill(ESkillType type, const NetworkSkill& skill) {
    auto* slot = Slot(type);
    if (!slot) {
        Logger::LogError(
            loom::Format("AgentSkillController.Network_OverrideNetworkSkill: Did not handle {0}!",
                         static_cast<int32_t>(type)));
        return;
    }
    *slot = skill;
}

// Clears the runtime reference along with the id, and despawns nothing. The spawn of a runtime
// waits until a skill is set.
void AgentSkillController::OnBeforeSpawned() {
    for (ESkillType type : kSlots) Network_OverrideExistingNetworkSkill(type, NetworkSkill::Empty());
}

void AgentSkillController::OnSpawned(bool) {
    // The callback is asked for its answer later, so the look freezes and unfreezes with the
    // skill's activity without another call from here. OnDespawned takes the source away again,
    // since the callback refers to this controller.
    if (auto* direction = _agentDirection.Get())
        direction->Network_TryAddFreezeDirectionSource(Agents::EFreezeDirectionSource::SkillController,
                                                       [this] { return Network_RequiresFreezeDirection(); });
    // The state authority alone clears the list, as it owns the networked value.
    if (HasStateAuthority()) _network_isDisableSkillsEnabledList.Clear();
    if (Agents::Agent* agent = _agent.Get()) {
        // Registers how to read the state, test for a source, add one and remove one. Skills are
        // disabled while at least one source id is in the list, so with sources 1 and 2 present,
        // removing 1 leaves them disabled.
        agent->GetCharacterStateManager().RegisterBooleanState(
            Agents::EBooleanCharacterState::DisableSkills, [this] { return Network_IsDisableSkills(); },
            [this](int32_t id) { return _network_isDisableSkillsEnabledList.Contains(id); },
            [this](int32_t id) {
                // The list has a fixed capacity of 4. With four sources held, another add is
                // logged and dropped and the four stay as they were.
                if (_network_isDisableSkillsEnabledList.Count() >= MAX_DISABLESKILLS_SOURCES) {
                    Logger::LogError(
                        loom::Format("AgentSkillController.DisableSkills: source {0} refused, the list "
                                     "already holds {1} sources!",
                                     id, MAX_DISABLESKILLS_SOURCES));
                    return;
                }
                _network_isDisableSkillsEnabledList.Add(id);
            },
            [this](int32_t id) { _network_isDisableSkillsEnabledList.Remove(id); });
    }
}

void AgentSkillController::OnDespawned() {
    if (auto* direction = _agentDirection.Get())
        direction->Network_TryRemoveFreezeDirectionSource(Agents::EFreezeDirectionSource::SkillController);
}

// Slots keep their skills and runtimes on death; the runtimes are only told. Slots whose runtime
// has not been spawned yet are passed over without an error.
void AgentSkillController::Network_OnAgentDead() {
    for (ESkillType type : kSlots) {
        const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
        if (skill.IsEmpty() || !skill.HasRuntime()) continue;
        GearSkillNetworkRuntimeService* runtime = nullptr;
        if (skill.TryGetRuntime(runner(), runtime)) runtime->Network_OnAgentDead();
    }
}

bool AgentSkillController::Network_HasSkill(ESkillType type) const {
    return !Network_GetExistingNetworkSkillCopy(type).IsEmpty();
}

bool AgentSkillController::Network_TryGetSkillID(ESkillType type, uint16_t& skillID) const {
    // The slot is copied once, so the id and the result describe the same value. An empty slot
    // gives id 0 and false without an error.
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    skillID = skill.IsEmpty() ? 0 : skill.SkillID();
    return !skill.IsEmpty();
}

bool AgentSkillController::Network_TryGetSkillSO(ESkillType type, const GearSkillSO*& definition) const {
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    definition = skill.IsEmpty() ? nullptr : skill.GetGearSkillSO();
    // False covers both an empty slot and an id for which no definition is found.
    return definition != nullptr;
}

bool AgentSkillController::Network_TryGetSkillRuntime(ESkillType type,
                                                      GearSkillNetworkRuntimeService*& runtime) const {
    runtime = nullptr;
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    // An empty slot is a quiet false, while a filled slot without a runtime is logged by
    // TryGetRuntime.
    if (skill.IsEmpty()) return false;
    return skill.TryGetRuntime(runner(), runtime);
}

bool AgentSkillController::Network_TryGetSkillNetworkStateService(
    ESkillType type, GearSkillNetworkStateService*& state) const {
    state = nullptr;
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    if (skill.IsEmpty()) return false;
    if (!skill.HasRuntime()) {
        Logger::LogError("AgentSkillController.Network_TryGetSkillNetworkStateService: No runtime set!");
        return false;
    }
    GearSkillNetworkRuntimeService* runtime = nullptr;
    if (!skill.TryGetRuntime(runner(), runtime)) return false;
    state = runtime->NetworkState();
    // The runtime can resolve and still have no state service, so success depends on the state
    // itself.
    return state != nullptr;
}

bool AgentSkillController::Network_IsSkillActive(ESkillType type) const {
    return Network_GetExistingNetworkSkillCopy(type).IsActive(runner());
}

// Reports one skill even if several are active: with AugmentSkill and PrimaryCharacterSkill both
// running, the answer is AugmentSkill. `type` is emptied first, so a false result never leaves an
// old value in it.
bool AgentSkillController::Network_TryGetActiveSkillType(std::optional<ESkillType>& type) const {
    type.reset();
    // Callers such as the aim queries may ask at any time; before the spawn the answer is false
    // and the networked slots are not read.
    if (!IsSpawned()) return false;
    for (ESkillType slot : kSlots) {
        if (Network_IsSkillActive(slot)) {
            type = slot;
            return true;
        }
    }
    return false;
}

bool AgentSkillController::Network_IsAnySkillActive() const {
    std::optional<ESkillType> type;
    return Network_TryGetActiveSkillType(type);
}

bool AgentSkillController::Network_RequiresFreezeDirection() const {
    return object() && Network_IsAnySkillActive();
}

// Setting the id a slot already holds is not skipped: the old runtime is discarded and a new one
// spawned. Network_ResetSkill depends on that.
void AgentSkillController::Network_SetSkill(ESkillType type, int32_t skillID) {
    if (dynamic_cast<Agents::PlayerAgent*>(_agent.Get()))
        Logger::Log(loom::Format("AgentSkillController.Network_SetSkill: Setting {0} to skill {1}...",
                                 static_cast<int32_t>(type), skillID));
    NetworkSkill previous = Network_GetExistingNetworkSkillCopy(type);
    // Works on the copy, whose cleared reference is never written back; the slot is replaced as a
    // whole just below. It must happen before that write, as the slot holds the reference needed
    // to find the old runtime.
    previous.Discard(runner());
    // An empty slot stays empty: no runtime for id 0, no fallback definition.
    const auto id = static_cast<uint16_t>(skillID);
    // The id must be in the slot before the spawn, because TryLazySpawnSkillRuntime reads the slot
    // again to learn what to create.
    Network_OverrideExistingNetworkSkill(type, id == 0 ? NetworkSkill::Empty() : NetworkSkill::Create(id));
    if (id != 0) TryLazySpawnSkillRuntime(type);
}

// Resets by equipping the same id again, which ends a running cast and replaces the runtime. An
// empty slot is left alone.
void AgentSkillController::Network_ResetSkill() {
    Logger::Log("AgentSkillController.Network_ResetSkill: Resetting all gear skills...");
    for (ESkillType type :
         {ESkillType::MainSkill, ESkillType::AugmentSkill, ESkillType::PrimaryCharacterSkill}) {
        const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
        if (skill.IsEmpty()) continue;
        Network_SetSkill(type, skill.SkillID());
    }
}

// Safe to call repeatedly in the sense that a slot with a runtime is left untouched, so the equip
// step below runs only on a call that tried to spawn.
void AgentSkillController::TryLazySpawnSkillRuntime(ESkillType type) {
    NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    if (skill.IsEmpty() || skill.HasRuntime()) return;
    GearSkillNetworkRuntimeService* runtime = Network_SpawnSkillRuntime(type, skill.SkillID());
    // If the spawn gave null the slot stays without a runtime, and the next release of the skill
    // tries again.
    skill.SetRuntime(runtime);
    // `skill` is a copy, so the new reference must be written back here; without it each later
    // call would spawn another runtime. It is also stored before the equip step, which can then
    // find the runtime through the slot.
    Network_OverrideExistingNetworkSkill(type, skill);
    if (const GearSkillSO* definition = skill.GetGearSkillSO()) {
        const auto context = GearSkillUtilities::GetSkillContext(_agent.Get());
        const auto properties = GearSkillUtilities::GetSkillRuntimeProperties(type);
        definition->Network_OnEquippedSkill(context, properties);
    }
}

// Every part is cut to its low byte: tick 300 becomes 44 and skill id 513 becomes 1. The peers get
// equal keys only if they pass the same tick, player, type and id.
loom::net::NetworkObjectPredictionKey AgentSkillController::RuntimePredictionKey(int32_t tick,
                                                                                 int32_t playerId,
                                                                                 ESkillType type,
                                                                                 uint16_t skillID) {
    return loom::net::NetworkObjectPredictionKey(static_cast<uint8_t>(tick), static_cast<uint8_t>(playerId),
                                                 static_cast<uint8_t>(type), static_cast<uint8_t>(skillID));
}

GearSkillNetworkRuntimeService* AgentSkillController::Network_SpawnSkillRuntime(ESkillType type,
                                                                                uint16_t skillID) {
    loom::net::NetworkRunner* r = runner();
    if (!r) return nullptr;
    Agents::Agent* agent = _agent.Get();
    // The runtime gets the agent's own input authority, and the same player's id goes into the
    // prediction key.
    const loom::net::PlayerRef authority = inputAuthority();
    loom::net::NetworkObject* object = r->Spawn(
        _skillRuntimePrefab, {0.0f, 0.0f, 0.0f}, loom::Quaternion::identity(), authority,
        [agent, type, skillID](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
            // The configuration words are the same on every peer, so a
            // predicting client writes them too and can cast in the spawn
            // tick; the authority's snapshot confirms them.
            if (auto* runtime = o.GetComponent<GearSkillNetworkRuntimeService>())
                runtime->OnBeforeSpawned(agent, type, skillID);
        },
        RuntimePredictionKey(r->tick(), authority.playerId(), type, skillID), true);
    // Null when the spawn returned no object or the object lacks the service; the caller stores
    // either case as a slot without a runtime.
    return object ? object->GetComponent<GearSkillNetworkRuntimeService>() : nullptr;
}

// Starts no cast. It has an effect only for a player agent with an AgentWeaponController, which is
// told that a skill of this type is about to start.
void AgentSkillController::Network_TryPressSkill(ESkillType type) {
    if (Network_IsDisableSkills()) return;
    auto* player = dynamic_cast<Agents::PlayerAgent*>(_agent.Get());
    if (!player) return;
    if (auto* weapons = dynamic_cast<AgentWeaponController*>(player->WeaponController()))
        weapons->Network_OnBeforeSkillStarted(type);
}

// The attack starts here. The disable test is repeated because a source may have been added
// between press and release.
void AgentSkillController::Network_TryReleaseSkill(ESkillType type) {
    if (Network_IsDisableSkills()) return;
    if (Network_GetExistingNetworkSkillCopy(type).IsEmpty()) {
        Logger::LogError(
            loom::Format("AgentSkillController.Network_TryTriggerSkill: {0} is Empty! Use Network_HasSkill "
                         "to check first!",
                         static_cast<int32_t>(type)));
        return;
    }
    // Covers a slot whose runtime was not created when the skill was set.
    TryLazySpawnSkillRuntime(type);
    GearSkillNetworkRuntimeService* runtime = nullptr;
    // The slot is read afresh because the spawn above may just have written the runtime reference;
    // a copy taken earlier would lack it.
    if (Network_GetExistingNetworkSkillCopy(type).TryGetRuntime(runner(), runtime))
        runtime->Network_TryStartAttack();
}

void AgentSkillController::Network_ResetSkillCooldownAndStack(ESkillType type) {
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    // A slot with no runtime has no cooldown or charges to reset, so it is passed over without an
    // error.
    if (skill.IsEmpty() || !skill.HasRuntime()) return;
    GearSkillNetworkRuntimeService* runtime = nullptr;
    if (skill.TryGetRuntime(runner(), runtime)) runtime->Network_ResetCooldownAndStack();
}

void AgentSkillController::Network_ResetAllSkillCooldownAndStack() {
    for (ESkillType type : kSlots) Network_ResetSkillCooldownAndStack(type);
}

void AgentSkillController::Local_ForceInitializePlayerUI() {
    for (ESkillType type : kSlots) Local_InitializeSkillUI(type);
}

loom::AssetRef<loom::render::Sprite> AgentSkillController::Local_GetSkillIcon(ESkillType type) const {
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    const GearSkillSO* definition = skill.IsEmpty() ? nullptr : skill.GetGearSkillSO();
    if (!definition) {
        Logger::LogError("AgentSkillController.Local_GetSkillIcon: Network skill empty! Returning null...");
        return {};
    }
    return loom::AssetRef<loom::render::Sprite>(
        definition->GetSkillIcon(GearSkillUtilities::GetSkillContext(_agent.Get()),
                                 GearSkillUtilities::GetSkillRuntimeProperties(type)));
}

// Publishes all three events even for an empty slot, with a default icon, no stack and NoAim, so a
// button doesn't keep showing the skill that was there before.
void AgentSkillController::Local_InitializeSkillUI(ESkillType type) const {
    if (!IsSpawned() || !HasInputAuthority()) return;
    auto* hub = MessageHubSingleton::Instance();
    if (!hub) return;
    const NetworkSkill skill = Network_GetExistingNetworkSkillCopy(type);
    const GearSkillSO* definition = skill.IsEmpty() ? nullptr : skill.GetGearSkillSO();
    const auto context = GearSkillUtilities::GetSkillContext(_agent.Get());
    const auto properties = GearSkillUtilities::GetSkillRuntimeProperties(type);
    UpdateSkillIconEvent icon;
    icon.SkillType = type;
    // The test keeps Local_GetSkillIcon from logging its error for an empty slot.
    if (definition) icon.Icon = Local_GetSkillIcon(type);
    hub->Publish(icon);
    MessageHubEvents::UpdateSkillStackUIEvent stack(type,
                                                    definition && definition->StackProperties().HasStack());
    stack.WithCooldownDuration(0.0f);
    // The button starts out with full charges: a definition with a maximum of 3 is announced with
    // 3, next to a cooldown duration of zero.
    if (definition) stack.WithStackCount(definition->StackProperties().MaxStackCount());
    hub->Publish(stack);
    MessageHubEvents::UpdateSkillAimModeEvent aim;
    aim.SkillIndex = type;
    aim.SkillAimMode = definition ? definition->GetSkillAimMode(context, properties) : ESkillAimMode::NoAim;
    hub->Publish(aim);
}

namespace {
// What the local aim asks of the player's skills and weapon: the skill and
// weapon tests, and on desktop the screen position of the weapon's point.
Agents::LocalAimDirectionInput::Queries PlayerAimQueries(Agents::PlayerAgent& agent) {
    Agents::LocalAimDirectionInput::Queries q;
    // The queries are stored and run later, so they capture handles by value and test them at each
    // call. A missing controller, service or weapon gives false.
    const loom::Handle<AgentSkillController> skills(agent.GetComponent<AgentSkillController>());
    const loom::Handle<AgentWeaponController> weapons(agent.GetComponent<AgentWeaponController>());
    const loom::Handle<loom::Transform> point(agent.transform()->Find("WeaponDisplay"));
    q.hasSkill = [skills](ESkillType type) { return skills && skills->Network_HasSkill(type); };
    q.isAnySkillActive = [skills] { return skills && skills->Network_IsAnySkillActive(); };
    q.isActiveWeaponEnabled = [weapons] {
        Service::WeaponToggleService* toggle =
            weapons && weapons->Services() ? weapons->Services()->Toggle() : nullptr;
        return toggle && toggle->Network_IsActiveWeaponEnabled();
    };
    q.isCollectionGunEnabled = [weapons] {
        Service::WeaponToggleService* toggle =
            weapons && weapons->Services() ? weapons->Services()->Toggle() : nullptr;
        return toggle && toggle->Network_IsCollectionGunEnabled();
    };
    q.isInComboStartupDuration = [weapons] {
        const Core::Weapons::Weapon* weapon = weapons ? weapons->ActiveWeaponModel() : nullptr;
        return weapon && weapon->Trigger().IsInComboStartupDuration();
    };
    q.weaponDisplayScreenPosition = [point]() -> std::optional<loom::Vector2> {
        loom::render::Camera* camera = loom::render::Camera::main();
        // Without the display point or a main camera there is no position to give, and the caller
        // gets an empty optional instead of a made-up point such as the origin.
        if (!point || !camera) return std::nullopt;
        const loom::Vector3 screen = camera->WorldToScreenPoint(point->position());
        return loom::Vector2{screen.x, screen.y};
    };
    return q;
}
}  // namespace

void InstallPlayerSkillController() {
    // A hook already installed (a test's) stays.
    if (!Agents::PlayerAgent::aimQueries) Agents::PlayerAgent::aimQueries = PlayerAimQueries;
    Service::RegisterSkillRuntimeTemplate();
    RegisterGearSkillTypes();
    RegisterUniqueFiringObjectTypes();
    RegisterWeaponPickupTemplate();
    // The helper the shipped skills name.
    RegisterSimpleGearSkillHelperTemplate(SimpleHelperGearSkillSO::DEFAULT_HELPER_TEMPLATE);
    RegisterShippedGearSkillHelperTemplates();
    GearSkillUtilities::InstallUniqueFiringObjectServices();
    // Copied before the global is replaced. The new function calls this copy, so extensions form a
    // chain; calling the global from inside it would recurse without end.
    auto previous = Agents::PlayerWeaponExtension;
    Agents::PlayerWeaponExtension = [previous](loom::GameObject& root, Agents::PlayerAgent& agent) {
        // Runs first so that components added by earlier extensions, above all the weapon
        // controller looked up below, are already on the root.
        if (previous) previous(root, agent);
        if (root.GetComponent<AgentSkillController>()) return;  // installed twice: one controller
        auto* skills = root.AddComponent<AgentSkillController>();
        skills->_agent = loom::Handle<Agents::Agent>(&agent);
        skills->_agentDirection =
            loom::Handle<Agents::AgentDirection>(root.GetComponent<Agents::AgentDirection>());
        // The aim marker, hidden until a touch shows it.
        auto* marker = loom::GameObject::Create("Telegraph", &root);
        auto* sprite = marker->AddComponent<loom::render::SpriteRenderer>();
        marker->SetActive(false);
        auto* telegraph = root.AddComponent<AimTelegraph>();
        telegraph->_telegraph = loom::Handle<loom::render::SpriteRenderer>(sprite);
        telegraph->_skillController = loom::Handle<AgentSkillController>(skills);
        // Without a weapon controller on the root, the skill controller and telegraph still exist,
        // but no windup, auto aim or input links are made. This is why the weapon installer has to
        // come first.
        if (auto* weapons = root.GetComponent<AgentWeaponController>()) {
            telegraph->_weaponController = loom::Handle<AgentWeaponController>(weapons);
            // Within this block `marker` is the telegraph component and hides the game object of
            // the same name above. The callbacks hold it as a handle and test it before each use.
            const loom::Handle<AimTelegraph> marker(telegraph);
            weapons->Local_OnEnterWindupStateEvent.Connect([marker] {
                if (marker) marker->Local_OnEnterWindupState();
            });
            weapons->Local_OnExitWindupStateEvent.Connect([marker] {
                if (marker) marker->Local_OnExitWindupState();
            });
            weapons->Local_OnUpdateAutoAim = [marker](loom::Vector2 aim) {
                if (marker) marker->Local_UpdateTelegraph_OnUpdateAutoAim(aim);
            };
            // Both members point to the same component, seen once through its agent interface and
            // once through its input interface.
            weapons->_skillController = skills;
            weapons->_skillInput = skills;
            const loom::Handle<AgentSkillController> held(skills);
            // Gives the weapon controller the active skill at the moment of asking; an empty
            // optional means that no skill is active or the skill controller is gone.
            weapons->ActiveSkillTypeGetter = [held]() -> std::optional<ESkillType> {
                std::optional<ESkillType> type;
                if (held) held->Network_TryGetActiveSkillType(type);
                return type;
            };
        }
    };
}

}  // namespace Quillmoor::Weapons
