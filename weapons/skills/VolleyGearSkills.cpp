/*
 * Turns equip and attack callbacks into networked projectiles in two steps. Equipping goes through
 * LazySpawn with the skill's helper prefab, and a later attack looks that helper up and has it
 * fire, so without a helper an attack does nothing. The shotgun and heat detection helpers read
 * their settings back from the skill asset, while the money printer helper carries its own ring
 * settings. Where shots go, or which projectile is used, is worked out by static functions that
 * take all their input as arguments. The helpers then pass the results to their spawner, and a
 * missing spawner or prefab ends the attack with no projectile.
 */
#include "weapons/skills/VolleyGearSkills.h"

#include <algorithm>
#include <cmath>

#include "agents/player/PlayerAgent.h"
#include "combat/projectiles/ProjectileBase.h"
#include "combat/projectiles/ProjectileSO.h"
#include "combat/projectiles/ProjectileSpawner.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "core/util/DirectionHelper.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "weapons/controller/AgentWeaponController.h"
#include "weapons/model/WeaponFire.h"
#include "weapons/services/EnergyPackService.h"

namespace Quillmoor::Weapons {

using namespace GearSkillHelpers;

namespace {

// Rotates v counterclockwise by an angle in degrees and keeps its length: (1, 0) turned by 90
// gives (0, 1), up to rounding. A zero vector stays zero, which Volley relies on when the
// telegraph lies on the fire position.
loom::Vector2 Turned(loom::Vector2 v, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

std::string Text(loom::Vector3 v) {
    return loom::Format("({0}, {1}, {2})", v.x, v.y, v.z);
}

}  // namespace

// Shotgun

void ShotgunGearSkillSO::Reflect(loom::Fields<ShotgunGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_count", &ShotgunGearSkillSO::_count)
        .Add("_spread", &ShotgunGearSkillSO::_spread)
        .Add("_projectileSO", &ShotgunGearSkillSO::_projectileSO)
        .Add("_helperPrefab", &ShotgunGearSkillSO::_helperPrefab);
}

// Adds to the base class's problems instead of stopping at the first one, so a single pass reports
// every unset field.
std::vector<std::string> ShotgunGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_projectileSO.empty()) problems.push_back("_projectileSO is not set!");
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

void ShotgunGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                 const ISkillRuntimeProperties& properties) const {
    // Read up front and captured by value, so the callback that gives the helper its player and
    // slot holds no reference to the properties.
    const ESkillType type = properties.SkillType();
    LazySpawn<ShotgunGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](ShotgunGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

void ShotgunGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                          const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<ShotgunGearSkillHelper>(context, properties)) helper->SpawnProjectiles();
}

std::vector<const Core::Projectiles::ProjectileSO*> ShotgunGearSkillHelper::Local_ProjectileDefinitions()
    const {
    const auto* skill = SkillSO<ShotgunGearSkillSO>();
    // The list has one entry even when the skill is missing, in which case that entry is null.
    // SpawnProjectiles asks for the runtime prefab at this same index 0.
    return {skill ? skill->ProjectileSO() : nullptr};
}

// Turns the aim D and the unit offset U toward the telegraph by the same angle for each shot, so a
// lob target stays matched to its direction. With F at the origin, T = (4, 0, 0) and a turn of 90
// degrees, d is 4, V is (0, 1) and the target is (0, 2, 8): the y offset is halved and the height
// is twice the distance. T.z plays no part. A count of zero or less gives an empty volley.
std::vector<ShotgunGearSkillHelper::Shot> ShotgunGearSkillHelper::Volley(int32_t count, int32_t spread,
                                                                         loom::Vector3 F, loom::Vector2 D,
                                                                         loom::Vector3 T) {
    const float dx = T.x - F.x, dy = T.y - F.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // A telegraph within 1e-5 of F in x and y gives no usable direction. The zero vector avoids
    // dividing by almost nothing and leaves every target at F in x and y, while the shot
    // directions still fan out from D.
    const loom::Vector2 U = d > 1e-5f ? loom::Vector2{dx / d, dy / d} : loom::Vector2{0.0f, 0.0f};
    std::vector<Shot> shots;
    for (int32_t i = 0; i < count; ++i) {
        const float a = static_cast<float>(Core::Weapons::WeaponFire::CalculateSpreadAngle(i, count, spread));
        const loom::Vector2 direction = Turned(D, a);
        const loom::Vector2 V = Turned(U, a);
        shots.push_back(
            {{direction.x, direction.y, 0.0f}, {F.x + d * V.x, F.y + d * V.y * 0.5f, F.z + 2.0f * d}});
    }
    return shots;
}

