#pragma once
// The state authority's record of the items each player may still use in a
// round. A peer's own counts are not trusted: it hands its usable fruit and
// toolbar stacks over once when the round starts, fruit the authority saw
// that player collect are added, and every applied use takes one. A use
// without an entry is refused. At the round's end the authority reports
// its own fruit counts.
//
// Main thread of the state authority only.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Quillmoor::Inventory {

class ItemUseLedger {
public:
    using PlayerId = int32_t;

    // The player's usable stacks at the round's start; a second hand-over in
    // the same round is ignored (false). Negative counts are skipped.
    bool HandOver(PlayerId player, const std::map<std::string, int32_t>& stacks);
    // Fruit the authority saw the player collect.
    void AddCollected(PlayerId player, const std::string& itemId, int32_t amount);
    // Takes one use; false (logged) when the player holds none.
    bool TryUse(PlayerId player, const std::string& itemId);
    int32_t Count(PlayerId player, const std::string& itemId) const;
    // The player's entries, for the round's end report.
    std::map<std::string, int32_t> Report(PlayerId player) const;
    // A new round: everything is forgotten.
    void Clear();

private:
    std::map<PlayerId, std::map<std::string, int32_t>> entries_;
    std::set<PlayerId> handedOver_;
};

}  // namespace Quillmoor::Inventory
