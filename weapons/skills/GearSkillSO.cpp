/*
 * Connects gear skill assets to the content system and to the core skill look-ups. The Reflect
 * functions pair document keys with members; the loader that RegisterGearSkillTypes installs fills
 * an asset through them and then starts its localization. That registration has to run before
 * skill documents are built, because From casts a core definition down to this class and gives
 * null for one built as the core type. Localized texts arrive later, so the name and description
 * getters use the configured ones until then.
 */
#include "weapons/skills/GearSkillSO.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "combat/projectiles/ProjectileSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/Application.h"
#include "platform/localization/LocalizationSettings.h"
#include "weapons/data/BaseWeaponSO.h"
#include "weapons/skills/GearSkillKinds.h"
#include "weapons/skills/GearSkillUtilities.h"
#include "weapons/skills/SimpleGearSkillHelper.h"

namespace Quillmoor::Weapons {

void GearSkillSO::SkillStackProperties::Reflect(loom::Fields<SkillStackProperties>& f) {
    f.Add("_hasStack", &SkillStackProperties::_hasStack)
        .Add("_maxStackCount", &SkillStackProperties::_maxStackCount)
        .Add("_stackCooldownDuration", &SkillStackProperties::_stackCooldownDuration);
}

void GearSkillSO::SkillTelegraphProperties::Reflect(loom::Fields<SkillTelegraphProperties>& f) {
    f.Add("_hasTelegraph", &SkillTelegraphProperties::_hasTelegraph)
        .Add("_telegraphImage", &SkillTelegraphProperties::_telegraphImage)
        .Add("_telegraphDrawMode", &SkillTelegraphProperties::_telegraphDrawMode)
        .Add("_telegraphLookAtAimDirection", &SkillTelegraphProperties::_telegraphLookAtAimDirection)
        .Add("_telegraphDynamicRange", &SkillTelegraphProperties::_telegraphDynamicRange)
        .Add("_telegraphDistance", &SkillTelegraphProperties::_telegraphDistance)
        .Add("_telegraphHeight", &SkillTelegraphProperties::_telegraphHeight)
        .Add("_telegraphScale", &SkillTelegraphProperties::_telegraphScale);
}

// Inherits the core fields first, so one document fills both layers. _localizedName and
// _localizedDescription are left out because InitLocale writes them at run time.
void GearSkillSO::Reflect(loom::Fields<GearSkillSO>& f) {
    f.Inherit<Quillmoor::GearSkillSO>()
        .Add("_skillTag1", &GearSkillSO::_skillTag1)
        .Add("_skillTag2", &GearSkillSO::_skillTag2)
        .Add("_skillIcon", &GearSkillSO::_skillIcon)
        .Add("_skillDescription", &GearSkillSO::_skillDescription)
        .Add("_cooldownDuration", &GearSkillSO::_cooldownDuration)
        .Add("_attackAnimation", &GearSkillSO::_attackAnimation)
        .Add("_attackDuration", &GearSkillSO::_attackDuration)
        .Add("_attackDelay", &GearSkillSO::_attackDelay)
        .Add("_projectile", &GearSkillSO::_projectile)
        .Add("_cantMoveDuringSkillDuration", &GearSkillSO::_cantMoveDuringSkillDuration)
        .Add("_cantCollectDuringSkillDuration", &GearSkillSO::_cantCollectDuringSkillDuration)
        .Add("_aimMode", &GearSkillSO::_aimMode)
        .Add("_stackProperties", &GearSkillSO::_stackProperties)
        .Add("_telegraphProperties", &GearSkillSO::_telegraphProperties);
}

const GearSkillSO* GearSkillSO::From(const Quillmoor::GearSkillSO* definition) {
    return dynamic_cast<const GearSkillSO*>(definition);
}

const GearSkillSO* GearSkillSO::Find(uint16_t skillID) {
    // An installed lookup replaces the data manager entirely, even when it returns null.
    if (lookup) return lookup(skillID);
    AgentDataManager* data = AgentDataManager::Instance();
    return data ? From(data->GetGearSkillSO(skillID)) : nullptr;
}

std::vector<const GearSkillSO*> GearSkillSO::All() {
    std::vector<const GearSkillSO*> all;
    // From can return null here; the entry is kept so that positions match the manager's list, and
    // callers must check for it.
    if (AgentDataManager* data = AgentDataManager::Instance())
        for (Quillmoor::GearSkillSO* skill : data->GetAllGearSkillSOs()) all.push_back(From(skill));
    return all;
}

bool GearSkillSO::HasProjectile() const {
    return Projectile() != nullptr;
}

const Core::Projectiles::ProjectileSO* GearSkillSO::Projectile() const {
    return _projectile.Get();
}

std::vector<std::string> GearSkillSO::Validate() const {
    std::vector<std::string> problems;
    // With a delay past the duration the attack does not happen: at 60 ticks a second, a duration
    // of 0.5 s ends the cast 30 ticks in, while a delay of 0.75 s puts the attack at 45, when that
    // cast is no longer active. Equal values pass, since the runtime tries the attack before the
    // end within a tick.
    if (_attackDuration < _attackDelay) problems.push_back("Attack Delay is longer than Attack Duration!");
    if (_skillIcon.empty()) problems.push_back("The property of type Sprite is null!");
    return problems;
}

loom::Task<void> GearSkillSO::Local_LoadAddressableAssetsAsync() const {
    co_return;
}

void GearSkillSO::Network_OnLateAttackDurationEnd(const ISkillCallbacksContext& context,
                                                  const ISkillRuntimeProperties& properties) const {
    // Runs after Network_OnAttackDurationEnd, so the cached state includes what that hook wrote.
    GearSkillUtilities::CachePlayerSkillStateIntoPreviousState(context.WeaponBearer(),
                                                               properties.SkillType());
}

void GearSkillSO::InitLocale() {
    // Skill 12 reads the keys 12_Name and 12_Description.
    const std::string id = std::to_string(gearSkillID);
    _localizedName = Localization::LocalizationData::GetLocaleString(LOCALIZATION_TABLE, id + "_Name");
    _localizedDescription =
        Localization::LocalizationData::GetLocaleString(LOCALIZATION_TABLE, id + "_Description");
}

void GearSkillSO::Local_StartInitLocale() {
    auto init = loom::localization::LocalizationSettings::Instance().InitializationOperation();
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame while captures would die with the temporary lambda. The copied
    // shared_ptr keeps the flag readable after the asset is gone.
    [](GearSkillSO* self, std::shared_ptr<bool> alive, loom::Task<void> init) -> loom::Task<void> {
        try {
            co_await init;
        } catch (const std::exception& e) {
            // The returned task is dropped, so a failure is logged here and the configured texts
            // stay in use.
            Logger::LogError(std::string("GearSkillSO.InitLocale: ") + e.what());
            co_return;
        }
        // The flag is tested before self is touched, as self may dangle after the wait.
        if (!*alive || !loom::Application::isPlaying()) co_return;
        self->InitLocale();
    }(this, _local_alive.alive, init);
}

void RegisterGearSkillTypes() {
    // The static initializer runs the lambda once, on the first call; later calls do nothing.
    static const bool registered = [] {
        RegisterWeaponDefinitionTypes();
        using SkillTag::ESkillTag;
        loom::RegisterEnumNames<ESkillTag>({{"NONE", ESkillTag::NONE},
                                            {"Damage", ESkillTag::Damage},
                                            {"Speed", ESkillTag::Speed},
                                            {"Buff", ESkillTag::Buff},
                                            {"Defence", ESkillTag::Defence},
                                            {"Support", ESkillTag::Support},
                                            {"Empower", ESkillTag::Empower},
                                            {"EN_Recovery", ESkillTag::EN_Recovery},
                                            {"Heal", ESkillTag::Heal},
                                            {"Control", ESkillTag::Control}});
        loom::RegisterEnumNames<ESkillAimMode>(
            {{"NoAim", ESkillAimMode::NoAim}, {"Aimable", ESkillAimMode::Aimable}});
        // Replaces the core builder of "GearSkillSO"; a core look-up then
        // hands out this class, reached back through From().
        RegisterGearSkillAsset<GearSkillSO>("GearSkillSO");
        RegisterGearSkillAsset<SimpleHelperGearSkillSO>("SimpleHelperGearSkillSO");
        RegisterNamedGearSkillTypes();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Weapons
