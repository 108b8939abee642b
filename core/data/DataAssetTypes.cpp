/*
 * Fills the shared registries that let content documents become typed objects: a reader for each
 * asset type name, casts for types that are referred to by a base, spelled names for enum values,
 * and the component classes. All of it happens in one function whose body runs once per process.
 * Most types get the full reader; weapons, gear skills and skill actions get a reduced one that
 * drops fields starting with "_". That reduced reader is a stopgap for the weapons layer's own, so
 * this registration has to come before that layer's.
 */
#include "core/data/DataAssetTypes.h"

#include <nlohmann/json.hpp>

#include "core/content/PreSpawnPrefab.h"
#include "core/content/SceneSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/BuffDefinitions.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/DisplayMirelSpriteData.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/MapDefinitions.h"
#include "core/data/NPCDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/ComponentRegistry.h"

namespace Quillmoor {

namespace {

// Registers a reader that fills a T from a document after removing its top-level keys that start
// with "_". A document {"id": 7, "_range": 3} is read as {"id": 7}, so fields that T does not know
// never reach the field reader. The type name and the C++ type are separate, which lets many names
// share one T.
template <class T>
void RegisterIdentityReader(const char* typeName) {
    auto& types = loom::content::AssetTypes::Instance();
    // This repeats for each name registered with the same T, so RegisterCast has to accept a type
    // it has seen before; GearSkillSO passes here once per skill kind.
    types.RegisterCast<T>();
    // The lambda keeps the bare pointer and runs long after this call, so typeName must outlive
    // the registry. The string literals passed below do; the c_str() of a temporary string would
    // not.
    types.Register(typeName, [typeName](std::string_view key, std::string_view text) {
        // The last argument turns exceptions off: malformed text gives a discarded value instead
        // of a throw. Such a value is not an object, so the key removal is skipped for it.
        nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
        if (document.is_object()) {
            // The loop header has no increment because erase() already returns the next entry;
            // advancing an erased iterator would be undefined. Only the outermost keys are tested,
            // so a nested object under a kept key retains its own "_" keys.
            for (auto it = document.begin(); it != document.end();) {
                it = it.key().starts_with("_") ? document.erase(it) : std::next(it);
            }
        }
        // Malformed text is handed on as it came, so ReadDataAsset meets the real input; dumping a
        // discarded value would produce a placeholder instead.
        const std::string identity = document.is_discarded() ? std::string(text) : document.dump();
        auto asset = std::make_unique<T>();
        // From here the path is the ordinary one: T's own field list decides what is read, and the
        // asset still receives its content key and the registered type name, not the name of T.
        loom::content::detail::ReadDataAsset(loom::FieldsOf<T>(), typeName, asset.get(), key, identity);
        // Ownership leaves as a pointer to the base, since the registry holds readers for
        // unrelated types behind one signature.
        return std::unique_ptr<loom::content::Asset>(std::move(asset));
    });
}

}  // namespace

// May be called repeatedly and from several places; calls after the first do nothing. The first
// call has to precede the weapons layer's registration, or the reduced readers would replace the
// full ones.
void RegisterDataAssetTypes() {
    // Initialization of a local static is thread-safe: a second thread waits here until the tables
    // are complete. If the lambda throws, the static stays uninitialized and the next call runs
    // the whole body again. Nothing inside may call this function, as re-entering the
    // initialization is undefined.
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        // The full reader is needed here because CatCharacterSO lists "_rarity" and "_origins"
        // beside "id"; the reduced one would drop them and leave each hero's rarity at UNKNOWN.
        types.RegisterDataAsset<CatCharacterSO>("CatCharacterSO");
        types.RegisterDataAsset<DisplayMirelSpriteData>("DisplayMirelSpriteData");
        // Weapon and gear-skill documents also carry the weapons layer's
        // fields (their names start with "_"); the weapons layer registers
        // the full readers over these. Without them only the identity part
        // is read, so the layers below weapons still load the shipped
        // definitions.
        RegisterIdentityReader<GearSkillSO>("GearSkillSO");
        // Skills that keep a networked helper read the same identity here.
        RegisterIdentityReader<GearSkillSO>("SimpleHelperGearSkillSO");
        // The named skill kinds and the compound skills' action assets.
        for (const char* kind :
             {"CompoundGearSkillSO", "SimpleGearSkillSO", "RechargeGearSkillSO", "ThreeAxesGearSkillSO",
              "ScaleOfSoulGearSkillSO", "ShotgunGearSkillSO", "MoneyPrinterGearSkillSO",
              "HeatDetectionGearSkillSO", "LadyOfTheLakeGearSkillSO", "WeaponSequenceOneGearSkillSO",
              "RocketManiaGearSkillSO", "AntiquityGearSkillSO", "FortressModeGearSkillSO",
              "MagneticPullGearSkillSO", "PortalGearSkillSO", "RingOfFireGearSkillSO",
              "RainOfGloryGearSkillSO", "AvalancheGearSkillSO", "ShadowImageGearSkillSO"})
            RegisterIdentityReader<GearSkillSO>(kind);
        // These become plain DataAsset objects: references to them can resolve, but nothing
        // specific to an action is kept. Code that needs the action itself depends on the weapons
        // layer's reader.
        for (const char* action :
             {"ChangeActiveWeaponActionSO", "InstantiateLocalVFXActionSO", "RemoveBuffActionSO",
              "SpawnCharacterActionSO", "SpawnNetworkObjectActionSO", "AddBuffActionSO", "AddDashActionSO",
              "AddForceActionSO", "ConstantFireActionSO"})
            RegisterIdentityReader<DataAsset>(action);
        RegisterIdentityReader<BaseWeaponSO>("BaseWeaponSO");
        // BuffData's own fields all start with "_", so the reduced reader would leave a buff at
        // its defaults, with id 0 and no effects.
        types.RegisterDataAsset<BuffData>("BuffData");
        types.RegisterDataAsset<NPCProfile>("NPCProfile");
        // References between types do not dictate the order here: a cat names OriginSO and
        // ItemDataSO documents, but registering only stores readers, and the references are looked
        // up later through Get().
        types.RegisterDataAsset<OriginSO>("OriginSO");
        types.RegisterDataAsset<ItemDataSO>("ItemDataSO");
        types.RegisterDataAsset<EffectSO>("EffectSO");
        types.RegisterDataAsset<ItemDataComponent>("ItemDataComponent");
        types.RegisterDataAsset<UpgradeItemBehavior>("UpgradeItemBehavior");
        types.RegisterDataAsset<LootDataSO>("LootDataSO");
        // Items refer to effect kinds and extension records by their bases.
        types.RegisterCast<EffectSO>();
        types.RegisterCast<ItemDataComponent>();
        {
            using namespace Inventory::Models;
            // Each row ties a spelling to an enumerator, so renumbering an enum leaves these names
            // intact, while changing a string orphans the documents that use it. The using
            // directive above ends with this block and keeps the inventory names out of the rest
            // of the function.
            loom::RegisterEnumNames<EItemType>({{"Currency", EItemType::Currency},
                                                {"CommonReward", EItemType::CommonReward},
                                                {"Orb", EItemType::Orb},
                                                {"FUEL", EItemType::FUEL},
                                                {"EXPReward", EItemType::EXPReward},
                                                {"Fruit", EItemType::Fruit},
                                                {"Fishy", EItemType::Fishy},
                                                {"Essence", EItemType::Essence},
                                                {"Fragment", EItemType::Fragment}});
            loom::RegisterEnumNames<EItemTabType>({{"Upgrade", EItemTabType::Upgrade},
                                                   {"Reincarnation", EItemTabType::Reincarnation},
                                                   {"Shard", EItemTabType::Shard},
                                                   {"LootBox", EItemTabType::LootBox},
                                                   {"Consumable", EItemTabType::Consumable}});
            loom::RegisterEnumNames<EItemSource>({{"SoloMission", EItemSource::SoloMission},
                                                  {"Multiplayer", EItemSource::Multiplayer},
                                                  {"DailyShop", EItemSource::DailyShop},
                                                  {"BattlePass", EItemSource::BattlePass}});
            // Names are registered per enum type, so "Upgrade" can stand here and in EItemTabType
            // without a clash.
            loom::RegisterEnumNames<EItemUsageType>({{"None", EItemUsageType::None},
                                                     {"Use", EItemUsageType::Use},
                                                     {"Equip", EItemUsageType::Equip},
                                                     {"Upgrade", EItemUsageType::Upgrade}});
        }
        types.RegisterDataAsset<IAPPackSO>("IAPPackSO");
        types.RegisterDataAsset<AchievementDataSO>("AchievementDataSO");
        types.RegisterDataAsset<MapDataSO>("MapDataSO");
        types.RegisterDataAsset<MapListSO>("MapListSO");
        types.RegisterDataAsset<MapScalingSO>("MapScalingSO");
        types.RegisterDataAsset<SharedFloatList>("SharedFloatList");
        // Map definitions refer to the map layer's assets by this base.
        types.RegisterCast<DataAsset>();
        types.RegisterDataAsset<SceneSO>("SceneSO");
        types.RegisterDataAsset<SceneListSO>("SceneListSO");
        types.RegisterDataAsset<AgentDataManagerSettings>("AgentDataManagerSettings");
        loom::RegisterEnumNames<ERarity>({{"UNKNOWN", ERarity::UNKNOWN},
                                          {"N", ERarity::N},
                                          {"R", ERarity::R},
                                          {"SR", ERarity::SR},
                                          {"SSR", ERarity::SSR}});
        // CharacterDefinitions.h only declares EAttribute; the enumerators used here come from
        // EventFieldTypes.h, which this file therefore has to include.
        loom::RegisterEnumNames<EAttribute>(
            {{"Strength", EAttribute::Strength}, {"Tech", EAttribute::Tech}, {"Occult", EAttribute::Occult}});
        loom::RegisterEnumNames<EEffectValueType>({{"Additive", EEffectValueType::Additive},
                                                   {"Multiplicative", EEffectValueType::Multiplicative},
                                                   {"Boolean", EEffectValueType::Boolean}});
        // A category added to EBuffCategory needs a row here too, or documents cannot name it in a
        // buff's category lists.
        loom::RegisterEnumNames<EBuffCategory>({{"OccupyPlayer", EBuffCategory::OccupyPlayer},
                                                {"Burn", EBuffCategory::Burn},
                                                {"Stun", EBuffCategory::Stun},
                                                {"Slow", EBuffCategory::Slow},
                                                {"Heal", EBuffCategory::Heal},
                                                {"Damage", EBuffCategory::Damage}});
        // COUNT has no row because it is the number of types, 2, and not a type a buff could show.
        loom::RegisterEnumNames<EPostProcessingType>(
            {{"FaceHug", EPostProcessingType::FaceHug},
             {"DungeonVignette", EPostProcessingType::DungeonVignette}});
        // The spelling "MapRescourceScaling" matches its enumerator and is part of the content
        // format, so it can only change together with the documents that use it.
        loom::RegisterEnumNames<MapScalingDataKey>({
            {"NONE", MapScalingDataKey::NONE},
            {"MapSizeScaling", MapScalingDataKey::MapSizeScaling},
            {"MapRescourceScaling", MapScalingDataKey::MapRescourceScaling},
            {"MainMissionScaling", MapScalingDataKey::MainMissionScaling},
            {"BonusRewardScaling", MapScalingDataKey::BonusRewardScaling},
            {"PhotonRewardScaling", MapScalingDataKey::PhotonRewardScaling},
            {"DifficultyExpBonusScaling", MapScalingDataKey::DifficultyExpBonusScaling},
            {"WaveTimeScaling", MapScalingDataKey::WaveTimeScaling},
            {"EnemyCountScaling", MapScalingDataKey::EnemyCountScaling},
            {"EnemyDamageScaling", MapScalingDataKey::EnemyDamageScaling},
            {"EnemyHealthScaling", MapScalingDataKey::EnemyHealthScaling},
            {"EnemyAttackIntervalScaling", MapScalingDataKey::EnemyAttackIntervalScaling},
            {"EnemyProjectileSpeedScaling", MapScalingDataKey::EnemyProjectileSpeedScaling},
            {"EnemyMovementSpeedScaling", MapScalingDataKey::EnemyMovementSpeedScaling},
            {"BossDamageScaling", MapScalingDataKey::BossDamageScaling},
            {"BossHealthScaling", MapScalingDataKey::BossHealthScaling},
            {"BossAttackIntervalScaling", MapScalingDataKey::BossAttackIntervalScaling},
            {"BossProjectileSpeedScaling", MapScalingDataKey::BossProjectileSpeedScaling},
            {"BossMovementSpeedScaling", MapScalingDataKey::BossMovementSpeedScaling},
            {"FriendlyFireScaling", MapScalingDataKey::FriendlyFireScaling},
            {"EnvironmentalDamageScaling", MapScalingDataKey::EnvironmentalDamageScaling},
            {"ReviveHealthScaling", MapScalingDataKey::ReviveHealthScaling},
            {"EnemyDefenceScaling", MapScalingDataKey::EnemyDefenceScaling},
        });
        loom::RegisterEnumNames<FairyBundleData>(
            {{"LandingFairy", FairyBundleData::LandingFairy},
             {"SharedFairy", FairyBundleData::SharedFairy},
             {"HomeSpaceSocialHubFairy", FairyBundleData::HomeSpaceSocialHubFairy},
             {"HomeSpaceFairy", FairyBundleData::HomeSpaceFairy},
             {"GameSceneFairy", FairyBundleData::GameSceneFairy},
             {"CommonFairy", FairyBundleData::CommonFairy}});
        loom::RegisterEnumNames<AssetBundleData>({{"SocialHub", AssetBundleData::SocialHub},
                                                  {"HomeSpace", AssetBundleData::HomeSpace},
                                                  {"GameScene", AssetBundleData::GameScene},
                                                  {"SharedBundle", AssetBundleData::SharedBundle},
                                                  {"Planet1", AssetBundleData::Planet1},
                                                  {"Planet2", AssetBundleData::Planet2}});
        // Upper-case "ALL" and "NONE" belong to this enum; ESpecialEvents below spells its entry
        // "All", and the two are not interchangeable.
        loom::RegisterEnumNames<EPlanetID>({{"Special", EPlanetID::Special},
                                            {"Planet1", EPlanetID::Planet1},
                                            {"Planet2", EPlanetID::Planet2},
                                            {"Planet3", EPlanetID::Planet3},
                                            {"NONE", EPlanetID::NONE},
                                            {"ALL", EPlanetID::ALL}});
        loom::RegisterEnumNames<ESpecialEvents>({{"All", ESpecialEvents::All},
                                                 {"Testing", ESpecialEvents::Testing},
                                                 {"Tutorial", ESpecialEvents::Tutorial},
                                                 {"CurseRoom", ESpecialEvents::CurseRoom},
                                                 {"TrainingRoom", ESpecialEvents::TrainingRoom},
                                                 {"Dirty", ESpecialEvents::Dirty},
                                                 {"TowerDefence", ESpecialEvents::TowerDefence},
                                                 {"Roguelike", ESpecialEvents::Roguelike}});
        // Components live in a registry of their own and are registered by type alone, with no
        // document name. The settings asset registered above is data; the manager that goes with
        // it is registered here.
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<AddressablesAgentDataManager>();
        components.Register<AddressablesDataManager>();
        components.Register<PreSpawnPrefab>();
        components.Register<MapScaling>();
        // The value carries no meaning; the static merely needs something to be initialized with.
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
