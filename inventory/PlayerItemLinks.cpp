/*
 * Passes calls in both directions between the player character and the inventory manager, and
 * reports failure to the caller when the other side is absent. InstallPlayerItemLinks fills the
 * two pointers through which these adapters are reached.
 */
#include "inventory/PlayerItemLinks.h"

#include "agents/player/PlayerAgent.h"
#include "agents/player/PlayerEffectController.h"
#include "agents/player/PlayerManager.h"
#include "core/data/ItemDefinitions.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::Inventory {

bool LocalFruitInventory::Local_TryUseSelectedFruit(bool isUsing, UsingItemCallback callback) {
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory) return false;
    // Stays empty when no callback was given, so the manager receives an empty function and not a
    // wrapper that would throw when called.
    InventoryManager::OnUsingItem onUsing;
    if (callback) {
        onUsing = [callback](bool using_, const ItemDataSO* item) {
            callback(using_, item, item ? item->UseDuration() : 0.0f);
        };
    }
    return inventory->Local_TryUseSelectedFruit(isUsing, std::move(onUsing));
}

std::optional<int32_t> LocalFruitInventory::FirstFruitStackAmount() const {
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory || inventory->FruitResourceItems().empty()) return std::nullopt;
    const auto& stack = inventory->FruitResourceItems().front().second;
    // No value means there is no selected fruit to read, unlike a stack that is present with
    // amount 0.
    if (!stack) return std::nullopt;
    return stack->Amount();
}

void LocalPlayerCharacterItemEffects::RPC_TEMPORARY_TriggerItemUsageEffect(
    const std::string& itemId, Models::EItemUsageType usageType,
    std::function<void(bool applied, int32_t remaining)> answered) {
    Agents::PlayerEffectController* effects = nullptr;
    if (Agents::PlayerManager::HasInstance()) {
        if (Agents::Agent* local = Agents::PlayerManager::Instance()->LocalPlayer.Get())
            effects = local->gameObject()->GetComponent<Agents::PlayerEffectController>();
    }
    if (!effects) {
        // This answer runs before the request returns, so callers must be ready for their callback
        // inside the call; -1 says that no count is kept.
        if (answered) answered(false, -1);
        return;
    }
    effects->Local_RequestItemUsageEffect(itemId, usageType, std::move(answered));
}

void InstallPlayerItemLinks() {
    // Stateless: one of each serves every device.
    static LocalFruitInventory fruit;
    static LocalPlayerCharacterItemEffects effects;
    Agents::PlayerAgent::localFruitInventory = static_cast<Agents::IFruitInventory*>(&fruit);
    LocalPlayerItemEffects::Instance = &effects;
}

}  // namespace Quillmoor::Inventory
