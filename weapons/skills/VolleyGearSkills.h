#pragma once
// Gear skills that fire volleys of their own: the shotgun's fan along the
// aim (angles from the weapon fire's spread, each lob aimed along its turn
// of the telegraph offset), the money printer's ring from an isometric
// ellipse around the player, and heat detection's one shot picked by how
// full (and whether depleted) the player's energy pack is. Each helper owns
// a spawner with the skill's templates, built alike on every peer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "weapons/skills/GearSkillHelper.h"

namespace Quillmoor::Weapons {

class ShotgunGearSkillSO : public GearSkillSO {
public:
    int32_t _count = 3;
    int32_t _spread = 15;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<ShotgunGearSkillSO>& f);
    int32_t Count() const { return _count; }
    int32_t Spread() const { return _spread; }
    const Core::Projectiles::ProjectileSO* ProjectileSO() const { return _projectileSO.Get(); }

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class ShotgunGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(ShotgunGearSkillHelper)
    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType) {
        SetPlayerAndSlot(playerAgent, skillType);
    }
    void SpawnProjectiles();

    // One volley's shots for a fire position F, aim D and telegraph T:
    // the directions and "lobTargetPosition" of each shot in order.
    struct Shot {
        loom::Vector3 direction;
        loom::Vector3 lobTargetPosition;
    };
    static std::vector<Shot> Volley(int32_t count, int32_t spread, loom::Vector3 firePosition,
                                    loom::Vector2 aim, loom::Vector3 telegraph);

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override { Network_StepSpawner(); }
};

class MoneyPrinterGearSkillSO : public GearSkillSO {
public:
    std::string _moneyPrinterPrefab;
    static void Reflect(loom::Fields<MoneyPrinterGearSkillSO>& f);

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
    void LazySpawnMoneyPrinter(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const;
    void SpawnProjectiles(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const;
};

class MoneyPrinterGearSkillHelper final : public GearSkillHelper {
public:
    LOOM_COMPONENT(MoneyPrinterGearSkillHelper)
    int32_t _totalProjectiles = 36;
    float _radius = 1.0f;
    loom::AssetRef<Core::Projectiles::ProjectileSO> _projectileSO;

    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent) { SetPlayerAgent(playerAgent); }
    void Network_SpawnProjectiles();
    // The ring's fire positions and directions around `center`.
    static std::vector<std::pair<loom::Vector3, loom::Vector3>> Ring(loom::Vector3 center, float radius,
                                                                     int32_t count);

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override {
        return {_projectileSO.Get()};
    }
    void FixedUpdateNetwork() override { Network_StepSpawner(); }
};

class HeatDetectionGearSkillSO : public GearSkillSO {
public:
    struct ProjectileData {
        loom::AssetRef<Core::Projectiles::ProjectileSO> ProjectileSO;
        float NormalizedEnergyLevel = 0.0f;
        static void Reflect(loom::Fields<ProjectileData>& f);
    };
    std::vector<ProjectileData> _projectileDataList;
    std::vector<ProjectileData> _depletedStateProjectileDataList;
    std::string _helperPrefab;
    static void Reflect(loom::Fields<HeatDetectionGearSkillSO>& f);

    std::vector<const Core::Projectiles::ProjectileSO*> GetAllProjectileSOs() const;
    int32_t GetProjectileIndex(float normalizedEnergyLevel, bool isDepleted) const;
    static int32_t GetProjectileIndexFromList(const std::vector<ProjectileData>& list,
                                              float normalizedEnergyLevel);
    const Core::Projectiles::ProjectileSO* GetProjectileSO(int32_t index) const;

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext&,
                                 const ISkillRuntimeProperties&) const override;
    void Network_OnAttack(const ISkillCallbacksContext&, const ISkillRuntimeProperties&) const override;
};

class HeatDetectionGearSkillHelper final : public GearSkillSlotHelper {
public:
    LOOM_COMPONENT(HeatDetectionGearSkillHelper)
    void OnBeforeSpawned(Agents::PlayerAgent* playerAgent, ESkillType skillType) {
        SetPlayerAndSlot(playerAgent, skillType);
    }
    std::pair<float, bool> GetCurrentNormalizedEnergyAndDepletedState() const;
    void SpawnProjectile();

protected:
    std::vector<const Core::Projectiles::ProjectileSO*> Local_ProjectileDefinitions() const override;
    void FixedUpdateNetwork() override { Network_StepSpawner(); }
};

}  // namespace Quillmoor::Weapons
