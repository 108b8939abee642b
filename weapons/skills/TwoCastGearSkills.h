/*
 * Declares two pairs of classes, each made of a skill definition and a networked helper. The
 * definition holds the tuning values and answers the skill callbacks through const methods, so it
 * keeps no record of a running cast. That record is in the slot's cast count and in the helper's
 * networked fields, which the helper also checks on each tick for expiry. The base class fields
 * serve the first cast, and fields named for the second cast replace them when it is due.
 */
#pragma once
// Two-cast gear skills: the slot's cast count says which cast comes next,
// and the state cached at the end of the last cast picks the timings.
// The magnetic pull throws a magnet, then teleports the caster to it and
// fires an area shot there (the count goes 1 → 2 → 0 within that attack);
// an optional timer sends it back to its first cast. The portal places
// itself where the caster stands, then brings the caster back to it; it
// expires after its live time, and death with a portal standing resets it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "weapons/skills/GearSkillHelper.h"

namespace Quillmoor::Weapons {

// The definition for the magnetic pull. Its attack callback just finds the helper and hands over,
// so the order of throw, teleport and area shot is decided there.
class MagneticPullGearSkillSO : public GearSkillSO {
public:
    std::string _secondCastSkillIcon;
    float _secondCastCooldownDuration = 0.0f;
    std::string _secondCastAttackAnimation;
    float _secondCastAttackDuration = 0.0f;
    float _secondCastAttackDelay = 0.0f;
    // No aiming by default, as the second cast goes to wherever the magnet is.
    ESkillAimMode _secondCastAimMode = ESkillAimMode::NoAim;
    SkillTelegraphProperties _secondCastTelegraphProperties;
    // Must be set: Validate reports an empty name, and the attack does nothing without the helper
    // this prefab provides.
    std::string _magneticPullHelperPrefab;
    static void Reflect(loom::Fields<MagneticPullGearSkillSO>& f);

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    // Follows the live count, while the timing getters below follow the cached one, so the HUD can
    // already show the second cast before the timings switch.
    void Local_OnCastCountChanged(const ISkillCallbacksContext&,
                                  const ISkillRuntimeProperties&) const override;
    const std::string& GetSkillIcon(const ISkillCallbacksContext&,
                                    const ISkillRuntimeProperties&) const override;
    float GetCooldownDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    const std::string& GetAttackAnimation(const ISkillCallbacksContext&,
                                          const ISkillRuntimeProperties&) const override;
    float GetAttackDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    float GetAttackDelay(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    // Returns a reference to a member of this definition, so it must not be kept longer than the
    // definition.
    const SkillTelegraphProperties& GetSkillTelegraphProperties(
        const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

// Holds one slot's magnet between the two casts: which projectile was thrown, when it times out,
// and this peer's floating visual.
class MagneticPullGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(MagneticPullGearSkillHelper)

    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _aoeProjectileSO;
    // A negative value, as in the default, turns the timeout off and lets the second cast wait
    // without limit. 0 counts as on.
    float _despawnTimer = -1.0f;
    // May stay empty; the magnet then has no floating visual and the casts work the same.
    std::string _floatingMagnetVFXPrefab;
    bool _hasDespawnTimer() const { return _despawnTimer >= 0.0f; }

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType);
    void Network_OnAttack();
    void Network_SpawnProjectile();
    void Network_TeleportToProjectilePositionAndDiscardProjectile();
    void Network_SpawnAOEProjectile();
    void Server_TryUpdateDespawnTimer();
    void DEBUG_State() const;

    int32_t ProjectileIndex() const { return _network_projectileIndex; }
    int32_t DespawnTick() const { return _network_despawnTick; }
    bool Local_HasFloatingMagnet() const { return _local_floatingMagnetVFXInstance != nullptr; }

protected:
    // The order matters: the throw and the teleport ask for runtime prefab 0, the area shot for
    // prefab 1.
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override {
        return {_projectileSO.Get(), _aoeProjectileSO.Get()};
    }
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void Local_TryInstantiateFloatingMagnetVisual();
    void Local_TryDestroyFloatingMagnetVisual();

    // The slot of the thrown magnet in the projectile store, or -1 when there is none. It is not
    // cleared after the teleport, so the cast count has to be checked before the magnet is taken
    // as live.
    loom::net::Networked<int32_t> _network_projectileIndex{this, "_network_projectileIndex"};
    // Has a meaning just while the count is 1 and the timer is on.
    loom::net::Networked<int32_t> _network_despawnTick{this, "_network_despawnTick"};
    // Borrowed from the object cache and handed back there. It is not networked: each peer keeps
    // its own.
    loom::GameObject* _local_floatingMagnetVFXInstance = nullptr;
};

// The definition for the portal. It advances the cast count itself and moves the player; the
// helper keeps the portal's position, lifetime and effects.
class PortalGearSkillSO : public GearSkillSO {
public:
    float _secondCastCooldownDuration = 0.0f;
    std::string _secondCastAttackAnimation;
    float _secondCastAttackDuration = 0.0f;
    float _secondCastAttackDelay = 0.0f;
    // This prefab is both the portal and the helper, so there is no separate helper prefab to set.
    std::string _portalPrefab;
    std::string _beforeTeleportVFXPrefab;
    std::string _afterTeleportVFXPrefab;
    // How long each teleport effect stays before it goes back to the cache.
    float _teleportVFXDestroyDelay = 5.0f;
    // Turned into an end tick when the portal is placed, so a change applies from the next portal
    // on.
    float _portalMaxLiveTime = 120.0f;
    static void Reflect(loom::Fields<PortalGearSkillSO>& f);

