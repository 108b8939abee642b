#pragma once
// The shop screen of the home space, opened through the `Shop` toggle: the
// first-time packs, the daily shop bought with in-game currency through the
// backend, the premium-currency packs and the one-time bundles bought through
// the store purchase flow, the purchase result panel and the balances. A
// release build has no store, so the shop shows only its fixed error popup.
//
// Main thread only; its backend steps resume on the main thread.

#include <memory>
#include <vector>

#include "backend/facade/APIShop.h"
#include "core/ui/ViewLogic.h"
#include "platform/engine/Task.h"
#include "platform/tween/Tween.h"
#include "shop/store/ShopLogic.h"

namespace loom::ui {
class UIButton;
class UIObject;
}  // namespace loom::ui

namespace Quillmoor {

struct ScreenInputs;
struct ResponseUIToggleEvent;
struct PurchaseSuccessful;
class ItemDataSO;
namespace Shop {
class UI_ShopView;
class UI_LargeShopItem;
}  // namespace Shop

class ShopViewLogic : public ViewLogic {
public:
    explicit ShopViewLogic(const ScreenInputs& in);

    void CreatePopup(const ViewInfo* viewInfo) override;
    void OnBeforeRemove() override;

    loom::Task<void> UpdateShopView();
    loom::Task<bool> TrySetupDailyShopList();
    void UpdateDailyShopList();
    loom::Task<void> DailyShopBuyButtonOnClick(APIs::APIShop::APIPlayerShop::item item,
                                               loom::ui::UIObject* button, const ItemDataSO* itemData);
    void UpdateLimitedOfferList();
    void OnPurchaseSuccessful(const PurchaseSuccessful& e);
    void SetBalanceTexts();

    Shop::UI_ShopView* view() const { return _shopView.get(); }
    const std::vector<APIs::APIShop::APIPlayerShop::item>& dailyShopItemList() const {
        return _dailyShopItemList;
    }

private:
    bool Alive(uint64_t opening) const { return _shopView && opening == _opening; }
    void FillFeatured();
    void FillSableGamma();
    void FillLargeIcons(Shop::UI_LargeShopItem& item, const ShopProductData& offer);
    void RemoveSideButtonAndPage(int index);
    void Redirect(const ViewInfo& info);
    void OnResponseUIToggleEvent(const ResponseUIToggleEvent& e);
    void ShowLoading(bool visible);

    std::shared_ptr<ShopLogic> _logic;
    std::shared_ptr<Shop::UI_ShopView> _shopView;
    std::vector<APIs::APIShop::APIPlayerShop::item> _dailyShopItemList;
    loom::tween::Tween _resultPanelCall;
    bool _hasResultPanelCall = false;
    loom::tween::Tween _redirectCall;
    bool _hasRedirectCall = false;
    uint64_t _opening = 0;
};

void RegisterShopScreen();

}  // namespace Quillmoor
