/*
 * Runs the panel where the player restores energy with owned fuel items, by spending gamma or by
 * watching an ad, and the item icon with its touch tooltip. Setup fills the labels, wires the
 * buttons and subscribes to the hub, so the buttons do nothing before it; Release undoes the
 * subscription. The use and buy paths share _busy, so one blocks the other while it waits, and
 * they share the loading overlay. After an answer they update the profile or inventory first and
 * then redraw labels and button states from that data. Async callbacks test a weak token before
 * touching the panel.
 */
#include "ui/inventory/RestoreFuelPanel.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "backend/facade/APIEnergy.h"
#include "backend/facade/APIManager.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/ViewLogic.h"
#include "generated/ui/Backpack.h"
#include "generated/ui/UseItemPopup.h"
#include "inventory/InventoryManager.h"
#include "platform/ads/Ads.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIText.h"
#include "shop/ads/GoogleMobileAdsManager.h"
#include "ui/loadout/BackpackTooltips.h"

namespace Quillmoor::InventoryUI {

namespace {
using loom::ui::nullsafe::SetText;

std::string PopupText(const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString("PopupText", key).value_or(key);
}

const APIGameConfigResponse* Config() {
    const auto& config = APIs::GameConfig::APIGameConfig.Get();
    return config ? &*config : nullptr;
}

// The price of the day's purchase number `n` (from 1), or none.
const APIRestoreEnergy* PriceEntry(int32_t n) {
    const auto* config = Config();
    if (!config || !config->energyRestoreDetails) return nullptr;
    // The table is keyed by the number as text: for n = 3 it looks up "3". No config, no table or
    // no such key gives null, which ShowPurchases turns into a disabled buy button.
    auto it = config->energyRestoreDetails->find(std::to_string(n));
    return it == config->energyRestoreDetails->end() ? nullptr : &it->second;
}

}  // namespace

// ---- item icon

UI_ItemIcon::UI_ItemIcon(UseItemPopup::UI_ItemIcon* ui) : ui_(ui) {}

UI_ItemIcon::~UI_ItemIcon() {
    if (_tooltipObject) _tooltipObject->Dispose();
}

void UI_ItemIcon::Init(EViewLogicID viewLogicID, const ItemDataSO* itemData, const std::string& amountText) {
    _itemData = itemData;
    if (!ui_) return;
    if (ui_->m_itemicon) ui_->m_itemicon->SetURL(itemData ? itemData->_displayIcon.key() : std::string());
    SetText(ui_->m_amount, amountText);
    if (auto* trigger = ui_->m_TooltipTrigger) {
        trigger->onTouchBegin.Set([this](loom::ui::EventContext& e) {
            e.CaptureTouch();
            OnToolTipTriggerBegin();
        });
        trigger->onTouchEnd.Set([this](loom::ui::EventContext& e) {
            e.CaptureTouch();
            OnToolTipTriggerEnd();
        });
    }
    // One tooltip per icon, beside it on the icon's parent.
    if (!_tooltipObject) {
        auto tooltip = Backpack::UI_ItemTooltipV2::CreateInstance();
        if (tooltip) {
            _itemTooltip = std::make_unique<Loadout::UI_ItemTooltipV2>(tooltip.get());
            _itemTooltip->Init(viewLogicID);
            if (auto* parent = ui_->parent()) parent->AddChild(tooltip);
            _tooltipObject = tooltip;
        }
    }
}

void UI_ItemIcon::OnToolTipTriggerBegin() {
    loom::Log::Warning("UI_ItemIcon: OnToolTipTriggerBegin");
    if (_itemTooltip && _itemData) _itemTooltip->Show(*_itemData);
}

void UI_ItemIcon::OnToolTipTriggerEnd() {
    loom::Log::Warning("UI_ItemIcon: OnToolTipTriggerEnd");
    if (_itemTooltip) _itemTooltip->Hide();
}

// ---- restore-fuel panel

std::string UI_RestoreFuelPanel::Today() {
    // The day is taken in UTC, so the purchase count changes over at UTC midnight, not at local
    // midnight. tm_mon counts from 0 and tm_year from 1900, hence the two corrections below. The
    // result has the form day/month/year, zero-padded, and is the key into energyRestoreRecord.
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    return text;
}

UI_RestoreFuelPanel::UI_RestoreFuelPanel(UseItemPopup::UI_RestoreFuelPanel* ui) : ui_(ui) {
    if (ui_ && ui_->m_ItemIcon) _itemIcon = std::make_unique<UI_ItemIcon>(ui_->m_ItemIcon);
}

UI_RestoreFuelPanel::~UI_RestoreFuelPanel() {
    Release();
}

void UI_RestoreFuelPanel::Release() {
    // Emptying the token makes repeated calls do nothing, which matters because the close button,
    // Setup and the destructor can call this in turn.
    if (_closeLoadingListener) {
        if (IMessageHub* hub = Hub()) hub->Unsubscribe(*_closeLoadingListener);
        _closeLoadingListener.reset();
    }
}

void UI_RestoreFuelPanel::SetLoading(bool visible) {
    if (_loading) _loading->SetVisible(visible);
}

void UI_RestoreFuelPanel::Setup(IViewLogic* viewLogic, loom::ui::UIObject* loading,
                                const ItemDataSO* itemData) {
    _viewLogic = viewLogic;
    _loading = loading;
    if (!ui_) return;
    if (_itemIcon)
        _itemIcon->Init(EViewLogicID::UseItemPopup, itemData, "+" + std::to_string(FUEL_RESTORE_AMOUNT));
    UpdateOwnedFuelAmount();
    _amount = 0;
    ShowAmount();

    // Without a signed-in profile, a record or an entry for today, the count stays 0 and the panel
    // prices the day's first purchase.
    const auto* profile = UserRuntimeData::SignedInProfile();
    int32_t count = 0;
    if (profile && profile->energyRestoreRecord) {
        auto it = profile->energyRestoreRecord->find(Today());
        if (it != profile->energyRestoreRecord->end()) count = it->second;
    }
    ShowPurchases(count);

    if (ui_->m_IncreaseAmountButton)
        ui_->m_IncreaseAmountButton->onClick.Set([this] { IncreaseAmountButtonOnClick(); });
    if (ui_->m_DecreaseAmountButton)
        ui_->m_DecreaseAmountButton->onClick.Set([this] { DecreaseAmountButtonOnClick(); });
    if (ui_->m_UseFuelButton)
        ui_->m_UseFuelButton->onClick.Set([this] {
            auto run = UseFuelButtonOnClick();
            (void)run;
        });
    if (ui_->m_BuyButton)
        ui_->m_BuyButton->onClick.Set([this] {
            auto run = BuyButtonOnClick();
            (void)run;
        });
    CheckWatchAdCondition();
    if (ui_->m_WatchAdButton) ui_->m_WatchAdButton->onClick.Set([this] { WatchAdButtonOnClick(); });
    if (ui_->m_CloseButton)
        ui_->m_CloseButton->onClick.Set([this] {
            Release();
            if (_viewLogic) _viewLogic->CallRemoveSelf();
        });
    // Drops the subscription of an earlier Setup before taking a new one, so that repeated calls
    // leave a single listener and its token is not overwritten.
    Release();
    if (IMessageHub* hub = Hub())
        _closeLoadingListener = hub->Subscribe<CloseAdLoadingViewEvent>([this] { SetLoading(false); });
}

void UI_RestoreFuelPanel::ShowPurchases(int32_t count) {
    SetText(ui_->m_PurchaseRemainCount,
            std::to_string(std::max(0, MAX_ENERGY_PURCHASE_COUNT_PER_DAY - count)));
    if (count >= MAX_ENERGY_PURCHASE_COUNT_PER_DAY) {
        EnableBuyButton(false);
        return;
    }
    // The count covers purchases already made today, so the next one is count + 1: after 2
    // purchases the price comes from entry "3".
    const auto* entry = PriceEntry(count + 1);
    if (ui_->m_BuyButton)
        SetText(ui_->m_BuyButton->m_Amount, entry ? std::to_string(entry->nGamma) : std::string());
    // Only with enough premium currency, whether or not the day has a record.
    const auto* profile = UserRuntimeData::SignedInProfile();
    EnableBuyButton(entry && profile && profile->GetTotalGamma() >= entry->nGamma);
}

void UI_RestoreFuelPanel::EnableUseFuelButton(bool enable) {
    if (!ui_ || !ui_->m_UseFuelButton) return;
    ui_->m_UseFuelButton->SetTouchable(enable);
    ui_->m_UseFuelButton->SetGrayed(!enable);
}

void UI_RestoreFuelPanel::EnableBuyButton(bool enable) {
    if (!ui_ || !ui_->m_BuyButton) return;
    ui_->m_BuyButton->SetTouchable(enable);
    ui_->m_BuyButton->SetGrayed(!enable);
}

void UI_RestoreFuelPanel::UpdateOwnedFuelAmount() {
    // Cleared first, so that when the item has been used up and left the manager's group, no old
    // stack is kept and the label shows 0.
    fuelItemStack.reset();
    if (auto* manager = Inventory::InventoryManager::Instance()) {
        for (const auto& [id, stack] : manager->UtilitiesResourceItems())
            if (id == FuelItemId) fuelItemStack = stack;
    }
    if (ui_) SetText(ui_->m_OwnedFuelAmount, std::to_string(fuelItemStack ? fuelItemStack->Amount() : 0));
}

void UI_RestoreFuelPanel::ChangeAmount(int32_t delta) {
    if (!fuelItemStack) return;
    // Keeps the choice between 0 and the owned count: with 5 owned, +1 at 5 stays 5, and -1 at 0
    // stays 0.
    _amount = std::clamp(_amount + delta, 0, fuelItemStack->Amount());
    ShowAmount();
}

void UI_RestoreFuelPanel::ShowAmount() {
    if (!ui_) return;
    SetText(ui_->m_RestoreAmount, std::to_string(_amount));
    if (ui_->m_UseFuelButton) SetText(ui_->m_UseFuelButton->m_Amount, std::to_string(_amount));
    EnableUseFuelButton(_amount > 0);
}

void UI_RestoreFuelPanel::CheckWatchAdCondition() {
    if (!ui_ || !ui_->m_WatchAdButton) return;
    const auto* config = Config();
    const auto* profile = UserRuntimeData::SignedInProfile();
    // Full means less than one point of room: at 100 of 100 the difference is 0 and the button is
    // disabled, at 99 it is 1 and the button stays enabled. With no config or no profile the
    // energy is not treated as full.
    const bool full = config && profile && config->maxEnergy - profile->energy < 1;
    ui_->m_WatchAdButton->SetGrayed(full);
    ui_->m_WatchAdButton->SetTouchable(!full);
}

loom::Task<void> UI_RestoreFuelPanel::Refetch() {
    // Used after a request that gave no answer, when the local inventory may no longer match the
    // backend; without user data it finishes at once.
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return;
    auto refresh = data->playerInventoryData.FetchInventoryDataAsync(
        {InventoryType::character, InventoryType::gear, InventoryType::resource_inventories});
    co_await refresh;
}

loom::Task<void> UI_RestoreFuelPanel::UseFuelButtonOnClick() {
    if (_busy || _amount <= 0) co_return;
    // Taken before the first await so that a second tap, or a tap on buy, finds it set and
    // returns.
    _busy = true;
    std::weak_ptr<bool> alive = alive_;
    SetLoading(true);
    auto call = APIs::APIEnergy::FetchRestoreEnergyWithItem(_amount);
    auto answer = co_await call;
    // From here on the panel may be gone, so the coroutine leaves without touching _busy or the
    // overlay.
    if (alive.expired()) co_return;
    if (answer) {
        GenericPopUpHelper::ShowToast(PopupText("DeliveredFuelContent"), ToastPosition::Top);
        if (auto* profile = UserRuntimeData::SignedInProfile()) profile->SetEnergy(answer->newEnergy);
        if (auto* manager = Inventory::InventoryManager::Instance())
            manager->UpdateResourceInventories(answer->resourceInventories);
        // UpdateOwnedFuelAmount reads the manager, so it must follow the inventory update. With 5
        // owned and 3 used, 2 are left and the choice drops from 3 to 2.
        UpdateOwnedFuelAmount();
        // The chosen amount cannot exceed what is left.
        _amount = std::min(_amount, fuelItemStack ? fuelItemStack->Amount() : 0);
        ShowAmount();
    } else {
        auto refresh = Refetch();
        co_await refresh;
        if (alive.expired()) co_return;
        UpdateOwnedFuelAmount();
        _amount = std::min(_amount, fuelItemStack ? fuelItemStack->Amount() : 0);
        ShowAmount();
    }
    SetLoading(false);
    _busy = false;
}

loom::Task<void> UI_RestoreFuelPanel::BuyButtonOnClick() {
    if (_busy) co_return;
    _busy = true;
    std::weak_ptr<bool> alive = alive_;
    SetLoading(true);
    auto call = APIs::APIEnergy::FetchRestoreEnergyWithGamma();
    auto answer = co_await call;
    if (alive.expired()) co_return;
    if (answer) {
        GenericPopUpHelper::ShowToast(PopupText("DeliveredFuelContent"), ToastPosition::Top);
        auto* profile = UserRuntimeData::SignedInProfile();
        if (profile) {
            // ShowPurchases below compares the price with GetTotalGamma, so the spent amounts have
            // to be taken off the profile first.
            profile->ChangeFreeGamma(-answer->usedFreeGamma);
            profile->ChangePaidGamma(-answer->usedPaidGamma);
            profile->SetEnergy(answer->updatedEnergy);
        }
        const auto& record = answer->energyRestoreRecord;
        if (!record || record->empty()) {
            auto popup = std::make_shared<GenericPopupData>();
            popup->SetupPopup(APIs::APIManager::ErrorTitle(), APIs::APIManager::DefaultErrorContent());
            GenericPopUpHelper::ShowPopup(popup);
        } else {
            // Today's entry when the answer has one, else its first.
            auto it = record->find(Today());
            if (it == record->end()) it = record->begin();
            if (profile) profile->UpdateEnergyRestoreRecord(it->first, it->second);
            // A fallback entry for another day says nothing about today, so its number is stored
            // under its own date while the panel counts 0 purchases today.
            ShowPurchases(it->first == Today() ? it->second : 0);
        }
        CheckWatchAdCondition();
    } else {
        auto refresh = Refetch();
        co_await refresh;
        if (alive.expired()) co_return;
    }
    SetLoading(false);
    _busy = false;
}

void UI_RestoreFuelPanel::WatchAdButtonOnClick() {
    if (IMessageHub* hub = Hub()) hub->Publish(RefillEnergyWatchAdButtonEvent{});
    // The overlay is taken down by the reward callback or by the CloseAdLoadingViewEvent
    // subscribed in Setup; without a reward it is up to that event.
    SetLoading(true);
    std::weak_ptr<bool> alive = alive_;
    auto onReward = [this, alive](const loom::ads::Reward& reward) {
        if (alive.expired()) return;
        loom::Log::Info("WatchAdButtonOnClick.OnAdFinish " + reward.Type);
        CheckWatchAdCondition();
        SetLoading(false);
    };
    // The showRewardedAd hook, when set, replaces the Google ads call; both get the same callback.
    if (showRewardedAd) {
        showRewardedAd(AdRewardType::AdEnergyRefill, onReward);
    } else {
        GoogleMobileAdsManager::ShowRewardedAd(AdRewardType::AdEnergyRefill, onReward);
    }
}

}  // namespace Quillmoor::InventoryUI
