/*
 * Describes items as loaded data and gives the code that reads them typed access. An ItemDataSO
 * holds its plain settings, a list of extension records searched by C++ type, and a list of usages
 * searched by usage type. Triggering a usage passes its effects an ItemEffectContext, which finds
 * the agent's runner and tick through static hooks that must be set before effects can rely on
 * them. LootDataSO and ItemAmount point at items and pair them with a count. Each reflected type
 * lists its stored fields in Reflect.
 */
#pragma once
// Items, their kinds, usages and extension records, and the loot of chests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/data/EffectDefinitions.h"
#include "platform/localization/LocalizedString.h"

namespace loom::render {
// Declared only, since this header handles sprites through references and pointers.
class Sprite;
}
namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {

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
    // One past the highest value, not the number of kinds: there are nine kinds, because 1 and 6
    // are unused. An array indexed by kind needs 11 slots.
    COUNT = 11
};
enum class EItemTabType : int32_t {
    Upgrade = 0,
    Reincarnation = 1,
    Shard = 2,
    LootBox = 3,
    Consumable = 4,
    // Here the values run from 0 to 4 without a gap, so COUNT is also the number of tabs.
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
// Follows the same rule as the overload above: a number outside the enum gives an empty string.
// Network_TriggerItemUsage uses it for its log line.
std::string ToString(EItemUsageType type);
}  // namespace Inventory::Models

// The classes below have a method of this same name, which hides the enum inside them. That is why
// they spell the type as ::Quillmoor::UpgradeItemType.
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

// Pairs one usage type with the effects it sets off. If an item lists the same type twice,
// FindItemUsage returns the earlier record, so the later one's effects are not triggered through
// it.
struct ItemUsage {
    Inventory::Models::EItemUsageType _itemUsageType = Inventory::Models::EItemUsageType::None;
    std::vector<AssetRef<EffectSO>> _effects;
    Inventory::Models::EItemUsageType ItemUsageType() const { return _itemUsageType; }
    // Builds a new vector on each call, so keep the result rather than calling this inside a loop.
    // Entries can be null.
    std::vector<EffectSO*> Effects() const;
    static void Reflect(Fields<ItemUsage>& f) {
        f.Add("_itemUsageType", &ItemUsage::_itemUsageType).Add("_effects", &ItemUsage::_effects);
    }
};

// An extension record of an item definition.
class ItemDataComponent : public DataAsset {
public:
    // Adds no fields of its own. The type exists as the common base that lets one list hold
    // different extensions, which TryGetItemDataComponent tells apart by dynamic_cast.
    static void Reflect(Fields<ItemDataComponent>& f) { f.Inherit<DataAsset>(); }
};

