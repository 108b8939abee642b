/*
 * Tracks which owned resource items the player has looked at and drives the new-badge from that
 * history. Init loads the stored history, then CheckItemsInventory merges in the ids owned now,
 * sets the badge and writes the history back. Hub events repeat that check or mark one item as
 * seen. The static _instance slot names the current button, so IsItemNew can answer without a
 * reference to it, and a newly initialised button disposes the one before it.
 */
#include "ui/hudwidgets/InventoryButton.h"

#include <nlohmann/json.hpp>

#include "core/settings/Const.h"
#include "inventory/InventoryEvents.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/ui/Controller.h"
#include "ui/hud/WidgetBinding.h"

namespace Quillmoor {

namespace {
// The read in GetAllOwnedItems and the write in SaveInventoryReadDataLocally must use the same
// key.
std::string Key() {
    return std::string(Settings::Const::PlayerPrefsKey::LocalItemInventory);
}
}  // namespace

// A replaced button can be destroyed after its successor has taken the slot, so only the current
// one clears it.
UI_InventoryButton::~UI_InventoryButton() {
    if (_instance == this) _instance = nullptr;
}

std::shared_ptr<UI_InventoryButton> UI_InventoryButton::Of(loom::ui::UIObject* part) {
    return BindingOf<UI_InventoryButton, Common::UI_InventoryButton>(part);
}

void UI_InventoryButton::Init(IMessageHub* messageHub) {
    if (_instance && _instance != this) {
        // The earlier button goes, and with it its subscriptions.
        UI_InventoryButton* earlier = _instance;
        // Unsubscribing comes before Dispose, which may take the binding and its token list with
        // it.
        if (earlier->_hub) earlier->_hub->Unsubscribe(&earlier->_tokenList);
        earlier->_view->Dispose();
    }
    // Set only after the earlier button is disposed: its destructor clears the slot if it still
    // finds itself there.
    _instance = this;
    // On a second Init the old tokens must go back to the old hub before _hub is replaced.
    if (_hub) _hub->Unsubscribe(&_tokenList);
    _tokenList.clear();
    _hub = messageHub;
    if (messageHub) {
        // The hub may outlive a button disposed with its screen.
        std::weak_ptr<UI_InventoryButton> self = Of(_view);
        _tokenList.push_back(messageHub->Subscribe<CheckInventoryEvent>([self] {
            if (auto b = self.lock()) b->CheckItemsInventory();
        }));
        _tokenList.push_back(messageHub->Subscribe<OnViewedItemEvent>([self](OnViewedItemEvent& e) {
            if (auto b = self.lock()) b->OnViewedItem(e.ItemID);
        }));
    }
    // The history has to be loaded before CheckItemsInventory, which saves it: checking first
    // would overwrite the stored flags with "not seen".
    _itemReadHistory = GetAllOwnedItems();
    _weaponReadHistory = GetAllOwnedWeapons();
    _characterReadHistory = GetAllOwnedCharacters();
    CheckItemsInventory();
}

UI_InventoryButton::ReadHistory UI_InventoryButton::GetAllOwnedItems() {
    const std::string stored = loom::PlayerPrefs::GetString(Key());
    ReadHistory history;
    if (stored.empty()) return history;
    // A damaged or foreign value must not keep the button from working.
    auto parsed = nlohmann::json::parse(stored, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        loom::Log::Error("UI_InventoryButton: unreadable \"LocalItemInventory\", starting an empty history");
        return history;
    }
    // One bad entry rejects the whole value: {"a":true,"b":1} gives an empty history, not one
    // holding just "a".
    for (auto& [id, seen] : parsed.items()) {
        if (!seen.is_boolean()) {
            loom::Log::Error(
                "UI_InventoryButton: unreadable \"LocalItemInventory\", starting an empty history");
            return {};
        }
        history[id] = seen.get<bool>();
    }
    return history;
}

std::vector<std::string> UI_InventoryButton::OwnedResourceItems() {
    std::vector<std::string> ids;
    auto* inventory = Inventory::InventoryManager::Instance();
    if (!inventory) return ids;
    // The experience resources are never new.
    for (const auto* dictionary : {&inventory->CommonResourceItems(), &inventory->FishyResourceItems(),
                                   &inventory->OriginResourceItems(), &inventory->UtilitiesResourceItems(),
                                   &inventory->EssenceResourceItems(), &inventory->FragmentResourceItems(),
                                   &inventory->FruitResourceItems()})
        for (const auto& [id, stack] : *dictionary) ids.push_back(id);
    return ids;
}

// emplace adds an unknown id as unseen and leaves a known one untouched. With "a" seen and "a" and
// "b" owned, "b" is added as false and the badge shows. The loop does not stop at the first new
// item, since each owned id needs its entry. Ids no longer owned stay, so a seen item is not new
// when it is owned again.
void UI_InventoryButton::CheckItemsInventory() {
    bool hasNew = false;
    for (const auto& id : ownedResourceItems ? ownedResourceItems() : OwnedResourceItems()) {
        auto [it, added] = _itemReadHistory.emplace(id, false);
        if (added || !it->second) hasNew = true;
    }
    _view->m_hasNew->SetSelectedIndex(hasNew ? 1 : 0);
    SaveInventoryReadDataLocally();
}

// An id missing from the history counts as new; without a current button nothing does.
bool UI_InventoryButton::IsItemNew(const std::string& itemID) {
    if (!_instance) return false;
    auto it = _instance->_itemReadHistory.find(itemID);
    return it == _instance->_itemReadHistory.end() || !it->second;
}

// Changes the history in memory only; the badge and the preference follow at the next
// CheckItemsInventory. Unknown ids are ignored.
void UI_InventoryButton::OnViewedItem(const std::string& itemID) {
    auto it = _itemReadHistory.find(itemID);
    if (it != _itemReadHistory.end()) it->second = true;
}

void UI_InventoryButton::SaveInventoryReadDataLocally() const {
    // Starting from an object makes an empty history save as "{}"; a default json value would save
    // as "null", which GetAllOwnedItems rejects.
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [id, seen] : _itemReadHistory) out[id] = seen;
    loom::PlayerPrefs::SetString(Key(), out.dump());
}

}  // namespace Quillmoor
