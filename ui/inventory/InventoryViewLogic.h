#pragma once
// The inventory popup: the player's resource items by tab, a profile of the
// selected one (name, icon, count, description, where it is obtained),
// new-item marks, and the use of an item through the use-item popup.
//
// Only the energy item has a use the backend offers here: another
// consumable spends nothing and shows the error popup. One use is in
// flight at a time.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"

namespace Quillmoor {

class ItemDataSO;
class ItemStack;
namespace Inventory {
class UI_InventoryView;
}

namespace InventoryUI {

class InventoryLogic final : public SystemLogic {
public:
    InventoryLogic(UserRuntimeData* data, IMessageHub* hub, InventoryManager* manager)
        : SystemLogic(data, hub), _inventoryManager(manager) {}

private:
    InventoryManager* _inventoryManager;
};

class InventoryViewLogic final : public ViewLogic {
public:
    // Whether an item is new to the player; unset, the HUD's inventory
    // button's read history answers (no button: every item counts as seen).
    static inline std::function<bool(const std::string& itemId)> isItemNew;

    explicit InventoryViewLogic(const ScreenInputs& in);
    ~InventoryViewLogic() override;
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void UpdateInventoryTab();
    // The stacks of a tab's resource groups, group after group.
    static std::vector<std::shared_ptr<ItemStack>> GetInventoryItems(int32_t selectedTabIndex);
    // "BattlePass" → "Battle Pass".
    static std::string SpacedName(const std::string& name);

    int32_t currentTab() const { return _currentTab; }

private:
    struct Entry {
        const ItemDataSO* item = nullptr;
        std::string instanceID;
        int32_t count = 0;
    };
    void OnItemTapClicked();
    void OnUpgradeItemClicked();
    void OnUseItemButtonClicked();
    void CheckInventoryRead();
    void UpdateItemProfile(const ItemDataSO* item, int32_t count);
    loom::Task<void> Confirm(const ItemDataSO* item, int32_t amount);
    std::optional<int> SelectedEntry() const;

    std::shared_ptr<InventoryLogic> _logic;
    std::shared_ptr<Inventory::UI_InventoryView> _view;
    int32_t _currentTab = 0;
    std::optional<std::string> _upgradeItemSelectedInstanceID;
    std::vector<Entry> _entries;
    bool _using = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void RegisterInventoryScreen();

}  // namespace InventoryUI
}  // namespace Quillmoor
