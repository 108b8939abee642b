#pragma once
// One projectile as every peer holds it: a 96-byte record in a networked ring
// slot of its spawner's store (no networked object per projectile), and the
// two per-slot companions that never travel: what it overlapped when it
// appeared, and the state authority's effect count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Guid.h"
#include "platform/engine/Vector3.h"

namespace loom {
class Transform;
}
namespace loom::net {
class Hitbox;
class NetworkRunner;
}  // namespace loom::net
namespace loom::physics {
class Collider2D;
}

namespace Quillmoor::Core::Projectiles {

class ProjectileBase;
class ProjectileContext;

// Plain floats in the record: it travels as its bytes.
struct PackedVector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    PackedVector3() = default;
    PackedVector3(const loom::Vector3& v)
        : x(v.x), y(v.y), z(v.z) {}  // NOLINT: a record field reads as a vector
    operator loom::Vector3() const { return {x, y, z}; }
};

struct HomingData {
    // Network object id of the target; 0 for none.
    uint32_t TargetID = 0;
    PackedVector3 TargetPosition;
    PackedVector3 Position;

    // The target's aim transform when it is an agent, else its own transform.
    // False (after an error line) for no target or a target that is gone.
    bool TryGetTargetTransform(loom::net::NetworkRunner* runner, loom::Transform*& targetTransform) const;
};

struct ProjectileNetworkData {
    static constexpr int kWords = 24;
    static constexpr int kMaxPrefabIndex = 255;

    // 0 while it flies.
    int32_t FinishTick = 0;
    // The template's position in the spawner's list.
    uint8_t PrefabId = 0;
    uint8_t _padding0[3] = {0, 0, 0};
    int32_t FireTick = 0;
    // The spawner's count at the spawn: this projectile's ordinal.
    int32_t SpawnerProjectileCount = 0;
    int32_t RespawnCount = 0;
    int32_t MaxLiveTimeTicks = 0;
    PackedVector3 FirePosition;
    // Unit length or zero.
    PackedVector3 FireDirection;
    float FireSpeed = 0.0f;
    // Hundredths of a unit; read and written through ImpactPosition().
    int32_t _ImpactPosition[3] = {0, 0, 0};
    HomingData Homing;
    uint8_t _booleanState = 0;
    uint8_t _padding1[3] = {0, 0, 0};

    bool IsActive() const { return (_booleanState & 1u) != 0; }
    void SetIsActive(bool value) { SetBit(0, value); }
    bool IsFinished() const { return (_booleanState & 2u) != 0; }
    void SetIsFinished(bool value) { SetBit(1, value); }

    loom::Vector3 FireVelocity() const { return loom::Vector3(FireDirection) * FireSpeed; }
    // Kept to hundredths of a unit; all zero means no impact.
    loom::Vector3 ImpactPosition() const;
    void SetImpactPosition(const loom::Vector3& position);
    bool HasImpacted() const;

    // Template index (0 to 255), the current tick and the spawner's count;
    // the motion fields stay as the kind set them.
    void InitializeOnSpawn(uint8_t prefabIndex, int32_t currentTick, int32_t spawnerProjectileCount);
    void SetFinished(int32_t currentTick);
    void SetImpacted(const loom::Vector3& impactPosition) { SetImpactPosition(impactPosition); }
    float GetFloatElapsedTicks(float currentFloatTick) const;
    // Alike on every peer: from the spawner's GUID text, the fire tick and
    // the ordinal, with nothing in between.
    loom::Guid GetInstanceGuid(const ProjectileContext& context) const;
    static loom::Guid InstanceGuid(const loom::Guid& spawnerGuid, int32_t fireTick,
                                   int32_t spawnerProjectileCount);

    // Stored half away from zero, truncated toward zero.
    static int32_t EncodeHundredths(float value);

    void SetBit(int bit, bool value) {
        const uint8_t mask = static_cast<uint8_t>(1u << bit);
        _booleanState =
            value ? static_cast<uint8_t>(_booleanState | mask) : static_cast<uint8_t>(_booleanState & ~mask);
    }
};

// The wire layout every peer reads.
static_assert(sizeof(ProjectileNetworkData) == ProjectileNetworkData::kWords * 4);
static_assert(offsetof(ProjectileNetworkData, PrefabId) == 4);
static_assert(offsetof(ProjectileNetworkData, FireTick) == 8);
static_assert(offsetof(ProjectileNetworkData, SpawnerProjectileCount) == 12);
static_assert(offsetof(ProjectileNetworkData, RespawnCount) == 16);
static_assert(offsetof(ProjectileNetworkData, MaxLiveTimeTicks) == 20);
static_assert(offsetof(ProjectileNetworkData, FirePosition) == 24);
static_assert(offsetof(ProjectileNetworkData, FireDirection) == 36);
static_assert(offsetof(ProjectileNetworkData, FireSpeed) == 48);
static_assert(offsetof(ProjectileNetworkData, _ImpactPosition) == 52);
static_assert(offsetof(ProjectileNetworkData, Homing) == 64);
static_assert(sizeof(HomingData) == 28);
static_assert(offsetof(ProjectileNetworkData, _booleanState) == 92);

// Per slot, not networked, on every simulating peer.
struct ProjectileLocalNetworkData {
    std::vector<loom::net::Hitbox*> InitialLagCompHitboxes;
    std::vector<loom::physics::Collider2D*> InitialColliderHits;

    // The template's overlaps of the fresh record.
    void InitializeOnSpawn(ProjectileBase& projectilePrefab, ProjectileContext& context,
                           ProjectileNetworkData& networkData);
};

// Per slot, kept only on the state authority.
struct ProjectileServerData {
    int32_t CurrentEffectCount = 0;
    void InitializeOnSpawn() { CurrentEffectCount = 0; }
};

}  // namespace Quillmoor::Core::Projectiles
