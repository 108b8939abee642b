/*
 * Runs the shop screen: it fills the shop pages, starts purchases, shows their results and keeps
 * the balance texts current. Opening wires the message hub and buttons first, then fills the store
 * packs at once, while a coroutine fetches the daily items and rebuilds what depends on them.
 * Store packs are bought through IAPManager, whose outcome comes back as hub events; daily items
 * are bought by an awaited request in the click handler. Since the view can close during any wait,
 * code that resumes later compares a saved opening number with the current one before touching
 * widgets. A successful store purchase runs the same page update again.
 */
#include "ui/shop/ShopViewLogic.h"

#include <algorithm>

#include "backend/facade/APIManager.h"
#include "backend/facade/PopupText.h"
#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/DefinitionLookup.h"
#include "core/data/ItemDefinitions.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ButtonEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/localization/LocalizationManager.h"
#include "core/services/AudioService.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/UIService.h"
#include "core/ui/UIToggleMediator.h"
#include "core/ui/ViewHelper.h"
#include "generated/ui/Shop.h"
#include "inventory/InventoryManager.h"
#include "platform/engine/Format.h"
#include "platform/ui/Transition.h"
#include "shop/store/IAPManager.h"
#include "ui/loading/LoadingScreens.h"

namespace Quillmoor {

using namespace Quillmoor::Shop;
using ShopItem = APIs::APIShop::APIPlayerShop::item;

namespace {
using loom::ui::nullsafe::SetText;
using loom::ui::nullsafe::Show;

// Each string is both the name of a side button and the page name given to m_page, so the two must
// match the UI package. UpdateShopView walks this array from a fixed index 4, so a new entry must
// change that loop too.
constexpr const char* kPages[] = {"Featured", "Daily", "SableGamma", "LimitedOffer", "Monthly"};

std::string Quantity(double q) {
    return loom::Format("{0}", q);
}

// Null means no data manager or no such item. IconOf takes null and gives an empty string, so the
// two can be chained without a check between them.
const ItemDataSO* FindItem(const std::string& id, ItemReferenceType type) {
    auto* data = DataManager::Instance();
    return data ? data->FindItemByID(id, type) : nullptr;
}
std::string IconOf(const ItemDataSO* item) {
    return item ? item->_displayIcon.key() : std::string();
}

// A key with no translation is shown as it is, so a missing entry appears on screen as its raw key
// instead of a blank.
std::string ShopText(const std::string& key) {
    return Localization::LocalizationManager::GetLocaleString("ShopLocalization", key).value_or(key);
}

// Fires the object's own click handlers from code, so a redirect takes the same path as a tap.
// Null is ignored, which lets callers pass a child lookup straight in.
void Click(loom::ui::UIObject* object) {
    if (!object) return;
    loom::ui::EventContext context;
    context.sender = object;
    context.initiator = object;
    object->onClick.Call(context);
}

}  // namespace

// The cast logic may end up null here; CreatePopup builds a ShopLogic in that case before anything
// uses it.
ShopViewLogic::ShopViewLogic(const ScreenInputs& in)
    : ViewLogic(in.logic, in.hub, in.packageName, in.viewName, in.id), _logic(LogicAs<ShopLogic>(in.logic)) {}

void ShopViewLogic::CreatePopup(const ViewInfo* viewInfo) {
    // Made as a full view: the popup flag stays off although the shop opens as one.
    ViewLogic::CreateView(viewInfo);
    // Numbers this opening. Closing raises it again, so if opening leaves it at 5, closing makes
    // it 6 and work that saved 5 no longer matches when it resumes, even if the shop is open again
    // by then as 7.
    ++_opening;
    _shopView = RootAs<UI_ShopView>();
    // The handlers capture this, so the subscriptions kept in tokenList must end before this
    // object does.
    if (messageHub) {
        tokenList.push_back(messageHub->Subscribe<ResponseUIToggleEvent>(
            [this](const ResponseUIToggleEvent& e) { OnResponseUIToggleEvent(e); }));
        tokenList.push_back(messageHub->Subscribe<PurchaseSuccessful>(
            [this](const PurchaseSuccessful& e) { OnPurchaseSuccessful(e); }));
        // The overlay is a plain on/off state, not a counter: the first event that hides it wins,
        // even when another operation is still waiting.
        tokenList.push_back(messageHub->Subscribe<ProcessingPurchaseEvent>([this] { ShowLoading(true); }));
        tokenList.push_back(messageHub->Subscribe<CloseShopLoadingViewEvent>([this] { ShowLoading(false); }));
        tokenList.push_back(messageHub->Subscribe<IAPPurchaseFailed>([this] { ShowLoading(false); }));
        tokenList.push_back(messageHub->Subscribe<IAPPurchaseSuccess>([this] { ShowLoading(false); }));
        tokenList.push_back(messageHub->Subscribe<UpdateEnergyEvent>([this] { SetBalanceTexts(); }));
        tokenList.push_back(messageHub->Subscribe<UpdateCurrencyEvent>([this] { SetBalanceTexts(); }));
    }
    // The hub handlers above stay subscribed without a view, which is why they check _shopView
    // themselves.
    if (!_shopView) return;
    if (_shopView->m_BackButton) {
        // Only asks the mediator to switch the shop off. The view removes itself in
        // OnResponseUIToggleEvent, when the answer for Shop says it cannot be on.
        _shopView->m_BackButton->onClick.Set([] {
            AudioService::PostButtonCloseEvent();
            UIToggleMediator::ToggleOff(EUIToggle::Shop);
        });
    }
    if (auto* panel = _shopView->m_PurchaseResultPanel; panel && panel->m_ContinueButton) {
        panel->m_ContinueButton->onClick.Set([this] {
            AudioService::PostButtonClickEvent();
            if (_shopView) Show(_shopView->m_PurchaseResultPanel, false);
        });
    }
    // Side button i chooses page i, found by name so that removed buttons
    // never shift the pairing.
    if (auto* side = _shopView->m_SideButtonList) {
        for (const char* page : kPages) {
            if (auto* button = side->GetChild(page)) {
                // Capturing the bare pointer is fine because it points into the string literals of
                // kPages, which live as long as the program.
                button->onClick.Set([this, page] {
                    if (_shopView && _shopView->m_page) _shopView->m_page->SetSelectedPage(page);
                });
            }
        }
    }
    // Done before the store check below, so the early return also leaves the overlay and both
    // result panels hidden.
    ShowLoading(false);
    Show(_shopView->m_PurchaseResultPanel, false);
    Show(_shopView->m_Popup_Result, false);

    auto* manager = IAPManager::Instance();
    // Without a ready store the screen stays open with its pages unfilled. The back button was
    // wired earlier, so the player can still leave.
    if (!manager || !manager->IsInitialized()) {
        Logger::LogError("IAP Manager is not initialized. Should Not Allowed to open shop panel",
                         ELogCategory::IAP);
        auto popup = std::make_shared<GenericPopupData>();
        popup->SetupPopup("Unexpected error", "Please restart the game to open shop.");
        GenericPopUpHelper::ShowPopup(popup);
        return;
    }
    PlaceScreenParticle(IParticleManager::ParticleID::ShopBG, _shopView->m_holder, 1);
    // Must come before the calls below, since the fill methods and UpdateShopView use _logic
    // without a null check.
    if (!_logic) _logic = std::make_shared<ShopLogic>(UserRuntimeData::Instance.get(), messageHub);
    // Product data is refreshed before the fills, which read prices and payouts from _logic.
    _logic->UpdateAllProductList();
    _logic->SetupLimitedPurchaseIDs();
    FillFeatured();
    FillSableGamma();
    // Not awaited: the rest of this method goes on while the daily shop is being fetched, so code
    // below cannot count on the daily list being filled.
    auto upkeep = UpdateShopView();
    (void)upkeep;
    SetBalanceTexts();
    if (viewInfo && !viewInfo->empty()) Redirect(*viewInfo);
}

void ShopViewLogic::OnBeforeRemove() {
    ViewLogic::OnBeforeRemove();
    // Both delayed calls capture this and must not fire after removal. The flags record whether a
    // handle was ever given a call, so an unused handle is not killed.
    if (_hasResultPanelCall) _resultPanelCall.Kill();
    if (_hasRedirectCall) _redirectCall.Kill();
    _hasResultPanelCall = _hasRedirectCall = false;
    // Makes every suspended coroutine of this opening fail its Alive check, so none of them
    // reaches for the view released on the next line.
    ++_opening;
    _shopView.reset();
}

void ShopViewLogic::ShowLoading(bool visible) {
    if (_shopView) Show(_shopView->m_Loading, visible);
}

// Runs on opening, on each page update and on energy or currency events. Without a signed-in
// profile the old texts stay.
void ShopViewLogic::SetBalanceTexts() {
    auto* profile = UserRuntimeData::SignedInProfile();
    if (!profile || !_shopView) return;
    // Free and paid gamma are shown as one sum, a missing part counting as 0: free 30 with no paid
    // value shows 30. A missing photon value instead gives a blank text, so it can be told from a
    // real 0.
    if (auto* gamma = _shopView->m_GammaBalance)
        SetText(gamma->m_balance,
                loom::Format("{0}", profile->nGammaFree.value_or(0) + profile->nGammaPaid.value_or(0)));
    if (auto* photon = _shopView->m_PhotonBalance)
        SetText(photon->m_balance, profile->nPhoton ? loom::Format("{0}", *profile->nPhoton) : std::string());
    if (auto* energy = _shopView->m_EnergyPanel) {
        const auto& config = APIs::GameConfig::APIGameConfig.Get();
        SetText(energy->m_balance, loom::Format("{0}/{1}", profile->energy, config ? config->maxEnergy : 0));
    }
}

// Expects _shopView and _logic to be set. The purchased mark is not set here but in
// UpdateShopView, which repeats the same two product ids, so both tables must be changed together.
void ShopViewLogic::FillFeatured() {
    auto* panel = _shopView->m_NewPlayerDiscountPanel;
    if (!panel) return;
    const std::pair<UI_LargeShopItem*, const char*> packs[] = {
        {panel->m_NewPlayerDiscount1, "com.brannock.quillmoor.iap.first.time.small"},
        {panel->m_NewPlayerDiscount2, "com.brannock.quillmoor.iap.first.time.big"}};
    for (int i = 0; i < 2; ++i) {
        auto [item, id] = packs[i];
        auto product = _logic->GetProductInfo(id);
        // A pack the store does not know is skipped with its widget left untouched; the other pack
        // is still filled.
        if (!item || !product) continue;
        if (item->m_BuyButton) item->m_BuyButton->SetTitle(product->metadata.localizedPriceString);
        // Only the first payout is shown as the amount, so a product with several payouts must
        // list the main one first.
        if (item->m_PurchaseContent && !product->definition.payouts.empty())
            SetText(item->m_PurchaseContent->m_Amount, Quantity(product->definition.payouts[0].quantity));
        if (auto* tag = item->m_DiscountTag) {
            if (tag->m_style) tag->m_style->SetSelectedIndex(1);
            SetText(tag->m_style2, ShopText("DoubleValueText"));
        }
        Show(item->m_TextOriginalCost, false);
        if (item->m_BuyButton) {
            // The id is copied into the handler as a string, and i picks which click event is
            // published before the purchase starts.
            item->m_BuyButton->onClick.Set([this, i, productId = std::string(id)] {
                AudioService::PostButtonClickEvent();
                if (messageHub) {
                    if (i == 0)
                        messageHub->Publish(IAPNewPlayerDiscount1ClickedEvent{});
                    else
                        messageHub->Publish(IAPNewPlayerDiscount2ClickedEvent{});
                }
                if (auto* manager = IAPManager::Instance()) manager->PurchaseItem(productId);
            });
        }
    }
}

// Adds to the list without emptying it first, unlike the daily and limited offer lists. It is
// called once per opening; a second call would list each pack twice.
void ShopViewLogic::FillSableGamma() {
    auto* list = _shopView->m_SableGammaPanel ? _shopView->m_SableGammaPanel->m_SmallShopItemList : nullptr;
    if (!list) return;
    const auto packs = _logic->GetSableGammaData();
    for (size_t i = 0; i < packs.size(); ++i) {
        auto* item = dynamic_cast<UI_SmallShopItem*>(list->AddItemFromPool());
        if (!item) break;
        const auto& product = packs[i].Product;
        if (item->m_PurchaseContent && !product.definition.payouts.empty())
            SetText(item->m_PurchaseContent->m_Amount, Quantity(product.definition.payouts[0].quantity));
        if (item->m_BuyButton) item->m_BuyButton->SetTitle(product.metadata.localizedPriceString);
        // The pack's position selects its artwork and, in the click handler, its event, so the
        // order from GetSableGammaData matters. The third pack has i = 2, gets style 2 and
        // publishes the Pack3 event.
        if (item->m_gammaStyle) item->m_gammaStyle->SetSelectedIndex(static_cast<int>(i));
        if (const auto& tag = packs[i].SmallTagStyle) {
            if (item->m_HasTag) item->m_HasTag->SetSelectedIndex(1);
            if (item->m_tagStyle) item->m_tagStyle->SetSelectedIndex(tag->SmallTagStyle);
            SetText(item->m_TagText, tag->TagMessage);
        }
        if (item->m_BuyButton) {
            // The product id is copied because packs is local and gone by the time the player
            // taps.
            item->m_BuyButton->onClick.Set([this, i, productId = product.definition.id] {
                AudioService::PostButtonClickEvent();
                if (messageHub) {
                    switch (i) {
                        case 0:
                            messageHub->Publish(IAPSableGammaPack1ClickedEvent{});
                            break;
                        case 1:
                            messageHub->Publish(IAPSableGammaPack2ClickedEvent{});
                            break;
                        case 2:
                            messageHub->Publish(IAPSableGammaPack3ClickedEvent{});
                            break;
                        case 3:
                            messageHub->Publish(IAPSableGammaPack4ClickedEvent{});
                            break;
                        case 4:
                            messageHub->Publish(IAPSableGammaPack5ClickedEvent{});
                            break;
                        case 5:
                            messageHub->Publish(IAPSableGammaPack6ClickedEvent{});
                            break;
                        case 6:
                            messageHub->Publish(IAPSableGammaPack7ClickedEvent{});
                            break;
                        case 7:
                            messageHub->Publish(IAPSableGammaPack8ClickedEvent{});
                            break;
                        // A ninth or later pack publishes no click event, but its purchase still
                        // starts below.
                        default:
                            break;
                    }
                }
                if (auto* manager = IAPManager::Instance()) manager->PurchaseItem(productId);
            });
        }
    }
}

// Takes the side button away and leaves the page itself in the view, just without a button leading
// to it. The index must lie within kPages. The lookup goes by name, so a repeated call for a
// button already gone does nothing, which matters because UpdateShopView can run several times in
// one opening.
void ShopViewLogic::RemoveSideButtonAndPage(int index) {
    auto* side = _shopView->m_SideButtonList;
    if (!side) return;
    if (auto* button = side->GetChild(kPages[index])) side->RemoveChildToPool(button);
}

// Refreshes everything that can change during an opening. The side buttons are hidden until the
// fetch ends, so the player does not see buttons that are about to be removed.
loom::Task<void> ShopViewLogic::UpdateShopView() {
    const uint64_t opening = _opening;
    if (!_shopView) co_return;
    ShowLoading(true);
    Show(_shopView->m_SideButtonList, false);
    SetBalanceTexts();
    auto setup = TrySetupDailyShopList();
    const bool ok = co_await setup;
    // The shop may have closed during the wait and released _shopView, which the code below uses
    // without a check.
    if (!Alive(opening)) co_return;
    // A failed fetch does not stop the update: purchased marks and limited offers are still
    // refreshed. The daily list keeps its earlier content, so if it was empty before, the Daily
    // button goes.
    if (!ok) ShowLoading(false);
    // SableGamma has no branch because its packs were filled on opening and need no update.
    // Removal goes by name, so the direction of the loop does not affect the result.
    for (int i = 4; i >= 0; --i) {
        const std::string page = kPages[i];
        if (page == "Featured") {
            if (auto* panel = _shopView->m_NewPlayerDiscountPanel) {
                const std::pair<UI_LargeShopItem*, const char*> packs[] = {
                    {panel->m_NewPlayerDiscount1, "com.brannock.quillmoor.iap.first.time.small"},
                    {panel->m_NewPlayerDiscount2, "com.brannock.quillmoor.iap.first.time.big"}};
                for (auto [item, id] : packs)
                    if (item && item->m_isPurchased)
                        item->m_isPurchased->SetSelectedIndex(_logic->IsOneTimeProductPurchased(id) ? 1 : 0);
            }
        } else if (page == "Daily") {
            if (_dailyShopItemList.empty()) RemoveSideButtonAndPage(i);
        } else if (page == "LimitedOffer") {
            UpdateLimitedOfferList();
            if (_logic->GetAllLimitedOffers().empty()) RemoveSideButtonAndPage(i);
        } else if (page == "Monthly") {
            // The Monthly button is removed whatever the data says.
            RemoveSideButtonAndPage(i);
        }
    }
    ShowLoading(false);
    Show(_shopView->m_SideButtonList, true);
}

// False means either that the fetch failed or that the shop closed meanwhile; the caller tells
// them apart with its own Alive check.
loom::Task<bool> ShopViewLogic::TrySetupDailyShopList() {
    const uint64_t opening = _opening;
    std::vector<ShopItem> list;
    bool failed = false;
    try {
        auto fetch = APIs::APIShop::FetchPlayerShop();
        auto shops = co_await fetch;
        // A reply without shops is treated as an empty list. That counts as success and lets the
        // caller drop the Daily button.
        list = ShopLogic::DailyShopItems(shops.value_or(std::vector<APIs::APIShop::APIPlayerShop>{}));
    } catch (...) {
        failed = true;
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    if (failed || !Alive(opening)) co_return false;
    // The member list is replaced only after a good fetch, so an error leaves the last known items
    // in place.
    _dailyShopItemList = std::move(list);
    UpdateDailyShopList();
    co_return true;
}

// Rebuilds the widgets from _dailyShopItemList without fetching, so it also serves after a
// purchase to show the lowered quantity.
void ShopViewLogic::UpdateDailyShopList() {
    auto* list =
        _shopView && _shopView->m_DaliyShopPanel ? _shopView->m_DaliyShopPanel->m_DailyShopItemList : nullptr;
    if (!list) return;
    list->RemoveChildrenToPool();
    for (const auto& shopItem : _dailyShopItemList) {
        const ItemDataSO* definition = FindItem(shopItem.itemID.value_or(""), ItemReferenceType::ANY);
        // An item this build does not know is not offered: it could not be shown or used.
        if (!definition) {
            Logger::LogError("ShopViewLogic.UpdateDailyShopList: Cannot find itemData with itemID " +
                                 shopItem.itemID.value_or("") + "! Ignoring...",
                             ELogCategory::IAP);
            continue;
        }
        auto* item = dynamic_cast<UI_DailyShopItem*>(list->AddItemFromPool());
        if (!item) break;
        // Uses the display name hook when one is installed, otherwise the plain name from the
        // definition.
        SetText(item->m_ItemNameText, GenericPopUpHelper::itemDisplayName
                                          ? GenericPopUpHelper::itemDisplayName(definition)
                                          : definition->itemName);
        if (item->m_BuyButton) item->m_BuyButton->SetTitle(std::to_string(shopItem.price));
        if (item->m_isLimited) item->m_isLimited->SetSelectedIndex(1);
        if (item->m_isPaidByPhoton)
            item->m_isPaidByPhoton->SetSelectedIndex(shopItem.paid_by == "SABLE_PHOTON" ? 1 : 0);
        if (item->m_icon) item->m_icon->SetURL(IconOf(definition));
        SetText(item->m_QuantityText, std::to_string(shopItem.quantity));
        if (item->m_BuyButton) {
            loom::ui::UIObject* button = item->m_BuyButton;
            // The handler keeps its own copy of the shop item as it was at this build; later
            // changes to the member list reach it only through another rebuild.
            item->m_BuyButton->onClick.Set([this, shopItem, button, definition] {
                auto buy = DailyShopBuyButtonOnClick(shopItem, button, definition);
                (void)buy;
            });
        }
    }
}

// The item is taken by value because the coroutine outlives the tap: the rebuild after a purchase
// can replace the click handler that held the original.
loom::Task<void> ShopViewLogic::DailyShopBuyButtonOnClick(ShopItem item, loom::ui::UIObject* button,
                                                          const ItemDataSO* itemData) {
    const uint64_t opening = _opening;
    AudioService::PostButtonClickEvent();
    auto* profile = UserRuntimeData::SignedInProfile();
    // With no signed-in profile the check receives no photon balance at all rather than 0. A
    // refusal ends here, before any quantity or widget has changed.
    if (!ShopLogic::CanBuyDailyItem(item, profile ? profile->nPhoton : std::nullopt)) co_return;
    // Matches on item and shop together, so the same item sold by another shop keeps its count.
    // Only the member list changes; the copy sent in the request still has the old quantity.
    for (auto& entry : _dailyShopItemList)
        if (entry.itemID == item.itemID && entry.shop_id == item.shop_id) --entry.quantity;
    ShowLoading(true);
    // Blocks a second tap on the same button while the request is running.
    if (button) button->SetTouchable(false);
    Nullable<APIs::APIShop::APIShopPurchaseItemResponse> answer;
    try {
        auto buy = APIs::APIShop::FetchBuyShopItem(item);
        answer = co_await buy;
    } catch (...) {
        APIs::APIManager::CommonCatchExceptionAndShowPopup(std::current_exception());
    }
    if (!Alive(opening)) co_return;
    if (answer) {
        if (auto* inventory = InventoryManager::Instance())
            inventory->UpdateResourceInventories(answer->resource_inventories);
        UpdateDailyShopList();
        if (auto* p = UserRuntimeData::SignedInProfile()) {
            const auto balance =
                answer->balance.value_or(APIs::APIShop::APIShopPurchaseItemResponse::Balance{});
            // Missing gamma values become 0, while a missing photon value stays missing and is
            // shown as blank. The event published below makes this screen redraw its own balance
            // texts through its subscription.
            p->nGammaFree = balance.nGammaFree.value_or(0);
            p->nGammaPaid = balance.nGammaPaid.value_or(0);
            p->nPhoton = balance.nPhoton;
            if (messageHub) messageHub->Publish(UpdateCurrencyEvent{});
        }
        ShowLoading(false);
        if (auto* popup = _shopView->m_Popup_Result) {
            // One request buys one unit, in line with the single step taken off the quantity
            // above.
            SetText(popup->m_ResultText, (itemData ? itemData->name() : item.itemID.value_or("")) + "   X 1");
            if (popup->m_ItemIcon) popup->m_ItemIcon->SetURL(IconOf(itemData));
            Show(popup, true);
            if (auto* t = popup->GetTransition("PopupIcon")) t->Play();
            popup->onClick.Set([popup] { popup->SetVisible(false); });
        }
    } else {
        ShowLoading(false);
    }
    // The bought item's button may have gone back to the pool with the list.
    if (button && !button->isDisposed()) button->SetTouchable(true);
}

// Runs on every page update, so the old entries go back to the pool first; otherwise each purchase
// would list the offers again.
void ShopViewLogic::UpdateLimitedOfferList() {
    auto* list = _shopView->m_LimitedOfferPanel ? _shopView->m_LimitedOfferPanel->m_offers : nullptr;
    if (!list) return;
    list->RemoveChildrenToPool();
    for (const auto& offer : _logic->GetAllLimitedOffers()) {
        auto* item = dynamic_cast<UI_LargeShopItem*>(list->AddItemFromPool());
        if (!item) break;
        if (item->m_gammaStyle) item->m_gammaStyle->SetSelectedIndex(offer.ItemStyle.GammaStyle);
        if (item->m_bundleStyle) item->m_bundleStyle->SetSelectedIndex(offer.ItemStyle.BundleStyle);
        if (item->m_BuyButton) item->m_BuyButton->SetTitle(offer.LocalizedPriceString);
        SetText(item->m_Title, ShopText(offer.ProductID));
        // The index is reversed from what the name suggests: an offer with 0 gamma selects 1, one
        // with 500 selects 0.
        if (item->m_hasGammaIncluded)
            item->m_hasGammaIncluded->SetSelectedIndex(offer.SableGammaAmount < 1 ? 1 : 0);
        if (item->m_PurchaseContent)
            SetText(item->m_PurchaseContent->m_Amount, std::to_string(offer.SableGammaAmount));
        // Redirect finds an offer by this name, so it must stay equal to the product id.
        item->SetName(offer.ProductID);
        FillLargeIcons(*item, offer);
        if (item->m_isPurchased)
            item->m_isPurchased->SetSelectedIndex(_logic->IsOneTimeProductPurchased(offer.ProductID) ? 1 : 0);
        if (item->m_BuyButton) {
            item->m_BuyButton->onClick.Set([productId = offer.ProductID] {
                AudioService::PostButtonClickEvent();
                if (auto* manager = IAPManager::Instance()) manager->PurchaseItem(productId);
            });
        }
    }
}

// Shows what an offer contains, either as one large item or as a list of small entries. An offer
// whose ItemList is empty is left as it is.
void ShopViewLogic::FillLargeIcons(UI_LargeShopItem& item, const ShopProductData& offer) {
    auto* display = item.m_CustomItemDisplay;
    if (!display || offer.ItemList.empty()) return;
    // One item with no characters and no gamma counts as single. One item plus 300 gamma does not,
    // and gives two entries in the list.
    const bool single =
        offer.ItemList.size() + offer.CatCharacters.size() == 1 && offer.SableGammaAmount == 0;
    if (display->m_item) display->m_item->SetSelectedPage(single ? "SingleItem" : "MultipleItems");
    // Adds one small entry. A null rarity or an empty icon leaves that part of the pooled widget
    // unchanged.
    auto entry = [&](const char* type, const char* rarity, const std::string& icon, int32_t amount) {
        auto* e = display->m_MultipleItemList
                      ? dynamic_cast<UI_ShopMultiItem*>(display->m_MultipleItemList->AddItemFromPool())
                      : nullptr;
        if (!e) return;
        if (e->m_type) e->m_type->SetSelectedPage(type);
        if (e->m_rarity && rarity) e->m_rarity->SetSelectedPage(rarity);
        if (e->m_icon && !icon.empty()) e->m_icon->SetURL(icon);
        SetText(e->m_amount, loom::Format("x {0}", amount));
    };
    if (offer.SableGammaAmount > 0) {
        const std::string icon = IconOf(FindItem("SableGamma", ItemReferenceType::OTHER));
        if (single) {
            if (item.m_Icon) item.m_Icon->SetURL(icon);
            SetText(display->m_itemName, "SableGamma");
            SetText(display->m_amount, loom::Format("x {0}", offer.SableGammaAmount));
        } else {
            entry("SableGamma", "SSR", icon, offer.SableGammaAmount);
        }
    }
    for (const auto& [definition, count] : offer.ItemList) {
        // Lowercased so the ticket test ignores case: "Fishy_Gold" becomes "fishy_gold" and counts
        // as a ticket. The lambda takes unsigned char because std::tolower is undefined for
        // negative char values.
        std::string lower = definition->itemId;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        const bool ticket = lower.find("fishy_") != std::string::npos;
        if (single) {
            if (item.m_Icon && !ticket) item.m_Icon->SetURL(IconOf(definition));
            SetText(display->m_itemName, definition->itemName);
            SetText(display->m_amount, loom::Format("x {0}", count));
        } else {
            // Tickets pass an empty icon, so their look comes from the Ticket page and not from
            // the item's own icon.
            entry(ticket ? "Ticket" : "Item", nullptr, ticket ? std::string() : IconOf(definition), count);
        }
    }
    for (const auto& [cat, count] : offer.CatCharacters) {
        if (single) {
            if (item.m_Icon) item.m_Icon->SetURL(cat->_icon.key());
            SetText(display->m_itemName, cat->characterName);
            SetText(display->m_amount, loom::Format("x {0}", count));
        } else {
            entry("Character", "SR", cat->_icon.key(), count);
        }
    }
}

// Builds the result panel from the event, where each entry pairs a subtype with an id text and a
// quantity, then refreshes the pages behind it.
void ShopViewLogic::OnPurchaseSuccessful(const PurchaseSuccessful& e) {
    if (!_shopView) return;
    auto* panel = _shopView->m_PurchaseResultPanel;
    ShowLoading(false);
    if (!panel) return;
    Show(panel->m_TapText, false);
    // The continue button ignores taps until the delayed call below turns it back on, one second
    // later.
    if (panel->m_ContinueButton) panel->m_ContinueButton->SetTouchable(false);
    if (panel->m_PurchaseItemList) panel->m_PurchaseItemList->RemoveChildrenToPool();
    bool hasGamma = false;
    for (const auto& [subtype, value] : e.PurchaseItems) {
        std::string icon;
        if (subtype == "SableGamma") {
            icon = IconOf(FindItem("SableGamma", ItemReferenceType::OTHER));
            if (panel->m_PurchaseContent) SetText(panel->m_PurchaseContent->m_Amount, Quantity(value.second));
            if (messageHub) messageHub->Publish(UpdateCurrencyEvent{});
            hasGamma = true;
        } else if (subtype == "Character") {
            int32_t id = 0;
            try {
                // Text that is not a number, or is too large for an int, ends as 0, which stands
                // for no character. The entry is still added with its amount, only without a new
                // icon.
                id = std::stoi(value.first);
            } catch (const std::exception&) {
                id = 0;
            }
            const CatCharacterSO* cat = id ? DefinitionLookup::Cat(id) : nullptr;
            icon = cat ? cat->_icon.key() : std::string();
        } else if (subtype == "Pull") {
            icon = IconOf(FindItem(value.first, ItemReferenceType::OTHER));
        } else {
            // Other subtypes get no entry in the panel.
            continue;
        }
        auto* entry =
            panel->m_PurchaseItemList
                ? dynamic_cast<UI_PurchaseItemDisplay*>(panel->m_PurchaseItemList->AddItemFromPool())
                : nullptr;
        if (!entry) continue;
        if (entry->m_ItemImage && !icon.empty()) entry->m_ItemImage->SetURL(icon);
        SetText(entry->m_amount, Quantity(value.second));
    }
    Show(panel->m_PurchaseContent, hasGamma);
    Show(panel, true);
    // Stops the timer of an earlier purchase. With purchases at 0.0 and 0.6 seconds, the first
    // timer would unlock the button at 1.0, only 0.4 seconds into the second result; once it is
    // killed, the unlock comes at 1.6.
    if (_hasResultPanelCall) _resultPanelCall.Kill();
    Show(panel->m_TapText, false);
    const uint64_t opening = _opening;
    _resultPanelCall = loom::tween::DelayedCall(1.0f, [this, opening] {
        if (!Alive(opening)) return;
        auto* p = _shopView->m_PurchaseResultPanel;
        if (!p) return;
        Show(p->m_TapText, true);
        if (p->m_ContinueButton) p->m_ContinueButton->SetTouchable(true);
    });
    _hasResultPanelCall = true;
    // Brings purchased marks, limited offers and daily items up to date after the purchase.
    auto upkeep = UpdateShopView();
    (void)upkeep;
}

// Opens a given page and, for a limited offer, goes on to start its purchase. Both keys must be
// present, or nothing happens.
void ShopViewLogic::Redirect(const ViewInfo& info) {
    auto page = info.find("RedirectPurchase");
    auto product = info.find("PurchaseProductID");
    if (page == info.end() || product == info.end()) return;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The value
    // must be stored as std::string; a plain string literal put into the map would not match.
    const auto* pageName = std::any_cast<std::string>(&page->second);
    const auto* productId = std::any_cast<std::string>(&product->second);
    if (!pageName || !productId || !_shopView->m_SideButtonList) return;
    // Runs the page handler set in CreatePopup, so the name must be one of those in kPages.
    Click(_shopView->m_SideButtonList->GetChild(*pageName));
    if (*pageName != "LimitedOffer") return;
    auto* offers = _shopView->m_LimitedOfferPanel ? _shopView->m_LimitedOfferPanel->m_offers : nullptr;
    if (!offers) return;
    // Only the offers listed now; the upkeep may rebuild the list later.
    for (int i = 0; i < offers->numChildren(); ++i) {
        auto* item = dynamic_cast<UI_LargeShopItem*>(offers->GetChildAt(i));
        if (!item || item->name() != *productId) continue;
        const uint64_t opening = _opening;
        std::weak_ptr<UI_ShopView> view = _shopView;
        // Shares ownership of the widget so the pointer stays valid for the half second even if
        // the list is rebuilt. Being owned does not prevent disposal, hence the isDisposed check
        // in the callback.
        std::shared_ptr<loom::ui::UIObject> keep = offers->GetChildAt(i)->shared_from_this();
        _redirectCall = loom::tween::DelayedCall(0.5f, [this, opening, keep] {
            auto* large = dynamic_cast<UI_LargeShopItem*>(keep.get());
            if (Alive(opening) && large && !large->isDisposed()) Click(large->m_BuyButton);
        });
        // Lets OnBeforeRemove cancel the pending click if the shop closes first.
        _hasRedirectCall = true;
        return;
    }
}

// CanToggleOn acts as the new state of the shop: true blocks the four other panels while it is
// open, false allows them again and removes this view.
void ShopViewLogic::OnResponseUIToggleEvent(const ResponseUIToggleEvent& e) {
    if (e.UIToggle != EUIToggle::Shop) return;
    const EUIToggle others[] = {EUIToggle::GameSettings, EUIToggle::Backpack, EUIToggle::Station,
                                EUIToggle::BuildMode};
    for (auto t : others) UIToggleMediator::SetIsAllowedToToggle(t, !e.CanToggleOn);
    if (!e.CanToggleOn) CallRemoveSelf();
}

// Must run before UIService is asked for the shop, as it supplies the factories for both halves of
// the screen. Each factory call makes a new object, and the inventory argument is not used.
void RegisterShopScreen() {
    UIService::SetLogicFactory("ShopLogic", [](UserRuntimeData* data, IMessageHub* hub, InventoryManager*) {
        return std::make_shared<ShopLogic>(data, hub);
    });
    UIService::SetViewLogicFactory(
        EViewLogicID::Shop, [](const ScreenInputs& in) { return std::make_shared<ShopViewLogic>(in); });
}

}  // namespace Quillmoor
