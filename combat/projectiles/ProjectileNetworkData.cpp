/*
 * Turns a shot into a compact record and reads it back: spawning resets the flags, ticks and
 * impact of a record whose motion is already filled in, finishing stamps a tick, and impact
 * positions are kept as whole hundredths. Elapsed time and the projectile's GUID are worked out
 * from the stored ticks and ordinal, not stored themselves. A second initialiser runs the
 * template's overlap queries against the fresh record, so the record has to be initialised before
 * it.
 */
#include "combat/projectiles/ProjectileNetworkData.h"

#include <charconv>
#include <string>
#include <string_view>

#include "agents/Agent.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "combat/projectiles/ScratchList.h"
#include "core/util/RNG.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/LagCompensation.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Core::Projectiles {

bool HomingData::TryGetTargetTransform(loom::net::NetworkRunner* runner,
                                       loom::Transform*& targetTransform) const {
    // Cleared first, so a failed lookup leaves the caller with null and not with an older
    // transform.
    targetTransform = nullptr;
    if (TargetID == 0) {
        loom::Log::Error("HomingData.TryGetTargetTransform: TargetID is invalid!");
        return false;
    }
    loom::net::NetworkObject* target = nullptr;
    if (!runner || !runner->TryFindObject(TargetID, target) || !target) {
        loom::Log::Error("HomingData.TryGetTargetTransform: targetObject is null!");
        return false;
    }
    auto* agent = target->GetComponent<Agents::Agent>();
    // An agent without an aim transform falls back to the object's own transform, as does a target
    // that is no agent.
    targetTransform = agent && agent->AimTarget() ? agent->AimTarget() : target->transform();
    return true;
}

int32_t ProjectileNetworkData::EncodeHundredths(float value) {
    // The half is added away from zero because the cast drops the fraction: 1.237 becomes 123.7,
    // then 124.2, stored as 124; -1.237 becomes -124.2, stored as -124.
    const float scaled = value * 100.0f;
    return static_cast<int32_t>(scaled < 0.0f ? scaled - 0.5f : scaled + 0.5f);
}

loom::Vector3 ProjectileNetworkData::ImpactPosition() const {
    return {_ImpactPosition[0] * 0.01f, _ImpactPosition[1] * 0.01f, _ImpactPosition[2] * 0.01f};
}

void ProjectileNetworkData::SetImpactPosition(const loom::Vector3& position) {
    _ImpactPosition[0] = EncodeHundredths(position.x);
    _ImpactPosition[1] = EncodeHundredths(position.y);
    _ImpactPosition[2] = EncodeHundredths(position.z);
}

bool ProjectileNetworkData::HasImpacted() const {
    // The smallest stored step, 0.01, squares to 0.0001, far above the limit, so this is false
    // just when all three integers are zero.
    return !(ImpactPosition().sqrMagnitude() < 1e-10f);
}

void ProjectileNetworkData::InitializeOnSpawn(uint8_t prefabIndex, int32_t currentTick,
                                              int32_t spawnerProjectileCount) {
    SetIsActive(true);
    SetIsFinished(false);
    FinishTick = 0;
    PrefabId = prefabIndex;
    FireTick = currentTick;
    SpawnerProjectileCount = spawnerProjectileCount;
    _ImpactPosition[0] = _ImpactPosition[1] = _ImpactPosition[2] = 0;
}

void ProjectileNetworkData::SetFinished(int32_t currentTick) {
    SetIsFinished(true);
    FinishTick = currentTick;
}

float ProjectileNetworkData::GetFloatElapsedTicks(float currentFloatTick) const {
    // A finished projectile's time stands still: fired at tick 100 and finished at 130, it reports
    // 30 in later frames too.
    if (IsFinished()) return static_cast<float>(FinishTick - FireTick);
    return currentFloatTick - static_cast<float>(FireTick);
}

loom::Guid ProjectileNetworkData::InstanceGuid(const loom::Guid& spawnerGuid, int32_t fireTick,
                                               int32_t spawnerProjectileCount) {
    // The spawner's text, the tick and the count in decimal, built on the
    // stack: hits ask for it every tick.
    char seed[loom::Guid::kTextLength + 2 * 11];
    // An int32 takes at most 11 characters, as in -2147483648, so both numbers fit behind a GUID
    // text of kTextLength characters.
    char* const end = seed + sizeof seed;
    char* p = spawnerGuid.WriteText(seed);
    p = std::to_chars(p, end, fireTick).ptr;
    p = std::to_chars(p, end, spawnerProjectileCount).ptr;
    return Common::Services::RNG::SeedToGuid(std::string_view(seed, static_cast<size_t>(p - seed)));
}

loom::Guid ProjectileNetworkData::GetInstanceGuid(const ProjectileContext& context) const {
    const loom::Guid spawnerGuid = context.Spawner ? context.Spawner->InstanceGuid() : loom::Guid{};
    return InstanceGuid(spawnerGuid, FireTick, SpawnerProjectileCount);
}

void ProjectileLocalNetworkData::InitializeOnSpawn(ProjectileBase& projectilePrefab,
                                                   ProjectileContext& context,
                                                   ProjectileNetworkData& networkData) {
    // A slot's lists are refilled shot after shot, in their own room.
    InitialLagCompHitboxes.clear();
    InitialColliderHits.clear();
    ScratchList<loom::net::LagCompensatedHit> hits;
    if (projectilePrefab.Network_LagCompRaycast(context, networkData, *hits)) {
        for (const auto& hit : *hits) {
            // A lag-compensated hit may carry no hitbox; such hits are dropped, so the list holds
            // no null.
            if (hit.hitbox) InitialLagCompHitboxes.push_back(hit.hitbox);
        }
    }
    ScratchList<loom::physics::Collider2D*> colliders;
    if (projectilePrefab.Network_Physics2DRaycast(context, networkData, *colliders)) {
        InitialColliderHits.assign(colliders->begin(), colliders->end());
    }
}

}  // namespace Quillmoor::Core::Projectiles
