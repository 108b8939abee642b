#pragma once
// The platform store as the game sees it: a catalog of products with payouts,
// prices in the player's currency, purchases that stay pending until the
// caller confirms them, failure reasons and purchases paid later. Each device
// store (and the local test store of development builds) implements `Store`.
//
// Main thread only: a store calls its listener on the main thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loom::store {

enum class ProductType : int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class PayoutType : int32_t { Other = 0, Currency = 1, Item = 2, Resource = 3 };

struct Payout {
    PayoutType type = PayoutType::Other;
    std::string subtype;
    double quantity = 0;
    std::string data;
};

struct ProductDefinition {
    std::string id;  // also the id on the store itself
    ProductType type = ProductType::Consumable;
    std::vector<Payout> payouts;
};

struct ProductMetadata {
    std::string localizedPriceString;
    std::string localizedTitle;
    std::string localizedDescription;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
};

// One paid purchase. The receipt is the store's proof of payment: it goes to
// the backend and nowhere else (never to a log).
struct Purchase {
    std::string productId;
    std::string transactionId;
    std::string receipt;
};

// The store's failure reasons; codes outside 0-7 may come from newer stores.
enum class FailureReason : int32_t {
    PurchasingUnavailable = 0,
    ExistingPurchasePending = 1,
    ProductUnavailable = 2,
    SignatureInvalid = 3,
    UserCancelled = 4,
    PaymentDeclined = 5,
    DuplicateTransaction = 6,
    Unknown = 7,
};
// The name of a known reason; none for another code.
std::optional<std::string> FailureReasonName(int32_t code);

struct FailureDescription {
    std::string productId;
    int32_t reason = 0;
    std::string message;
};

class Store;

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(Store& store) = 0;
    virtual void OnInitializeFailed(int32_t reason, const std::string& message) = 0;
    // A paid purchase; it stays pending until `ConfirmPendingPurchase`.
    virtual void ProcessPurchase(const Product& product, const Purchase& purchase) = 0;
    virtual void OnPurchaseFailed(const Product& product, const FailureDescription& failure) = 0;
    // A purchase first reported as awaiting payment has been paid.
    virtual void OnDeferredPurchase(const Product& product, const Purchase& purchase) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // The store's name, as shown to the player with a transaction id.
    virtual std::string Name() const = 0;
    // Calls `OnInitialized` or `OnInitializeFailed`; then reports every
    // purchase still pending from earlier runs through `ProcessPurchase`.
    virtual void Initialize(std::vector<ProductDefinition> catalog, StoreListener* listener) = 0;
    virtual std::vector<Product> Products() const = 0;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    virtual void ConfirmPendingPurchase(const Purchase& purchase) = 0;
};

// Reads a product catalog: {"products": [{"id", "type", "payouts": [{"type",
// "subtype", "quantity", "data"}]}]}. Throws std::runtime_error on malformed
// text, naming what is wrong.
std::vector<ProductDefinition> ParseCatalog(const std::string& text);

}  // namespace loom::store
