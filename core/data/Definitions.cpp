/*
 * Runs effects, buffs and item usages from their definition data, and registers the readers that
 * turn content documents into those definitions. Effects measure time in network ticks: the start
 * tick from the runtime data plus the duration at the runner's tick rate gives the exit tick.
 * BuffData passes its callbacks to its effects in list order and reports when all of them have
 * ended. An item usage instead triggers its effects directly, through a short-lived context around
 * the target agent. RegisterDataAssetTypes has to run before the content layer can read documents
 * of these types.
 */
#include "core/data/Definitions.h"

#include "core/data/DisplayMirelSpriteData.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/content/PreSpawnPrefab.h"
#include "core/content/SceneSO.h"
#include "core/data/AgentDataManager.h"
#include "core/data/DataManager.h"
#include "core/data/MapDefinitions.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/localization/LocalizationData.h"
#include "core/services/Global.h"
#include "core/services/ObjectCache.h"
#include "core/util/DamageFormula.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor {

// Keeps one entry per reference, so positions match the source list. An origin that is not loaded
// appears as null and callers have to check for it.
std::vector<OriginSO*> CatCharacterSO::Origins() const {
    std::vector<OriginSO*> origins;
    origins.reserve(_origins.size());
    for (const auto& origin : _origins) origins.push_back(origin.Get());
    return origins;
}

// The id becomes part of the text key: id 12 looks up "C_12_Name".
std::string CatCharacterSO::LocalizedCharacterName() const {
    return Localization::LocalizationData::GetLocaleString("CharacterLocalization",
                                                           "C_" + std::to_string(ID()) + "_Name");
}

namespace Inventory::Models {
// The switch has no default, so a compiler can warn when a new kind is added without a name. A
// value outside the enum falls through to an empty string.
std::string ToString(EItemType type) {
    switch (type) {
        case EItemType::Currency:
            return "Currency";
        case EItemType::CommonReward:
            return "CommonReward";
        case EItemType::Orb:
            return "Orb";
        case EItemType::FUEL:
            return "FUEL";
        case EItemType::EXPReward:
            return "EXPReward";
        case EItemType::Fruit:
            return "Fruit";
        case EItemType::Fishy:
            return "Fishy";
        case EItemType::Essence:
            return "Essence";
        case EItemType::Fragment:
            return "Fragment";
        case EItemType::COUNT:
            return "COUNT";
    }
    return {};
}
// Network_TriggerItemUsage uses these names in its log line. As above, an unknown value gives an
// empty string.
std::string ToString(EItemUsageType type) {
    switch (type) {
        case EItemUsageType::None:
            return "None";
        case EItemUsageType::Use:
            return "Use";
        case EItemUsageType::Equip:
            return "Equip";
        case EItemUsageType::Upgrade:
            return "Upgrade";
    }
    return {};
}
}  // namespace Inventory::Models

namespace {
// ceil in single precision, saturating at the 32-bit limits.
int32_t CeilToInt(float value) {
    const float c = std::ceil(value);
    // NaN compares false with both limits and would reach the cast below, which is undefined for
    // it.
    if (std::isnan(c)) return 0;
    // As a float this constant is 2147483648, one above INT32_MAX. The largest float below it is
    // 2147483520, so whatever passes this test fits the cast.
    if (c >= 2147483647.0f) return INT32_MAX;
    if (c <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(c);
}
}  // namespace

// Without a runner the tick is 0, so the exit checks still give an answer.
int32_t EffectSO::CurrentTick(const IEffectContext& context) {
    loom::net::NetworkRunner* runner = context.Runner();
    return runner ? runner->tick() : 0;
}

// Without a runner 60 ticks per second are assumed, so a duration of 2.5 seconds still comes out
// as 150 ticks.
int32_t EffectSO::TickRate(const IEffectContext& context) {
    loom::net::NetworkRunner* runner = context.Runner();
    return runner ? runner->tickRate() : 60;
}

// The visual is an optional hook; when none is set the trigger shows nothing.
void EffectSO::Local_OnTrigger(IEffectContext& context) {
    if (Local_ShowTriggerVisual) Local_ShowTriggerVisual(*this, context);
}

// The exit is matched on one exact tick, so this has to run on that tick for the effect to end by
// itself. Unlimited effects do not exit here.
void EffectSO::Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
    if (Network_IsOnExitTick(context, runtimeData)) Network_OnExit(context, runtimeData);
}

