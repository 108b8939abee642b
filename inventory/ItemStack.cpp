/*
 * Keeps an item's amount between zero and its stack's maximum; the constructor and ChangeAmount
 * share that bound, while SetAmount in the header bypasses it.
 */
#include "inventory/ItemStack.h"

#include "core/data/ItemDefinitions.h"

#include <algorithm>

namespace Quillmoor {

int32_t ClampedAdd(int32_t value, int32_t delta, int32_t lo, int32_t hi) {
    int64_t sum = static_cast<int64_t>(value) + delta;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, lo, hi));
}

ItemStack::ItemStack(const ItemDataSO* itemData, int32_t amount, int32_t maxAmount)
    : _itemData(itemData), _stackAmountMax(maxAmount < 1 ? Unlimited : maxAmount) {
    _amount = std::clamp(amount, 0, _stackAmountMax);
}

std::string ItemStack::DisplayAmount() const {
    if (_itemData && _itemData->ShowMaxAmount())
        return std::to_string(_amount) + "/" + std::to_string(_stackAmountMax);
    return std::to_string(_amount);
}

int32_t ItemStack::ChangeAmount(int32_t amount) {
    const int32_t old = _amount;
    // With 995 of 999 held, adding 10 stores 999 and returns 4, which tells the caller that 6 did
    // not fit.
    _amount = ClampedAdd(old, amount, 0, _stackAmountMax);
    return _amount - old;
}

}  // namespace Quillmoor
