#pragma once
// The client's one connection to the platform store. It builds the store's
// product list from the catalog "IAPProductCatalog", starts purchases for the
// shop and the pack popups, and turns each paid purchase into goods: the
// backend credits it, the client refetches the profile and inventories and
// announces what was bought, and only then is the purchase confirmed to the
// store. Nothing is granted on the client's word: a purchase whose credit
// failed stays pending with the store and returns at the next initialisation.
//
// One instance for the run. Main thread only; the processing of a purchase
// runs as a task that resumes on the main thread.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/store/Store.h"
#include "shop/store/IAPCredit.h"

namespace Quillmoor {

class IAPManager : public loom::store::StoreListener {
public:
    // The catalog's text resource.
    static constexpr const char* CatalogResource = "IAPProductCatalog";

    // The store of this build: the local test store in development builds,
    // none in a release build (no device store is linked here).
    static std::unique_ptr<loom::store::Store> MakePlatformStore(const std::string& catalogText);

    // Creates the single instance over `store` (none: the manager stays
    // uninitialised); a second call keeps the first instance and drops `store`.
    static IAPManager* Create(std::shared_ptr<loom::store::Store> store);
    static void Destroy();
    static IAPManager* Instance() { return _instance.get(); }

    // Loads the catalog and initialises the store with it; logged and left
    // uninitialised on any error.
    void Start();

    bool IsInitialized() const { return _controller != nullptr; }
    // Ignored without a store or while a purchase is in progress.
    void PurchaseItem(const std::string& productId);
    std::vector<loom::store::Product> GetAllProduct() const;
    // From the list cached at the first call that finds products.
    std::optional<loom::store::Product> GetProductInfo(const std::string& productId);
    bool IsPurchaseInProgress() const { return _isPurchaseButtonClicked; }

    // Store listener.
    void OnInitialized(loom::store::Store& store) override;
    void OnInitializeFailed(int32_t reason, const std::string& message) override;
    void ProcessPurchase(const loom::store::Product& product, const loom::store::Purchase& purchase) override;
    void OnPurchaseFailed(const loom::store::Product& product,
                          const loom::store::FailureDescription& failure) override;
    void OnDeferredPurchase(const loom::store::Product& product,
                            const loom::store::Purchase& purchase) override;

    loom::Task<void> APIProcessPurchase(loom::store::Product product, loom::store::Purchase purchase);
    loom::Task<void> RewardIAPProductAsync(loom::store::Product product, Store::IAPCreditAnswer answer);
    loom::Task<void> HandleConsumableTransactionAsync(loom::store::Product product,
                                                      Store::IAPCreditAnswer answer);

    // Per payout subtype, the first payout's data and quantity, in catalog order.
    static std::map<std::string, std::pair<std::string, double>> PurchaseItemsOf(
        const loom::store::ProductDefinition& definition);

    ~IAPManager() override;

private:
    explicit IAPManager(std::shared_ptr<loom::store::Store> store) : _store(std::move(store)) {}
    void EndProcessing();

    static inline std::unique_ptr<IAPManager> _instance;
    std::shared_ptr<loom::store::Store> _store;
    loom::store::Store* _controller = nullptr;
    bool _isPurchaseButtonClicked = false;
    // Processings of completed purchases still running: a deferred and a new
    // purchase may run at once, and the in-progress flag is cleared only when
    // the last of them ends.
    int _processings = 0;
    std::optional<std::vector<loom::store::Product>> _listOfProducts;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Quillmoor
