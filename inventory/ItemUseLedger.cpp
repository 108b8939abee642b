/*
 * Counts the uses each player has left of each item id. The hand-over and collected fruit add to
 * one shared count and TryUse takes from it, so the two additions may come in either order. Clear
 * also lets each player hand over again.
 */
#include "inventory/ItemUseLedger.h"

#include <algorithm>
#include <cstdint>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Inventory {

bool ItemUseLedger::HandOver(PlayerId player, const std::map<std::string, int32_t>& stacks) {
    // The player is marked before the stacks are read, so even an empty first hand-over blocks a
    // later one.
    if (!handedOver_.insert(player).second) {
        loom::Log::Warning(
            loom::Format("ItemUseLedger: player {0} handed its items over twice; the first stands", player));
        return false;
    }
    auto& own = entries_[player];
    for (const auto& [id, count] : stacks) {
        if (count < 1 || id.empty()) continue;
        // Added and not assigned, since collected fruit may already be counted: 2 collected and 3
        // handed over make 5.
        own[id] = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(own[id]) + count, INT32_MAX));
    }
    return true;
}

void ItemUseLedger::AddCollected(PlayerId player, const std::string& itemId, int32_t amount) {
    if (amount < 1 || itemId.empty()) return;
    auto& count = entries_[player][itemId];
    count = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) + amount, INT32_MAX));
}

bool ItemUseLedger::TryUse(PlayerId player, const std::string& itemId) {
    auto p = entries_.find(player);
    // For an unknown player the iterator is a mere placeholder; the test below checks that case
    // first and never compares it.
    auto it = p == entries_.end() ? decltype(p->second.end()){} : p->second.find(itemId);
    if (p == entries_.end() || it == p->second.end() || it->second < 1) {
        loom::Log::Warning(
            loom::Format("ItemUseLedger: player {0} used {1} without holding one; refused", player, itemId));
        return false;
    }
    // An entry that reaches 0 stays in the map, so Report still lists it.
    --it->second;
    return true;
}

int32_t ItemUseLedger::Count(PlayerId player, const std::string& itemId) const {
    auto p = entries_.find(player);
    if (p == entries_.end()) return 0;
    auto it = p->second.find(itemId);
    return it == p->second.end() ? 0 : it->second;
}

std::map<std::string, int32_t> ItemUseLedger::Report(PlayerId player) const {
    auto p = entries_.find(player);
    return p == entries_.end() ? std::map<std::string, int32_t>{} : p->second;
}

void ItemUseLedger::Clear() {
    entries_.clear();
    handedOver_.clear();
}

}  // namespace Quillmoor::Inventory
