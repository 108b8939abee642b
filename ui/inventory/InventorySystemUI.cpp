/*
 * Turns hub events into slot buttons and slot gestures into inventory manager calls. Lists are
 * bound by inventory id in _inventoryUIData; a page update refills a bound list from its button
 * pool, and each button gets a slot object that remembers its inventory id, index and stack. A
 * pick-up goes from a gesture through DragItemStart to the manager, and the UpdateDragItemEvent
 * that comes back moves the drag icon and sets _isDragging. The release of that icon ends in
 * OnDragItemEnd, which uses _rollOverSlot to choose between dropping and cancelling. Routines on
 * the UI root's timers reopen _canDrag or restart the icon later, so they must be removed before
 * the binder goes.
 */
#include "ui/inventory/InventorySystemUI.h"

#include <cmath>

#include "agents/player/PlayerInputAction.h"
#include "core/boot/GameInit.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/InventoryEvents.h"
#include "core/ui/PackageManager.h"
#include "generated/ui/Backpack.h"
#include "inventory/CraftingManager.h"
#include "inventory/InventoryList.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"

namespace Quillmoor::InventoryUI {

namespace {
using loom::ui::nullsafe::SetText;

bool IsMobile() {
    return GameInit::IsMobileDevice();
}

// A null item sets an empty URL, which is how callers clear a slot's picture. An object that is
// not a loader is left alone, so a layout may lack the icon.
void LoadIcon(loom::ui::UIObject* o, const ItemDataSO* item) {
    if (auto* l = dynamic_cast<loom::ui::UILoader*>(o))
        l->SetURL(item ? item->_displayIcon.key() : std::string());
}

}  // namespace

// ---- slot buttons

namespace {

// The children of `owner` that name the group `groupName`.
template <class F>
void ForGroup(loom::ui::UIComponent* owner, const char* groupName, F&& f) {
    if (!owner) return;
    auto* group = owner->GetChild<loom::ui::UIGroup>(groupName);
    if (!group) return;
    for (int i = 0; i < owner->numChildren(); ++i)
        if (auto* child = owner->GetChildAt(i); child->group() == group) f(child);
}

}  // namespace

// Tests the crafting and cool-down components first and falls back to a plain slot, so a new
// button kind needs its own test above the fallback. The kind decides which UpdateContent override
// later runs.
std::unique_ptr<UI_SlotButton> UI_SlotButton::For(loom::ui::UIButton* button) {
    if (dynamic_cast<Backpack::UI_CraftButton*>(button)) return std::make_unique<UI_CraftButton>(button);
    if (dynamic_cast<Backpack::UI_CDButton*>(button)) return std::make_unique<UI_CDButton>(button);
    return std::make_unique<UI_SlotButton>(button);
}

void UI_SlotButton::Store(const std::string& inventoryId, int32_t slotIndex, bool isNetworked) {
    inventoryId_ = inventoryId;
    slotIndex_ = slotIndex;
    isNetworked_ = isNetworked;
}

void UI_SlotButton::ShowIcon(const ItemDataSO* item) {
    if (button_) LoadIcon(button_->GetChild("icon"), item);
}

void UI_SlotButton::ShowAmount(const std::string& text) {
    if (button_) SetText(button_->GetChild("amount"), text);
}

// Compares item ids and ignores amounts: going from 3 to 5 of one item returns false, so the
// picture need not be reloaded. An empty stack on either side counts as another item. The
// comparison is against stack_, so call this before storing the new stack.
bool UI_SlotButton::IsOtherItem(const StackSlot& itemStack) const {
    const ItemDataSO* now = stack_ ? stack_->ItemData() : nullptr;
    const ItemDataSO* next = itemStack ? itemStack->ItemData() : nullptr;
    return !now || !next || now->ItemID() != next->ItemID();
}

void UI_SlotButton::InitItemSlot(const std::string& inventoryId, int32_t slotIndex, bool isNetworked,
                                 const ListStyle& slotStyle, const StackSlot& itemStack) {
    Store(inventoryId, slotIndex, isNetworked);
    // Stored before UpdateContent runs in UpdateListContent, so that call finds the same item and
    // does not load the picture a second time.
    stack_ = itemStack;
    UpdateSlotAlpha(slotStyle.SlotAlpha);
    // An empty stack leaves the button's old picture and amount in place here; clearing them is
    // the job of the UpdateContent call that follows in UpdateListContent.
    if (stack_ && stack_->ItemData()) {
        ShowIcon(stack_->ItemData());
        ShowAmount(stack_->DisplayAmount());
    }
    if (!button_) return;
    if (auto* hotkey = button_->GetChild("hotkey")) {
        // Keys 1.. pick toolbar slots; a phone has no keys to show.
        const bool shown = inventoryId == "Toolbar" && !IsMobile();
        hotkey->SetVisible(shown);
        // Slot indices start at 0 and key labels at 1, so toolbar slot 0 shows "1".
        if (shown) SetText(hotkey, std::to_string(slotIndex + 1));
    }
}

void UI_SlotButton::UpdateContent(const StackSlot& itemStack) {
    if (!itemStack || !itemStack->ItemData()) {
        ShowIcon(nullptr);
        ShowAmount({});
    } else {
        // An item without a picture keeps the one shown.
        if (IsOtherItem(itemStack) && !itemStack->ItemData()->_displayIcon.empty())
            ShowIcon(itemStack->ItemData());
        ShowAmount(itemStack->DisplayAmount());
    }
    // Stored last, because IsOtherItem above still needs the previous stack.
    stack_ = itemStack;
}

void UI_SlotButton::UpdateSlotAlpha(float alpha) {
    if (!button_) return;
    // A layout without a style group fades as a whole.
    if (!button_->GetChild<loom::ui::UIGroup>("ListStyleGroup")) {
        button_->SetAlpha(alpha);
        return;
    }
    // Here the fade touches the style group's children alone, so the icon and amount keep their
    // own alpha unless the layout puts them in that group.
    ForGroup(button_, "ListStyleGroup", [alpha](loom::ui::UIObject* child) { child->SetAlpha(alpha); });
}

void UI_SlotButton::ToggleContentVisibility(bool isVisible) {
    ForGroup(button_, "SlotContent",
             [isVisible](loom::ui::UIObject* child) { child->SetVisible(isVisible); });
}

void UI_SlotButton::PlayCannotUse() {
    if (!button_) return;
    if (auto* t = button_->GetTransition("CannotUse")) t->Play();
}

// Unlike the base version, this passes on an item whose picture key is empty, so the picture of
// the earlier item is cleared instead of kept.
void UI_CDButton::UpdateContent(const StackSlot& itemStack) {
    if (!itemStack || !itemStack->ItemData()) {
        ShowIcon(nullptr);
        ShowAmount({});
    } else {
        if (IsOtherItem(itemStack)) ShowIcon(itemStack->ItemData());
        ShowAmount(itemStack->DisplayAmount());
    }
    stack_ = itemStack;
}

// Works in both directions: an amount of 0 greys every child and a later amount of 2 brings the
// colours back, so it has to run on each change of amount.
void UI_CraftButton::Grey(const StackSlot& recipe) {
    if (!button_ || !recipe) return;
    const bool grey = recipe->Amount() == 0;
    for (int i = 0; i < button_->numChildren(); ++i) button_->GetChildAt(i)->SetGrayed(grey);
}

void UI_CraftButton::InitItemSlot(const std::string& inventoryId, int32_t slotIndex, bool isNetworked,
                                  const ListStyle& slotStyle, const StackSlot& itemStack) {
    Store(inventoryId, slotIndex, isNetworked);
    // The cast only tests the type. A stack that is not a recipe is stored as empty, so
    // ItemStack() on a crafting button yields a recipe or null.
    stack_ = std::dynamic_pointer_cast<RecipeStack>(itemStack) ? itemStack : StackSlot();
    UpdateSlotAlpha(slotStyle.SlotAlpha);
    Grey(stack_);
    if (stack_ && stack_->ItemData()) {
        ShowIcon(stack_->ItemData());
        ShowAmount(stack_->DisplayAmount());
    }
}

void UI_CraftButton::UpdateContent(const StackSlot& itemStack) {
    StackSlot recipe = std::dynamic_pointer_cast<RecipeStack>(itemStack) ? itemStack : StackSlot();
    if (!recipe) {
        ShowIcon(nullptr);
        ShowAmount({});
    } else {
        ShowAmount(recipe->DisplayAmount());
        Grey(recipe);
    }
    stack_ = recipe;
}

// ---- drag icon

void UI_DragItem::Init() {
    if (!_view) return;
    _view->SetDraggable(true);
    // Were the icon touchable, it would sit under the pointer and hide the slots from roll-over,
    // and OnDragItemEnd needs _rollOverSlot to find the drop target.
    _view->SetTouchable(false);
    _view->SetVisible(false);
}

// A null sprite, or one without a texture, ends as a null texture, so the item carried before does
// not stay visible.
void UI_DragItem::ShowIcon(const loom::render::Sprite* displayIcon) {
    if (!_view || !_view->m_icon) return;
    _view->m_icon->SetURL({});
    _view->m_icon->SetTexture(
        displayIcon && displayIcon->texture() ? loom::ui::Texture::Of(displayIcon->texture()) : nullptr);
}

void UI_DragItem::StartDragging(loom::Vector2 position, const std::string& itemID,
                                const loom::render::Sprite* displayIcon, const std::string& displayAmount) {
    if (!_view) return;
    _view->SetXY(position.x, position.y);
    _itemID = itemID;
    ShowIcon(displayIcon);
    SetText(_view->m_amount, displayAmount);
    // Runs after position, picture and amount are set, so the icon does not appear with the
    // previous item's look.
    DragAgain();
}

void UI_DragItem::UpdateItem(const std::string& itemID, const loom::render::Sprite* displayIcon,
                             const std::string& displayAmount) {
    if (itemID.empty()) {
        // Cleared even without a view. With the id empty, the next item to arrive counts as
        // different and has its picture loaded.
        _itemID.clear();
        if (!_view) return;
        _view->StopDrag();
        _view->SetVisible(false);
        return;
    }
    // Must compare before _itemID is overwritten below. A drop that changes only the amount, such
    // as 5 carried down to 4, rewrites the text and leaves the picture.
    if (itemID != _itemID) ShowIcon(displayIcon);
    if (_view) {
        SetText(_view->m_amount, displayAmount);
        _view->SetVisible(true);
    }
    _itemID = itemID;
}

void UI_DragItem::DragAgain() {
    if (!_view) return;
    _view->SetVisible(true);
    _view->StartDrag(0);
}

// ---- binder

InventorySystemUI::InventorySystemUI() {
    // Without a hub the binder subscribes to nothing and lists are filled through FillList alone.
    // The handlers capture this, so their tokens are kept for the destructor to unsubscribe.
    IMessageHub* hub = Hub();
    if (!hub) return;
    _tokenList.push_back(
        hub->Subscribe<UIPageUpdateEvent>([this](const UIPageUpdateEvent& e) { OnUIPageUpdateEvent(e); }));
    _tokenList.push_back(hub->Subscribe<UpdateDragItemEvent>(
        [this](const UpdateDragItemEvent& e) { OnUpdateDragItemEvent(e); }));
    _tokenList.push_back(
        hub->Subscribe<UpdateInventoryListSelectedIndex>([this](const UpdateInventoryListSelectedIndex& e) {
            // A negative index leaves the list's current selection as it is.
            if (e.SelectedIndex < 0) return;
            if (auto* list = boundList(e.InventoryId)) list->SetSelectedIndex(e.SelectedIndex);
        }));
    _tokenList.push_back(
        hub->Subscribe<UpdateInventoryItemUIEvent>([this](const UpdateInventoryItemUIEvent& e) {
            if (auto* slot = SlotAt(e.InventoryId, e.Index)) slot->UpdateContent(e.ItemStack);
        }));
    _tokenList.push_back(hub->Subscribe<ShowCannotUseItemEvent>([this](const ShowCannotUseItemEvent& e) {
        if (auto* slot = SlotAt(e.inventoryId, e.index)) slot->PlayCannotUse();
    }));
    _tokenList.push_back(
        hub->Subscribe<TidyUpInventoryUpdateUIEvent>([this](const TidyUpInventoryUpdateUIEvent& e) {
            auto* list = boundList(e.InventoryId);
            if (!list || !e.ItemStacks) return;
            // Stops at the shorter of the two: with 8 buttons and 5 stacks the first 5 buttons are
            // redrawn and the last 3 keep their content.
            for (int i = 0; i < list->numChildren() && i < static_cast<int>(e.ItemStacks->size()); ++i)
                if (auto* slot = SlotOf(list->GetChildAt(i))) slot->UpdateContent((*e.ItemStacks)[i]);
        }));
}

InventorySystemUI::~InventorySystemUI() {
    // The timer callbacks and hub handlers capture this, so both are withdrawn before any member
    // is destroyed.
    StopRoutines();
    if (IMessageHub* hub = Hub()) hub->Unsubscribe(_tokenList);
    if (_dragItem) {
        // Cleared before Dispose, so disposing an icon in mid-drag cannot call back into
        // OnDragItemEnd.
        _dragItem->onDragEnd.Clear();
        _dragItem->Dispose();
    }
}

loom::ui::UIComponent* InventorySystemUI::dragItem() const {
    return _dragItem.get();
}

Inventory::InventoryManager* InventorySystemUI::manager() const {
    return Inventory::InventoryManager::Instance();
}

// Null has two meanings here: the id is not bound, or it was bound without a list. isBound tells
// them apart.
loom::ui::UIList* InventorySystemUI::boundList(const std::string& inventoryId) const {
    auto it = _inventoryUIData.find(inventoryId);
    return it == _inventoryUIData.end() ? nullptr : it->second.List;
}

UI_SlotButton* InventorySystemUI::SlotOf(loom::ui::UIObject* button) const {
    auto it = _slots.find(button);
    return it == _slots.end() ? nullptr : it->second.get();
}

// The index is a place among the list's children. An unbound id or an index out of range gives
// null, and the hub handlers then drop the event.
UI_SlotButton* InventorySystemUI::SlotAt(const std::string& inventoryId, int32_t index) const {
    auto* list = boundList(inventoryId);
    if (!list || index < 0 || index >= list->numChildren()) return nullptr;
    return SlotOf(list->GetChildAt(index));
}

// ---- binding lists

void InventorySystemUI::RegisterInventoryList(const std::string& inventoryId, loom::ui::UIList* list,
                                              const std::string& itemUrl, const ListStyle* listStyle) {
    // The first binding wins. To bind an id to another list, unbind it first with UnbindList or
    // UnregisterPopupView, or clear all bindings with Reset.
    if (_inventoryUIData.count(inventoryId)) {
        loom::Log::Error(inventoryId + " is already existed in InventoryUIData.");
        return;
    }
    ListStyle style = listStyle ? *listStyle : ListStyle{};
    if (list) {
        list->selectionMode = style.SelectionMode;
        // The cast carries the bare number across, so the values of ListAlignType must stay in
        // step with loom::ui::ListAlign.
        list->align = static_cast<loom::ui::ListAlign>(style.AlignType);
    }
    // A null list still takes the id. Updates for it are then ignored, and a second registration
    // is refused like any other.
    _inventoryUIData[inventoryId] = InventoryUIList{list, style};
    if (list && !itemUrl.empty()) list->defaultItem = itemUrl;
}

void InventorySystemUI::RegisterInventoryList_InventoryList(const std::string& inventoryId,
                                                            Backpack::UI_InventoryList* uiInventoryList,
                                                            const std::string& itemUrl,
                                                            const ListStyle* listStyle) {
    // Checked here as well as in RegisterInventoryList, so that a refused call does not replace
    // the tidy-up handler of the given view.
    if (_inventoryUIData.count(inventoryId)) {
        loom::Log::Error(inventoryId + " is already existed in InventoryUIData.");
        return;
    }
    if (uiInventoryList && uiInventoryList->m_TidyUpButton) {
        uiInventoryList->m_TidyUpButton->onClick.Clear();
        uiInventoryList->m_TidyUpButton->onClick.Add(std::function<void()>([inventoryId] {
            if (IMessageHub* hub = Hub()) hub->Publish(TidyUpInventoryEvent{inventoryId});
        }));
    }
    RegisterInventoryList(inventoryId, uiInventoryList ? uiInventoryList->m_listButton : nullptr, itemUrl,
                          listStyle);
}

void InventorySystemUI::RequestData() {
    if (auto* m = manager()) m->RequestDataFromUIView();
}

void InventorySystemUI::UpdateInventoryIdInUIEvent(
    const std::map<std::string, std::string>& oldToNewInventoryIds) {
    for (auto& [from, to] : oldToNewInventoryIds) {
        auto it = _inventoryUIData.find(from);
        if (it == _inventoryUIData.end()) continue;
        // Copied out first because erase invalidates the iterator. List and style move together,
        // and a binding already held under the new id is overwritten.
        InventoryUIList moved = it->second;
        _inventoryUIData.erase(it);
        _inventoryUIData[to] = moved;
    }
}

void InventorySystemUI::UnbindList(const std::string& inventoryId, const loom::ui::UIList* list) {
    auto it = _inventoryUIData.find(inventoryId);
    // A null list unbinds nothing, even for an id that was registered without one.
    if (it == _inventoryUIData.end() || !list || it->second.List != list) return;
    _inventoryUIData.erase(it);
    // The hovered slot may belong to the list that goes away, and a later release must not drop
    // onto it. The next roll-over sets it again.
    _rollOverSlot = nullptr;
}

void InventorySystemUI::OnUIPageUpdateEvent(const UIPageUpdateEvent& e) {
    if (!e.InventoryLists) return;
    for (auto& [id, list] : *e.InventoryLists)
        if (list && _inventoryUIData.count(id)) UpdateListContent(id, *list);
}

void InventorySystemUI::UpdateListContent(const std::string& inventoryId,
                                          const InventoryList& inventoryList) {
    // operator[] would create an empty binding for an unknown id, so both callers check that the
    // id is bound first.
    InventoryUIList& uiList = _inventoryUIData[inventoryId];
    if (!uiList.List) return;
    uiList.List->RemoveChildrenToPool();
    // The weapon panels list their filled stacks only, packed from the first
    // button, so a button's place and its slot index may differ there.
    const bool skipEmpty = inventoryId == "WeaponInventoryPanel" || inventoryId == "WeaponUpgradePanel";
    const auto& stacks = inventoryList.Items();
    for (int32_t i = 0; i < static_cast<int32_t>(stacks.size()); ++i) {
        // With stacks filled at 0 and 2 and null at 1, the second button gets slot index 2.
        // Gestures therefore use SlotIndex(), not the button's place in the list.
        if (skipEmpty && !stacks[i]) continue;
        UI_SlotButton* slot = AddSlotToListAndInitButtonCallbacks(uiList, uiList.Style.IsSlotDraggable);
        // Each button comes from the same default item, so one wrong type ends the fill instead of
        // logging an error for every stack.
        if (!slot) return;
        slot->InitItemSlot(inventoryId, i, inventoryList.IsNetworked(), uiList.Style, stacks[i]);
        // A pooled button may still show an earlier slot's item.
        slot->UpdateContent(stacks[i]);
    }
}

UI_SlotButton* InventorySystemUI::AddSlotToListAndInitButtonCallbacks(InventoryUIList& uiList,
                                                                      bool isDraggable) {
    auto* button = dynamic_cast<loom::ui::UIButton*>(uiList.List->AddItemFromPool());
    if (!button) {
        loom::Log::Error("InventorySystemUI: the list's item is not a slot button");
        return nullptr;
    }
    // The slot object is made once per button and reused when the pool hands that button out
    // again, so the pointers captured below and _rollOverSlot survive a refill.
    auto& owned = _slots[button];
    if (!owned) owned = UI_SlotButton::For(button);
    UI_SlotButton* slot = owned.get();
    // A pooled button still carries the handlers of its last use. Without these clears, a list
    // filled twice would handle one click twice.
    button->onClick.Clear();
    button->onRightClick.Clear();
    button->onRollOver.Clear();
    button->onRollOut.Clear();
    button->onDragStart.Clear();
    button->onTouchBegin.Clear();
    button->onTouchEnd.Clear();
    button->SetDraggable(isDraggable);
    slot->SetDraggable(isDraggable);
    button->onClick.Add([this, slot](loom::ui::EventContext& e) { OnClickSlot(slot, e); });
    button->onRightClick.Add([this, slot](loom::ui::EventContext& e) { OnRightClickSlot(slot, e); });
    button->onRollOver.Add(std::function<void()>([this, slot] { _rollOverSlot = slot; }));
    button->onRollOut.Add(std::function<void()>([this] { _rollOverSlot = nullptr; }));
    button->onDragStart.Add([this, slot](loom::ui::EventContext& e) { OnDragStartSlot(slot, e); });
    return slot;
}

// ---- gestures

void InventorySystemUI::FillList(const std::string& inventoryId, const InventoryList& inventoryList) {
    if (_inventoryUIData.count(inventoryId)) UpdateListContent(inventoryId, inventoryList);
}

void InventorySystemUI::SetSlotClickHandler(const std::string& inventoryId,
                                            std::function<void(int32_t, bool)> handler) {
    if (handler) {
        _clickHandlers[inventoryId] = std::move(handler);
    } else {
        _clickHandlers.erase(inventoryId);
    }
}

// A press with button 2 and the second click of a double click are ignored, as is any click while
// a carry is running or cooling down.
void InventorySystemUI::OnClickSlot(UI_SlotButton* slot, loom::ui::EventContext& e) {
    if (!Accepted() || e.inputEvent.button == 2 || e.inputEvent.clickCount != 1) return;
    if (auto it = _clickHandlers.find(slot->InventoryId()); it != _clickHandlers.end()) {
        auto* input = Agents::PlayerInputAction::Instance();
        // Copied because the handler may call SetSlotClickHandler for the same id, which would
        // destroy the stored function while it runs.
        auto handler = it->second;
        handler(slot->SlotIndex(), input && input->State().IsLeftShiftPressed);
        return;
    }
    if (auto* m = manager()) m->OnPressedItemSlot(slot->InventoryId(), slot->SlotIndex());
}

// On a draggable slot this picks up half the stack; on any other slot it triggers the item,
// passing on whether left shift is held.
void InventorySystemUI::OnRightClickSlot(UI_SlotButton* slot, loom::ui::EventContext& e) {
    if (!Accepted() || e.inputEvent.button == 2 || e.inputEvent.clickCount != 1) return;
    if (slot->IsDraggable()) {
        e.PreventDefault();
        DragItemStart(slot, e.inputEvent.position, 0.5f);
        return;
    }
    auto* input = Agents::PlayerInputAction::Instance();
    if (auto* m = manager())
        m->TriggerItemInUI(slot->InventoryId(), slot->SlotIndex(), slot->IsNetworked(),
                           input && input->State().IsLeftShiftPressed);
}

void InventorySystemUI::OnDragStartSlot(UI_SlotButton* slot, loom::ui::EventContext& e) {
    // The slot button itself never moves; the drag icon is what follows.
    e.PreventDefault();
    // Tested after PreventDefault, so a refused drag does not move the button either. On a phone
    // any button value is accepted.
    if (!Accepted() || !(e.inputEvent.button == 0 || IsMobile())) return;
    DragItemStart(slot, e.inputEvent.position, 1.0f);
}

// A factor of 1 takes the whole stack and a smaller one takes that share. The manager call at the
// end can deliver UpdateDragItemEvent before it returns, so everything that handler reads is set
// first.
void InventorySystemUI::DragItemStart(UI_SlotButton* slot, loom::Vector2 position, float pickUpFactor) {
    const StackSlot& stack = slot->ItemStack();
    if (!stack || !stack->ItemData()) return;
    // Half of a single item would truncate to 0, so such a pick-up is refused. A stack of 5 gives
    // 2.
    if (pickUpFactor < 1.0f && stack->Amount() == 1) return;
    // Read now because stack refers to the slot's own member, which an update during the manager
    // call may replace.
    int32_t amount = stack->Amount();
    if (pickUpFactor < 1.0f)
        amount = static_cast<int32_t>(std::trunc(static_cast<float>(amount) * pickUpFactor));
    _dragAll = pickUpFactor == 1.0f;
    auto host = _hostView.lock();
    // The pointer position is global and the icon is placed in local coordinates. Once the host
    // view is gone, the global position is used unchanged.
    _dragPosition = host ? host->GlobalToLocal(position) : position;
    // An amount of -1 stands for the whole stack.
    if (auto* m = manager()) m->StartDragItem(slot->InventoryId(), slot->SlotIndex(), _dragAll ? -1 : amount);
}

// ---- the drag icon

void InventorySystemUI::StartIconDrag() {
    if (_dragIcon) _dragIcon->DragAgain();
}

// Local updates start, refresh or end the carry according to _isDragging. Network updates with an
// item always restart the icon at the current touch, since the pointer has moved while the answer
// was under way. An empty item id ends the carry in both cases.
void InventorySystemUI::OnUpdateDragItemEvent(const UpdateDragItemEvent& e) {
    auto start = [this, &e] {
        if (_dragIcon) _dragIcon->StartDragging(_dragPosition, e.itemID, e.displayIcon, e.displayAmount);
    };
    auto update = [this, &e] {
        if (_dragIcon) _dragIcon->UpdateItem(e.itemID, e.displayIcon, e.displayAmount);
    };
    if (!e.isNetworkUpdate) {
        if (!_isDragging) {
            // Nothing is carried and nothing arrives, so _canDrag stays as it is and no new
            // cool-down is queued.
            if (e.itemID.empty()) return;
            _isDragging = true;
            start();
            return;
        }
        if (e.itemID.empty()) {
            _isDragging = false;
            // Closed until the cool-down timer fires, so the release that ended this carry is not
            // also taken as a click on the slot below.
            _canDrag = false;
            update();
            CanDragCooldown();
            return;
        }
        update();
        return;
    }
    if (e.itemID.empty()) {
        _isDragging = false;
        _canDrag = false;
        update();
        CanDragCooldown();
    } else {
        _isDragging = true;
        auto host = _hostView.lock();
        loom::Vector2 touch = loom::ui::UIRoot::inst()->touchPosition(0);
        _dragPosition = host ? host->GlobalToLocal(touch) : touch;
        start();
    }
    // Lets the polling routine in NetworkStartDragAgain finish. The local branch returns earlier
    // and leaves this flag alone.
    _waitingNetworkUpdateDragItem = false;
}

// A release off any slot cancels the carry. Over a draggable slot, button 0 or a phone drops
// everything and button 1 drops a single item. Over a slot that is not draggable nothing is
// dropped and the carry goes on.
void InventorySystemUI::OnDragItemEnd(loom::ui::EventContext& e) {
    auto* m = manager();
    if (!m) return;
    UI_SlotButton* slot = _rollOverSlot;
    if (!slot) {
        m->CancelDragItem(true);
        return;
    }
    if (slot->IsDraggable()) {
        const int button = e.inputEvent.button;
        if (button == 0 || IsMobile()) {
            m->DropItem(slot->InventoryId(), slot->SlotIndex(), -1);
        } else if (button == -1) {
            m->CancelDragItem(true);
        } else if (button == 1) {
            m->DropItem(slot->InventoryId(), slot->SlotIndex(), 1);
        }
    }
    // The manager calls above can run handlers that clear the hovered slot, for example when a
    // popup closes; the icon is then not restarted.
    if (_rollOverSlot != slot) return;
    if (slot->IsNetworked()) {
        NetworkStartDragAgain();
    } else if (_isDragging) {
        // Items are still carried, for example 4 of 5 after a single drop. The release stopped the
        // icon's drag, so it has to be taken up again.
        StartDragAgain();
    }
}

// ---- routines across frames

void InventorySystemUI::StartDragAgain() {
    auto& timers = loom::ui::UIRoot::inst()->timers();
    _routines.push_back(timers.CallLater([this] {
        // Tested again when the timer fires, because the carry may have ended in the meantime.
        if (_isDragging) StartIconDrag();
    }));
}

// Blocks new gestures until a network update has been handled. It does not restart the icon
// itself: the update does that if items are still carried.
void InventorySystemUI::NetworkStartDragAgain() {
    _canDrag = false;
    _waitingNetworkUpdateDragItem = true;
    auto& timers = loom::ui::UIRoot::inst()->timers();
    // The callback must remove itself, but its id is known only once AddUpdate returns. The shared
    // pointer is captured first and filled afterwards.
    auto id = std::make_shared<loom::ui::TimerId>(0);
    *id = timers.AddUpdate([this, id](float) {
        if (_waitingNetworkUpdateDragItem) return;
        loom::ui::UIRoot::inst()->timers().Remove(*id);
        _canDrag = true;
    });
    _routines.push_back(*id);
}

void InventorySystemUI::CanDragCooldown() {
    auto& timers = loom::ui::UIRoot::inst()->timers();
    _routines.push_back(timers.CallLater([this] { _canDrag = true; }));
}

void InventorySystemUI::StopRoutines() {
    // The UI root may already be gone at shutdown, so it is looked up without assuming that it
    // exists. Ids of routines that have already run are still in the list and are passed to Remove
    // too.
    if (auto* root = loom::ui::UIRoot::instOrNull())
        for (auto id : _routines) root->timers().Remove(id);
    _routines.clear();
}

// ---- views

void InventorySystemUI::SetupInventorySystemUI(loom::ui::UIComponent* hostView) {
    // The icon is built once; later calls change only the host view. If creation failed, or after
    // Reset, the next call tries again.
    if (!_dragItem) {
        // The package has to be loaded before an instance of its component can be made.
        if (!loom::ui::UIPackage::GetByName("Backpack")) PackageManager::AddUIPackage("Backpack");
        _dragItem = Backpack::UI_DragItem::CreateInstance();
        if (_dragItem) {
            _dragIcon = std::make_unique<UI_DragItem>(_dragItem.get());
            _dragIcon->Init();
            _dragItem->onDragEnd.Add([this](loom::ui::EventContext& e) { OnDragItemEnd(e); });
        } else {
            loom::Log::Error("InventorySystemUI: the drag icon could not be made");
        }
    }
    // Held weakly, so the binder does not keep a closed view alive. Users lock it and handle null.
    _hostView = hostView ? hostView->weak_from_this() : std::weak_ptr<loom::ui::UIObject>();
}

void InventorySystemUI::RegisterPopupView(loom::ui::UIComponent* popupView) {
    _popupView = popupView ? popupView->weak_from_this() : std::weak_ptr<loom::ui::UIObject>();
    if (popupView && _dragItem) {
        // The icon moves into the popup so that it is drawn with the popup's content;
        // UnregisterPopupView hands it back to the host.
        _dragItem->RemoveFromParent();
        popupView->AddChild(_dragItem);
    }
}

void InventorySystemUI::UnregisterPopupView(loom::ui::UIComponent*,
                                            const std::vector<std::string>& inventoryIds) {
    // Cancelled while the lists are still bound, so slot updates sent during the cancel can still
    // reach their buttons.
    if (auto* m = manager(); m && m->IsDraggingItem()) m->CancelDragItem(true);
    if (_dragItem) {
        _dragItem->RemoveFromParent();
        // If the host view is gone, the icon is left without a parent until the next
        // RegisterPopupView.
        if (auto host = std::dynamic_pointer_cast<loom::ui::UIComponent>(_hostView.lock()))
            host->AddChild(_dragItem);
    }
    _rollOverSlot = nullptr;
    for (auto& id : inventoryIds) _inventoryUIData.erase(id);
}

// Drops bindings and the drag icon but keeps subscriptions, click handlers and slot objects.
// SetupInventorySystemUI and the list registrations must run again before the next drag.
void InventorySystemUI::Reset() {
    _inventoryUIData.clear();
    _rollOverSlot = nullptr;
    if (auto* m = manager(); m && m->IsDraggingItem()) {
        m->CancelDragItem(false);
        // No drag update follows a silent cancel, so the carry ends here.
        _isDragging = false;
    }
    if (_dragItem) {
        _dragItem->onDragEnd.Clear();
        _dragItem->Dispose();
        _dragItem.reset();
    }
    // The wrapper holds a raw pointer to the view released above, so the two have to go together.
    _dragIcon.reset();
}

// Stores a factory and creates nothing itself; the binder's constructor, and with it the hub
// subscriptions, runs when the factory is called.
void InstallInventorySystemUI() {
    UIService::SetInventorySystemUIFactory([] { return std::make_unique<InventorySystemUI>(); });
}

}  // namespace Quillmoor::InventoryUI
