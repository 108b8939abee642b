/*
 * Names the string tables and keys used for localized text, as compile-time string views with
 * nothing to initialize at run time. The table constants spell their text out, while the names in
 * Attribute take theirs from the identifier. Description turns a key into the key of its longer
 * text by adding a suffix.
 */
#pragma once
// Localization keys and table names.

#include <string>
#include <string_view>

namespace Quillmoor::Settings::LocaleConst {

inline constexpr std::string_view LocaleIndexKey = "languageIndex";
inline constexpr std::string_view GameSettingTable = "GameSetting";
inline constexpr std::string_view GeneralAttributeTable = "GeneralAttributeLocalization";
inline constexpr std::string_view MapLocalizationTable = "MapLocalization";
inline constexpr std::string_view PopupTextTable = "PopupText";
inline constexpr std::string_view MissionLocalizationTable = "MissionLocalization";
inline constexpr std::string_view GeneralTranslationTable = "TranslationTable";
inline constexpr std::string_view WeaponLocalizationTable = "WeaponLocalization";
inline constexpr std::string_view WeaponTypeLocalizationTable = "WeaponType";
inline constexpr std::string_view CharacterLocalizationTable = "CharacterLocalization";
inline constexpr std::string_view LoadingLocalizationTable = "LoadingLocalization";
inline constexpr std::string_view CampaignLocalizationTable = "CampaignLocalization";
inline constexpr std::string_view UILocalizationTable = "UILocalization";
inline constexpr std::string_view ShopLocalizationTable = "ShopLocalization";
inline constexpr std::string_view SkillLocalizationTable = "SkillLocalization";
inline constexpr std::string_view UpgradeLocalization = "UpgradeLocalization";

namespace Attribute {
// The # operator turns the argument into a string, so QM_NAME_(HP) defines HP with the value "HP".
// Renaming a constant here therefore also changes the key it looks up.
#define QM_NAME_(name) inline constexpr std::string_view name = #name;
QM_NAME_(Rarity)
QM_NAME_(CharacterLevel)
QM_NAME_(HP)
QM_NAME_(Energy)
QM_NAME_(MovementSpeed)
QM_NAME_(Negation)
QM_NAME_(Power)
QM_NAME_(PrimaryWeapon)
QM_NAME_(SecondaryWeapon)
QM_NAME_(Strength)
QM_NAME_(Tech)
QM_NAME_(Occult)
QM_NAME_(StrengthATK)
QM_NAME_(TechATK)
QM_NAME_(OccultATK)
QM_NAME_(StrengthDEF)
QM_NAME_(TechDEF)
QM_NAME_(OccultDEF)
#undef QM_NAME_
}  // namespace Attribute

// The key of the description text that belongs to `key`.
inline std::string Description(std::string_view key) {
    // The view is copied into a std::string first, so the result owns its text and may outlive
    // key. "HP" gives "HP_Description"; an empty key gives just the suffix.
    return std::string(key) + "_Description";
}

}  // namespace Quillmoor::Settings::LocaleConst
