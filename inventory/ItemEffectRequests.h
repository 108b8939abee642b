#pragma once
// The local player's way to have an item's usage applied: a remote call to
// the state authority, which decides and answers. The player character
// registers its own when the local player spawns; without one (no round)
// item use asks nobody.

#include <functional>
#include <string>

#include "core/data/ItemDefinitions.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor::Inventory {

class IItemEffectRequests {
public:
    virtual ~IItemEffectRequests() = default;
    // Asks the state authority to trigger the item's usage of `usageType` on
    // the local player. `answered` runs on this peer with the decision
    // (false: refused, nothing was applied) and how many of the item the
    // authority holds for this player afterwards (-1 when it keeps no
    // count); it may run later or never.
    virtual void RPC_TEMPORARY_TriggerItemUsageEffect(
        const std::string& itemId, Models::EItemUsageType usageType,
        std::function<void(bool applied, int32_t remaining)> answered) = 0;
};

struct LocalPlayerItemEffects {
    static inline loom::DeviceSlot<IItemEffectRequests> Instance;
};

}  // namespace Quillmoor::Inventory
