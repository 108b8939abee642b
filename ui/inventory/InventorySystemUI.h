#pragma once
// The one binder between the inventory manager's slot inventories and the
// slot lists on screen: it fills the bound lists from the manager's pages,
// turns clicks, right-clicks, drags and releases on their slots into
// inventory operations, and keeps one floating drag icon on the pointer
// while items are carried.
//
// A gesture is taken only while idle: not carrying, and not in the frame
// after a carry ended or while a networked slot's answer is awaited.
//
// Main thread only; hub delivery is synchronous, so a pick-up or drop has
// updated the carry state by the time the manager's call returns.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ItemDefinitions.h"
#include "core/hub/SubscriptionToken.h"
#include "core/ui/UIService.h"
#include "inventory/InventoryEvents.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/UIWidgets.h"

namespace loom::ui {
class UIButton;
class UIComponent;
class UIObject;
class EventContext;
}  // namespace loom::ui
namespace loom::render {
class Sprite;
}

namespace Quillmoor {

namespace Backpack {
class UI_InventoryList;
class UI_DragItem;
}  // namespace Backpack
namespace Inventory {
class InventoryManager;
}
struct UpdateDragItemEvent;
struct UpdateInventoryIdInUIEvent;

enum class ListAlignType { Left = 0, Center = 1, Right = 2 };

// How one bound list and its slots look and behave.
struct ListStyle {
    loom::ui::ListSelectionMode SelectionMode = loom::ui::ListSelectionMode::Single;
    ListAlignType AlignType = ListAlignType::Center;
    float SlotAlpha = 1.0f;
    bool IsSlotDraggable = true;
};

// Asks the bound slot to play its cannot-use animation.
struct ShowCannotUseItemEvent {
    QM_EVENT(ShowCannotUseItemEvent);
    std::string inventoryId;
    int32_t index = 0;
    ShowCannotUseItemEvent() = default;
    ShowCannotUseItemEvent(std::string id, int32_t i) : inventoryId(std::move(id)), index(i) {}
};

namespace Inventory::Models {

// One slot button on screen.
class IItemSlot {
public:
    virtual ~IItemSlot() = default;
    virtual const std::string& InventoryId() const = 0;
    virtual int32_t SlotIndex() const = 0;
    virtual bool IsNetworked() const = 0;
    virtual bool IsDraggable() const = 0;
    virtual const StackSlot& ItemStack() const = 0;
    virtual void InitItemSlot(const std::string& inventoryId, int32_t slotIndex, bool isNetworked,
                              const ListStyle& slotStyle, const StackSlot& itemStack) = 0;
    virtual void UpdateContent(const StackSlot& itemStack) = 0;
    virtual void UpdateSlotAlpha(float alpha) = 0;
};

}  // namespace Inventory::Models

namespace InventoryUI {

using Inventory::Models::IItemSlot;

// The slot button of the "Backpack" package: an icon, an amount, the
// toolbar's hotkey and the cannot-use animation. The style group's children
// take the list's slot alpha; the content group is what a carried slot hides.
class UI_SlotButton : public IItemSlot {
public:
    explicit UI_SlotButton(loom::ui::UIButton* button) : button_(button) {}
    // The slot kind the button's package component is (slot, cool-down or
    // crafting button).
    static std::unique_ptr<UI_SlotButton> For(loom::ui::UIButton* button);
    const std::string& InventoryId() const override { return inventoryId_; }
    int32_t SlotIndex() const override { return slotIndex_; }
    bool IsNetworked() const override { return isNetworked_; }
    bool IsDraggable() const override { return isDraggable_; }
    const StackSlot& ItemStack() const override { return stack_; }
    void InitItemSlot(const std::string& inventoryId, int32_t slotIndex, bool isNetworked,
                      const ListStyle& slotStyle, const StackSlot& itemStack) override;
    void UpdateContent(const StackSlot& itemStack) override;
    void UpdateSlotAlpha(float alpha) override;
    void ToggleContentVisibility(bool isVisible);
    void SetDraggable(bool draggable) { isDraggable_ = draggable; }
    void PlayCannotUse();
    loom::ui::UIButton* button() const { return button_; }

protected:
    void Store(const std::string& inventoryId, int32_t slotIndex, bool isNetworked);
    void ShowIcon(const ItemDataSO* item);
    void ShowAmount(const std::string& text);
    // Whether a new stack's item may replace the picture shown.
    bool IsOtherItem(const StackSlot& itemStack) const;