// Levels count from 1 and are clamped to the list. With three values, level 1 reads index 0, level
// 5 reads index 2 and level 0 reads index 0. An empty list gives 0.
float EffectSO::GetEffectValueByLevel(int32_t level) const {
    if (_effectValues.empty()) return 0.0f;
    const int64_t last = static_cast<int64_t>(_effectValues.size()) - 1;
    // Subtracting in 64 bits keeps the lowest 32-bit level from overflowing before the clamp.
    const int64_t index = std::clamp<int64_t>(static_cast<int64_t>(level) - 1, 0, last);
    return _effectValues[static_cast<size_t>(index)];
}

// Additive values are shown as a plain number; the other kinds are shown as a percentage. The sign
// is dropped in both cases, so the text alone does not tell a bonus from a reduction.
std::string EffectSO::GetEffectValueDisplay(int32_t level) const {
    const float value = GetEffectValueByLevel(level);
    if (_effectValueType == EEffectValueType::Additive) {
        return std::to_string(Common::Utilities::DamageFormula::RoundHalfToEven(std::fabs(value)));
    }
    // A multiplier is normally shown as its distance from 1: 1.25 gives 25% and 0.8 gives 20%.
    // With the flag set the value itself is shown, so 1.25 gives 125%.
    const float percent = (_shouldNotDeductOneForEffectValueDisplay ? value : value - 1.0f) * 100.0f;
    return std::to_string(Common::Utilities::DamageFormula::RoundHalfToEven(std::fabs(percent))) + "%";
}

void EffectSO::DEBUG_EffectValueDiplay(int32_t level) const {
    loom::Log::Info(loom::Format("{0} level {1}: {2}", assetName, level, GetEffectValueDisplay(level)));
}

// Fills the cache ahead of first use. Nothing happens without a prefab, with a count below 1, or
// when no object cache exists.
void EffectSO::Local_InitObjectPool() const {
    if (effectPrefab.empty() || _initAmount < 1) return;
    if (ObjectCache* cache = Global::ObjectCache()) cache->Prepare(effectPrefab.key, _initAmount);
}

// True on a single tick only. UNLIMITED_DURATION is a marker and not a length, so it has to be
// ruled out before an exit tick is calculated.
bool EffectSO::Network_IsOnExitTick(const IEffectContext& context,
                                    const IEffectRuntimeData& runtimeData) const {
    if (_effectDuration == UNLIMITED_DURATION) return false;
    return CurrentTick(context) == Network_GetEffectExitTick(context, runtimeData);
}

// Stays true from the exit tick onward, unlike Network_IsOnExitTick. With exit tick 220, both are
// false at 219, both are true at 220, and only this one is true at 221.
bool EffectSO::Network_HasAlreadyExitedEffect(const IEffectContext& context,
                                              const IEffectRuntimeData& runtimeData) const {
    if (_effectDuration == UNLIMITED_DURATION) return false;
    return CurrentTick(context) >= Network_GetEffectExitTick(context, runtimeData);
}

// Only reports; it does not keep the caller from running the exit.
void EffectSO::WarnIfCurrentTickIsExitTick(const IEffectContext& context,
                                           const IEffectRuntimeData& runtimeData) const {
    if (!Network_IsOnExitTick(context, runtimeData)) return;
    loom::Log::Error(
        "Current tick == exit tick! Effect may be exitted twice resulting in unexpected behavior! [Debug "
        "Info] "
        "EffectID: " +
        assetName);
}

// A start at tick 100 with 2 seconds at 60 ticks per second gives exit tick 220. Callers rule out
// unlimited durations first.
int32_t EffectSO::Network_GetEffectExitTick(const IEffectContext& context,
                                            const IEffectRuntimeData& runtimeData) const {
    return runtimeData.StartTick() + GetTotalEffectDurationTicks(context);
}

// Rounds up, so a short duration does not vanish: 0.01 seconds at 60 ticks per second is 0.6 and
// becomes 1 tick.
int32_t EffectSO::GetTotalEffectDurationTicks(const IEffectContext& context) const {
    return CeilToInt(_effectDuration * static_cast<float>(TickRate(context)));
}

