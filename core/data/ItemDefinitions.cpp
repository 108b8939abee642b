/*
 * Names item kinds and usage types, runs an item's effects and works out how much a carried stack
 * slows its carrier. A trigger starts from a usage type, takes the first usage record of that
 * type, wraps the target agent in a context and hands that context to the record's effects in list
 * order. The context reaches the simulation only through two static hooks.
 */
#include "core/data/ItemDefinitions.h"

#include <algorithm>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor {

namespace Inventory::Models {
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
    // Reached only by a number outside the enum, such as 1 or 6. With no default label, a compiler
    // can warn when a new enumerator lacks a case.
    return {};
}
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

std::vector<EffectSO*> ItemUsage::Effects() const {
    std::vector<EffectSO*> effects;
    // A null from Get() is kept, so positions match _effects and callers must test each pointer.
    for (const auto& e : _effects) effects.push_back(e.Get());
    return effects;
}

loom::net::NetworkRunner* ItemDataSO::ItemEffectContext::Runner() const {
    // The hook is tested first because calling an empty std::function throws.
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

void ItemDataSO::Network_TriggerItemUsage(Inventory::Models::EItemUsageType usageType,
                                          Agents::Agent* targetAgent) const {
    const ItemUsage* usage = FindItemUsage(usageType);
    if (!usage) {
        loom::Log::Info(
            loom::Format("No such ItemUsageType found: {0}", Inventory::Models::ToString(usageType)));
        return;
    }
    // The context lives on this stack frame, so an effect must not keep a reference to it after
    // Network_OnTrigger returns.
    ItemEffectContext context(targetAgent);
    for (EffectSO* effect : usage->Effects()) {
        if (effect) effect->Network_OnTrigger(context);
    }
}

float ItemDataSO::CalculatePickableItemMovementSlowFactor(int32_t stackSize) const {
    // Repeated single-precision multiplication rather than a power: a client
    // predicting its carrier's speed must get the server's value exactly.
    float factor = _pickableItemMovementBaseSlowFactor;
    // The base factor covers the first item, so the loop starts at 1. With base 0.9, stack factor
    // 0.5 and three items it gives 0.9 * 0.5 * 0.5 = 0.225. A size of 0 or below gives the base
    // factor, as 1 does.
    for (int32_t i = 1; i < stackSize; ++i) factor *= _pickableItemMovementStackSlowFactor;
    // The floor is applied once, after the loop: a minimum of 0.3 turns 0.225 into 0.3.
    return std::max(_pickableItemMovementMinimumSlowFactor, factor);
}

}  // namespace Quillmoor
