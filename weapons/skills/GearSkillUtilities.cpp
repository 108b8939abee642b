/*
 * Gives skill code its link to the networked state of a player's skill, its one helper object, its
 * projectile spawner, its aim and a box hit query. State lookups go from the player to its skill
 * controller and on to the slot's state service, with a shared fallback when that chain breaks.
 * The helper's object id lives in that state: spawning writes it, a later spawn call sees it and
 * stops, and finding reads it back. The spawner setup and prefab building are also installed as
 * hooks for the unique firing objects, so both users share one implementation.
 */
#include "weapons/skills/GearSkillUtilities.h"

#include <cmath>

#include "agents/AgentDirection.h"
#include "agents/CharacterAgent.h"
#include "agents/player/PlayerAgent.h"
#include "combat/hits/HitboxCallbacks.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/UniqueFiringObject.h"
#include "core/data/GearDefinitions.h"
#include "platform/engine/GameObject.h"
#include "platform/net/LagCompensation.h"
#include "platform/physics/Collider2D.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/controller/AgentWeaponServices.h"
#include "weapons/services/ProjectileBuilder.h"
#include "weapons/skills/AgentSkillController.h"
#include "weapons/skills/GearSkillServices.h"

namespace Quillmoor::Weapons::GearSkillUtilities {

namespace {

FallbackSkillNetworkState& Fallback() {
    static FallbackSkillNetworkState fallback;  // stateless: every read is 0
    return fallback;
}

// Gives null for a null player, for a player without a skill controller and for a controller of
// another type, since dynamic_cast passes null through.
AgentSkillController* SkillsOf(Agents::PlayerAgent* player) {
    return player ? dynamic_cast<AgentSkillController*>(player->SkillController()) : nullptr;
}

// Vectors no longer than 1e-5 become zero instead of being divided by a tiny length, so callers
// must accept a zero direction. For example (3, 4) has length 5 and gives (0.6, 0.8).
loom::Vector2 Normalized(loom::Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length <= 1e-5f ? loom::Vector2{0.0f, 0.0f} : loom::Vector2{v.x / length, v.y / length};
}

}  // namespace

loom::net::NetworkRunner* GetRunner(const Core::Skills::ISkillCallbacksContext& context) {
    Agents::Agent* agent = context.WeaponBearer();
    if (!agent) {
        Logger::LogError("GearSkillUtilities.GetRunner: WeaponBearer is not Agent!");
        return nullptr;
    }
    return agent->runner();
}

// Never returns null, which lets callers chain straight into the result. A null player gets the
// fallback silently, while a player whose state service can't be found gets it with an error in
// the log.
Core::Skills::ISkillNetworkState* GetSkillNetworkState(Agents::PlayerAgent* player, ESkillType type) {
    if (!player) return &Fallback();
    Service::GearSkillNetworkStateService* state = nullptr;
    AgentSkillController* skills = SkillsOf(player);
    if (skills && skills->Network_TryGetSkillNetworkStateService(type, state) && state) return state;
    Logger::LogError(
        "GetSkillNetworkState: Error! Unable to get network state! Returning fallback WHICH MAY LEAD TO "
        "UNEXPECTED "
        "ERRORS!");
    return &Fallback();
}

Core::Skills::GearSkillNetworkStateCache GetPreviousSkillNetworkState(Agents::PlayerAgent* player,
                                                                      ESkillType type) {
    return GetSkillNetworkState(player, type)->GetPreviousState();
}

// Agents that are not players are skipped without a log entry, so this can be called for any
// agent.
void CachePlayerSkillStateIntoPreviousState(Agents::Agent* agent, ESkillType type) {
    auto* player = dynamic_cast<Agents::PlayerAgent*>(agent);
    if (player) GetSkillNetworkState(player, type)->CacheCurrentStateIntoPreviousState();
}

// Each part is cut to its low 8 bits: tick 300 becomes 44 and skill id 258 becomes 2, so keys
// repeat after 256 ticks. The third byte carries the type with the top bit set, as in type 3
// giving 0x83. The key depends only on its arguments, so peers passing the same values build the
// same key.
loom::net::NetworkObjectPredictionKey HelperPredictionKey(int32_t tick, int32_t playerId, ESkillType type,
                                                          uint16_t skillID) {
    return loom::net::NetworkObjectPredictionKey(static_cast<uint8_t>(tick), static_cast<uint8_t>(playerId),
                                                 static_cast<uint8_t>(0x80u | static_cast<uint32_t>(type)),
                                                 static_cast<uint8_t>(skillID));
}

namespace detail {

// A null result has two meanings: with foundExisting true the slot already has a helper, which
// FindHelper can fetch; with it false the spawn failed and the reason was logged.
loom::net::NetworkObject* SpawnHelper(const Core::Skills::ISkillCallbacksContext& context,
                                      const Core::Skills::ISkillRuntimeProperties& properties,
                                      const std::string& templateName, uint16_t skillID,
                                      const std::function<void(loom::net::NetworkObject&)>& onBeforeSpawned,
                                      bool& foundExisting) {
    // Cleared before the first check so that each early error return leaves it false, whatever the
    // caller passed in.
    foundExisting = false;
    constexpr const char* kPrefix = "GearSkillUtilities.LazySpawnNetworkObjectHelper: ";
    if (!context.WeaponBearer()) {
        Logger::LogError(std::string(kPrefix) +
                         "context == null || context.WeaponBearer == null! Returning null...");
        return nullptr;
    }
    auto* player = dynamic_cast<Agents::PlayerAgent*>(context.WeaponBearer());
    if (!player) {
        Logger::LogError(std::string(kPrefix) + "WeaponBearer is not PlayerAgent! Returning null...");
        return nullptr;
    }
    if (!player->object()) {
        Logger::LogError(std::string(kPrefix) +
                         "PlayerAgent || PlayerAgent.Object is null! Returning null...");
        return nullptr;
    }
    // The stored id alone decides here; the object itself is not looked up. Another helper can be
    // spawned for this skill type only once the id is back to 0.
    if (GetSkillNetworkState(player, properties.SkillType())->NetworkObjectId() != 0) {
        foundExisting = true;
        return nullptr;
    }
    loom::net::NetworkRunner* runner = player->runner();
    if (!runner) {
        Logger::LogError(std::string(kPrefix) + "Runner is null! Returning null...");
        return nullptr;
    }
    if (templateName.empty()) {
        Logger::LogError(std::string(kPrefix) + "Prefab is null! Returning null...");
        return nullptr;
    }
    // Read before the spawn and captured by the callback, so the caller's setup runs only on the
    // peer with state authority over the player. The callback holds references to locals and
    // parameters, so it is valid only while this function runs.
    const bool stateAuthority = player->HasStateAuthority();
    loom::net::NetworkObject* instance = runner->Spawn(
        templateName, player->transform()->position(), loom::Quaternion::identity(), player->inputAuthority(),
        [&](loom::net::NetworkRunner&, loom::net::NetworkObject& o) {
            if (stateAuthority && onBeforeSpawned) onBeforeSpawned(o);
        },
        HelperPredictionKey(runner->tick(), player->inputAuthority().playerId(), properties.SkillType(),
                            skillID),
        true);
    if (!instance) {
        Logger::LogError(
            loom::Format("GearSkillUtilities.LazySpawnNetworkObjectHelper: instance null! Are you not the "
                         "host and prediction is not "
                         "active? [Debug Info] isServer: {0}",
                         runner->isServer()));
        return nullptr;
    }
    // Id 0 stands for "no helper" in the networked state, so an instance without an id can't be
    // recorded and is reported as a failure.
    if (instance->id() == 0) {
        Logger::LogError(std::string(kPrefix) +
                         "instance.Object || instance.Object.Id null! Returning null...");
        return nullptr;
    }
    // Written last, after all checks have passed. From here on a repeated spawn call reports an
    // existing helper, and FindHelper can resolve the object.
    GetSkillNetworkState(player, properties.SkillType())->SetNetworkObjectId(instance->id());
    return instance;
}

// Resolves the stored id through the runner on each call and keeps no pointer. Gives null, with a
// log entry, when the bearer is not a player, no id is stored, or the runner is missing or doesn't
// know the id.
loom::net::NetworkObject* FindHelper(const Core::Skills::ISkillCallbacksContext& context,
                                     const Core::Skills::ISkillRuntimeProperties& properties) {
    auto* player = dynamic_cast<Agents::PlayerAgent*>(context.WeaponBearer());
    if (!player) {
        Logger::LogError(
            "GearSkillUtilities.GetNetworkObjectHelperInstance: WeaponBearer is not PlayerAgent!");
        return nullptr;
    }
    const uint32_t id = GetSkillNetworkState(player, properties.SkillType())->NetworkObjectId();
    if (id == 0) {
        Logger::LogError(
            "GearSkillUtilities.GetNetworkObjectHelperInstance: Network Object ID is not valid!");
        return nullptr;
    }
    loom::net::NetworkObject* object = player->runner() ? player->runner()->FindObject(id) : nullptr;
    if (!object) {
        Logger::LogError(loom::Format(
            "GearSkillUtilities.GetNetworkObjectHelperInstance: Network Object with ID {0} does not exist!",
            id));
        return nullptr;
    }
    return object;
}

}  // namespace detail

// Players are tested first and return early, so they never reach the character branch; an agent
// that is neither leaves the spawner untouched. In both branches the settings go in before
// OnSpawned and the stat getter is set after it.
void Local_InitializeProjectileSpawnerOnSpawned(Agents::Agent* agent,
                                                Core::Projectiles::ProjectileSpawner& spawner) {
    if (auto* player = dynamic_cast<Agents::PlayerAgent*>(agent)) {
        auto* weapons = dynamic_cast<AgentWeaponController*>(player->WeaponController());
        AgentWeaponServices* services = weapons ? weapons->Services() : nullptr;
        if (services && services->Spawner()) services->Spawner()->CopySettingsFromServiceToSpawner(spawner);
        spawner.OnSpawned();
        if (weapons) {
            // The lambda may outlive this call, so it captures a handle by value and tests it on
            // each event instead of keeping the raw controller pointer.
            const loom::Handle<AgentWeaponController> held(weapons);
            spawner.Network_OnInvokeCallbackEvent.Connect(
                [held](const Core::Projectiles::ProjectileSpawner::CallbackContext& context) {
                    if (held) held->Network_InvokeCallback(context);
                });
        }
        if (Agents::IAgentGearController* gear = player->GearController()) {
            // The gear controller owns its getter; the spawner only reads it.
            auto* getter = const_cast<Core::Projectiles::IAttackStatGetter*>(gear->AttackStatGetter());
            // The empty deleter makes this shared pointer non-owning: dropping the last copy frees
            // nothing, so the gear controller's getter must live as long as the spawner uses it.
            spawner.Local_SetAttackStatGetter(
                std::shared_ptr<Core::Projectiles::IAttackStatGetter>(getter, [](auto*) {}));
        }
        return;
    }
    if (auto* character = dynamic_cast<Agents::CharacterAgent*>(agent)) {
        spawner.SetAgent(character);
        spawner.SetFactionMember(character->FactionMember());
        std::vector<Core::Projectiles::HitboxCallbacks*> hitboxes;
        if (character->gameObject())
            for (auto* callbacks :
                 character->gameObject()->GetComponentsInChildren<Core::Projectiles::HitboxCallbacks>(true))
                hitboxes.push_back(callbacks);
        // The list is set even when it is empty, as for a character without a game object.
        spawner.SetHitboxCallbacksList(std::move(hitboxes));
        spawner.OnSpawned();
        spawner.Local_SetAttackStatGetter(character->CreateAttackStatGetter());
    }
}

// The result has one entry per definition in the same order, with null for a null definition, so
// indexes match: {A, null, B} gives {a, null, b}. The spawner's earlier prefabs are cleared first,
// even when the list is empty.
std::vector<Core::Projectiles::ProjectileBase*> Local_ClearAndBuildRuntimeProjectilePrefabs(
    Core::Projectiles::ProjectileSpawner& spawner,
    const std::vector<const Core::Projectiles::ProjectileSO*>& definitions) {
    spawner.Local_ClearProjectilePrefabs();
    std::vector<Core::Projectiles::ProjectileBase*> built;
    for (const Core::Projectiles::ProjectileSO* definition : definitions) {
        built.push_back(
            definition ? ProjectileBuilder(&spawner, definition->GenerateProjectileProperties()).BuildPrefab()
                       : nullptr);
    }
    return built;
}

// Assigns plain hooks, so calling it again just sets the same functions.
void InstallUniqueFiringObjectServices() {
    Core::Projectiles::UniqueFiringObjectServices::prepareSpawner =
        Local_InitializeProjectileSpawnerOnSpawned;
    Core::Projectiles::UniqueFiringObjectServices::buildTemplates =
        Local_ClearAndBuildRuntimeProjectilePrefabs;
    // The direction is passed on unnormalized, and is zero for an agent that is not a player or
    // has no matching weapon controller.
    Core::Projectiles::UniqueFiringObjectServices::lookDirection = [](Agents::Agent& agent) -> loom::Vector2 {
        auto* player = dynamic_cast<Agents::PlayerAgent*>(&agent);
        auto* weapons = player ? dynamic_cast<AgentWeaponController*>(player->WeaponController()) : nullptr;
        return weapons ? weapons->Network_GetLookDirection_Unnormalized() : loom::Vector2{0.0f, 0.0f};
    };
}

loom::Vector2 GetDefaultLookDirection_Normalized(const AgentWeaponController& weapons) {
    return Normalized(weapons.Network_GetLookDirection_Unnormalized());
}

// Moves the spawn center along the look direction and keeps its z. With center (2, 1), look (0, 1)
// and offset 0.5 the result is (2, 1.5). A null projectile or a zero look direction leaves the
// center itself.
loom::Vector3 GetDefaultFirePosition(const AgentWeaponController& weapons,
                                     const Core::Projectiles::ProjectileSO* projectile) {
    const loom::Vector3 center = weapons.Network_GetProjectileSpawnCenter(false);
    const loom::Vector2 look = GetDefaultLookDirection_Normalized(weapons);
    const float offset = projectile ? projectile->BaseStats().FireOffsetDistance : 0.0f;
    return {center.x + look.x * offset, center.y + look.y * offset, center.z};
}

loom::Vector2 GetDefaultTelegraphOrLookDirection_Normalized(
    const AgentWeaponController& weapons, const GearSkillSO& skill,
    const Core::Skills::ISkillCallbacksContext& context,
    const Core::Skills::ISkillRuntimeProperties& properties, loom::Vector3 firePosition) {
    const auto& telegraph = skill.GetSkillTelegraphProperties(context, properties);
    // Without a telegraph, or with one that follows the aim, the look direction is used and
    // firePosition plays no part.
    if (!telegraph.HasTelegraph() || telegraph.TelegraphLookAtAimDirection())
        return GetDefaultLookDirection_Normalized(weapons);
    const loom::Vector3 target = weapons.Network_GetTelegraphPosition(telegraph.TelegraphDistance());
    const loom::Vector3 d{target.x - firePosition.x, target.y - firePosition.y, target.z - firePosition.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A target that coincides with the fire position has no direction, so the result is zero
    // rather than a division by zero.
    if (length < 0.00001f) return {0.0f, 0.0f};
    return {d.x / length, d.y / length};
}

// Queries the same box twice, first through lag compensation and then through 2D physics, and
// gathers the hitbox callbacks of both in one list. Objects without that component are dropped.
void Network_SimpleBoxRaycast(loom::net::NetworkRunner& runner, loom::net::PlayerRef inputAuthority,
                              loom::Vector3 position, const IBoxRaycastParameters& parameters,
                              const std::function<void(Core::Projectiles::HitboxCallbacks&)>& onHit) {
    using Core::Projectiles::HitboxCallbacks;
    using Core::Projectiles::ProjectileUtility;
    const loom::Vector2 extents = parameters.BoxExtents();
    const loom::Vector2 offset = parameters.BoxOffset();
    std::vector<HitboxCallbacks*> found;
    std::vector<loom::net::LagCompensatedHit> hits;
    // This query takes half extents while the physics query below takes the full size: a 4 by 2
    // box is passed as (2, 1) here and as (4, 2) there. Changing only one would make the two areas
    // differ.
    ProjectileUtility::LagCompOverlapBoxAll(
        &runner, inputAuthority, {position.x + offset.x, position.y + offset.y, position.z},
        {extents.x * 0.5f, extents.y * 0.5f, 0.0f}, loom::Quaternion::identity(),
        parameters.ContactFilter().layerMask, hits);
    for (const auto& hit : hits) {
        loom::GameObject* go = hit.gameObject;
        if (auto* callbacks = go ? go->GetComponent<HitboxCallbacks>() : nullptr) found.push_back(callbacks);
    }
    std::vector<loom::physics::Collider2D*> colliders;
    ProjectileUtility::Physics2DOverlapBoxAll(&runner, {position.x + offset.x, position.y + offset.y},
                                              extents, 0.0f, parameters.ContactFilter(), colliders);
    for (auto* collider : colliders) {
        if (auto* callbacks = collider ? collider->gameObject()->GetComponent<HitboxCallbacks>() : nullptr)
            found.push_back(callbacks);
    }
    if (!onHit) return;
    // Runs only after both queries are finished, so what a callback does can't change which
    // hitboxes were found. There is one call per list entry, lag-compensated hits first, and the
    // list is not deduplicated.
    for (HitboxCallbacks* callbacks : found) onHit(*callbacks);
}

}  // namespace Quillmoor::Weapons::GearSkillUtilities