// Resolves the references once and keeps the result when all of them were loaded. Missing effects
// are left out, not returned as null, and the callbacks below rely on that. The returned reference
// points to a member that a later call may replace, so it should not be held for long.
const std::vector<EffectSO*>& BuffData::Effects() const {
    if (_effectsResolved) return _resolvedEffects;
    std::vector<EffectSO*> resolved;
    bool all = true;
    for (const auto& ref : _effects) {
        EffectSO* effect = ref.Get();
        if (effect)
            resolved.push_back(effect);
        else
            all = false;
    }
    // Replaced as a whole, so repeated attempts do not add the same effect twice.
    _resolvedEffects = std::move(resolved);
    // A reference not yet loaded is looked up again next time.
    _effectsResolved = all;
    return _resolvedEffects;
}

// Drops the references and marks the list as resolved, so Effects() returns exactly these pointers
// from now on. They must not be null, because the callbacks use them unchecked.
void BuffData::SetEffects(std::vector<EffectSO*> effects) {
    _effects.clear();
    _resolvedEffects = std::move(effects);
    _effectsResolved = true;
}

// Compares in one direction: the target's own categories against the ones this buff does not want.
// One shared category is enough, and an empty list on either side gives false.
bool BuffData::CheckTargetBuffHasUndesiredBuffCatergories(const BuffData& targetBuffData) const {
    for (EBuffCategory category : targetBuffData._buffCategories) {
        if (std::find(_undesiredBuffCategories.begin(), _undesiredBuffCategories.end(), category) !=
            _undesiredBuffCategories.end())
            return true;
    }
    return false;
}

// The same test for a plain list of categories, for callers without a BuffData to compare.
bool BuffData::IsAnyBuffCatergoryUndesired(const std::vector<EBuffCategory>& buffCategories) const {
    for (EBuffCategory category : _undesiredBuffCategories) {
        if (std::find(buffCategories.begin(), buffCategories.end(), category) != buffCategories.end())
            return true;
    }
    return false;
}

// All effects of the buff receive the same runtime data, so they share one start tick and differ
// only in duration.
void BuffData::Network_OnBuffAdded(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) effect->Network_OnEnter(context, runtimeData);
}

// Ends the effects that are still running. One that has passed its exit tick already had its exit
// in the fixed update and is skipped so that it does not run twice. If effects of 2 and 5 seconds
// are removed after 3 seconds, only the second exits here.
void BuffData::Network_OnBuffRemoved(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) {
        if (effect->Network_HasAlreadyExitedEffect(context, runtimeData)) continue;
        effect->WarnIfCurrentTickIsExitTick(context, runtimeData);
        effect->Network_OnExit(context, runtimeData);
    }
}

// Updates each effect and returns true once the whole buff is over. With exit ticks 130 and 160
// the result is still false at 160, where the second effect exits, and turns true at 161. An
// unlimited effect keeps it false, and a buff with no effects reports true at once.
bool BuffData::Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    bool allExited = true;
    bool noneOnExitTick = true;
    for (EffectSO* effect : Effects()) {
        // Stands outside the && expressions below, so an effect is updated even when an earlier
        // one has already made the result false.
        effect->Network_OnFixedUpdate(context, runtimeData);
        allExited = allExited && effect->Network_HasAlreadyExitedEffect(context, runtimeData);
        noneOnExitTick = noneOnExitTick && !effect->Network_IsOnExitTick(context, runtimeData);
    }
    return allExited && noneOnExitTick;
}

void BuffData::Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const {
    for (EffectSO* effect : Effects()) effect->Server_OnFixedUpdate(context, runtimeData);
}

// A data check that only logs. Two or more values mean that the strength depends on the level,
// which is questioned for a buff that also stacks.
void BuffData::OnValidate() const {
    if (!_stackable) return;
    for (EffectSO* effect : Effects()) {
        if (effect->EffectValuesCount() >= 2) {
            loom::Log::Error(assetName + ": is stackable but effect " + effect->assetName +
                             " has more than 1 effect value. Are you sure this should be stackable?");
        }
    }
}

// Unlike BuffData::Effects(), this keeps unloaded effects as null and resolves the references on
// each call.
std::vector<EffectSO*> ItemUsage::Effects() const {
    std::vector<EffectSO*> effects;
    for (const auto& e : _effects) effects.push_back(e.Get());
    return effects;
}

