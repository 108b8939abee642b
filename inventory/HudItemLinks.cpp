/*
 * Gives the HUD two callbacks, one reading the first fruit stack and one subscribing to changes;
 * both do their work when the HUD calls them, not at installation.
 */
#include "inventory/HudItemLinks.h"

#include "core/hub/events/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "ui/hud/HudServices.h"

namespace Quillmoor::Inventory {

void InstallHudItemLinks() {
    auto& hud = HudServices::Current();
    hud.useItemContent = []() -> std::optional<HudUseItemContent> {
        // Looked up on each call, so the links can be installed before the manager exists; until
        // then there is no content.
        InventoryManager* inventory = InventoryManager::Instance();
        if (!inventory || inventory->FruitResourceItems().empty()) return std::nullopt;
        const auto& stack = inventory->FruitResourceItems().front().second;
        if (!stack || !stack->ItemData()) return std::nullopt;
        return HudUseItemContent{stack->ItemData()->_displayIcon.key(), stack->Amount()};
    };
    hud.subscribeUseItemChanged = [](IMessageHub& hub, std::function<void()> changed) {
        return hub.Subscribe<UpdateInventoryUseItemEvent>([changed = std::move(changed)] {
            if (changed) changed();
        });
    };
}

}  // namespace Quillmoor::Inventory
