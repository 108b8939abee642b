#pragma once
// The local test store of development builds: a store without payment whose
// purchases complete, fail with a reason, are cancelled or wait for a later
// payment, by its default outcome or by a script of outcomes, one per
// purchase. Prices come from the catalog's "localPrices". Pending purchases
// live as long as the store object, so a manager started again over the same
// store gets them back at initialisation, as from a device store.
//
// Absent from release builds. Main thread only.

#if QUILLMOOR_DEVELOPMENT_TOOLS

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/store/Store.h"

namespace Quillmoor::Store {

class LocalTestStore : public loom::store::Store {
public:
    static constexpr const char* StoreName = "LocalTestStore";

    struct Outcome {
        enum class Kind { Complete, Fail, Cancel, Defer } kind = Kind::Complete;
        int32_t reason = 0;  // of Fail
    };

    explicit LocalTestStore(std::map<std::string, std::string> prices = {}) : _prices(std::move(prices)) {}
    // The "localPrices" object of a catalog text (product id to price text).
    static std::map<std::string, std::string> PricesOf(const std::string& catalogText);
    // The receipt the store signs a purchase with: the store's name, the
    // transaction and the product, as JSON.
    static std::string ReceiptOf(const std::string& transactionId, const std::string& productId);

    std::string Name() const override { return StoreName; }
    void Initialize(std::vector<loom::store::ProductDefinition> catalog,
                    loom::store::StoreListener* listener) override;
    std::vector<loom::store::Product> Products() const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const loom::store::Purchase& purchase) override;

    // Pays every purchase waiting for payment; each is reported as paid later.
    void PayDeferred();

    Outcome defaultOutcome;
    std::deque<Outcome> script;  // consumed first, one per purchase
    bool failInitialization = false;

    const std::vector<loom::store::Purchase>& Pending() const { return _pending; }
    const std::vector<std::string>& Confirmed() const { return _confirmed; }

private:
    const loom::store::Product* Find(const std::string& id) const;
    loom::store::Purchase NewPurchase(const std::string& productId);

    std::map<std::string, std::string> _prices;
    std::vector<loom::store::Product> _products;
    loom::store::StoreListener* _listener = nullptr;
    std::vector<loom::store::Purchase> _pending;
    std::vector<loom::store::Purchase> _awaitingPayment;
    std::vector<std::string> _confirmed;  // transaction ids
    int _nextTransaction = 1;
};

}  // namespace Quillmoor::Store

#endif
