#pragma once
// The home bar's inventory button: its new-badge shows while an owned
// resource item has not been seen. Which items were seen survives restarts
// in the preference "LocalItemInventory" (a JSON object of item id → seen).
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/hub/IMessageHub.h"
#include "core/hub/SubscriptionToken.h"
#include "generated/ui/Common.h"
#include "platform/engine/EngineLocal.h"

namespace Quillmoor {

class UI_InventoryButton {
public:
    using ReadHistory = std::map<std::string, bool>;

    explicit UI_InventoryButton(Common::UI_InventoryButton* view) : _view(view) {}
    ~UI_InventoryButton();
    static std::shared_ptr<UI_InventoryButton> Of(loom::ui::UIObject* part);

    void Init(IMessageHub* messageHub);
    // The stored history; empty when missing, and, logged, when unreadable.
    static ReadHistory GetAllOwnedItems();
    static ReadHistory GetAllOwnedWeapons() { return {}; }
    static ReadHistory GetAllOwnedCharacters() { return {}; }
    // The ids of the owned resource stacks, in the manager's order; tests
    // put their own in.
    static std::vector<std::string> OwnedResourceItems();
    static inline std::function<std::vector<std::string>()> ownedResourceItems;
    void CheckItemsInventory();
    static bool IsItemNew(const std::string& itemID);
    void OnViewedItem(const std::string& itemID);
    void SaveInventoryReadDataLocally() const;

    Common::UI_InventoryButton* view() const { return _view; }

private:
    Common::UI_InventoryButton* _view;
    IMessageHub* _hub = nullptr;
    ReadHistory _itemReadHistory, _weaponReadHistory, _characterReadHistory;
    TokenList _tokenList;
    // One button per device: a test that plays several peers keeps each
    // peer's read history apart.
    static inline loom::DeviceSlot<UI_InventoryButton> _instance;
};

}  // namespace Quillmoor