    float TeleportVFXDestroyDelay() const { return _teleportVFXDestroyDelay; }
    float PortalMaxLiveTime() const { return _portalMaxLiveTime; }
    const std::string& BeforeTeleportVFXPrefab() const { return _beforeTeleportVFXPrefab; }
    const std::string& AfterTeleportVFXPrefab() const { return _afterTeleportVFXPrefab; }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext&,
                                     const ISkillRuntimeProperties&) const override;
    void Network_OnAttackCancelled(const ISkillCallbacksContext&,
                                   const ISkillRuntimeProperties&) const override;
    float GetCooldownDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    const std::string& GetAttackAnimation(const ISkillCallbacksContext&,
                                          const ISkillRuntimeProperties&) const override;
    float GetAttackDuration(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    float GetAttackDelay(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;

    void Network_SpawnPortal(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const;
    void Network_TeleportToPortal(const ISkillCallbacksContext&, const ISkillRuntimeProperties&,
                                  Agents::PlayerAgent& playerAgent) const;
};

// The portal object itself. It lives on between uses and is switched on and off by a networked
// flag, with its transform as the teleport target.
class PortalGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(PortalGearSkillHelper)
    PortalGearSkillHelper();

    loom::Handle<loom::Transform> _visualParentTransform;

    // Words 5-7: each coordinate in thousandths, rounded half away from 0.
    static int32_t EncodeCoordinate(float value);
    // Undoes the encoding to the nearest thousandth: 1.2344 is stored as 1234 and comes back as
    // about 1.234.
    static float DecodeCoordinate(int32_t value) { return static_cast<float>(value) * 0.001f; }

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType);
    void Network_ActivatePortal();
    // Expects the position from before the move; the caller has to read it before it moves the
    // player.
    void Network_OnTeleportToPortal(loom::Vector3 previousPosition);
    void Network_TryCancelActivePortalAndResetCastCount(ESkillType skillType);
    void Network_TryCancelActivePortalAndResetCastCount(Core::Skills::ISkillNetworkState& networkState);
    void Network_CheckMaxLiveTimeOnTick();
    void Local_ShowPortalVisuals();
    void Local_HidePortalVisuals();

    bool IsActivated() const { return _network_isActivated; }
    int32_t TeleportCount() const { return _network_teleportCount; }
    int32_t MaxLiveTimeEndTick() const { return _network_maxLiveTimeEndTick; }
    loom::Vector3 BeforeTeleportPosition() const;
    int32_t Local_TeleportVisualsPlayed() const { return _local_teleportVisualsPlayed; }

protected:
    // The flag starts as false, and its handler runs on a change, so nothing else would hide
    // visuals that are active in the prefab.
    void Spawned() override { Local_HidePortalVisuals(); }
    void FixedUpdateNetwork() override { Network_CheckMaxLiveTimeOnTick(); }
    // Nothing to do per frame, as the change handlers drive the visuals.
    void Render() override {}

private:
    void Local_OnTeleportToPortal();

    loom::net::Networked<bool> _network_isActivated{this, "_network_isActivated"};
    // A counter and not a flag, so each teleport is a new change that peers can notice, with
    // nothing to clear afterwards.
    loom::net::Networked<int32_t> _network_teleportCount{this, "_network_teleportCount"};
    // The three coordinates hold encoded thousandths and must go through DecodeCoordinate. The
    // registered names differ from the member names.
    loom::net::Networked<int32_t> _network_beforeTeleportX{this, "_network_beforeTeleportPosition_x"};
    loom::net::Networked<int32_t> _network_beforeTeleportY{this, "_network_beforeTeleportPosition_y"};
    loom::net::Networked<int32_t> _network_beforeTeleportZ{this, "_network_beforeTeleportPosition_z"};
    loom::net::Networked<int32_t> _network_maxLiveTimeEndTick{this, "_network_maxLiveTimeEndTick"};
    int32_t _local_teleportVisualsPlayed = 0;
};

}  // namespace Quillmoor::Weapons
