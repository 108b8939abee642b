#pragma once
// Item id → unlimited stack, kept in the order entries were added since the
// last rebuild: the first fruit entry is the selected fruit.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/ItemDefinitions.h"
#include "inventory/ItemStack.h"

namespace Quillmoor::Inventory {

class ResourceDictionary {
public:
    using Entry = std::pair<std::string, std::shared_ptr<ItemStack>>;

    ItemStack* Find(const std::string& itemId) const {
        for (const auto& [id, stack] : entries_)
            if (id == itemId) return stack.get();
        return nullptr;
    }
    bool Contains(const std::string& itemId) const { return Find(itemId) != nullptr; }
    // Adds an unlimited stack under `itemId` unless one is there; returns the entry's stack.
    ItemStack& Add(const std::string& itemId, const ItemDataSO* item, int32_t quantity) {
        if (auto* s = Find(itemId)) return *s;
        entries_.emplace_back(itemId, std::make_shared<ItemStack>(item, quantity, ItemStack::Unlimited));
        return *entries_.back().second;
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    const Entry& front() const { return entries_.front(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace Quillmoor::Inventory
