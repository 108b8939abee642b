#pragma once
// The two ends between the player character and this device's inventory:
// the character's item use reads the selected fruit from the inventory, and
// the inventory asks the local player character to have a used item's
// effects applied by the state authority. Both look their other end up at
// each call, since the inventory and the local player come and go.

#include <optional>
#include <string>

#include "agents/player/ActionControllers.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/ItemEffectRequests.h"

namespace Quillmoor::Inventory {

// The player's fruit inventory over this device's inventory manager.
class LocalFruitInventory final : public Agents::IFruitInventory {
public:
    bool Local_TryUseSelectedFruit(bool isUsing, UsingItemCallback callback) override;
    std::optional<int32_t> FirstFruitStackAmount() const override;
};

// Item effect requests through the local player character; with no local
// player the request is refused at once, so the item comes back.
class LocalPlayerCharacterItemEffects final : public IItemEffectRequests {
public:
    void RPC_TEMPORARY_TriggerItemUsageEffect(
        const std::string& itemId, Models::EItemUsageType usageType,
        std::function<void(bool applied, int32_t remaining)> answered) override;
};

// Installs both on this device.
void InstallPlayerItemLinks();

}  // namespace Quillmoor::Inventory