// Needs both the hook and an agent. Without them it returns null, and the effect timing falls back
// to tick 0 and 60 ticks per second.
loom::net::NetworkRunner* ItemDataSO::ItemEffectContext::Runner() const {
    return runnerOf && _agent ? runnerOf(_agent) : nullptr;
}
// Gives 0 when the hook or the agent is missing.
float ItemDataSO::ItemEffectContext::FloatTick() const {
    return floatTickOf && _agent ? floatTickOf(_agent) : 0.0f;
}

// The first usage of the type wins. The pointer leads into the item's own list, so it is valid
// only while that list is unchanged.
const ItemUsage* ItemDataSO::FindItemUsage(Inventory::Models::EItemUsageType type) const {
    for (const auto& usage : _itemUsages) {
        if (usage.ItemUsageType() == type) return &usage;
    }
    return nullptr;
}

// An item without the requested usage is not treated as an error: the call logs a note and has no
// effect.
void ItemDataSO::Network_TriggerItemUsage(Inventory::Models::EItemUsageType usageType,
                                          Agents::Agent* targetAgent) const {
    const ItemUsage* usage = FindItemUsage(usageType);
    if (!usage) {
        loom::Log::Info(
            loom::Format("No such ItemUsageType found: {0}", Inventory::Models::ToString(usageType)));
        return;
    }
    // Lives on the stack for this call only, so an effect must not keep a reference to it.
    ItemEffectContext context(targetAgent);
    for (EffectSO* effect : usage->Effects()) {
        // The check is needed because ItemUsage::Effects() returns null for effects that are not
        // loaded.
        if (effect) effect->Network_OnTrigger(context);
    }
}

// One item gives the base factor, and each further item multiplies it once more. With base 0.9,
// stack factor 0.5 and minimum 0.3, one item gives 0.9, two give 0.45, and three give 0.225, which
// is raised to 0.3.
float ItemDataSO::CalculatePickableItemMovementSlowFactor(int32_t stackSize) const {
    // Repeated single-precision multiplication rather than a power: a client
    // predicting its carrier's speed must get the server's value exactly.
    float factor = _pickableItemMovementBaseSlowFactor;
    // Starts at 1 because the base factor already covers the first item; sizes of 1 or less skip
    // the loop.
    for (int32_t i = 1; i < stackSize; ++i) factor *= _pickableItemMovementStackSlowFactor;
    return std::max(_pickableItemMovementMinimumSlowFactor, factor);
}

namespace {

// Registers a reader that takes only the fields without a leading underscore. It removes the
// others from the parsed document and hands the rest to the normal data asset reader, so {"id": 7,
// "_damage": 3} is read as {"id": 7}.
template <class T>
void RegisterIdentityReader(const char* typeName) {
    auto& types = loom::content::AssetTypes::Instance();
    types.RegisterCast<T>();
    // The reader keeps the name as a bare pointer, so it has to outlive the registration. The
    // string literals passed below do.
    types.Register(typeName, [typeName](std::string_view key, std::string_view text) {
        // The last argument turns exceptions off; text that does not parse gives a discarded value
        // instead.
        nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
        if (document.is_object()) {
            // Only the top level is filtered; names inside nested objects are kept.
            for (auto it = document.begin(); it != document.end();) {
                // Erasing invalidates the iterator, so the loop continues from the one that erase
                // returns and has no increment of its own.
                it = it.key().starts_with("_") ? document.erase(it) : std::next(it);
            }
        }
        // Text that did not parse is passed on unchanged, which leaves the handling of bad input
        // to ReadDataAsset.
        const std::string identity = document.is_discarded() ? std::string(text) : document.dump();
        auto asset = std::make_unique<T>();
        loom::content::detail::ReadDataAsset(loom::FieldsOf<T>(), typeName, asset.get(), key, identity);
        return std::unique_ptr<loom::content::Asset>(std::move(asset));
    });
}

}  // namespace