    loom::ui::UIButton* button_;
    std::string inventoryId_;
    int32_t slotIndex_ = 0;
    bool isNetworked_ = false;
    bool isDraggable_ = true;
    StackSlot stack_;
};

// A slot with a cool-down timer: an item without a picture shows none.
class UI_CDButton final : public UI_SlotButton {
public:
    using UI_SlotButton::UI_SlotButton;
    void UpdateContent(const StackSlot& itemStack) override;
};

// A crafting recipe slot: it keeps recipe stacks only, and a recipe that
// cannot be crafted (amount 0) greys the whole button.
class UI_CraftButton final : public UI_SlotButton {
public:
    using UI_SlotButton::UI_SlotButton;
    void InitItemSlot(const std::string& inventoryId, int32_t slotIndex, bool isNetworked,
                      const ListStyle& slotStyle, const StackSlot& itemStack) override;
    void UpdateContent(const StackSlot& itemStack) override;

private:
    void Grey(const StackSlot& recipe);
};

// The icon that follows the pointer while a stack is carried; touches pass
// through it to the slots below.
class UI_DragItem {
public:
    explicit UI_DragItem(Backpack::UI_DragItem* view) : _view(view) {}
    void Init();
    void StartDragging(loom::Vector2 position, const std::string& itemID,
                       const loom::render::Sprite* displayIcon, const std::string& displayAmount);
    // An empty id ends the drag and hides the icon.
    void UpdateItem(const std::string& itemID, const loom::render::Sprite* displayIcon,
                    const std::string& displayAmount);
    // Takes the pointer again after a drop that left items carried.
    void DragAgain();
    const std::string& itemID() const { return _itemID; }

private:
    void ShowIcon(const loom::render::Sprite* displayIcon);
    Backpack::UI_DragItem* _view;
    std::string _itemID;
};

struct InventoryUIList {
    loom::ui::UIList* List = nullptr;
    ListStyle Style;
};

class InventorySystemUI final : public ::Quillmoor::InventorySystemUI {
public:
    static constexpr int32_t COLUMN_COUNT = 8;

    InventorySystemUI();
    ~InventorySystemUI() override;

    void SetupInventorySystemUI(loom::ui::UIComponent* hostView) override;
    void RegisterPopupView(loom::ui::UIComponent* popupView) override;
    void UnregisterPopupView(loom::ui::UIComponent* popupView, const std::vector<std::string>& inventoryIds);
    void RegisterInventoryList_InventoryList(const std::string& inventoryId,
                                             Backpack::UI_InventoryList* uiInventoryList,
                                             const std::string& itemUrl, const ListStyle* listStyle);
    void RegisterInventoryList(const std::string& inventoryId, loom::ui::UIList* list,
                               const std::string& itemUrl, const ListStyle* listStyle);
    void RequestData();
    // Fills a bound list from a slot inventory the manager does not publish
    // (the crafting recipes).
    void FillList(const std::string& inventoryId, const InventoryList& inventoryList);
    // A click on a slot of `inventoryId` runs `handler` (slot index, shift
    // held) instead of selecting the slot; none removes it.
    void SetSlotClickHandler(const std::string& inventoryId, std::function<void(int32_t, bool)> handler);
    void UpdateInventoryIdInUIEvent(const std::map<std::string, std::string>& oldToNewInventoryIds);
    // Unbinds `inventoryId` only while it is bound to `list`: a screen that
    // goes away takes its own lists with it and leaves another screen's
    // binding of the same id alone. The drag icon stays where it is.
    void UnbindList(const std::string& inventoryId, const loom::ui::UIList* list);
    void Reset() override;

    // State, for the screens and tests.
    bool isDragging() const { return _isDragging; }
    bool canDrag() const { return _canDrag; }
    bool isBound(const std::string& inventoryId) const { return _inventoryUIData.count(inventoryId) > 0; }
    loom::ui::UIList* boundList(const std::string& inventoryId) const;
    loom::ui::UIComponent* dragItem() const;
    // The slot of a button of a bound list, or null.
    UI_SlotButton* SlotOf(loom::ui::UIObject* button) const;

    // The drag icon's release (public: the icon's drag-end handler).
    void OnDragItemEnd(loom::ui::EventContext& e);

private:
    void OnUIPageUpdateEvent(const UIPageUpdateEvent& e);
    void UpdateListContent(const std::string& inventoryId, const InventoryList& inventoryList);
    UI_SlotButton* AddSlotToListAndInitButtonCallbacks(InventoryUIList& uiList, bool isDraggable);
    void OnUpdateDragItemEvent(const UpdateDragItemEvent& e);
    void OnClickSlot(UI_SlotButton* slot, loom::ui::EventContext& e);
    void OnRightClickSlot(UI_SlotButton* slot, loom::ui::EventContext& e);
    void OnDragStartSlot(UI_SlotButton* slot, loom::ui::EventContext& e);
    void DragItemStart(UI_SlotButton* slot, loom::Vector2 position, float pickUpFactor);
    bool Accepted() const { return !_isDragging && _canDrag; }
    void StartDragAgain();
    void NetworkStartDragAgain();
    void CanDragCooldown();
    void StartIconDrag();
    void StopRoutines();
    UI_SlotButton* SlotAt(const std::string& inventoryId, int32_t index) const;

    Inventory::InventoryManager* manager() const;
    std::weak_ptr<loom::ui::UIObject> _hostView;
    std::weak_ptr<loom::ui::UIObject> _popupView;
    std::map<std::string, InventoryUIList> _inventoryUIData;
    TokenList _tokenList;
    bool _isDragging = false;
    bool _dragAll = false;
    bool _canDrag = true;
    bool _waitingNetworkUpdateDragItem = false;
    loom::Vector2 _dragPosition;
    std::shared_ptr<Backpack::UI_DragItem> _dragItem;
    std::unique_ptr<UI_DragItem> _dragIcon;
    UI_SlotButton* _rollOverSlot = nullptr;
    // The slots of every button a bound list took from its pool.
    std::map<const loom::ui::UIObject*, std::unique_ptr<UI_SlotButton>> _slots;
    std::vector<uint64_t> _routines;
    std::map<std::string, std::function<void(int32_t, bool)>> _clickHandlers;
};

// Makes the binder above the one the screen registry creates.
void InstallInventorySystemUI();

}  // namespace InventoryUI
}  // namespace Quillmoor