void ShotgunGearSkillHelper::SpawnProjectiles() {
    const auto* skill = SkillSO<ShotgunGearSkillSO>();
    AgentWeaponController* weapons = WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    if (!skill || !weapons || !spawner || !prefab) return;
    // Worked out once per volley, so all shots start from the same point and differ only in
    // direction and lob target.
    const loom::Vector3 F = GearSkillUtilities::GetDefaultFirePosition(*weapons, skill->ProjectileSO());
    const auto context = _skillContext();
    const auto properties = _skillRuntimeProperties();
    const loom::Vector2 D = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, *skill, context, properties, F);
    Core::Projectiles::FireParameters parameters = weapons->GetDefaultSpawnProjectileParameters();
    // Copied out before the loop because the loop writes each shot's own target into this same
    // entry. Reading it inside the loop would base the second shot on the first shot's target.
    const loom::Vector3 T = parameters["lobTargetPosition"].Position;
    for (const Shot& shot : Volley(skill->Count(), skill->Spread(), F, D, T)) {
        parameters["lobTargetPosition"].Position = shot.lobTargetPosition;
        spawner->Network_SpawnProjectile(prefab, F, shot.direction, parameters);
    }
}

// Money printer

void MoneyPrinterGearSkillSO::Reflect(loom::Fields<MoneyPrinterGearSkillSO>& f) {
    f.Inherit<GearSkillSO>().Add("_moneyPrinterPrefab", &MoneyPrinterGearSkillSO::_moneyPrinterPrefab);
}

std::vector<std::string> MoneyPrinterGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_moneyPrinterPrefab.empty()) problems.push_back("_moneyPrinterPrefab is not set!");
    return problems;
}

void MoneyPrinterGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    LazySpawnMoneyPrinter(context, properties);
}

void MoneyPrinterGearSkillSO::LazySpawnMoneyPrinter(const ISkillCallbacksContext& context,
                                                    const ISkillRuntimeProperties& properties) const {
    // Unlike the slot helpers, this one is given only its player, so no skill type is captured.
    LazySpawn<MoneyPrinterGearSkillHelper>(
        context, properties, _moneyPrinterPrefab, GearSkillID(),
        [](MoneyPrinterGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p); });
}

void MoneyPrinterGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties& properties) const {
    SpawnProjectiles(context, properties);
}

void MoneyPrinterGearSkillSO::SpawnProjectiles(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties& properties) const {
    Agents::PlayerAgent* player = AsPlayer(context.WeaponBearer());
    if (!player) return;
    auto* helper = FindHelper<MoneyPrinterGearSkillHelper>(context, properties);
    if (!helper) return;
    // The ring is centred on the helper's own transform, so the helper must be moved to the player
    // before it spawns anything. Without this the ring would open wherever the helper was last
    // placed.
    helper->transform()->SetPosition(player->transform()->position());
    helper->Network_SpawnProjectiles();
}

// Pairs each point on the ellipse with a direction pointing away from the center C. A count of
// zero or less skips the loop, so the division by count is never reached with zero.
std::vector<std::pair<loom::Vector3, loom::Vector3>> MoneyPrinterGearSkillHelper::Ring(loom::Vector3 C,
                                                                                       float radius,
                                                                                       int32_t count) {
    std::vector<std::pair<loom::Vector3, loom::Vector3>> ring;
    for (int32_t i = 0; i < count; ++i) {
        // The fraction stops short of 1: with 36 shots it runs from 0 to 35/36, so the last shot
        // does not land on the first.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const loom::Vector3 Q = IsometricCircularMotion::CalculateIsometricCirclePosition(C, radius, t);
        const float x = Q.x - C.x, y = Q.y - C.y, z = Q.z - C.z;
        const float length = std::sqrt(x * x + y * y + z * z);
        // A point that coincides with the center, as with a radius of 0, gets a zero direction
        // instead of a division by zero. The z offset counts toward the length but is dropped from
        // the result, so an offset of (3, 0, 4) gives (0.6, 0, 0).
        const loom::Vector3 direction =
            length > 1e-5f ? loom::Vector3{x / length, y / length, 0.0f} : loom::Vector3{};
        ring.emplace_back(Q, direction);
    }
    return ring;
}

