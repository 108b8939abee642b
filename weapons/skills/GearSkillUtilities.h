#pragma once
// What the skill controller, the skill runtime and the gear skills share:
// the small context and slot records every hook takes, the skill state of a
// player's slot (with a harmless stand-in when there is none), the lazy
// spawn and look-up of a slot's networked helper, the default aim and fire
// values of a skill shot, and the box test that area skills and pickups use.
//
// Main thread; the `Network_` ones in simulation code.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "platform/physics/ContactFilter2D.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Agents {
class PlayerAgent;
}
namespace Quillmoor::Core::Projectiles {
class HitboxCallbacks;
class ProjectileBase;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles

namespace Quillmoor::Weapons {

class AgentWeaponController;

// A component that runs a box test: the box's full size, its centre from the
// query position, and which layers it sees.
class IBoxRaycastParameters {
public:
    virtual ~IBoxRaycastParameters() = default;
    virtual loom::Vector2 BoxExtents() const = 0;
    virtual loom::Vector2 BoxOffset() const = 0;
    virtual const loom::physics::ContactFilter2D& ContactFilter() const = 0;
};

namespace GearSkillUtilities {

struct SkillContext final : Core::Skills::ISkillCallbacksContext {
    Agents::Agent* bearer = nullptr;
    static SkillContext Create(Agents::Agent* agent) {
        SkillContext c;
        c.bearer = agent;
        return c;
    }
    Agents::Agent* WeaponBearer() const override { return bearer; }
};

struct SkillRuntimeProperties final : Core::Skills::ISkillRuntimeProperties {
    ESkillType type = ESkillType::MainSkill;
    static SkillRuntimeProperties Create(ESkillType skillType) {
        SkillRuntimeProperties p;
        p.type = skillType;
        return p;
    }
    ESkillType SkillType() const override { return type; }
};

// Reads 0, ignores writes: what a skill gets when its slot has no state.
struct FallbackSkillNetworkState final : Core::Skills::ISkillNetworkState {
    int32_t CurrentTick() const override { return 0; }
    int32_t CastCount() const override { return 0; }
    void SetCastCount(int32_t) override {}
    uint32_t NetworkObjectId() const override { return 0; }
    void SetNetworkObjectId(uint32_t) override {}
    void CacheCurrentStateIntoPreviousState() override {}
    Core::Skills::GearSkillNetworkStateCache GetPreviousState() const override { return {}; }
};

inline SkillContext GetSkillContext(Agents::Agent* agent) {
    return SkillContext::Create(agent);
}
inline SkillRuntimeProperties GetSkillRuntimeProperties(ESkillType type) {
    return SkillRuntimeProperties::Create(type);
}

// The bearer's runner; none (with an error) when the bearer is no agent.
loom::net::NetworkRunner* GetRunner(const Core::Skills::ISkillCallbacksContext& context);

// The slot's state service, or the fallback (never null). A missing player
// gets the fallback silently; a slot without state logs an error.
Core::Skills::ISkillNetworkState* GetSkillNetworkState(Agents::PlayerAgent* player, ESkillType type);
Core::Skills::GearSkillNetworkStateCache GetPreviousSkillNetworkState(Agents::PlayerAgent* player,
                                                                      ESkillType type);
// For a player agent, its slot's state into the slot's previous state.
void CachePlayerSkillStateIntoPreviousState(Agents::Agent* agent, ESkillType type);

// The prediction key of a slot's helper: the tick's and the player's low
// bytes, then the slot and the skill id's low byte, marked apart from the
// runtime's key (two helpers spawned in one tick must not share a key).
loom::net::NetworkObjectPredictionKey HelperPredictionKey(int32_t tick, int32_t playerId, ESkillType type,
                                                          uint16_t skillID);

namespace detail {
// The non-template halves of the helper spawn and look-up. Both log their
// refusal and answer null.
loom::net::NetworkObject* SpawnHelper(const Core::Skills::ISkillCallbacksContext& context,
                                      const Core::Skills::ISkillRuntimeProperties& properties,
                                      const std::string& templateName, uint16_t skillID,
                                      const std::function<void(loom::net::NetworkObject&)>& onBeforeSpawned,
                                      bool& foundExisting);
loom::net::NetworkObject* FindHelper(const Core::Skills::ISkillCallbacksContext& context,
                                     const Core::Skills::ISkillRuntimeProperties& properties);
}  // namespace detail

// The slot's helper; (null, true) after an error.
template <class T>
std::pair<T*, bool> GetNetworkObjectHelperInstance(const Core::Skills::ISkillCallbacksContext& context,
                                                   const Core::Skills::ISkillRuntimeProperties& properties) {
    loom::net::NetworkObject* object = detail::FindHelper(context, properties);
    if (!object) return {nullptr, true};
    T* component = object->GetComponent<T>();
    if (!component) {
        Logger::LogError(
            loom::Format("GearSkillUtilities.GetNetworkObjectHelperInstance: Network Object {0} does not "
                         "have component {1}!",
                         object->gameObject()->name(), typeid(T).name()));
        return {nullptr, true};
    }
    return {component, false};
}

// The slot's helper, spawned from `templateName` when the slot has none.
// `onBeforeSpawned` writes its first values, on the state authority only (a
// client's predicted helper takes them from the authority).
template <class T>
std::pair<T*, bool> LazySpawnNetworkObjectHelper(const Core::Skills::ISkillCallbacksContext& context,
                                                 const Core::Skills::ISkillRuntimeProperties& properties,
                                                 const std::string& templateName, uint16_t skillID,
                                                 const std::function<void(T&)>& onBeforeSpawned) {
    bool existing = false;
    loom::net::NetworkObject* object = detail::SpawnHelper(
        context, properties, templateName, skillID,
        [&](loom::net::NetworkObject& o) {
            if (!onBeforeSpawned) return;
            if (T* t = o.GetComponent<T>()) onBeforeSpawned(*t);
        },
        existing);
    if (existing) return GetNetworkObjectHelperInstance<T>(context, properties);
    if (!object) return {nullptr, true};
    T* component = object->GetComponent<T>();
    return {component, component == nullptr};
}

// Prepares a spawner of a skill runtime or helper for its agent: a player's
// spawner takes the settings of the player's spawner service, hands its
// callbacks to the weapon controller and reads the gear's attack stats; a
// character's takes the character, its faction and hitboxes and its attack
// stats. Nothing for another agent or none.
void Local_InitializeProjectileSpawnerOnSpawned(Agents::Agent* agent,
                                                Core::Projectiles::ProjectileSpawner& spawner);
// Clears the spawner's templates and builds one per definition, in order;
// an empty entry stays an empty template so indexes stay aligned.
std::vector<Core::Projectiles::ProjectileBase*> Local_ClearAndBuildRuntimeProjectilePrefabs(
    Core::Projectiles::ProjectileSpawner& spawner,
    const std::vector<const Core::Projectiles::ProjectileSO*>& definitions);
// Makes the two above the ones the unique firing objects use.
void InstallUniqueFiringObjectServices();

// The default aim and fire values of a skill shot.
loom::Vector2 GetDefaultLookDirection_Normalized(const AgentWeaponController& weapons);
loom::Vector3 GetDefaultFirePosition(const AgentWeaponController& weapons,
                                     const Core::Projectiles::ProjectileSO* projectile);

// Toward the telegraph position when the skill's marker does not turn with
// the aim, else along the look. The position is the state authority's
// clamped one (within the marker's reach), never the input record's as sent.
loom::Vector2 GetDefaultTelegraphOrLookDirection_Normalized(
    const AgentWeaponController& weapons, const GearSkillSO& skill,
    const Core::Skills::ISkillCallbacksContext& context,
    const Core::Skills::ISkillRuntimeProperties& properties, loom::Vector3 firePosition);

// Every HitboxCallbacks in the box at `position`: lag-compensated hitboxes
// first (as `inputAuthority` saw them), then 2D colliders. A target found by
// both, or by several of its hitboxes, is reported once per finding.
void Network_SimpleBoxRaycast(loom::net::NetworkRunner& runner, loom::net::PlayerRef inputAuthority,
                              loom::Vector3 position, const IBoxRaycastParameters& parameters,
                              const std::function<void(Core::Projectiles::HitboxCallbacks&)>& onHit);

}  // namespace GearSkillUtilities

}  // namespace Quillmoor::Weapons
