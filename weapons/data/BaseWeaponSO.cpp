/*
 * Turns authored weapon definitions into the WeaponProperties the game runs on, and also checks
 * them, updates them and loads what they refer to. RegisterWeaponDefinitionTypes comes first,
 * because it makes weapon data load as this class, which From and Find cast back to. Definitions
 * refer to other assets by key, so LoadReferencedAssetsAsync should finish before
 * GenerateWeaponProperties, which fills in defaults for a missing projectile and drops missing
 * buffs. UpdateGearData overwrites part of a definition from one row of an imported sheet.
 */
#include "weapons/data/BaseWeaponSO.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/EffectDefinitions.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "weapons/data/WeaponTypeNames.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "combat/buffs/BuffRecords.h"
#include "combat/buffs/Effects.h"
#include "combat/projectiles/ProjectileSO.h"
#include "core/data/AgentDataManager.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Logger.h"
#include "core/util/CommonUtilities.h"
#include "platform/content/ContentSystem.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Weapons {

namespace {

using Core::Weapons::ChargeAttackProjectileProperties;
using Core::Weapons::OnPressComboProjectileProperties;
using Core::Weapons::ProjectileDefinition;

// The position of a name is its EWeaponType value, so Hammer is 1 and Boomerang 9. A new type goes
// in front of COUNT, at the place the enum gives it.
constexpr const char* kWeaponTypeNames[] = {"NONE",    "Hammer",    "Katana",     "Shield",
                                            "Shotgun", "Pistol",    "Machinegun", "Spellbook",
                                            "Staff",   "Boomerang", "COUNT"};
// The position is stored as the weapon's rarity: N is 1 and SSR is 4.
constexpr const char* kRarityNames[] = {"UNKNOWN", "N", "R", "SR", "SSR"};
// The origin tags weapons and heroes carry; 0 is none.
constexpr const char* kOriginNames[] = {"None",    "Aero",     "Ancient", "Aquatic", "Chaos",   "Cyber",
                                        "Divine",  "Electric", "Feudal",  "Geo",     "Glacial", "Heroic",
                                        "Primal",  "Pyro",     "Robotic", "Shadow",  "Spirit",  "Swarm",
                                        "Thermal", "Verdant",  "Draconic"};

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. The casts are needed since std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Answers the position of the first whole-name match, or -1. For the rarity "sr" it passes
// UNKNOWN, N and R and returns 3; an empty name matches nothing in the tables above.
template <size_t N>
int FindName(const char* const (&names)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (EqualsIgnoringCase(names[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Removes blanks inside the text as well as around it, so a cell reading "Machine gun" becomes
// "Machinegun" and is found in the type table.
std::string WithoutBlanks(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

// A reference without an asset gives a default definition instead of failing, so a combo or charge
// step whose projectile is missing still keeps its place in the list.
ProjectileDefinition PropertiesOf(const loom::AssetRef<Core::Projectiles::ProjectileSO>& projectile) {
    const Core::Projectiles::ProjectileSO* so = projectile.Get();
    return so ? ProjectileDefinition(so->GenerateProjectileProperties()) : ProjectileDefinition();
}

// References without an asset are left out, so the result can be shorter than the list and its
// positions need not match.
std::vector<int32_t> BuffIDs(const std::vector<loom::AssetRef<BuffData>>& buffs) {
    std::vector<int32_t> ids;
    for (const auto& ref : buffs) {
        if (const BuffData* buff = ref.Get()) ids.push_back(buff->BuffID());
    }
    return ids;
}

}  // namespace

// The quoted names here and in the Reflect methods below are the ones authored data is matched by,
// so renaming a member must not change them.
void ProjectileOnRelease::Reflect(loom::Fields<ProjectileOnRelease>& f) {
    f.Add("NormalizedHoldDuration", &ProjectileOnRelease::NormalizedHoldDuration)
        .Add("Projectile", &ProjectileOnRelease::Projectile);
}

void OnPressComboProjectile::Reflect(loom::Fields<OnPressComboProjectile>& f) {
    f.Add("AnimationOnPress", &OnPressComboProjectile::AnimationOnPress)
        .Add("AttackDuration", &OnPressComboProjectile::AttackDuration)
        .Add("AttackDelay", &OnPressComboProjectile::AttackDelay)
        .Add("CancelWindowDuration", &OnPressComboProjectile::CancelWindowDuration)
        .Add("Projectile", &OnPressComboProjectile::Projectile);
}

void ChargeAttackProjectile::Reflect(loom::Fields<ChargeAttackProjectile>& f) {
    f.Add("AttackAnimation", &ChargeAttackProjectile::AttackAnimation)
        .Add("AttackDuration", &ChargeAttackProjectile::AttackDuration)
        .Add("AttackDelay", &ChargeAttackProjectile::AttackDelay)
        .Add("NormalizedHoldDuration", &ChargeAttackProjectile::NormalizedHoldDuration)
        .Add("Projectile", &ChargeAttackProjectile::Projectile);
}

// The inherited fields come first. Members used below but not listed here, such as origins, rarity
// and the two skill references, belong to the core class.
void BaseWeaponSO::Reflect(loom::Fields<BaseWeaponSO>& f) {
    f.Inherit<Quillmoor::BaseWeaponSO>()
        .Add("_weaponType", &BaseWeaponSO::_weaponType)
        .Add("_defaultDisplayAssetSO", &BaseWeaponSO::_defaultDisplayAssetSO)
        .Add("_defaultSoundAssetSO", &BaseWeaponSO::_defaultSoundAssetSO)
        .Add("_selectWeaponAnimation", &BaseWeaponSO::_selectWeaponAnimation)
        .Add("_gearStats", &BaseWeaponSO::_gearStats)
        .Add("_baseStats", &BaseWeaponSO::_baseStats)
        .Add("_previewStats", &BaseWeaponSO::_previewStats)
        .Add("_weaponUpgrade", &BaseWeaponSO::_weaponUpgrade)
        .Add("_fragment", &BaseWeaponSO::_fragment)
        .Add("_availableBuffDataList", &BaseWeaponSO::_availableBuffDataList)
        .Add("_defaultProjectile", &BaseWeaponSO::_defaultProjectile)
        .Add("_onPressComboProjectiles", &BaseWeaponSO::_onPressComboProjectiles)
        .Add("_chargeAttackProjectiles", &BaseWeaponSO::_chargeAttackProjectiles)
        .Add("_projectilesOnRelease", &BaseWeaponSO::_projectilesOnRelease)
        .Add("_buffsToApplyOnHoldTrigger", &BaseWeaponSO::_buffsToApplyOnHoldTrigger)
        .Add("_buffsToApplyInWindupState", &BaseWeaponSO::_buffsToApplyInWindupState);
}

// Answers null both for a null definition and for one that is not of this class, so callers have a
// single check to make.
const BaseWeaponSO* BaseWeaponSO::From(const Quillmoor::BaseWeaponSO* definition) {
    return dynamic_cast<const BaseWeaponSO*>(definition);
}

// Null can mean that there is no manager, which is logged here, or that the manager's answer for
// this ID is not a definition of this class, which is not.
const BaseWeaponSO* BaseWeaponSO::Find(int32_t baseWeaponID) {
    const AgentDataManager* manager = AgentDataManager::Instance();
    if (!manager) {
        Logger::LogError(
            loom::Format("BaseWeaponSO.Find: no AgentDataManager! Cannot find weaponID {0}.", baseWeaponID));
        return nullptr;
    }
    return From(manager->GetBaseWeaponSO(baseWeaponID));
}

// Origins whose asset is not there are skipped, so this can be shorter than the stored list.
std::vector<const OriginSO*> BaseWeaponSO::Origins() const {
    std::vector<const OriginSO*> out;
    for (const auto& ref : origins) {
        if (const OriginSO* origin = ref.Get()) out.push_back(origin);
    }
    return out;
}

// This and the getters below answer null when the reference has no asset. Validate reports that
// for the display, the sound and the default projectile; GenerateWeaponProperties checks before it
// reads.
const Core::Weapons::Display::WeaponDisplayAssetSO* BaseWeaponSO::DefaultDisplayAssetSO() const {
    return _defaultDisplayAssetSO.Get();
}
const Core::Weapons::WeaponSoundAssetSO* BaseWeaponSO::DefaultSoundAssetSO() const {
    return _defaultSoundAssetSO.Get();
}
const Core::Weapons::WeaponUpgradeSO* BaseWeaponSO::WeaponUpgrade() const {
    return _weaponUpgrade.Get();
}
const GearSkillSO* BaseWeaponSO::MainSkill() const {
    return mainGearSkillSO.Get();
}
const GearSkillSO* BaseWeaponSO::AugmentSkill() const {
    return augmentGearSkillSO.Get();
}
const ItemDataSO* BaseWeaponSO::Fragment() const {
    return _fragment.Get();
}
const Core::Projectiles::ProjectileSO* BaseWeaponSO::DefaultProjectile() const {
    return _defaultProjectile.Get();
}

std::vector<BuffData*> BaseWeaponSO::AvailableBuffs() const {
    const BuffDataList* list = _availableBuffDataList.Get();
    return list ? list->Buffs() : std::vector<BuffData*>();
}

// The key is the weapon's ID with a suffix, so ID 12 looks up "12_Name" and, for the description,
// "12_Description".
std::string BaseWeaponSO::LocalizedName() const {
    return Localization::LocalizationData::GetLocaleString(LOCALIZATION_TABLE,
                                                           std::to_string(BaseWeaponID()) + "_Name");
}

std::string BaseWeaponSO::LocalizedDescription() const {
    return Localization::LocalizationData::GetLocaleString(LOCALIZATION_TABLE,
                                                           std::to_string(BaseWeaponID()) + "_Description");
}

// The table has 11 entries and the last, COUNT, is no real type, so positions 0 to 9 have a name
// and 10 or more gives an empty view. The cast to size_t turns a negative value into a huge one,
// which the same comparison rejects.
std::string_view WeaponTypeName(EWeaponType type) {
    const auto index = static_cast<size_t>(type);
    return index < std::size(kWeaponTypeNames) - 1 ? kWeaponTypeNames[index] : std::string_view();
}

std::string BaseWeaponSO::LocalizedWeaponType() const {
    return Localization::LocalizationData::GetLocaleString(LOCALIZATION_TABLE, WeaponTypeName(_weaponType));
}

// Starts from the properties the base stats generate and lays the definition's projectiles, combo,
// skills, buffs, assets and animation over them. The definition itself is not changed, so an edit
// such as UpdateGearData shows only in properties generated afterwards.
std::shared_ptr<Core::Weapons::WeaponProperties> BaseWeaponSO::GenerateWeaponProperties() const {
    using namespace Core::Weapons;
    std::shared_ptr<WeaponProperties> properties = _baseStats.GenerateWeaponProperties();

    properties->WithDefaultProjectileProperties(PropertiesOf(_defaultProjectile));
    for (const ProjectileOnRelease& entry : _projectilesOnRelease) {
        properties->WithProjectileOnRelease(entry.NormalizedHoldDuration, PropertiesOf(entry.Projectile));
    }

    std::vector<OnPressComboProjectileProperties> combo;
    // Steps are added in authored order, and one without a projectile is kept, so step i of the
    // data is step i at run time. The charge steps below work the same way.
    for (const OnPressComboProjectile& entry : _onPressComboProjectiles) {
        OnPressComboProjectileProperties step;
        step.WithProjectileProperties(PropertiesOf(entry.Projectile))
            .WithAnimationOnPress(entry.AnimationOnPress)
            .WithAttackDuration(entry.AttackDuration)
            .WithAttackDelay(entry.AttackDelay)
            .WithCancelWindowDuration(entry.CancelWindowDuration);
        combo.push_back(std::move(step));
    }
    std::vector<ChargeAttackProjectileProperties> charge;
    for (const ChargeAttackProjectile& entry : _chargeAttackProjectiles) {
        ChargeAttackProjectileProperties step;
        step.WithProjectileProperties(PropertiesOf(entry.Projectile))
            .WithAttackAnimation(entry.AttackAnimation)
            .WithAttackDuration(entry.AttackDuration)
            .WithAttackDelay(entry.AttackDelay)
            .WithNormalizedHoldDuration(entry.NormalizedHoldDuration);
        charge.push_back(std::move(step));
    }
    // The trigger holds the combo and the combo holds the charge attack, and each is a copy here.
    // They are read from the outside in, changed, and written back from the inside out; leaving
    // out one write-back would lose the changes beneath it. Starting from copies keeps what the
    // base stats already set.
    WeaponTriggerProperties trigger = properties->Trigger();
    WeaponComboProperties comboProperties = trigger.Combo();
    ChargeAttackProperties chargeProperties = comboProperties.ChargeAttack();
    chargeProperties.WithProjectiles(std::move(charge));
    comboProperties.WithOnPressComboProjectiles(std::move(combo))
        .WithChargeAttackProperties(std::move(chargeProperties));
    trigger.WithComboProperties(std::move(comboProperties));
    properties->WithTriggerProperties(std::move(trigger));

    // The skill ID is narrowed to 16 bits, so IDs have to stay between 0 and 65535; 65537 would
    // arrive as 1. Without a skill asset the property stays as the base stats left it. The augment
    // skill follows the same rule.
    if (const GearSkillSO* skill = MainSkill()) {
        properties->WithMainSkillProperties(
            WeaponSkillProperties().WithSkillID(static_cast<uint16_t>(skill->gearSkillID)));
    }
    if (const GearSkillSO* skill = AugmentSkill()) {
        properties->WithAugmentSkillProperties(
            WeaponSkillProperties().WithSkillID(static_cast<uint16_t>(skill->gearSkillID)));
    }

    properties->WithBuffsToApplyOnHold(BuffIDs(_buffsToApplyOnHoldTrigger));
    properties->WithBuffsToApplyInWindupState(BuffIDs(_buffsToApplyInWindupState));

    const Display::WeaponDisplayAssetSO* display = DefaultDisplayAssetSO();
    const WeaponSoundAssetSO* sound = DefaultSoundAssetSO();
    // The display and sound assets are passed on by address, not copied, so the loaded assets have
    // to live at least as long as the properties.
    properties->WithBaseWeaponID(BaseWeaponID())
        .WithWeaponType(_weaponType)
        .WithDisplayAsset(display ? &display->GetWeaponDisplayAsset() : nullptr)
        .WithSoundAsset(sound ? &sound->GetWeaponSoundAsset() : nullptr)
        .WithGearProperties(_gearStats.GenerateGearProperties());

    // The animation settings come from the display asset alone; without one they stay as the base
    // stats left them.
    if (display) {
        properties->WithAnimationProperties(
            WeaponAnimationProperties()
                .WithWeaponAnimationType(display->WeaponAnimationType())
                .WithOnPressAnimatorEvent(display->OnPressAnimatorEvent())
                .WithOnReleaseAnimatorEvent(display->OnReleaseAnimatorEvent())
                .WithFreezeDirectionDuringAnimation(display->FreezeDirectionDuringAnimation()));
    }
    return properties;
}

// Everything that can reject the row is read into locals first, and members are written only after
// the last check, so a refused row leaves the definition as it was. Origins are the exception to
// all-or-nothing: one that cannot be resolved is logged and left out while the rest of the row is
// applied.
void BaseWeaponSO::UpdateGearData(const std::vector<const OriginSO*>& originAssets,
                                  const nlohmann::json& data, int32_t row) {
    // An imported sheet is outside input: check the shape before touching anything.
    const nlohmann::json* cells = nullptr;
    // The order of the tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains() has to come before the look-up.
    if (data.is_object() && data.contains("values") && data["values"].is_array() && row >= 0 &&
        static_cast<size_t>(row) < data["values"].size() &&
        data["values"][static_cast<size_t>(row)].is_array()) {
        cells = &data["values"][static_cast<size_t>(row)];
    }
    // The last cell read below is 11 + 5 = 16, which takes 17 cells.
    if (!cells || cells->size() < 17) {
        Logger::LogError(loom::Format(
            "{0}.UpdateGearData: row {1} is missing or has too few cells! Nothing changed.", assetName, row));
        return;
    }
    // Numbers are turned back into text, so a cell holding 12 and one holding "12" read alike.
    // Null, boolean and other cells become empty text, which the look-ups, the origin parse and
    // std::stof each refuse.
    auto text = [&](size_t i) -> std::string {
        const nlohmann::json& cell = (*cells)[i];
        if (cell.is_string()) return cell.get<std::string>();
        if (cell.is_number()) return cell.dump();
        return {};
    };
    const int type = FindName(kWeaponTypeNames, WithoutBlanks(text(4)));
    const int rarityIndex = FindName(kRarityNames, WithoutBlanks(text(7)));
    // The origin cell is JSON inside a text cell. With exceptions turned off, bad text gives a
    // discarded value that is not an object, so originNames stays null and the row is refused
    // below.
    nlohmann::json originCell = nlohmann::json::parse(text(6), nullptr, false);
    // Points into originCell, which therefore has to stay in scope until the origin loop is done.
    const nlohmann::json* originNames = nullptr;
    if (originCell.is_object() && originCell.contains("Origin") && originCell["Origin"].is_object() &&
        originCell["Origin"].contains("value") && originCell["Origin"]["value"].is_array()) {
        originNames = &originCell["Origin"]["value"];
    }
    // Filled from cells 11 to 16. std::stof throws when a cell does not start with a number or is
    // out of range; the flag turns that into one error for the row, and a slot left unset is never
    // read because the method returns first.
    float stats[6];
    bool statsOk = true;
    for (size_t i = 0; i < 6; ++i) {
        try {
            stats[i] = std::stof(text(11 + i));
        } catch (const std::exception&) {
            statsOk = false;
        }
    }
    if (type < 0 || rarityIndex < 0 || !originNames || !statsOk) {
        Logger::LogError(
            loom::Format("{0}.UpdateGearData: row {1} has a bad weapon type, origin list, rarity or stat "
                         "cell! Nothing changed.",
                         assetName, row));
        return;
    }

    _weaponType = static_cast<EWeaponType>(type);
    // The row's origins replace the old list instead of adding to it, so a row whose origins all
    // fail to resolve leaves the weapon with none.
    origins.clear();
    for (const nlohmann::json& entry : *originNames) {
        const std::string name = entry.is_string() ? entry.get<std::string>() : entry.dump();
        const int origin = FindName(kOriginNames, name);
        if (origin < 0) {
            Logger::LogError("Origin (" + name + ") cannot be found!");
            continue;
        }
        // The asset is compared with the table's spelling and not the cell's, again ignoring case.
        // Null assets in the list are passed over.
        auto match = std::find_if(originAssets.begin(), originAssets.end(), [&](const OriginSO* asset) {
            return asset && EqualsIgnoringCase(asset->originId, kOriginNames[origin]);
        });
        if (match == originAssets.end()) {
            Logger::LogError("OriginSO (" + name + ") cannot be found!");
            continue;
        }
        // Only the key is stored, so the new reference is made the same way as one read from data.
        origins.emplace_back((*match)->key());
    }
    rarity = rarityIndex;
    // The order of the cells is fixed: 11 to 13 are the attacks and 14 to 16 the defences, each as
    // strength, tech, occult.
    _gearStats.StrengthAttack = stats[0];
    _gearStats.TechAttack = stats[1];
    _gearStats.OccultAttack = stats[2];
    _gearStats.StrengthDefence = stats[3];
    _gearStats.TechDefence = stats[4];
    _gearStats.OccultDefence = stats[5];
}

// Gathers the problems it finds instead of stopping at the first, then both logs and returns them.
// An empty result means that none of the checks written out here failed.
std::vector<std::string> BaseWeaponSO::Validate() const {
    std::vector<std::string> problems;
    if (!DefaultDisplayAssetSO()) problems.emplace_back("The default display asset is missing!");
    if (!DefaultSoundAssetSO()) problems.emplace_back("The default sound asset is missing!");
    // Whatever the base stats' own check finds is not part of the returned list.
    _baseStats.Validate(assetName);
    if (!DefaultProjectile()) problems.emplace_back("The default projectile is missing!");
    for (size_t i = 0; i < _onPressComboProjectiles.size(); ++i) {
        const auto& entry = _onPressComboProjectiles[i];
        // A delay equal to the duration is accepted: 0.5 with 0.5 passes, 0.6 with 0.5 is
        // reported. Steps are numbered from 0 in the messages.
        if (entry.AttackDelay > entry.AttackDuration) {
            problems.push_back(loom::Format("Combo step {0}: attack delay exceeds attack duration!", i));
        }
        if (!entry.Projectile.Get()) problems.push_back(loom::Format("Combo step {0} has no projectile!", i));
    }
    for (size_t i = 0; i < _chargeAttackProjectiles.size(); ++i) {
        const auto& entry = _chargeAttackProjectiles[i];
        if (entry.AttackDelay > entry.AttackDuration) {
            problems.push_back(loom::Format("Charge step {0}: attack delay exceeds attack duration!", i));
        }
        if (!entry.Projectile.Get())
            problems.push_back(loom::Format("Charge step {0} has no projectile!", i));
    }
    // Buffs are searched only when the spread is 0, as the warning concerns that case alone. The
    // message is added once per matching effect, so two such effects report it twice.
    if (_baseStats.ProjectileSpread == 0) {
        for (const BuffData* buff : AvailableBuffs()) {
            if (!buff) continue;
            for (const EffectSO* effect : buff->Effects()) {
                const auto* change = dynamic_cast<const ChangeCharacterStateEffectSO*>(effect);
                if (change && change->_effectValueType == EEffectValueType::Additive &&
                    change->_targetAdditiveCharacterState ==
                        Agents::EAdditiveCharacterState::ProjectileCountOffset) {
                    problems.emplace_back(
                        "Has ProjectileCountOffset buff but ProjectileSpread is 0! Will have no effect!");
                }
            }
        }
    }
    for (const std::string& problem : problems) CommonUtilities::Warn(assetName, problem);
    return problems;
}

// Lists keys in the order they are first met, without empty ones or repeats. A new asset reference
// on the definition has to be added here as well, or LoadReferencedAssetsAsync will not load it.
std::vector<std::string> BaseWeaponSO::ReferencedAssetKeys() const {
    std::vector<std::string> keys;
    auto add = [&keys](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    add(_defaultDisplayAssetSO.key());
    add(_defaultSoundAssetSO.key());
    add(_weaponUpgrade.key());
    add(_fragment.key());
    add(_availableBuffDataList.key());
    add(_defaultProjectile.key());
    for (const auto& entry : _onPressComboProjectiles) add(entry.Projectile.key());
    for (const auto& entry : _chargeAttackProjectiles) add(entry.Projectile.key());
    for (const auto& entry : _projectilesOnRelease) add(entry.Projectile.key());
    for (const auto& buff : _buffsToApplyOnHoldTrigger) add(buff.key());
    for (const auto& buff : _buffsToApplyInWindupState) add(buff.key());
    return keys;
}

// The list is taken by value so that the coroutine owns it across its waits. The definitions are
// read only while the keys are gathered, before the first load is awaited, whereas the content
// system has to outlive the whole task.
loom::Task<bool> LoadReferencedAssetsAsync(loom::content::ContentSystem& content,
                                           std::vector<const BaseWeaponSO*> definitions) {
    std::vector<std::string> keys;
    for (const BaseWeaponSO* definition : definitions) {
        if (!definition) continue;
        for (std::string& key : definition->ReferencedAssetKeys()) {
            // Drops repeats between definitions too: two weapons sharing one sound asset ask for
            // it once.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
        }
    }
    bool allLoaded = true;
    for (const std::string& key : keys) {
        // The assets load one after another, and a failure is logged without stopping the rest, so
        // one run names every key that failed. With no keys the result is true.
        loom::content::AsyncOperation op = content.LoadUntyped(key);
        co_await op;
        if (op.Status() != loom::content::OperationStatus::Succeeded) {
            Logger::LogError("LoadReferencedAssetsAsync: " + key + " did not load: " + op.ErrorMessage());
            allLoaded = false;
        }
    }
    co_return allLoaded;
}

// The work sits in the initialiser of a static local, which C++ runs once even when threads call
// this together; later calls do nothing.
void RegisterWeaponDefinitionTypes() {
    static const bool registered = [] {
        Core::Weapons::RegisterWeaponAssetTypes();
        Core::Projectiles::RegisterProjectileAssetTypes();
        RegisterBuffAssetTypes();
        // These names repeat the type table at the top without COUNT, so a new weapon type has to
        // be added in both places.
        loom::RegisterEnumNames<EWeaponType>({{"NONE", EWeaponType::NONE},
                                              {"Hammer", EWeaponType::Hammer},
                                              {"Katana", EWeaponType::Katana},
                                              {"Shield", EWeaponType::Shield},
                                              {"Shotgun", EWeaponType::Shotgun},
                                              {"Pistol", EWeaponType::Pistol},
                                              {"Machinegun", EWeaponType::Machinegun},
                                              {"Spellbook", EWeaponType::Spellbook},
                                              {"Staff", EWeaponType::Staff},
                                              {"Boomerang", EWeaponType::Boomerang}});
        // Replaces the core builder of "BaseWeaponSO"; a core look-up then
        // hands out this class, reached back through From().
        loom::content::AssetTypes::Instance().RegisterDataAsset<BaseWeaponSO>("BaseWeaponSO");
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor::Weapons
