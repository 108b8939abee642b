#pragma once
// The restore-fuel panel of the use-item popup: refill energy with owned
// fuel items, with the premium currency (six purchases a UTC day at the
// game configuration's prices) or after a rewarded advert; and the small
// item icon that shows an item with its amount and its tooltip while held.
//
// The backend decides every spend: the panel shows what the answers say,
// keeps one request in flight, and after a failed or lost answer reads the
// player's items again before it sends another.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "core/ui/EViewLogicID.h"
#include "platform/engine/Task.h"

namespace loom::ui {
class UIObject;
}
namespace loom::ads {
struct Reward;
}

namespace Quillmoor {

class ItemDataSO;
class ItemStack;
class IViewLogic;
namespace UseItemPopup {
class UI_RestoreFuelPanel;
class UI_ItemIcon;
class UI_EnergyButton;
}  // namespace UseItemPopup
namespace Loadout {
class UI_ItemTooltipV2;
}

namespace InventoryUI {

class UI_ItemIcon {
public:
    explicit UI_ItemIcon(UseItemPopup::UI_ItemIcon* ui);
    ~UI_ItemIcon();
    void Init(EViewLogicID viewLogicID, const ItemDataSO* itemData, const std::string& amountText);
    void OnToolTipTriggerBegin();
    void OnToolTipTriggerEnd();

private:
    UseItemPopup::UI_ItemIcon* ui_;
    std::shared_ptr<loom::ui::UIObject> _tooltipObject;
    std::unique_ptr<Loadout::UI_ItemTooltipV2> _itemTooltip;
    const ItemDataSO* _itemData = nullptr;
};

class UI_RestoreFuelPanel {
public:
    static constexpr int32_t MAX_ENERGY_PURCHASE_COUNT_PER_DAY = 6;
    static constexpr int32_t FUEL_RESTORE_AMOUNT = 60;
    static constexpr const char* FuelItemId = "FUEL_001";

    using OnAdReward = std::function<void(const loom::ads::Reward&)>;
    // Shows a rewarded advert; the shop's advert manager unless a test sets it.
    static inline std::function<void(AdRewardType, OnAdReward)> showRewardedAd;
    // Today's key of the purchase record: the UTC date as "dd/MM/yyyy".
    static std::string Today();

    explicit UI_RestoreFuelPanel(UseItemPopup::UI_RestoreFuelPanel* ui);
    ~UI_RestoreFuelPanel();

    // `loading` is the popup's cover; the close button closes `viewLogic`.
    void Setup(IViewLogic* viewLogic, loom::ui::UIObject* loading, const ItemDataSO* itemData);
    // Ends what Setup subscribed; the popup calls it however it closes.
    void Release();

    void IncreaseAmountButtonOnClick() { ChangeAmount(1); }
    void DecreaseAmountButtonOnClick() { ChangeAmount(-1); }
    loom::Task<void> UseFuelButtonOnClick();
    loom::Task<void> BuyButtonOnClick();
    void WatchAdButtonOnClick();
    void UpdateOwnedFuelAmount();
    void EnableUseFuelButton(bool enable);
    void EnableBuyButton(bool enable);
    void CheckWatchAdCondition();

    int32_t amount() const { return _amount; }
    bool busy() const { return _busy; }

private:
    void ChangeAmount(int32_t delta);
    void ShowAmount();
    // The remaining count and the buy button from a day's purchase count.
    void ShowPurchases(int32_t count);
    void SetLoading(bool visible);
    // After a failed or lost answer: the items are read again, since the
    // backend may have applied the spend.
    loom::Task<void> Refetch();

    UseItemPopup::UI_RestoreFuelPanel* ui_;
    std::unique_ptr<UI_ItemIcon> _itemIcon;
    IViewLogic* _viewLogic = nullptr;
    loom::ui::UIObject* _loading = nullptr;
    int32_t _amount = 0;
    std::shared_ptr<ItemStack> fuelItemStack;
    std::optional<SubscriptionToken> _closeLoadingListener;
    bool _busy = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace InventoryUI
}  // namespace Quillmoor
