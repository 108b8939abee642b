/*
 * Carries a purchase from the shop's request to the confirmation given to the platform store.
 * Start loads the catalog and initialises the store, whose callback sets _controller; until then
 * purchases are ignored and product lists are empty. A paid purchase runs through
 * APIProcessPurchase, which asks the backend for credit, refreshes the player data when the credit
 * is new, and confirms last. The tasks can outlive the manager, so they hold a weak pointer to
 * _alive and test it after waiting.
 */
#include "shop/store/IAPManager.h"

#include <stdexcept>

#include "backend/facade/PopupText.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/services/Logger.h"
#include "core/ui/GenericPopUpHelper.h"
#include "platform/content/Resources.h"
#include "platform/engine/Format.h"

namespace Quillmoor {

using loom::store::Product;
using loom::store::Purchase;

namespace {

// Without a message hub the event is dropped.
template <class E>
void Publish(E event) {
    if (auto* hub = MessageHubSingleton::Instance()) hub->GetMessageHub().Publish(event);
}

void ShowPopup(const std::string& titleKey, std::string content) {
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(APIs::PopupText::Get(titleKey), std::move(content));
    GenericPopUpHelper::ShowPopup(popup);
}

}  // namespace

IAPManager* IAPManager::Create(std::shared_ptr<loom::store::Store> store) {
    if (!_instance) _instance.reset(new IAPManager(std::move(store)));
    return _instance.get();
}

void IAPManager::Destroy() {
    // Also releases _alive, which is how suspended purchase tasks learn that the manager is gone
    // and stop using its members.
    _instance.reset();
}

IAPManager::~IAPManager() = default;

void IAPManager::Start() {
    _isPurchaseButtonClicked = false;
    std::vector<loom::store::ProductDefinition> catalog;
    try {
        auto* text = loom::content::Resources::Load(CatalogResource);
        if (!text)
            throw std::runtime_error(std::string("the text resource ") + CatalogResource + " is missing");
        catalog = loom::store::ParseCatalog(text->text);
    } catch (const std::exception& e) {
        Logger::LogError(std::string("Error occurred during services initialization: (") + e.what() + ")",
                         ELogCategory::IAP);
        // Leaves _controller null, so PurchaseItem does nothing and the product list stays empty.
        return;
    }
    if (!_store) {
        OnInitializeFailed(0, "no store in this build");
        return;
    }
    _store->Initialize(std::move(catalog), this);
}

void IAPManager::OnInitialized(loom::store::Store& store) {
    // Only the address is kept, so the store must live as long as the manager uses it. A non-null
    // _controller is what counts as initialised.
    _controller = &store;
}

void IAPManager::OnInitializeFailed(int32_t reason, const std::string& message) {
    // A reason without a known name is logged as its number.
    const std::string name = loom::store::FailureReasonName(reason).value_or(std::to_string(reason));
    if (message.empty()) {
        Logger::LogError(loom::Format("IAP Initialized Failed: {0}", name), ELogCategory::IAP);
    } else {
        Logger::LogError(loom::Format("IAP Initialized Failed: {0}, Message: ({1})", name, message),
                         ELogCategory::IAP);
    }
}

void IAPManager::PurchaseItem(const std::string& productId) {
    if (!_controller || _isPurchaseButtonClicked) return;
    // Set before the store is called, so that a failure reported from within that call can clear
    // it again. Set afterwards, it would stay on and block later purchases.
    _isPurchaseButtonClicked = true;
    _controller->InitiatePurchase(productId);
}

std::vector<Product> IAPManager::GetAllProduct() const {
    if (!_controller) return {};
    return _controller->Products();
}

std::optional<Product> IAPManager::GetProductInfo(const std::string& productId) {
    // An empty list is not treated as cached: asking before the store is ready returns none, and
    // the next call asks the store again. Once products are found, the list is not refreshed.
    if (!_listOfProducts || _listOfProducts->empty()) _listOfProducts = GetAllProduct();
    if (_listOfProducts->empty()) {
        Logger::LogWarning("Unable to find the product (" + productId + ")", ELogCategory::IAP);
        return std::nullopt;
    }
    for (const auto& product : *_listOfProducts)
        if (product.definition.id == productId) return product;
    return std::nullopt;
}

void IAPManager::OnPurchaseFailed(const Product& product, const loom::store::FailureDescription& failure) {
    // Only a reason with a known name is published as an event; the popup and the log entry follow
    // for every reason.
    if (auto name = loom::store::FailureReasonName(failure.reason)) {
        IAPPurchaseFailed event;
        event.Reason = *name;
        event.ProductID = product.definition.id;
        Publish(event);
    }
    ShowPopup("PurchaseFailedTitle", APIs::PopupText::Get("PurchaseFailedContent"));
    Logger::LogError(
        loom::Format("Unable to purchase item ({0}) because ({1}): {2}", product.metadata.localizedTitle,
                     loom::store::FailureReasonName(failure.reason).value_or(std::to_string(failure.reason)),
                     failure.message),
        ELogCategory::IAP);
    _isPurchaseButtonClicked = false;
}

void IAPManager::ProcessPurchase(const Product& product, const Purchase& purchase) {
    // The purchase stays pending with the store until the processing confirms it.
    auto processing = APIProcessPurchase(product, purchase);
    (void)processing;
}

void IAPManager::OnDeferredPurchase(const Product& product, const Purchase& purchase) {
    Logger::Log("Deferred purchase detected: " + product.definition.id, ELogCategory::IAP);
    ProcessPurchase(product, purchase);
}

// Ends one processing and frees the purchase button with the last one. With two running, the first
// call goes from 2 to 1 and keeps the flag, and the second reaches 0 and clears it. The test
// against 0 keeps the count from going negative when a purchase is turned away before it was
// counted.
void IAPManager::EndProcessing() {
    if (_processings > 0) --_processings;
    if (_processings == 0) _isPurchaseButtonClicked = false;
}

// Takes product and purchase by value because the task goes on after the store's callback has
// returned, when references to the callback's arguments may no longer be valid.
loom::Task<void> IAPManager::APIProcessPurchase(Product product, Purchase purchase) {
    std::weak_ptr<bool> alive = _alive;
    if (product.definition.id.empty()) {
        Logger::LogError("Product is null.", ELogCategory::IAP);
        EndProcessing();
        // Nothing was credited: the shop and analytics hear of a failure.
        IAPPurchaseFailed event;
        event.Reason = "Product is null";
        Publish(event);
        co_return;
    }
    ++_processings;
    const std::string storeName = _store ? _store->Name() : std::string();
    // Empty means success. The handler only records the text, since C++ does not allow co_await
    // inside a catch block, and the outcome is decided once after it.
    std::string failure;
    try {
        auto credit = Store::FetchCreditPurchase(storeName, purchase);
        Nullable<Store::IAPCreditAnswer> answer = co_await credit;
        // The manager may have been destroyed during the wait. Leaving here touches no member and
        // leaves the purchase unconfirmed.
        if (alive.expired()) co_return;
        // No answer is no credit: the purchase must stay pending.
        if (!answer) throw std::runtime_error("the backend answered no credit for the purchase");
        // False means that an earlier request already credited this transaction, for example when
        // the confirmation never followed. The player is told, nothing is announced as newly
        // bought, and the purchase is still confirmed below.
        if (answer->is_new) {
            auto reward = RewardIAPProductAsync(product, *answer);
            co_await reward;
            if (alive.expired()) co_return;
        } else {
            ShowPopup("PendingPurchaseCompletedTitle",
                      APIs::PopupText::Get("PendingPurchaseCompletedContext"));
        }
        if (!_controller) throw std::runtime_error("the store is gone");
        // Comes after the credit and the reward step, so an exception in either skips it and the
        // purchase stays pending.
        _controller->ConfirmPendingPurchase(purchase);
    } catch (const std::exception& e) {
        failure = e.what();
        // An exception with an empty text would otherwise pass for success in the check below.
        if (failure.empty()) failure = "unknown failure";
    }
    if (alive.expired()) co_return;
    if (!failure.empty()) {
        Logger::LogError(loom::Format("Failed to process purchase. Info: {0}", failure), ELogCategory::IAP);
        ShowPopup("PurchaseErrorTitle", loom::Format(APIs::PopupText::Get("PurchaseErrorContent"), storeName,
                                                     purchase.transactionId));
        Publish(CloseShopLoadingViewEvent{});
        // Runs before the event is published, so a listener that starts a new purchase is not
        // refused because of this one.
        EndProcessing();
        // The purchase stays pending with the store; what failed is no success.
        IAPPurchaseFailed event;
        event.Reason = failure;
        event.ProductID = product.definition.id;
        Publish(event);
        co_return;
    }
    EndProcessing();
    Publish(IAPPurchaseSuccess{});
}

loom::Task<void> IAPManager::RewardIAPProductAsync(Product product, Store::IAPCreditAnswer answer) {
    // Other product types end here with no refetch and no event, and the caller then goes on to
    // confirm them.
    if (product.definition.type != loom::store::ProductType::Consumable) co_return;
    auto grant = HandleConsumableTransactionAsync(std::move(product), answer);
    co_await grant;
}

std::map<std::string, std::pair<std::string, double>> IAPManager::PurchaseItemsOf(
    const loom::store::ProductDefinition& definition) {
    std::map<std::string, std::pair<std::string, double>> items;
    for (const auto& payout : definition.payouts)
        items.try_emplace(payout.subtype, payout.data, payout.quantity);
    return items;
}

loom::Task<void> IAPManager::HandleConsumableTransactionAsync(Product product,
                                                              Store::IAPCreditAnswer answer) {
    std::weak_ptr<bool> alive = _alive;
    PurchaseSuccessful event;
    // Filled before the first wait but published only after both refetches, so listeners that read
    // the profile or inventory find the new state.
    event.PurchaseItems = PurchaseItemsOf(product.definition);
    event.NewBalance = answer.balance;
    for (const auto& payout : product.definition.payouts) {
        if (payout.subtype == "SableGamma")
            Logger::LogWarning(loom::Format("Added {0} {1} to your account! Total Remaining: {2}",
                                            payout.quantity, payout.subtype, answer.balance),
                               ELogCategory::IAP);
    }
    if (auto* data = UserRuntimeData::Instance.get()) {
        auto profile = data->playerProfile.FetchGameProfile();
        co_await profile;
        // The user data may be replaced or removed during the wait, so Instance is tested and read
        // again instead of reusing data.
        if (alive.expired() || !UserRuntimeData::Instance) co_return;
        using Type = APIInventorySchemaV2::InventoryType;
        auto inventory = UserRuntimeData::Instance->playerInventoryData.FetchInventoryDataAsync(
            {Type::character, Type::gear, Type::resource_inventories});
        co_await inventory;
        if (alive.expired()) co_return;
    }
    Publish(event);
    Publish(UpdateCurrencyEvent{});
}

}  // namespace Quillmoor
