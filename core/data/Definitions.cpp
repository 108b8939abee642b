#include "core/data/Definitions.h"

#include "core/content/PreSpawnPrefab.h"
#include "core/content/SceneSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/localization/LocalizationData.h"
#include "platform/engine/ComponentRegistry.h"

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
