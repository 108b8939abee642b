#pragma once

#include "core/data/ItemDefinitions.h"
// An amount of one item with its own upper bound, and the record of an item
// and an amount that the collected-items list and the result screens show.

#include <cstdint>
#include <limits>
#include <string>

namespace Quillmoor {

class ItemStack {
public:
    static constexpr int32_t Unlimited = std::numeric_limits<int32_t>::max();

    // A maximum below 1 is unlimited; the amount is clamped to 0..maximum.
    ItemStack(const ItemDataSO* itemData, int32_t amount, int32_t maxAmount);
    virtual ~ItemStack() = default;

    const ItemDataSO* ItemData() const { return _itemData; }
    int32_t Amount() const { return _amount; }
    int32_t MaxAmount() const { return _stackAmountMax; }
    int32_t AvailableSpace() const { return _stackAmountMax - _amount; }
    // "amount/maximum" for items that show their maximum, else the amount.
    virtual std::string DisplayAmount() const;

    // Sets the amount as given, without clamping.
    void SetAmount(int32_t amount) { _amount = amount; }
    // Adds `amount` clamped to 0..maximum; returns the change applied.
    int32_t ChangeAmount(int32_t amount);
    bool IsItemEqual(const std::string& itemID) const { return _itemData && _itemData->ItemID() == itemID; }

private:
    const ItemDataSO* _itemData;
    int32_t _amount;
    int32_t _stackAmountMax;
};

struct InventoryItem {
    const ItemDataSO* ItemData = nullptr;
    int32_t Amount = 0;
    InventoryItem(const ItemDataSO* item, int32_t amount) : ItemData(item), Amount(amount) {}
};

// `value + delta` clamped to lo..hi without overflowing.
int32_t ClampedAdd(int32_t value, int32_t delta, int32_t lo, int32_t hi);

}  // namespace Quillmoor