// Must run before the weapons layer registers its own readers, since those are meant to replace
// the identity readers set here.
void RegisterDataAssetTypes() {
    // A static local is initialised once, even when several threads arrive together. A later call
    // therefore does not put the identity readers back over the full ones.
    static const bool registered = [] {
        auto& types = loom::content::AssetTypes::Instance();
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
        // The actions are read as plain DataAsset objects, so references to them resolve although
        // their own fields are not read here.
        for (const char* action :
             {"ChangeActiveWeaponActionSO", "InstantiateLocalVFXActionSO", "RemoveBuffActionSO",
              "SpawnCharacterActionSO", "SpawnNetworkObjectActionSO", "AddBuffActionSO", "AddDashActionSO",
              "AddForceActionSO", "ConstantFireActionSO"})
            RegisterIdentityReader<DataAsset>(action);
        // A weapon document read at this stage yields its identity only; its underscore fields are
        // ignored.
        RegisterIdentityReader<BaseWeaponSO>("BaseWeaponSO");
        types.RegisterDataAsset<BuffData>("BuffData");
        types.RegisterDataAsset<NPCProfile>("NPCProfile");
        types.RegisterDataAsset<OriginSO>("OriginSO");
        types.RegisterDataAsset<ItemDataSO>("ItemDataSO");
        // Registers the base kind under its own name, for documents that need no special effect
        // class.
        types.RegisterDataAsset<EffectSO>("EffectSO");
        types.RegisterDataAsset<ItemDataComponent>("ItemDataComponent");
        types.RegisterDataAsset<UpgradeItemBehavior>("UpgradeItemBehavior");
        types.RegisterDataAsset<LootDataSO>("LootDataSO");
        // Items refer to effect kinds and extension records by their bases.
        types.RegisterCast<EffectSO>();
        types.RegisterCast<ItemDataComponent>();
        {
            using namespace Inventory::Models;
            // Ties the spelling used in documents to the enum value. COUNT is left out because it
            // marks the end of the list and is not a kind an item can have.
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
        // UNKNOWN is registered as well, so a document can state it openly.
        loom::RegisterEnumNames<ERarity>({{"UNKNOWN", ERarity::UNKNOWN},
                                          {"N", ERarity::N},
                                          {"R", ERarity::R},
                                          {"SR", ERarity::SR},
                                          {"SSR", ERarity::SSR}});
        loom::RegisterEnumNames<EAttribute>(
            {{"Strength", EAttribute::Strength}, {"Tech", EAttribute::Tech}, {"Occult", EAttribute::Occult}});
        loom::RegisterEnumNames<EEffectValueType>({{"Additive", EEffectValueType::Additive},
                                                   {"Multiplicative", EEffectValueType::Multiplicative},
                                                   {"Boolean", EEffectValueType::Boolean}});
        loom::RegisterEnumNames<EBuffCategory>({{"OccupyPlayer", EBuffCategory::OccupyPlayer},
                                                {"Burn", EBuffCategory::Burn},
                                                {"Stun", EBuffCategory::Stun},
                                                {"Slow", EBuffCategory::Slow},
                                                {"Heal", EBuffCategory::Heal},
                                                {"Damage", EBuffCategory::Damage}});
        loom::RegisterEnumNames<EPostProcessingType>(
            {{"FaceHug", EPostProcessingType::FaceHug},
             {"DungeonVignette", EPostProcessingType::DungeonVignette}});
        // The strings have to match the documents letter for letter, MapRescourceScaling included.
        // Tidying a spelling here would cut off the tables that use it.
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
        // Special, NONE and ALL share the list with the real planets, so code that walks planet
        // ids has to expect them.
        loom::RegisterEnumNames<EPlanetID>({{"Special", EPlanetID::Special},
                                            {"Planet1", EPlanetID::Planet1},
                                            {"Planet2", EPlanetID::Planet2},
                                            {"Planet3", EPlanetID::Planet3},
                                            {"NONE", EPlanetID::NONE},
                                            {"ALL", EPlanetID::ALL}});
        // The catch-all is written All here but ALL in the planet list above.
        loom::RegisterEnumNames<ESpecialEvents>({{"All", ESpecialEvents::All},
                                                 {"Testing", ESpecialEvents::Testing},
                                                 {"Tutorial", ESpecialEvents::Tutorial},
                                                 {"CurseRoom", ESpecialEvents::CurseRoom},
                                                 {"TrainingRoom", ESpecialEvents::TrainingRoom},
                                                 {"Dirty", ESpecialEvents::Dirty}});
        // Registers the components that content templates can contain. MapScaling, for one, gets
        // its table references this way before its Awake resolves them.
        auto& components = loom::ComponentRegistry::Instance();
        components.Register<AddressablesAgentDataManager>();
        components.Register<AddressablesDataManager>();
        components.Register<PreSpawnPrefab>();
        components.Register<MapScaling>();
        // The value carries no meaning; it only gives the static something to be initialised with.
        return true;
    }();
    (void)registered;
}

}  // namespace Quillmoor