void MoneyPrinterGearSkillHelper::Network_SpawnProjectiles() {
    Logger::Log("MoneyPrinter: SpawnProjectiles");
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(0);
    if (!spawner || !prefab) return;
    // These shots carry default fire parameters, not the weapon's, so the ring needs no weapon
    // controller.
    for (const auto& [position, direction] : Ring(transform()->position(), _radius, _totalProjectiles))
        spawner->Network_SpawnProjectile(prefab, position, direction, Core::Projectiles::FireParameters{});
}

// Heat detection

void HeatDetectionGearSkillSO::ProjectileData::Reflect(loom::Fields<ProjectileData>& f) {
    f.Add("ProjectileSO", &ProjectileData::ProjectileSO)
        .Add("NormalizedEnergyLevel", &ProjectileData::NormalizedEnergyLevel);
}

void HeatDetectionGearSkillSO::Reflect(loom::Fields<HeatDetectionGearSkillSO>& f) {
    f.Inherit<GearSkillSO>()
        .Add("_projectileDataList", &HeatDetectionGearSkillSO::_projectileDataList)
        .Add("_depletedStateProjectileDataList", &HeatDetectionGearSkillSO::_depletedStateProjectileDataList)
        .Add("_helperPrefab", &HeatDetectionGearSkillSO::_helperPrefab);
}

std::vector<std::string> HeatDetectionGearSkillSO::Validate() const {
    auto problems = GearSkillSO::Validate();
    if (_helperPrefab.empty()) problems.push_back("_helperPrefab is not set!");
    return problems;
}

// The order here is a contract: normal entries first, then depleted ones. GetProjectileIndex and
// GetProjectileSO count the same way, and the helper builds its definitions from this list, so
// reordering it would pair an index with the wrong prefab. Unset assets keep their place so that
// later indices do not shift.
std::vector<const Core::Projectiles::ProjectileSO*> HeatDetectionGearSkillSO::GetAllProjectileSOs() const {
    std::vector<const Core::Projectiles::ProjectileSO*> all;
    for (const auto& entry : _projectileDataList) all.push_back(entry.ProjectileSO.Get());
    for (const auto& entry : _depletedStateProjectileDataList) all.push_back(entry.ProjectileSO.Get());
    return all;
}

int32_t HeatDetectionGearSkillSO::GetProjectileIndexFromList(const std::vector<ProjectileData>& list,
                                                             float level) {
    // A lone entry serves every level, whatever its threshold.
    if (list.size() == 1) return 0;
    level = std::clamp(level, 0.0f, 1.0f);
    if (list.empty()) {
        Logger::LogError("HeatDetectionSO: ProjectileDataList should not be empty! Returning -1 index...");
        return -1;
    }
    const auto count = static_cast<int32_t>(list.size());
    for (int32_t k = 0; k <= count - 2; ++k)
        if (level > list[static_cast<size_t>(k) + 1].NormalizedEnergyLevel) return k;
    return count - 1;
}

// Depleted indices follow the normal ones in the combined list: with three normal entries, the
// second depleted entry is 1 + 3 = 4.
int32_t HeatDetectionGearSkillSO::GetProjectileIndex(float level, bool isDepleted) const {
    if (!isDepleted) return GetProjectileIndexFromList(_projectileDataList, level);
    return GetProjectileIndexFromList(_depletedStateProjectileDataList, level) +
           static_cast<int32_t>(_projectileDataList.size());
}

const Core::Projectiles::ProjectileSO* HeatDetectionGearSkillSO::GetProjectileSO(int32_t index) const {
    const auto normal = static_cast<int32_t>(_projectileDataList.size());
    const auto depleted = static_cast<int32_t>(_depletedStateProjectileDataList.size());
    if (index < 0 || index >= normal + depleted) {
        Logger::LogError(
            loom::Format("HeatDetectionSO.GetProjectileSO: Invalid index {0}! Returning null... [Debug Info] "
                         "defaultList.Count: {1}, "
                         "depletedListCount: {2}",
                         index, normal, depleted));
        return nullptr;
    }
    // Undoes the offset added by GetProjectileIndex: with three normal entries, index 4 reads
    // depleted entry 1. The result is still null if that entry's asset does not resolve.
    return index < normal
               ? _projectileDataList[static_cast<size_t>(index)].ProjectileSO.Get()
               : _depletedStateProjectileDataList[static_cast<size_t>(index - normal)].ProjectileSO.Get();
}

void HeatDetectionGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                       const ISkillRuntimeProperties& properties) const {
    const ESkillType type = properties.SkillType();
    LazySpawn<HeatDetectionGearSkillHelper>(
        context, properties, _helperPrefab, GearSkillID(),
        [type](HeatDetectionGearSkillHelper& h, Agents::PlayerAgent* p) { h.OnBeforeSpawned(p, type); });
}

void HeatDetectionGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                                const ISkillRuntimeProperties& properties) const {
    if (auto* helper = FindHelper<HeatDetectionGearSkillHelper>(context, properties))
        helper->SpawnProjectile();
}

std::vector<const Core::Projectiles::ProjectileSO*>
HeatDetectionGearSkillHelper::Local_ProjectileDefinitions() const {
    const auto* skill = SkillSO<HeatDetectionGearSkillSO>();
    return skill ? skill->GetAllProjectileSOs() : std::vector<const Core::Projectiles::ProjectileSO*>{};
}

// Returns the fill level from 0 to 1 together with the depleted flag. Without an energy pack the
// level is 0 and the state not depleted, which leads to the last normal entry when there is one.
std::pair<float, bool> HeatDetectionGearSkillHelper::GetCurrentNormalizedEnergyAndDepletedState() const {
    Service::EnergyPackService* pack = EnergyPack();
    if (!pack) return {0.0f, false};
    const auto& state = pack->NetworkState();
    const bool depleted = state.IsEnergyInDepletedState();
    // Guards the division below. The depleted flag is still passed on, so the choice between the
    // two lists is unaffected.
    if (state.MaxEnergy() == 0) {
        Logger::LogError(
            "HeatDetection.GetCurrentNormalizedEnergy: MaxEnergy == 0! Returning normalized energy as 0...");
        return {0.0f, depleted};
    }
    // Both sides are cast before dividing to keep the fraction, so 30 of 40 gives 0.75. The clamp
    // holds the level at 1 when current energy exceeds the maximum.
    return {std::clamp(static_cast<float>(state.CurrentEnergy()) / static_cast<float>(state.MaxEnergy()),
                       0.0f, 1.0f),
            depleted};
}

void HeatDetectionGearSkillHelper::SpawnProjectile() {
    const auto* skill = SkillSO<HeatDetectionGearSkillSO>();
    if (!skill) return;
    const auto [level, depleted] = GetCurrentNormalizedEnergyAndDepletedState();
    const int32_t index = skill->GetProjectileIndex(level, depleted);
    const auto total = static_cast<int32_t>(skill->GetAllProjectileSOs().size());
    // With an empty normal list and a pack that is not depleted, the index is -1 and stops here,
    // before the cast to size_t below would turn it into a huge value.
    if (index < 0 || index >= total) {
        Logger::LogError(loom::Format(
            "HeatDetection.SpawnProjectile: Invalid index {0}! Total count: {1}. Not spawning projectile...",
            index, total));
        return;
    }
    const Core::Projectiles::ProjectileSO* projectile = skill->GetProjectileSO(index);
    // The same index selects both the asset and its runtime prefab, which works because the
    // helper's definitions come from GetAllProjectileSOs.
    Core::Projectiles::ProjectileBase* prefab = RuntimeProjectilePrefab(static_cast<size_t>(index));
    Agents::PlayerAgent* player = PlayerAgent();
    AgentWeaponController* weapons = WeaponController();
    Core::Projectiles::ProjectileSpawner* spawner = Local_ReadySpawner();
    if (!player || !weapons || !spawner || !prefab) return;
    // The spawner is brought to the player on each shot, though the shot itself starts from the
    // fire position F.
    spawner->transform()->SetPosition(player->transform()->position());
    const loom::Vector3 F = GearSkillUtilities::GetDefaultFirePosition(*weapons, projectile);
    const auto context = _skillContext();
    const auto properties = _skillRuntimeProperties();
    const loom::Vector2 D = GearSkillUtilities::GetDefaultTelegraphOrLookDirection_Normalized(
        *weapons, *skill, context, properties, F);
    // The asset may be null even for a valid index, so the log falls back to an empty name.
    const std::string name = projectile ? projectile->name() : std::string();
    Logger::Log(
        loom::Format("HeatDetection: Spawn projectile {0} at {1}, direction: {2}. NormalizedEnergy: {3} + "
                     "isDepleted: {4} => Index: {5} "
                     "=> projectile SO: {6} + runtime prefab {7}",
                     name, Text(F), loom::Format("({0}, {1})", D.x, D.y), level, depleted, index, name,
                     prefab->gameObject() ? prefab->gameObject()->name() : std::string()));
    spawner->Network_SpawnProjectile(prefab, F, {D.x, D.y, 0.0f},
                                     weapons->GetDefaultSpawnProjectileParameters());
}

}  // namespace Quillmoor::Weapons
