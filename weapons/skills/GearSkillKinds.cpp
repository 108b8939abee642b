/*
 * Registers the gear skill asset types and compound action types under string names, then the
 * object templates of the skills' helpers. The type registration runs once per process behind a
 * static local, while the template registration relies on a check per name and may be repeated.
 * Each helper template passes through one small wrapper that adds the helper, writes its skill id
 * and then applies its own settings. The numbers and asset paths given here are thus the starting
 * configuration of a helper built from its template.
 */
#include "weapons/skills/GearSkillKinds.h"

#include <functional>
#include <string>

#include "core/data/BuffDefinitions.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "weapons/skills/AreaGearSkills.h"
#include "weapons/skills/AttackSequenceGearSkills.h"
#include "weapons/skills/CompoundGearSkills.h"
#include "weapons/skills/StanceGearSkills.h"
#include "weapons/skills/TwoCastGearSkills.h"
#include "weapons/skills/VolleyGearSkills.h"

namespace Quillmoor::Weapons {

namespace {

// Shortens the list of action registrations below. The string is the registered key and is
// independent of the C++ class name, so renaming a class does not by itself change the key.
template <class T>
void Action(const char* name) {
    loom::content::AssetTypes::Instance().RegisterDataAsset<T>(name);
}

// A helper template holding one helper of type T, configured by `set`.
template <class T>
void Helper(const std::string& name, uint16_t skillID, int storeCapacity, std::function<void(T&)> set = {}) {
    // The id and the settings callback are captured by value because the registry keeps the
    // builder beyond this call.
    RegisterGearSkillHelperTemplate(name, storeCapacity, [skillID, set](loom::GameObject& root) {
        T* helper = root.AddComponent<T>();
        // The id is written before the callback runs, so a callback sees it and could also replace
        // it. An empty callback leaves the helper's other fields at their defaults.
        helper->_skillSO = skillID;
        if (set) set(*helper);
    });
}

}  // namespace

void RegisterNamedGearSkillTypes() {
    // Initialising a static local runs the lambda exactly once, even with several threads calling,
    // so repeated calls register nothing twice. The bool exists only to carry that guarantee.
    static const bool registered = [] {
        // Ties the spelling of each spawn position to its value; a new enumerator needs its own
        // entry here to be known by name.
        loom::RegisterEnumNames<ESpawnPosition>(
            {{"AgentPosition", ESpawnPosition::AgentPosition},
             {"AgentPositionAndSetAgentAsParent", ESpawnPosition::AgentPositionAndSetAgentAsParent}});
        RegisterGearSkillAsset<CompoundGearSkillSO>("CompoundGearSkillSO");
        RegisterGearSkillAsset<SimpleGearSkillSO>("SimpleGearSkillSO");
        RegisterGearSkillAsset<RechargeGearSkillSO>("RechargeGearSkillSO");
        RegisterGearSkillAsset<ThreeAxesGearSkillSO>("ThreeAxesGearSkillSO");
        RegisterGearSkillAsset<ScaleOfSoulGearSkillSO>("ScaleOfSoulGearSkillSO");
        RegisterGearSkillAsset<ShotgunGearSkillSO>("ShotgunGearSkillSO");
        RegisterGearSkillAsset<MoneyPrinterGearSkillSO>("MoneyPrinterGearSkillSO");
        RegisterGearSkillAsset<HeatDetectionGearSkillSO>("HeatDetectionGearSkillSO");
        RegisterGearSkillAsset<LadyOfTheLakeGearSkillSO>("LadyOfTheLakeGearSkillSO");
        RegisterGearSkillAsset<WeaponSequenceOneGearSkillSO>("WeaponSequenceOneGearSkillSO");
        RegisterGearSkillAsset<RocketManiaGearSkillSO>("RocketManiaGearSkillSO");
        RegisterGearSkillAsset<AntiquityGearSkillSO>("AntiquityGearSkillSO");
        RegisterGearSkillAsset<FortressModeGearSkillSO>("FortressModeGearSkillSO");
        RegisterGearSkillAsset<MagneticPullGearSkillSO>("MagneticPullGearSkillSO");
        RegisterGearSkillAsset<PortalGearSkillSO>("PortalGearSkillSO");
        RegisterGearSkillAsset<RingOfFireGearSkillSO>("RingOfFireGearSkillSO");
        RegisterGearSkillAsset<RainOfGloryGearSkillSO>("RainOfGloryGearSkillSO");
        RegisterGearSkillAsset<AvalancheGearSkillSO>("AvalancheGearSkillSO");
        RegisterGearSkillAsset<ShadowImageGearSkillSO>("ShadowImageGearSkillSO");
        auto& types = loom::content::AssetTypes::Instance();
        // The common base of the actions gets only a cast registration and no name, while the
        // concrete actions below are registered by name. A new action type needs its own line in
        // this list.
        types.RegisterCast<CompoundGearSkillActionSO>();
        Action<ChangeActiveWeaponActionSO>("ChangeActiveWeaponActionSO");
        Action<InstantiateLocalVFXActionSO>("InstantiateLocalVFXActionSO");
        Action<RemoveBuffActionSO>("RemoveBuffActionSO");
        Action<SpawnCharacterActionSO>("SpawnCharacterActionSO");
        Action<SpawnNetworkObjectActionSO>("SpawnNetworkObjectActionSO");
        Action<AddBuffActionSO>("AddBuffActionSO");
        Action<AddDashActionSO>("AddDashActionSO");
        Action<AddForceActionSO>("AddForceActionSO");
        Action<ConstantFireActionSO>("ConstantFireActionSO");
        return true;
    }();
    (void)registered;
}

void RegisterShippedGearSkillHelperTemplates() {
    using Core::Projectiles::ProjectileSO;
    // These references are built once and copied into the builders that capture them, so the
    // helpers using them share the same asset path.
    const loom::AssetRef<ProjectileSO> bullet("Data/Projectiles/MachineGunProjectile.json");
    const loom::AssetRef<ProjectileSO> blast("Data/Projectiles/BigBoneProjectile.json");
    // Capacity 0 means the template gets no projectile spawner, so stepping and rendering one do
    // nothing in such a helper unless it is given a spawner elsewhere.
    Helper<AntiquityGearSkillHelper>("GearSkills/AntiquityHelper", 21200, 0);
    Helper<FortressModeGearSkillHelper>("GearSkills/FortressModeHelper", 21201, 0);
    // A capacity of 8 takes the smallest store. This helper is given two projectile definitions,
    // one of them for its area effect.
    Helper<MagneticPullGearSkillHelper>("GearSkills/MagneticPullHelper", 21202, 8,
                                        [=](MagneticPullGearSkillHelper& h) {
                                            h._projectileSO = bullet;
                                            h._aoeProjectileSO = blast;
                                            h._despawnTimer = 8.0f;
                                        });
    Helper<PortalGearSkillHelper>("GearSkills/PortalHelper", 21203, 0, [](PortalGearSkillHelper& h) {
        // The child object is created under the helper's own object, which works because the
        // callback runs after the helper has been attached to it.
        h._visualParentTransform =
            loom::Handle<loom::Transform>(loom::GameObject::Create("Visual", h.gameObject())->transform());
    });
    Helper<RingOfFireGearSkillHelper>(
        "GearSkills/RingOfFireHelper", 21204, 0, [](RingOfFireGearSkillHelper& h) {
            h._damageActionData =
                Core::Projectiles::DamageActionData::CreateWithDefaults(20, EAttribute::Strength);
            // Only the force and duration are set here; other members of the knockback data keep
            // their defaults.
            h._knockbackActionData.Force = 2.0f;
            h._knockbackActionData.KnockbackDuration = 0.2f;
            h._boxExtents = {3.0f, 3.0f, 1.0f};
        });
    Helper<RainOfGloryGearSkillHelper>("GearSkills/RainOfGloryHelper", 21205, 8);
    Helper<AvalancheGearSkillHelper>("GearSkills/AvalancheHelper", 21206, 8);
    Helper<ShadowImageGearSkillHelper>("GearSkills/ShadowImageHelper", 21207, 0);
    // The store bounds are inclusive, so 16 still takes the _16 store; 17 would move it to the _32
    // one.
    Helper<ShotgunGearSkillHelper>("GearSkills/ShotgunHelper", 21208, 16);
    // The largest capacity in this list, and exactly the bound of the _64 store. Raising it by one
    // would select the _128 store.
    Helper<MoneyPrinterGearSkillHelper>("GearSkills/MoneyPrinterHelper", 21209, 64,
                                        [=](MoneyPrinterGearSkillHelper& h) {
                                            h._radius = 1.5f;
                                            h._projectileSO = bullet;
                                        });
    Helper<HeatDetectionGearSkillHelper>("GearSkills/HeatDetectionHelper", 21210, 8);
    Helper<LadyOfTheLakeGearSkillHelper>(
        "GearSkills/LadyOfTheLakeHelper", 21211, 8, [](LadyOfTheLakeGearSkillHelper& h) {
            // The chained assignment gives all three attacks the same force, and the next line
            // does so for the duration. Tuning one attack on its own means splitting the chain.
            h._attack1AddForce = h._attack2AddForce = h._attack3AddForce = 6.0f;
            h._attack1AddForceDuration = h._attack2AddForceDuration = h._attack3AddForceDuration = 0.15f;
        });
    Helper<WeaponSequenceOneGearSkillHelper>("GearSkills/WeaponSequenceOneHelper", 21212, 8,
                                             [](WeaponSequenceOneGearSkillHelper& h) {
                                                 h._addForce = 6.0f;
                                                 h._addForceDuration = 0.15f;
                                             });
    Helper<RocketManiaGearSkillHelper>("GearSkills/RocketManiaHelper", 21213, 8);
    Helper<ScaleOfSoulGearSkillHelper>("GearSkills/ScaleOfSoulHelper", 21214, 0,
                                       [](ScaleOfSoulGearSkillHelper& h) {
                                           h._boxExtents = {4.0f, 4.0f, 1.0f};
                                       });
    // The ids run without a break from 21200 to 21214 and then continue with 21216 here; no helper
    // template in this list takes 21215.
    Helper<ConstantFireGearSkillHelper>(
        "GearSkills/ConstantFireHelper", 21216, 16, [](ConstantFireGearSkillHelper& h) {
            // The helper refers to its action by asset path, so that path has to stay in step with
            // the data file it names.
            h._actionSO = loom::AssetRef<ConstantFireActionSO>("Data/GearSkills/Actions/ConstantFire.json");
        });
    // The two templates below go to the registry directly, without the shared wrapper, and
    // therefore make the check for an existing name themselves.
    auto& registry = loom::TemplateRegistry::Instance();
    // The stand-in look of the skills' effects (the art replaces it).
    if (!registry.Has("GearSkills/Vfx/Flash"))
        registry.Register("GearSkills/Vfx/Flash", [](loom::GameObject&) {});
    if (!registry.Has("GearSkills/RoyalProminanceArea"))
        registry.Register("GearSkills/RoyalProminanceArea", [](loom::GameObject& root) {
            // The shared wrapper would have added the network object, so this builder does it by
            // hand. It also writes no skill id and adds no projectile spawner.
            root.AddComponent<loom::net::NetworkObject>();
            auto* area = root.AddComponent<RoyalProminanceGearSkillHelper>();
            area->_damageReductionBuff = loom::AssetRef<BuffData>("Data/Buffs/Shield.json");
            area->_boxExtents = {4.0f, 4.0f, 1.0f};
        });
}

}  // namespace Quillmoor::Weapons
