#pragma once
// The companion screen the incubator opens on its toggle: the player's
// companions, the selected one's level and experience, four food slots fed
// to it through the backend, and the equip button that spawns the chosen
// companion at the player's side.
//
// One feeding is in flight at a time, also across closing and reopening (the
// logic object keeps the flag for the run). A failed feeding gives the
// screen back: the flag clears, the loading state goes and the button is
// judged again, so the player can retry.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/records/APIProfile.h"
#include "core/hub/EventType.h"
#include "core/ui/UIService.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

namespace loom::ui {
class UIList;
class UIObject;
}  // namespace loom::ui
namespace Quillmoor::Inventory {
class InventoryManager;
}
namespace Quillmoor::Home {
class Incubator;
}
namespace Quillmoor::SableBeans {
class UI_SableBeansView;
}

namespace Quillmoor {

class ItemStack;
struct UIPageUpdateEvent;
struct ResponseUIToggleEvent;

struct FeedSuccessEvent {
    QM_EVENT(FeedSuccessEvent);
    FeedSableBeanResponse NewSableBean;
};
// A feeding call ended without an answer (its error popup is shown).
struct FeedFailedEvent {
    QM_EVENT(FeedFailedEvent);
};

class SableBeansLogic final : public SystemLogic {
public:
    SableBeansLogic(UserRuntimeData* data, IMessageHub* hub) : SystemLogic(data, hub) {}

    std::string photonAmount;
    int32_t SableBeanViewSelectedNFTIndex = 0;
    bool isCallingAPI = false;

    // The profile's companions (empty without runtime data).
    const std::vector<APINFT>& SableBeanNFTs() const;
    int32_t EquippedNFTIndex() const;
    void SetEquippedNFTIndex(int32_t index);

    // Starts the feeding of the selected companion and returns at once;
    // refused while one is in flight.
    void CallFeedAPI();

private:
    loom::Task<void> FeedAsync();
};

class SableBeansViewLogic final : public ViewLogic {
public:
    static constexpr int32_t DEFAULT_SLOT = 4;

    explicit SableBeansViewLogic(const ScreenInputs& in);
    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    void EnableFeedEvolveButton(bool enable);
    void BackButtonOnClick();

    int32_t currentLevel() const { return _currentLevel; }
    const std::vector<std::shared_ptr<ItemStack>>& foodSlots() const { return tempItemStacks; }

private:
    void SetupSableBeans();
    void UpdateSableBeanExpUI(const APINFT& apiNft, bool isUpdatedByFeeding);
    void OnUIPageUpdateEvent(const UIPageUpdateEvent& e);
    void UpdateFoodSlotUI();
    void OnFilledSlotClick(loom::ui::UIObject* slot);
    void OnEmptySlotClick(loom::ui::UIObject* slot);
    void FeedEvolveButtonOnClick();
    void OnFeedSuccessEvent(const FeedSuccessEvent& e);
    void OnFeedFailedEvent();
    void SableBeanOptionOnClick(int32_t index);
    void EquipButtonOnClick();
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    // The feed button is usable when a filled slot with items is selected.
    void RecheckFeedButton();
    void SetEquipState(int index);
    void SetLoading(bool loading);
    loom::ui::UIList* SlotList() const;
    static std::string AmountText(loom::ui::UIObject* slot);

    std::shared_ptr<SableBeansLogic> _logic;
    Inventory::InventoryManager* inventoryManager = nullptr;
    // Held weakly: the scene may end while the screen is open.
    loom::Handle<Home::Incubator> _incubator;
    std::shared_ptr<SableBeans::UI_SableBeansView> _view;
    int32_t cachedSelectedIndex = -1;
    int32_t _currentLevel = 0;
    std::vector<std::shared_ptr<ItemStack>> tempItemStacks;
    // Which handler each slot has (one per slot): 0 none, 1 filled, 2 empty.
    std::vector<int> _slotHandlers;
};

void RegisterSableBeansScreen();

}  // namespace Quillmoor
