/*
 * Fills a generated pack view from store and pack data, and ends the offer by one of three routes:
 * a purchase success, a `CloseShopLoadingViewEvent` or the back button. `Show` stores the
 * callbacks, subscribes, binds the buttons and starts the countdown. All three routes run `Exit`,
 * while success and back also go on to `Reset` and `Dispose`. Flags keep the exit callback to one
 * run per `Show` and the view's disposal to one run. The pack, its save entry and the loading
 * overlay are held as plain pointers, so they must live as long as the popup uses them.
 */
#include "ui/shop/StarterPackPopup.h"

#include "backend/facade/PopupText.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/DefinitionLookup.h"
#include "core/data/GearDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/util/CoroutineHelper.h"
#include "generated/ui/ShopPack.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Wait.h"
#include "shop/store/IAPManager.h"
#include "shop/store/IAPPackManager.h"

namespace Quillmoor {

namespace {

constexpr loom::Color kHeaderYellow{251 / 255.0f, 250 / 255.0f, 104 / 255.0f, 1.0f};

std::string IconOfItem(const std::string& id) {
    auto* data = DataManager::Instance();
    const ItemDataSO* item = data ? data->FindItemByID(id, ItemReferenceType::OTHER) : nullptr;
    return item ? item->_displayIcon.key() : std::string();
}

// Accepts text that is one whole number: "51" gives 51, while "51x" stops after two of three
// characters and gives nothing. Empty text and numbers too large for an int make `stoi` throw,
// which ends the same way.
std::optional<int32_t> IntegerOf(const std::string& text) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

UI_StarterPack::UI_StarterPack(std::shared_ptr<ShopPack::UI_StarterPack> view, IMessageHub* hub)
    : view_(std::move(view)), hub_(hub) {
    // Comparing addresses tells the device's hub from one that belongs to someone else. For the
    // device's hub, the handle to its owner lets `Reset` notice that the hub has gone; with
    // another hub, `Reset` goes straight to unsubscribing.
    auto* owner = MessageHubSingleton::Instance();
    ownedHub_ = owner && hub && &owner->GetMessageHub() == hub;
    if (ownedHub_) hubOwner_ = owner;
}

UI_StarterPack::~UI_StarterPack() {
    // Stops the timer and the subscriptions, whose callbacks hold `this`. The exit callback is not
    // run and the view is not disposed here.
    Reset();
}

void UI_StarterPack::Show(const IAPPackSO& pack, IAPPackSaveDetail& entry,
                          std::function<void(IAPPackSaveDetail&)> onPackPurchased,
                          std::function<void()> onExit, loom::ui::UIObject* loading) {
    _packSO = &pack;
    _packSaveDetail = &entry;
    _onPackPurchased = std::move(onPackPurchased);
    _starterPackOnExit = std::move(onExit);
    _loading = loading;
    exited_ = false;
    if (hub_) {
        // Leaves the view, its buttons and the countdown in place. A later click on the back
        // button finds `exited_` set, so the exit callback does not run twice.
        _tokenList.push_back(hub_->Subscribe<CloseShopLoadingViewEvent>([this] {
            if (_loading) _loading->SetVisible(false);
            Exit();
            if (hub_) hub_->Unsubscribe(_tokenList);
        }));
        _tokenList.push_back(hub_->Subscribe<PurchaseSuccessful>([this] { OnPurchaseSucceeded(); }));
    }
    if (!view_) return;
    if (auto* title = view_->m_Title) {
        loom::ui::TextFormat format = title->textFormat();
        if (const auto* font =
                Localization::LocalizationManager::GetFontAsset(Localization::FontType::ShopPackHeader))
            format.font = font->SourceFontName();
        format.gradient = std::array<loom::Color, 4>{kHeaderYellow, loom::Color::white(), kHeaderYellow,
                                                     loom::Color::white()};
        title->SetTextFormat(format);
        title->SetText(pack.PackTitle());
    }
    if (auto* manager = IAPManager::Instance()) {
        if (auto product = manager->GetProductInfo(pack.ProductID())) SetupStarterPackInfo(*product);
    }
    if (view_->m_PackIcon) view_->m_PackIcon->SetURL(pack.LargeIcon().key());
    if (view_->m_PackIconTitle) view_->m_PackIconTitle->SetText(pack.PackLargeIconMessage());
    if (view_->m_SaleText) view_->m_SaleText->SetText(pack.PackDiscountText());
    if (view_->m_BackButton) view_->m_BackButton->onClick.Add([this] { BackButtonOnClick(); });
    if (view_->m_BuyButton) view_->m_BuyButton->onClick.Add([this] { BuyButtonOnClick(); });
    // An end of -1 means no time limit: a dash is shown and no timer starts. Without a coroutine
    // helper the time is written once and does not count down.
    if (entry.PackEndTimestamp == -1) {
        if (view_->m_RemainingTime) view_->m_RemainingTime->SetText("-");
    } else if (CoroutineHelper::Instance()) {
        _timer = CoroutineHelper::HelpStartCoroutine(TimerLoop());
    } else {
        UpdateRemainingTime();
    }
}

void UI_StarterPack::SetupStarterPackInfo(const loom::store::Product& product) {
    std::string payouts;
    for (const auto& p : product.definition.payouts)
        payouts +=
            (payouts.empty() ? "" : ", ") + p.subtype + " " + loom::Format("{0}", p.quantity) + " " + p.data;
    Logger::Log(loom::Format("Contain Product {0} ", payouts), ELogCategory::IAP);
    auto* list = view_ ? view_->m_Rewards : nullptr;
    for (const auto& payout : product.definition.payouts) {
        // Checked before a row is taken from the pool, so a payout of another subtype leaves no
        // blank row.
        const bool known = payout.subtype == "Pull" || payout.subtype == "Character" ||
                           payout.subtype == "Weapon" || payout.subtype == "SableGamma";
        if (!known || !list) continue;
        auto* item = dynamic_cast<ShopPack::UI_StarterPackItem*>(list->AddItemFromPool());
        if (!item) continue;
        if (item->m_quantity) item->m_quantity->SetText(loom::Format("{0}", payout.quantity));
        std::string icon;
        if (payout.subtype == "Pull") {
            if (item->m_Type) item->m_Type->SetSelectedPage("Item");
            icon = IconOfItem(payout.data);
        } else if (payout.subtype == "Character") {
            if (item->m_Type) item->m_Type->SetSelectedPage("Character");
            auto id = IntegerOf(payout.data);
            if (const CatCharacterSO* cat = id ? DefinitionLookup::Cat(*id) : nullptr) {
                // The enum's value is the page index, so the order of `ERarity` has to match the
                // pages of the rarity controller.
                if (item->m_Rarity) item->m_Rarity->SetSelectedIndex(static_cast<int>(cat->Rarity()));
                icon = cat->_icon.key();
            }
        } else if (payout.subtype == "Weapon") {
            if (item->m_Type) item->m_Type->SetSelectedPage("Gear");
            auto id = IntegerOf(payout.data);
            if (const BaseWeaponSO* weapon = id ? DefinitionLookup::Weapon(*id) : nullptr) {
                // Keeps the index on pages 0 to 4: a rarity of 6 shows page 4, and -1 shows page
                // 0.
                if (item->m_Rarity) item->m_Rarity->SetSelectedIndex(std::clamp(weapon->rarity, 0, 4));
                icon = weapon->icon;
            }
        } else {
            icon = IconOfItem("SableGamma");
        }
        if (item->m_icon && !icon.empty()) item->m_icon->SetURL(icon);
    }
    if (view_ && view_->m_BuyButton) view_->m_BuyButton->SetTitle(product.metadata.localizedPriceString);
    if (auto* manager = IAPManager::Instance()) {
        // The original price is a product of its own, found by suffix: `pack_a` looks up
        // `pack_a.original`. Without one, the view's cost text is left as it was.
        if (auto original = manager->GetProductInfo(product.definition.id + ".original")) {
            Logger::LogWarning(
                "UI_StarterPack SetupStarterPackInfo: Found original price product with price " +
                    original->metadata.localizedPriceString,
                ELogCategory::IAP);
            if (view_ && view_->m_OringialCost)
                view_->m_OringialCost->SetText(original->metadata.localizedPriceString);
        }
    }
}

void UI_StarterPack::UpdateRemainingTime() {
    if (!_packSaveDetail || !view_ || !view_->m_RemainingTime) return;
    auto text = IAPPackManager::RemainingTimeText(_packSaveDetail->PackEndTimestamp, IAPPackManager::Now());
    if (text) view_->m_RemainingTime->SetText(*text);  // once passed, the last text stays
}

loom::Routine UI_StarterPack::TimerLoop() {
    // Has no end of its own and uses `this`, so `Reset` has to stop it before the popup goes.
    while (true) {
        UpdateRemainingTime();
        co_await loom::WaitForSecondsRealtime(1.0f);
    }
}

void UI_StarterPack::BuyButtonOnClick() {
    if (!_packSO || _packSO->ProductID().empty()) {
        Logger::LogError("IAP ID is null or empty.", ELogCategory::IAP);
        return;
    }
    const auto& ended = Maps::Models::GameContext::JustEnded();
    // Published before the purchase starts, so listeners hear of the click ahead of its outcome.
    // The flag needs a mission both completed and won.
    if (hub_)
        hub_->Publish(IAPPackPurchaseButtonClickedEvent{
            _packSO->ProductID(), ended.HasJustCompletedMission && ended.HasJustWinMission});
    if (auto* manager = IAPManager::Instance()) manager->PurchaseItem(_packSO->ProductID());
}

void UI_StarterPack::OnPurchaseSucceeded() {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(APIs::PopupText::Get("UseItemSuccessfulTitle"),
                      APIs::PopupText::Get("PendingPurchaseCompletedTitle"));
    GenericPopUpHelper::ShowPopup(popup);
    Exit();
    if (_onPackPurchased && _packSaveDetail) _onPackPurchased(*_packSaveDetail);
    Reset();
    Dispose();
}

void UI_StarterPack::BackButtonOnClick() {
    Exit();
    Reset();
    Dispose();
}

void UI_StarterPack::Exit() {
    // Once per Show: a second run would skip the start queue's next action.
    if (exited_) return;
    // Set before the call, so a callback that leads back here returns at once.
    exited_ = true;
    if (_starterPackOnExit) _starterPackOnExit();
}

void UI_StarterPack::Reset() {
    // An offer still held when the device shuts down outlives its hub: the
    // timer and the subscriptions went with it.
    if (ownedHub_ && !hubOwner_) {
        // `hub_` now points into a destroyed owner, so the tokens are dropped without calling it.
        _timer = {};
        _tokenList.clear();
        return;
    }
    if (_timer && CoroutineHelper::Instance()) CoroutineHelper::HelpStopCoroutine(_timer);
    // Handle and list are emptied, so a second `Reset`, as from the destructor after a close, has
    // nothing left to release.
    _timer = {};
    if (hub_) hub_->Unsubscribe(_tokenList);
    _tokenList.clear();
}

void UI_StarterPack::Dispose() {
    if (disposed_) return;
    // Nothing sets this back, so the view is disposed at most once, whichever close comes first.
    disposed_ = true;
    if (view_) view_->Dispose();
}

}  // namespace Quillmoor
