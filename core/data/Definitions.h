#pragma once
// The definitions (data assets) that the data managers look up, with the
// fields the look-ups read. They are authored as JSON under content/ and
// owned by the content layer; the subsystems that use them add their other
// fields beside these.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data/PlayerMirelDisplayData.h"
#include "platform/content/AssetTypes.h"
#include "platform/engine/AssetRef.h"
#include "platform/localization/LocalizedString.h"

namespace loom::render {
class Sprite;
}
namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {

namespace Agents {
// Defined with the agents' stat blocks; a cat refers to it by content key.
class CharacterData;
class Agent;
}  // namespace Agents

enum class ERarity : int32_t { UNKNOWN = 0, N = 1, R = 2, SR = 3, SSR = 4 };
// Strength, Tech, Occult (core/hub/events/EventFieldTypes.h); declared here
// alone so that the map tools need no networking headers.
enum class EAttribute : int32_t;

using loom::AssetRef;
using loom::Fields;
using loom::content::DataAsset;

// A gear skill.
class GearSkillSO : public DataAsset {
public:
    int32_t gearSkillID = 0;
    std::string skillName;
    static void Reflect(Fields<GearSkillSO>& f) {
        f.Inherit<DataAsset>()
            .Add("gearSkillID", &GearSkillSO::gearSkillID)
            .Add("skillName", &GearSkillSO::skillName);
    }
};

// A weapon's origin, shown by its icon.
class OriginSO : public DataAsset {
public:
    std::string originId;
    std::string icon;
    static void Reflect(Fields<OriginSO>& f) {
        f.Inherit<DataAsset>().Add("originId", &OriginSO::originId).Add("icon", &OriginSO::icon);
    }
};

// A weapon, with the gear skills it carries.
class BaseWeaponSO : public DataAsset {
public:
    int32_t baseWeaponID = 0;
    std::string weaponName;
    AssetRef<GearSkillSO> mainGearSkillSO;
    AssetRef<GearSkillSO> augmentGearSkillSO;
    int32_t rarity = 1;  // from 1
    std::vector<AssetRef<OriginSO>> origins;
    std::string icon;  // the picture of its default display
    // The animator trigger of a cat showing this weapon.
    std::string selectCharacterAnimation;
    static void Reflect(Fields<BaseWeaponSO>& f) {
        f.Inherit<DataAsset>()
            .Add("baseWeaponID", &BaseWeaponSO::baseWeaponID)
            .Add("weaponName", &BaseWeaponSO::weaponName)
            .Add("mainGearSkillSO", &BaseWeaponSO::mainGearSkillSO)
            .Add("augmentGearSkillSO", &BaseWeaponSO::augmentGearSkillSO)
            .Add("rarity", &BaseWeaponSO::rarity)
            .Add("origins", &BaseWeaponSO::origins)
            .Add("icon", &BaseWeaponSO::icon)
            .Add("selectCharacterAnimation", &BaseWeaponSO::selectCharacterAnimation);
    }
};

// Which conversations a non-player character uses on one map.
struct ConversationByMap {
    struct MapIdFields {
        int32_t PlanetID = 0;
        int32_t BiomeID = 0;
        static void Reflect(Fields<MapIdFields>& f) {
            f.Add("PlanetID", &MapIdFields::PlanetID).Add("BiomeID", &MapIdFields::BiomeID);
        }
    };
    MapIdFields MapId;
    std::string NoQuestConversationPath;
    std::string GreetBarkConversationPath;
    static void Reflect(Fields<ConversationByMap>& f) {
        f.Add("MapId", &ConversationByMap::MapId)
            .Add("NoQuestConversationPath", &ConversationByMap::NoQuestConversationPath)
            .Add("GreetBarkConversationPath", &ConversationByMap::GreetBarkConversationPath);
    }
};

// A non-player character's profile.
class NPCProfile : public DataAsset {
public:
    std::string NpcId;
    std::string NPCName = "Default NPC Name";
    std::string NPCIcon;  // the speaker icon's sprite key
    loom::localization::LocalizedString _npcLocalizedName;
    std::vector<ConversationByMap> ConversationsByMap;
    std::string DefaultNoQuestsConversationPath;
    std::string DefaultHurtBarkConversationPath = "DefaultBark/Hurt";
    std::string DefaultGreetBarkConversationPath = "DefaultBark/Greet";
    // Runtime ids handed out while the asset stays loaded; never stored.
    uint32_t runtimeId = 0;

    // The localized name, or NPCName when the table has none.
    std::string LocalizedName() const {
        std::string text = _npcLocalizedName.GetLocalizedString();
        return text.empty() ? NPCName : text;
    }
    // NpcId for the first character of this profile, then NpcId_2, NpcId_3...
    std::string GetRuntimeNpcId() {
        const uint32_t n = runtimeId++;
        return n == 0 ? NpcId : NpcId + "_" + std::to_string(n + 1);
    }
    static void Reflect(Fields<NPCProfile>& f) {
        f.Inherit<DataAsset>()
            .Add("NpcId", &NPCProfile::NpcId)
            .Add("NPCName", &NPCProfile::NPCName)
            .Add("NPCIcon", &NPCProfile::NPCIcon)
            .Add("_npcLocalizedName", &NPCProfile::_npcLocalizedName)
            .Add("ConversationsByMap", &NPCProfile::ConversationsByMap)
            .Add("DefaultNoQuestsConversationPath", &NPCProfile::DefaultNoQuestsConversationPath)
            .Add("DefaultHurtBarkConversationPath", &NPCProfile::DefaultHurtBarkConversationPath)
            .Add("DefaultGreetBarkConversationPath", &NPCProfile::DefaultGreetBarkConversationPath);
    }
};

namespace Inventory::Models {
// An item's kind; the value names are the keys of the resource inventories
// in the player's document, so there is no 1 and no 6.
enum class EItemType : int32_t {
    Currency = 0,
    CommonReward = 2,
    Orb = 3,
    FUEL = 4,
    EXPReward = 5,
    Fruit = 7,
    Fishy = 8,
    Essence = 9,
    Fragment = 10,
    COUNT = 11
};
enum class EItemTabType : int32_t {
    Upgrade = 0,
    Reincarnation = 1,
    Shard = 2,
    LootBox = 3,
    Consumable = 4,
    COUNT = 5
};
enum class EItemSource : int32_t {
    SoloMission = 0,
    Multiplayer = 1,
    DailyShop = 2,
    BattlePass = 3,
    COUNT = 4
};
enum class EItemUsageType : int32_t { None = 0, Use = 1, Equip = 2, Upgrade = 3 };
// The value name ("CommonReward", "Fruit", ...); empty for a value without one.
std::string ToString(EItemType type);
std::string ToString(EItemUsageType type);
}  // namespace Inventory::Models

enum class UpgradeItemType : int32_t {
    Common = 0,
    Origin = 1,
    Mobs = 2,
    Elite = 3,
    ExtremeProgression = 4,
    ExtremeVictory = 5,
    SavageProgression = 6,
    SavageVictory = 7
};

// What an effect sees of the agent it acts on while it runs: the runner, the
// agent, and the tick (the simulation tick in simulation code, a fractional
// render tick in presentation code).
class IEffectContext {
public:
    virtual ~IEffectContext() = default;
    virtual loom::net::NetworkRunner* Runner() const = 0;
    virtual Agents::Agent* Agent() const = 0;
    virtual float FloatTick() const = 0;
};

// The state of one running effect; effects keep none of their own.
class IEffectRuntimeData {
public:
    virtual ~IEffectRuntimeData() = default;
    virtual int32_t StartTick() const = 0;
    virtual int32_t Level() const = 0;
};

enum class EEffectValueType : int32_t { Additive = 0, Multiplicative = 1, Boolean = 2 };

// An effect: one thing done to an agent, either triggered once (items) or
// run inside a buff (entered, advanced every tick, exited on its own exit
// tick or when the buff goes). One asset serves every agent at once; all
// timing comes from the runtime data and the context.
class EffectSO : public DataAsset {
public:
    // Exactly -1: no time limit.
    static constexpr float UNLIMITED_DURATION = -1.0f;

    float _effectDuration = 0.0f;
    float _effectInterval = 0.0f;
    EEffectValueType _effectValueType = EEffectValueType::Additive;
    std::vector<float> _effectValues;
    bool _isNegativeEffect = false;
    bool _shouldNotDeductOneForEffectValueDisplay = false;
    loom::TemplateRef effectPrefab;
    int32_t _initAmount = 0;
    bool _setTargetAsParent = false;
    std::string effectSFX;

    float EffectDuration() const { return _effectDuration; }
    float EffectInterval() const { return _effectInterval; }
    int32_t EffectValuesCount() const { return static_cast<int32_t>(_effectValues.size()); }
    bool IsNegativeEffect() const { return _isNegativeEffect; }
    EEffectValueType EffectValueType() const { return _effectValueType; }

    // Presentation, once on every peer that presents: the effect's visual at
    // the agent (and, for kinds that play one, its sound).
    virtual void Local_OnTrigger(IEffectContext& context);
    // In the simulation, once, where the caller runs it.
    virtual void Network_OnTrigger(IEffectContext& context) { (void)context; }
    virtual void Network_OnEnter(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Network_OnExit(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    // Ends the effect on its exit tick, even while its buff stays.
    virtual void Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData);
    virtual void Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Local_OnActivate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void Local_OnDeactivate(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    virtual void OnRender(IEffectContext& context, const IEffectRuntimeData& runtimeData) {
        (void)context, (void)runtimeData;
    }
    // Whether the presentation trigger posts "Play_" + effectSFX.
    virtual bool PlaysTriggerSound() const { return false; }

    // The value of a level: the entry level - 1, clamped to the list; 0 for
    // an empty list.
    float GetEffectValueByLevel(int32_t level) const;
    // The value as players see it: additive values as whole numbers,
    // multiplicative and boolean ones as a percentage.
    std::string GetEffectValueDisplay(int32_t level) const;
    void DEBUG_EffectValueDiplay(int32_t level) const;
    // Creates _initAmount instances of effectPrefab in the object cache.
    void Local_InitObjectPool() const;

    bool Network_IsOnExitTick(const IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    bool Network_HasAlreadyExitedEffect(const IEffectContext& context,
                                        const IEffectRuntimeData& runtimeData) const;
    void WarnIfCurrentTickIsExitTick(const IEffectContext& context,
                                     const IEffectRuntimeData& runtimeData) const;
    int32_t Network_GetEffectExitTick(const IEffectContext& context,
                                      const IEffectRuntimeData& runtimeData) const;
    // The duration in ticks, rounded up.
    int32_t GetTotalEffectDurationTicks(const IEffectContext& context) const;

    // The runner's simulation tick (0 without a runner) and its tick rate
    // (60 without one).
    static int32_t CurrentTick(const IEffectContext& context);
    static int32_t TickRate(const IEffectContext& context);

    // The visual of a triggered effect at its agent; installed by the buffs
    // layer, which knows agents. Unset, the trigger shows nothing.
    static inline std::function<void(const EffectSO& effect, IEffectContext& context)>
        Local_ShowTriggerVisual;

    static void Reflect(Fields<EffectSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_effectDuration", &EffectSO::_effectDuration)
            .Add("_effectInterval", &EffectSO::_effectInterval)
            .Add("_effectValueType", &EffectSO::_effectValueType)
            .Add("_effectValues", &EffectSO::_effectValues)
            .Add("_isNegativeEffect", &EffectSO::_isNegativeEffect)
            .Add("_shouldNotDeductOneForEffectValueDisplay",
                 &EffectSO::_shouldNotDeductOneForEffectValueDisplay)
            .Add("effectPrefab", &EffectSO::effectPrefab)
            .Add("_initAmount", &EffectSO::_initAmount)
            .Add("_setTargetAsParent", &EffectSO::_setTargetAsParent)
            .Add("effectSFX", &EffectSO::effectSFX);
    }
};

enum class EBuffCategory : int32_t { OccupyPlayer = 0, Burn = 1, Stun = 2, Slow = 3, Heal = 4, Damage = 5 };
enum class EPostProcessingType : int32_t { FaceHug = 0, DungeonVignette = 1, COUNT = 2 };

// A buff: a modifier that sits on an agent for a while and does its work
// through its effects, run in list order. The buff with id 1 is the default
// buff the data manager falls back to.
class BuffData : public DataAsset {
public:
    uint8_t _buffID = 0;
    bool _stackable = false;
    int32_t _maxStackCount = 4;  // 1 to 32
    std::vector<AssetRef<EffectSO>> _effects;
    std::vector<EBuffCategory> _buffCategories;
    std::vector<EBuffCategory> _undesiredBuffCategories;
    AssetRef<loom::render::Sprite> _icon;
    loom::localization::LocalizedString _localizedStringName;
    loom::localization::LocalizedString _localizedStringDescription;
    AssetRef<loom::render::Sprite> _bigIcon;
    loom::localization::LocalizedString _localizedStringShortName;
    loom::localization::LocalizedString _localizedStringShortDescription;
    bool _isInputAuthorityOnly = false;
    float _destroyVfxDelay = 0.0f;
    loom::TemplateRef _buffVfx;
    bool _hasPostProcessing = false;
    EPostProcessingType _postProcessingType = EPostProcessingType::FaceHug;

    uint8_t BuffID() const { return _buffID; }
    bool Stackable() const { return _stackable; }
    int32_t MaxStackCount() const { return _maxStackCount; }
    // The effects, resolved once all of them are loaded; a missing one is
    // left out.
    const std::vector<EffectSO*>& Effects() const;
    // Effects built in code rather than read from a document.
    void SetEffects(std::vector<EffectSO*> effects);
    const std::vector<EBuffCategory>& BuffCategories() const { return _buffCategories; }
    const std::vector<EBuffCategory>& UndesiredBuffCategories() const { return _undesiredBuffCategories; }
    loom::render::Sprite* Icon() const { return _icon.Get(); }
    loom::render::Sprite* BigIcon() const { return _bigIcon.Get(); }
    bool IsInputAuthorityOnly() const { return _isInputAuthorityOnly; }
    float DestroyVfxDelay() const { return _destroyVfxDelay; }
    const loom::TemplateRef& BuffVfx() const { return _buffVfx; }
    bool HasPostProcessing() const { return _hasPostProcessing; }
    EPostProcessingType PostProcessingType() const { return _postProcessingType; }
    std::string Name() const { return _localizedStringName.GetLocalizedString(); }
    std::string Description() const { return _localizedStringDescription.GetLocalizedString(); }
    std::string ShortName() const { return _localizedStringShortName.GetLocalizedString(); }
    std::string ShortDescription() const { return _localizedStringShortDescription.GetLocalizedString(); }

    // Whether one of `targetBuffData`'s categories is undesired by this buff.
    bool CheckTargetBuffHasUndesiredBuffCatergories(const BuffData& targetBuffData) const;
    // Whether one of this buff's undesired categories is in `buffCategories`.
    bool IsAnyBuffCatergoryUndesired(const std::vector<EBuffCategory>& buffCategories) const;

    // The life of one instance, dispatched to the effects in list order.
    void Network_OnBuffAdded(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Ends the effects still running; those ended on their exit tick are skipped.
    void Network_OnBuffRemoved(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Advances the effects; true once every effect has exited and none exits
    // in this tick, i.e. the tick after the last exit tick.
    bool Network_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    void Server_OnFixedUpdate(IEffectContext& context, const IEffectRuntimeData& runtimeData) const;
    // Editor check: a stackable buff whose effect has several values.
    void OnValidate() const;

    static void Reflect(Fields<BuffData>& f) {
        f.Inherit<DataAsset>()
            .Add("_buffID", &BuffData::_buffID)
            .Add("_stackable", &BuffData::_stackable)
            .Add("_maxStackCount", &BuffData::_maxStackCount)
            .Add("_effects", &BuffData::_effects)
            .Add("_buffCategories", &BuffData::_buffCategories)
            .Add("_undesiredBuffCategories", &BuffData::_undesiredBuffCategories)
            .Add("_icon", &BuffData::_icon)
            .Add("_localizedStringName", &BuffData::_localizedStringName)
            .Add("_localizedStringDescription", &BuffData::_localizedStringDescription)
            .Add("_bigIcon", &BuffData::_bigIcon)
            .Add("_localizedStringShortName", &BuffData::_localizedStringShortName)
            .Add("_localizedStringShortDescription", &BuffData::_localizedStringShortDescription)
            .Add("_isInputAuthorityOnly", &BuffData::_isInputAuthorityOnly)
            .Add("_destroyVfxDelay", &BuffData::_destroyVfxDelay)
            .Add("_buffVfx", &BuffData::_buffVfx)
            .Add("_hasPostProcessing", &BuffData::_hasPostProcessing)
            .Add("_postProcessingType", &BuffData::_postProcessingType);
    }

private:
    mutable std::vector<EffectSO*> _resolvedEffects;
    mutable bool _effectsResolved = false;
};

struct ItemUsage {
    Inventory::Models::EItemUsageType _itemUsageType = Inventory::Models::EItemUsageType::None;
    std::vector<AssetRef<EffectSO>> _effects;
    Inventory::Models::EItemUsageType ItemUsageType() const { return _itemUsageType; }
    std::vector<EffectSO*> Effects() const;
    static void Reflect(Fields<ItemUsage>& f) {
        f.Add("_itemUsageType", &ItemUsage::_itemUsageType).Add("_effects", &ItemUsage::_effects);
    }
};

// An extension record of an item definition.
class ItemDataComponent : public DataAsset {
public:
    static void Reflect(Fields<ItemDataComponent>& f) { f.Inherit<DataAsset>(); }
};

class UpgradeItemBehavior : public ItemDataComponent {
public:
    ::Quillmoor::UpgradeItemType _upgradeItemType = ::Quillmoor::UpgradeItemType::Common;
    ::Quillmoor::UpgradeItemType UpgradeItemType() const { return _upgradeItemType; }
    static void Reflect(Fields<UpgradeItemBehavior>& f) {
        f.Inherit<ItemDataComponent>().Add("_upgradeItemType", &UpgradeItemBehavior::_upgradeItemType);
    }
};

// A countable item. Shared and read-only once loaded: inventories hold
// pointers to it and compare items by ItemID.
class ItemDataSO : public DataAsset {
public:
    std::string itemId;
    std::string itemName;
    loom::localization::LocalizedString _localizedString_Description;
    loom::localization::LocalizedString _localizedString_Name;
    AssetRef<loom::render::Sprite> _displayIcon;
    Inventory::Models::EItemType _itemType = Inventory::Models::EItemType::Currency;
    int32_t _itemRarity = 0;
    loom::TemplateRef _itemPrefab;
    bool _useInMainMapOnly = false;
    Inventory::Models::EItemTabType _itemTabType = Inventory::Models::EItemTabType::Upgrade;
    std::string _itemDescription;
    std::vector<Inventory::Models::EItemSource> _itemSource;
    int32_t _stackAmountMax = 0;
    bool _showMaxAmount = false;
    bool _autoRemoveEmptyStack = false;
    int32_t _photonEnergy = 0;
    int32_t _livingEnergy = 0;
    float _useDuration = 0.0f;
    float _useDurationMovementSlowFactor = 1.0f;
    AssetRef<EffectSO> _usingEffect;
    bool _canUseInInventory = false;
    bool _isConsumable = false;
    ::Quillmoor::UpgradeItemType _upgradeItemType = ::Quillmoor::UpgradeItemType::Common;
    float _pickableItemMovementBaseSlowFactor = 1.0f;
    float _pickableItemMovementStackSlowFactor = 1.0f;
    float _pickableItemMovementMinimumSlowFactor = 0.0f;
    std::vector<AssetRef<ItemDataComponent>> _itemDataComponents;
    std::vector<ItemUsage> _itemUsages;

    // The effect context handed to the item's effects: the agent and its runner.
    class ItemEffectContext : public IEffectContext {
    public:
        explicit ItemEffectContext(Agents::Agent* agent) : _agent(agent) {}
        // Set by the agents layer: the runner simulating an agent and its
        // current tick. Unset, the context has no runner and tick 0.
        static inline std::function<loom::net::NetworkRunner*(Agents::Agent*)> runnerOf;
        static inline std::function<float(Agents::Agent*)> floatTickOf;
        loom::net::NetworkRunner* Runner() const override;
        Agents::Agent* Agent() const override { return _agent; }
        float FloatTick() const override;

    private:
        Agents::Agent* _agent;
    };

    const std::string& ItemID() const { return itemId; }
    std::string Description() const { return _localizedString_Description.GetLocalizedString(); }
    std::string DisplayName() const { return _localizedString_Name.GetLocalizedString(); }
    loom::render::Sprite* DisplayIcon() const { return _displayIcon.Get(); }
    Inventory::Models::EItemType ItemType() const { return _itemType; }
    int32_t ItemRarity() const { return _itemRarity; }
    const loom::TemplateRef& ItemPrefab() const { return _itemPrefab; }
    bool HasPrefab() const { return !_itemPrefab.empty(); }
    bool UseInMainMapOnly() const { return _useInMainMapOnly; }
    Inventory::Models::EItemTabType ItemTabType() const { return _itemTabType; }
    const std::string& ItemDescription() const { return _itemDescription; }
    const std::vector<Inventory::Models::EItemSource>& ItemSource() const { return _itemSource; }
    int32_t StackAmountMax() const { return _stackAmountMax; }
    bool ShowMaxAmount() const { return _showMaxAmount; }
    bool AutoRemoveEmptyStack() const { return _autoRemoveEmptyStack; }
    int32_t PhotonEnergy() const { return _photonEnergy; }
    int32_t LivingEnergy() const { return _livingEnergy; }
    float UseDuration() const { return _useDuration; }
    float UseDurationMovementSlowFactor() const { return _useDurationMovementSlowFactor; }
    EffectSO* UsingEffect() const { return _usingEffect.Get(); }
    bool CanUseInInventory() const { return _canUseInInventory; }
    bool IsConsumable() const { return _isConsumable; }
    ::Quillmoor::UpgradeItemType UpgradeItemType() const { return _upgradeItemType; }
    const std::vector<ItemUsage>& ItemUsages() const { return _itemUsages; }
    static const char* ItemTypeTableName() { return "ItemType"; }

    // The first usage of `type`, or null.
    const ItemUsage* FindItemUsage(Inventory::Models::EItemUsageType type) const;
    // Triggers the effects of the first usage of `usageType` on `targetAgent`;
    // an item without one logs and changes nothing.
    void Network_TriggerItemUsage(Inventory::Models::EItemUsageType usageType,
                                  Agents::Agent* targetAgent) const;
    template <class T>
    bool TryGetItemDataComponent(T*& component) const {
        for (const auto& ref : _itemDataComponents) {
            if (auto* found = dynamic_cast<T*>(ref.Get())) {
                component = found;
                return true;
            }
        }
        component = nullptr;
        return false;
    }
    bool TryGetUsingEffect(EffectSO*& effect) const {
        effect = _usingEffect.Get();
        return effect != nullptr;
    }
    // The movement factor of a player carrying `stackSize` of the item.
    float CalculatePickableItemMovementSlowFactor(int32_t stackSize) const;

    static void Reflect(Fields<ItemDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("itemId", &ItemDataSO::itemId)
            .Add("itemName", &ItemDataSO::itemName)
            .Add("_localizedString_Description", &ItemDataSO::_localizedString_Description)
            .Add("_localizedString_Name", &ItemDataSO::_localizedString_Name)
            .Add("_displayIcon", &ItemDataSO::_displayIcon)
            .Add("_itemType", &ItemDataSO::_itemType)
            .Add("_itemRarity", &ItemDataSO::_itemRarity)
            .Add("_itemPrefab", &ItemDataSO::_itemPrefab)
            .Add("_useInMainMapOnly", &ItemDataSO::_useInMainMapOnly)
            .Add("_itemTabType", &ItemDataSO::_itemTabType)
            .Add("_itemDescription", &ItemDataSO::_itemDescription)
            .Add("_itemSource", &ItemDataSO::_itemSource)
            .Add("_stackAmountMax", &ItemDataSO::_stackAmountMax)
            .Add("_showMaxAmount", &ItemDataSO::_showMaxAmount)
            .Add("_autoRemoveEmptyStack", &ItemDataSO::_autoRemoveEmptyStack)
            .Add("_photonEnergy", &ItemDataSO::_photonEnergy)
            .Add("_livingEnergy", &ItemDataSO::_livingEnergy)
            .Add("_useDuration", &ItemDataSO::_useDuration)
            .Add("_useDurationMovementSlowFactor", &ItemDataSO::_useDurationMovementSlowFactor)
            .Add("_usingEffect", &ItemDataSO::_usingEffect)
            .Add("_canUseInInventory", &ItemDataSO::_canUseInInventory)
            .Add("_isConsumable", &ItemDataSO::_isConsumable)
            .Add("_upgradeItemType", &ItemDataSO::_upgradeItemType)
            .Add("_pickableItemMovementBaseSlowFactor", &ItemDataSO::_pickableItemMovementBaseSlowFactor)
            .Add("_pickableItemMovementStackSlowFactor", &ItemDataSO::_pickableItemMovementStackSlowFactor)
            .Add("_pickableItemMovementMinimumSlowFactor",
                 &ItemDataSO::_pickableItemMovementMinimumSlowFactor)
            .Add("_itemDataComponents", &ItemDataSO::_itemDataComponents)
            .Add("_itemUsages", &ItemDataSO::_itemUsages);
    }
};

struct ItemAmount {
    const ItemDataSO* ItemData = nullptr;
    int32_t Amount = 0;
};

// One possible loot of a treasure chest.
class LootDataSO : public DataAsset {
public:
    AssetRef<ItemDataSO> _lootItemData;
    int32_t _lootCount = 0;
    float _lootChance = 0.0f;
    bool _requireNft = false;
    ItemDataSO* LootItemData() const { return _lootItemData.Get(); }
    loom::render::Sprite* LootSprite() const {
        return LootItemData() ? LootItemData()->DisplayIcon() : nullptr;
    }
    int32_t LootCount() const { return _lootCount; }
    float LootChance() const { return _lootChance; }
    bool RequireNft() const { return _requireNft; }
    static void Reflect(Fields<LootDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_lootItemData", &LootDataSO::_lootItemData)
            .Add("_lootCount", &LootDataSO::_lootCount)
            .Add("_lootChance", &LootDataSO::_lootChance)
            .Add("_requireNft", &LootDataSO::_requireNft);
    }
};

// A cat hero. `id` and `characterName` are what the look-ups read; the rest
// describes the hero for the screens, the player agent and the backend.
class CatCharacterSO : public DataAsset {
public:
    int32_t id = 0;
    std::string characterName;
    AssetRef<loom::render::Sprite> _icon;
    AssetRef<loom::render::Sprite> _illustration;
    AssetRef<ItemDataSO> _essence;
    ERarity _rarity = ERarity::UNKNOWN;
    std::vector<EAttribute> _attributes;
    AssetRef<Agents::CharacterData> _characterData;
    std::vector<AssetRef<OriginSO>> _origins;
    PlayerMirelDisplayData _catDisplayData;

    // The id as the networked records carry it (16 bits).
    uint16_t ID() const { return static_cast<uint16_t>(id); }
    loom::render::Sprite* Icon() const { return _icon.Get(); }
    loom::render::Sprite* Illustration() const { return _illustration.Get(); }
    ItemDataSO* Essence() const { return _essence.Get(); }
    ERarity Rarity() const { return _rarity; }
    const std::vector<EAttribute>& Attributes() const { return _attributes; }
    Agents::CharacterData* CharacterData() const { return _characterData.Get(); }
    std::vector<OriginSO*> Origins() const;
    // The entry "C_<id>_Name" of the table "CharacterLocalization".
    std::string LocalizedCharacterName() const;
    // A copy: callers may change it freely.
    PlayerMirelDisplayData CatDisplayData() const { return _catDisplayData.Clone(); }
    void SetPlayerMirelDisplayData(PlayerMirelDisplayData data) { _catDisplayData = std::move(data); }

    static void Reflect(Fields<CatCharacterSO>& f) {
        f.Inherit<DataAsset>()
            .Add("id", &CatCharacterSO::id)
            .Add("characterName", &CatCharacterSO::characterName)
            .Add("_icon", &CatCharacterSO::_icon)
            .Add("_illustration", &CatCharacterSO::_illustration)
            .Add("_essence", &CatCharacterSO::_essence)
            .Add("_rarity", &CatCharacterSO::_rarity)
            .Add("_attributes", &CatCharacterSO::_attributes)
            .Add("_characterData", &CatCharacterSO::_characterData)
            .Add("_origins", &CatCharacterSO::_origins)
            .Add("_catDisplayData", &CatCharacterSO::_catDisplayData);
    }
};

// When a time-limited store pack is first offered.
enum class EFirstShowCondition : int32_t { AfterCompleteMission = 0, EnterSocialHub = 1 };

// A time-limited store pack, offered from the home space for `_packDuration`
// minutes after it is first offered (-1: without end).
class IAPPackSO : public DataAsset {
public:
    static constexpr int32_t INDEFINITE_DURATION = -1;

    std::string _analyticsID;
    std::string _productID;
    loom::localization::LocalizedString _packTitle;
    AssetRef<loom::render::Sprite> _smallIcon;
    AssetRef<loom::render::Sprite> _largeIcon;
    loom::localization::LocalizedString _packLargeIconMessage;
    loom::localization::LocalizedString _packDiscountText;
    int32_t _discount = 0;
    int32_t _packDuration = INDEFINITE_DURATION;
    EFirstShowCondition _firstShowCondition = EFirstShowCondition::AfterCompleteMission;
    std::string _afterCompleteMissionID;

    const std::string& AnalyticsID() const { return _analyticsID; }
    const std::string& ProductID() const { return _productID; }
    const AssetRef<loom::render::Sprite>& SmallIcon() const { return _smallIcon; }
    const AssetRef<loom::render::Sprite>& LargeIcon() const { return _largeIcon; }
    std::string PackTitle() const { return _packTitle.GetLocalizedString(); }
    std::string PackLargeIconMessage() const { return _packLargeIconMessage.GetLocalizedString(); }
    std::string PackDiscountText() const { return _packDiscountText.GetLocalizedString(_discount); }
    EFirstShowCondition FirstShowCondition() const { return _firstShowCondition; }
    const std::string& AfterCompleteMissionID() const { return _afterCompleteMissionID; }
    int32_t PackDuration() const { return _packDuration; }

    static void Reflect(Fields<IAPPackSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_analyticsID", &IAPPackSO::_analyticsID)
            .Add("_productID", &IAPPackSO::_productID)
            .Add("_packTitle", &IAPPackSO::_packTitle)
            .Add("_smallIcon", &IAPPackSO::_smallIcon)
            .Add("_largeIcon", &IAPPackSO::_largeIcon)
            .Add("_packLargeIconMessage", &IAPPackSO::_packLargeIconMessage)
            .Add("_packDiscountText", &IAPPackSO::_packDiscountText)
            .Add("_discount", &IAPPackSO::_discount)
            .Add("_packDuration", &IAPPackSO::_packDuration)
            .Add("_firstShowCondition", &IAPPackSO::_firstShowCondition)
            .Add("_afterCompleteMissionID", &IAPPackSO::_afterCompleteMissionID);
    }
};
// The title, description and icon of an achievement, which the backend's rows
// lack; `_id` is the backend's achievement id.
class AchievementDataSO : public DataAsset {
public:
    std::string _id;
    loom::localization::LocalizedString _localizedTitle;
    loom::localization::LocalizedString _localzedDescription;
    AssetRef<loom::render::Sprite> _icon;

    const std::string& ID() const { return _id; }
    std::string LocalizedTitle() const { return _localizedTitle.GetLocalizedString(); }
    std::string LocalizedDescription() const { return _localzedDescription.GetLocalizedString(); }
    loom::render::Sprite* DisplayIcon() const { return _icon.Get(); }

    static void Reflect(Fields<AchievementDataSO>& f) {
        f.Inherit<DataAsset>()
            .Add("_id", &AchievementDataSO::_id)
            .Add("_localizedTitle", &AchievementDataSO::_localizedTitle)
            .Add("_localzedDescription", &AchievementDataSO::_localzedDescription)
            .Add("_icon", &AchievementDataSO::_icon);
    }
};

// Makes every definition type above, and those of the maps and scenes,
// known to the content layer. Safe to call more than once.
void RegisterDataAssetTypes();

}  // namespace Quillmoor