// An extension that carries an upgrade kind, fetched with TryGetItemDataComponent. Its value is
// separate from ItemDataSO's own _upgradeItemType, and nothing here keeps the two in step.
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
    // The item's identity, returned by ItemID(). Two items with equal ids count as the same item,
    // so ids must be unique among the definitions.
    std::string itemId;
    std::string itemName;
    loom::localization::LocalizedString _localizedString_Description;
    loom::localization::LocalizedString _localizedString_Name;
    AssetRef<loom::render::Sprite> _displayIcon;
    // Currency has the value 0 and is the default, so an item whose kind is not set counts as
    // currency.
    Inventory::Models::EItemType _itemType = Inventory::Models::EItemType::Currency;
    int32_t _itemRarity = 0;
    loom::TemplateRef _itemPrefab;
    bool _useInMainMapOnly = false;
    Inventory::Models::EItemTabType _itemTabType = Inventory::Models::EItemTabType::Upgrade;
    std::string _itemDescription;
    std::vector<Inventory::Models::EItemSource> _itemSource;
    // This class only stores and returns the limit; no method here holds a stack to it.
    int32_t _stackAmountMax = 0;
    bool _showMaxAmount = false;
    bool _autoRemoveEmptyStack = false;
    int32_t _photonEnergy = 0;
    int32_t _livingEnergy = 0;
    float _useDuration = 0.0f;
    // A multiplier, so the default of 1 leaves the speed unchanged.
    float _useDurationMovementSlowFactor = 1.0f;
    AssetRef<EffectSO> _usingEffect;
    bool _canUseInInventory = false;
    bool _isConsumable = false;
    ::Quillmoor::UpgradeItemType _upgradeItemType = ::Quillmoor::UpgradeItemType::Common;
    // The three slow factors work together: the base applies to the first item, the stack factor
    // is multiplied in once for each further item, and the minimum is the floor of the result. The
    // defaults 1, 1 and 0 give 1 for any stack size, which means no slowdown.
    float _pickableItemMovementBaseSlowFactor = 1.0f;
    float _pickableItemMovementStackSlowFactor = 1.0f;
    float _pickableItemMovementMinimumSlowFactor = 0.0f;
    // Order matters when two records fit the same type, because the search returns the first.
    std::vector<AssetRef<ItemDataComponent>> _itemDataComponents;
    // Searched from the front by usage type; order decides which of two equal types is found.
    std::vector<ItemUsage> _itemUsages;

    // The effect context handed to the item's effects: the agent and its runner.
    class ItemEffectContext : public IEffectContext {
    public:
        // Keeps the pointer without owning it, so the agent must outlive the context. A null agent
        // is accepted: the context then reports no runner and tick 0.
        explicit ItemEffectContext(Agents::Agent* agent) : _agent(agent) {}
        // Set by the agents layer: the runner simulating an agent and its
        // current tick. Unset, the context has no runner and tick 0.
        static inline std::function<loom::net::NetworkRunner*(Agents::Agent*)> runnerOf;
        // Both hooks are static, so setting one changes it for every context in the program,
        // including those already built.
        static inline std::function<float(Agents::Agent*)> floatTickOf;
        loom::net::NetworkRunner* Runner() const override;
        Agents::Agent* Agent() const override { return _agent; }
        float FloatTick() const override;

    private:
        Agents::Agent* _agent;
    };

    const std::string& ItemID() const { return itemId; }
    std::string Description() const { return _localizedString_Description.GetLocalizedString(); }
    // Reads the localized name, not itemName, and looks the text up again on each call.
    std::string DisplayName() const { return _localizedString_Name.GetLocalizedString(); }
    loom::render::Sprite* DisplayIcon() const { return _displayIcon.Get(); }
    Inventory::Models::EItemType ItemType() const { return _itemType; }
    int32_t ItemRarity() const { return _itemRarity; }
    const loom::TemplateRef& ItemPrefab() const { return _itemPrefab; }
    // True when the template reference is not empty; it does not load or check the template.
    bool HasPrefab() const { return !_itemPrefab.empty(); }
    bool UseInMainMapOnly() const { return _useInMainMapOnly; }
    Inventory::Models::EItemTabType ItemTabType() const { return _itemTabType; }
    // The plain stored text, separate from the localized text that Description() returns.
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
    // Returns the first record that is a T or derives from T, so asking for ItemDataComponent
    // itself gives the first non-null record. A null reference fails the cast and is passed over.
    // The item keeps its hold on the record, and the caller only borrows the pointer.
    template <class T>
    bool TryGetItemDataComponent(T*& component) const {
        for (const auto& ref : _itemDataComponents) {
            if (auto* found = dynamic_cast<T*>(ref.Get())) {
                component = found;
                return true;
            }
        }
        // Cleared on failure so that the caller's pointer never keeps an earlier value.
        component = nullptr;
        return false;
    }
    // Writes `effect` in both cases: false always comes with a null pointer.
    bool TryGetUsingEffect(EffectSO*& effect) const {
        effect = _usingEffect.Get();
        return effect != nullptr;
    }
    // The movement factor of a player carrying `stackSize` of the item.
    float CalculatePickableItemMovementSlowFactor(int32_t stackSize) const;

    // Inherit brings in the DataAsset fields before this class adds its own. A new member must be
    // added here as well, or reflection will not see it.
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

// The item is borrowed, not owned, and is null by default, so test it before reading from it.
struct ItemAmount {
    const ItemDataSO* ItemData = nullptr;
    int32_t Amount = 0;
};

// One possible loot of a treasure chest.
class LootDataSO : public DataAsset {
public:
    AssetRef<ItemDataSO> _lootItemData;
    int32_t _lootCount = 0;
    // Stored as data only: this class neither rolls the chance nor checks its range.
    float _lootChance = 0.0f;
    bool _requireNft = false;
    ItemDataSO* LootItemData() const { return _lootItemData.Get(); }
    // Null when there is no item, and also when the item has no icon.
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

}  // namespace Quillmoor
