#include "core/data/Definitions.h"

#include <algorithm>
#include <cmath>

#include "core/content/PreSpawnPrefab.h"
#include "core/content/SceneSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/localization/LocalizationData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

std::vector<OriginSO*> CatCharacterSO::Origins() const {
    std::vector<OriginSO*> origins;
    origins.reserve(_origins.size());
    for (const auto& origin : _origins) origins.push_back(origin.Get());
    return origins;
}

std::string CatCharacterSO::LocalizedCharacterName() const {
    return Localization::LocalizationData::GetLocaleString("CharacterLocalization", "C_" + std::to_string(ID()) + "_Name");
}

namespace Inventory::Models {
std::string ToString(EItemType type) {
    switch (type) {
        case EItemType::Currency: return "Currency";
        case EItemType::CommonReward: return "CommonReward";
        case EItemType::Orb: return "Orb";
        case EItemType::FUEL: return "FUEL";
        case EItemType::EXPReward: return "EXPReward";
        case EItemType::Fruit: return "Fruit";
        case EItemType::Fishy: return "Fishy";
        case EItemType::Essence: return "Essence";
        case EItemType::Fragment: return "Fragment";
        case EItemType::COUNT: return "COUNT";
    }
    return {};
}
std::string ToString(EItemUsageType type) {
    switch (type) {
        case EItemUsageType::None: return "None";
        case EItemUsageType::Use: return "Use";
        case EItemUsageType::Equip: return "Equip";
        case EItemUsageType::Upgrade: return "Upgrade";
    }
    return {};
}
}  // namespace Inventory::Models

std::vector<EffectSO*> ItemUsage::Effects() const {
    std::vector<EffectSO*> effects;
    for (const auto& e : _effects) effects.push_back(e.Get());
    return effects;
}

loom::net::NetworkRunner* ItemDataSO::ItemEffectContext::Runner() const {
    return runnerOf && _agent ? runnerOf(_agent) : nullptr;
}
float ItemDataSO::ItemEffectContext::FloatTick() const {
    return floatTickOf && _agent ? floatTickOf(_agent) : 0.0f;
}

const ItemUsage* ItemDataSO::FindItemUsage(Inventory::Models::EItemUsageType type) const {
    for (const auto& usage : _itemUsages) {
        if (usage.ItemUsageType() == type) return &usage;
    }
    return nullptr;
}

void ItemDataSO::Network_TriggerItemUsage(Inventory::Models::EItemUsageType usageType, Agents::Agent* targetAgent) const {
    const ItemUsage* usage = FindItemUsage(usageType);
    if (!usage) {
        loom::Log::Info(loom::Format("No such ItemUsageType found: {0}", Inventory::Models::ToString(usageType)));
        return;
    }
    ItemEffectContext context(targetAgent);
    for (EffectSO* effect : usage->Effects()) {
        if (effect) effect->Network_OnTrigger(context);
    }
}

float ItemDataSO::CalculatePickableItemMovementSlowFactor(int32_t stackSize) const {
    float factor = _pickableItemMovementBaseSlowFactor *
                   std::pow(_pickableItemMovementStackSlowFactor, static_cast<float>(stackSize - 1));
    return std::max(_pickableItemMovementMinimumSlowFactor, factor);
}

void RegisterDataAssetTypes() {
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
        types.RegisterDataAsset<CatCharacterSO>("CatCharacterSO");
        types.RegisterDataAsset<GearSkillSO>("GearSkillSO");
        types.RegisterDataAsset<BaseWeaponSO>("BaseWeaponSO");
        types.RegisterDataAsset<BuffData>("BuffData");
        types.RegisterDataAsset<NPCProfile>("NPCProfile");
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
        loom::RegisterEnumNames<ERarity>(
            {{"UNKNOWN", ERarity::UNKNOWN}, {"N", ERarity::N}, {"R", ERarity::R}, {"SR", ERarity::SR}, {"SSR", ERarity::SSR}});
        loom::RegisterEnumNames<EAttribute>(
            {{"Strength", EAttribute::Strength}, {"Tech", EAttribute::Tech}, {"Occult", EAttribute::Occult}});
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
        loom::RegisterEnumNames<FairyBundleData>({{"LandingFairy", FairyBundleData::LandingFairy},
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
                                                 {"Dirty", ESpecialEvents::Dirty}});
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<AddressablesAgentDataManager>();
        components.Register<AddressablesDataManager>();
        components.Register<PreSpawnPrefab>();
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
