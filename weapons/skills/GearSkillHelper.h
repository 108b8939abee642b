#pragma once
// What the gear skills' own networked helpers share: the player served (the
// first two words of every helper's state, written before the spawn on the
// state authority), the slot where a helper keeps one, tick arithmetic, a
// projectile spawner prepared once the player has spawned, and the look-ups
// of the player's weapon controller, buff controller and skill definition.
//
// Helpers step after the skill runtimes in every pass of a tick (their
// execution order is above the runtimes'), so a helper stepped in the tick
// a runtime started a sequence in sees that start: a first shot with no
// delay leaves on the cast tick, on every peer and in resimulation.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/BuffDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/skills/GearSkillSO.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor::Agents {
class Agent;
class PlayerAgent;
class ICharacterBuffController;
}  // namespace Quillmoor::Agents
namespace Quillmoor::Core::Projectiles {
class ProjectileBase;
class ProjectileSO;
class ProjectileSpawner;
}  // namespace Quillmoor::Core::Projectiles
namespace Quillmoor::Weapons::Service {
class EnergyPackService;
}

namespace Quillmoor::Weapons {

class AgentWeaponController;
class BaseWeaponSO;

class GearSkillHelper : public loom::net::NetworkBehaviour {
public:
    // Above the skill runtime's (0).
    static constexpr int HELPER_EXECUTION_ORDER = 100;
    int ExecutionOrder() const override { return HELPER_EXECUTION_ORDER; }

    // Configuration: the id of the skill this helper's template serves.
    uint16_t _skillSO = 0;
    // Configuration: the helper's own projectile spawner, when it fires.
    loom::Handle<Core::Projectiles::ProjectileSpawner> _projectileSpawner;

    Agents::PlayerAgent* PlayerAgent() const;
    AgentWeaponController* WeaponController() const;
    Service::EnergyPackService* EnergyPack() const;
    // The tick (0 without a simulation) and the rate (60 without one).
    int32_t CurrentTick() const;
    int32_t TickRate() const;
    // ceil(seconds × rate), in single precision.
    int32_t Ticks(float seconds) const;
    // A stored tick below 0 counts as 0.
    static int32_t Stored(int32_t tick) { return tick < 0 ? 0 : tick; }

    template <class T>
    const T* SkillSO() const {
        return dynamic_cast<const T*>(GearSkillSO::Find(_skillSO));
    }

    // The spawner, prepared for the player and holding the templates of
    // Local_ProjectileDefinitions() in order; none until the player spawned.
    Core::Projectiles::ProjectileSpawner* Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* RuntimeProjectilePrefab(size_t index);

protected:
    void SetPlayerAgent(Agents::PlayerAgent* player);
    virtual std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const {
        return {};
    }
    // Steps and renders the spawner when there is one.
    void Network_StepSpawner();
    void Local_RenderSpawner();
    void Spawned() override { Local_ReadySpawner(); }
    void Render() override { Local_RenderSpawner(); }

    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_playerAgent{
        this, "_network_playerAgent"};

private:
    bool _local_spawnerReady = false;
    std::vector<Core::Projectiles::ProjectileBase*> _local_runtimeProjectilePrefabs;
};

// A helper that also keeps the slot it serves (word 2).
class GearSkillSlotHelper : public GearSkillHelper {
public:
    ESkillType SkillType() const { return _network_skillType; }
    GearSkillUtilities::SkillContext _skillContext() const;
    GearSkillUtilities::SkillRuntimeProperties _skillRuntimeProperties() const {
        return GearSkillUtilities::GetSkillRuntimeProperties(SkillType());
    }
    Core::Skills::ISkillNetworkState* _networkState() const;

protected:
    void SetPlayerAndSlot(Agents::PlayerAgent* player, ESkillType type) {
        SetPlayerAgent(player);
        _network_skillType = type;
    }
    loom::net::Networked<ESkillType> _network_skillType{this, "_network_skillType"};
};

namespace GearSkillHelpers {

Agents::PlayerAgent* AsPlayer(Agents::Agent* agent);
AgentWeaponController* WeaponsOf(Agents::Agent* agent);
// The skill's helper of type T for the slot; none after the look-up's log.
template <class T>
T* FindHelper(const ISkillCallbacksContext& context, const ISkillRuntimeProperties& properties) {
    auto [helper, invalid] = GearSkillUtilities::GetNetworkObjectHelperInstance<T>(context, properties);
    return invalid ? nullptr : helper;
}
// Lazily spawns the slot's helper for a player bearer; `before` writes its
// first values on the state authority.
template <class T>
void LazySpawn(const ISkillCallbacksContext& context, const ISkillRuntimeProperties& properties,
               const std::string& templateName, uint16_t skillID,
               std::function<void(T&, Agents::PlayerAgent*)> before) {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    GearSkillUtilities::LazySpawnNetworkObjectHelper<T>(context, properties, templateName, skillID,
                                                        [player, before](T& helper) {
                                                            if (before) before(helper, player);
                                                        });
}
// Level and instance id of the weapon behind a slot: the augment weapon's
// for the augment skill, the primary's for the main skill, 0 and 0 else.
std::pair<uint8_t, uint16_t> SlotWeaponLevelAndInstance(const AgentWeaponController& weapons,
                                                        ESkillType type);
// Each buff at level 1 on the bearer's buff controller, in order; removal
// of the listed ones. Nothing without an agent or a controller.
void AddBuffs(Agents::Agent* agent, const std::vector<loom::AssetRef<BuffData>>& buffs);
void RemoveBuffs(Agents::Agent* agent, const std::vector<loom::AssetRef<BuffData>>& buffs);
// A self-knockback along the normalised look direction with the body
// stopped first.
void SelfKnockback(Agents::PlayerAgent& player, float force, float knockbackDuration, float stunDuration);
void StopBody(Agents::PlayerAgent& player);
// An instance of `templateName` from the object cache at the agent (or
// under its interpolation target at local zero when `parented`), returned
// after `delay` seconds; the instance, or none.
loom::GameObject* Local_SpawnTimedVfx(Agents::Agent& agent, const std::string& templateName, bool parented,
                                      float delay);
// An instance kept until given back; parented at local zero when asked.
loom::GameObject* Local_TakeVfx(Agents::Agent& agent, const std::string& templateName, bool parented);
// Resets then sets the trigger of the first animator in the instance or its
// children; nothing without one.
void Local_PlayTrigger(loom::GameObject* instance, const std::string& trigger);
// The player's weapon models and hand-held sprites take those of the
// weapon's default display asset; the animator trigger when one is given.
void Local_ShowWeaponLook(Agents::PlayerAgent& player, const BaseWeaponSO* weapon,
                          const std::string& trigger = {});
// Fires one shot of a helper's spawner along the skill's default aim.
int Network_FireDefaultShot(GearSkillSlotHelper& helper, Core::Projectiles::ProjectileBase* prefab,
                            const Core::Projectiles::ProjectileSO* projectile, const GearSkillSO& skill,
                            const char* logPrefix);

}  // namespace GearSkillHelpers

// Registers a helper template: a networked object with the helper (set up
// by `configure`) and, when `storeCapacity` is above 0, a projectile
// spawner with a store of that size. Idempotent per name.
void RegisterGearSkillHelperTemplate(const std::string& name, int storeCapacity,
                                     std::function<void(loom::GameObject&)> addHelper);

}  // namespace Quillmoor::Weapons
