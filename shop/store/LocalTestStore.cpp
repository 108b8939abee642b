/*
 * Simulates a device store in memory and reports to one listener, which Initialize sets and the
 * purchase calls need. A purchase that completes enters _pending before the listener hears of it
 * and stays there until ConfirmPendingPurchase moves its transaction id to _confirmed. A deferred
 * one waits in _awaitingPayment until PayDeferred makes it pending. Initialize rebuilds the
 * products but keeps the pending list, so unconfirmed purchases are delivered again.
 */
#include "shop/store/LocalTestStore.h"

#if QUILLMOOR_DEVELOPMENT_TOOLS

#include <algorithm>

#include "backend/records/Json.h"
#include "platform/engine/Guid.h"

namespace Quillmoor::Store {

using loom::store::FailureDescription;
using loom::store::FailureReason;
using loom::store::Product;
using loom::store::Purchase;

// Parses without exceptions: malformed text gives a value that is no object, so the result is an
// empty map. Prices that are not strings are skipped: {"a": "$1", "b": 2} yields only a.
std::map<std::string, std::string> LocalTestStore::PricesOf(const std::string& catalogText) {
    std::map<std::string, std::string> prices;
    const Json json = Json::parse(catalogText, nullptr, false);
    if (json.is_object() && json.contains("localPrices") && json["localPrices"].is_object()) {
        for (const auto& [id, price] : json["localPrices"].items())
            if (price.is_string()) prices[id] = price.get<std::string>();
    }
    return prices;
}

std::string LocalTestStore::ReceiptOf(const std::string& transactionId, const std::string& productId) {
    return Json{{"Store", StoreName}, {"TransactionID", transactionId}, {"ProductID", productId}}.dump();
}

void LocalTestStore::Initialize(std::vector<loom::store::ProductDefinition> catalog,
                                loom::store::StoreListener* listener) {
    // Not owned, so the listener must outlive its use here. It is stored even when null, which
    // makes later purchase requests do nothing.
    _listener = listener;
    if (!listener) return;
    // Returns before the product list is touched, so after a failed first start a purchase is
    // answered as unavailable.
    if (failInitialization) {
        listener->OnInitializeFailed(0, "the local test store was set to fail");
        return;
    }
    _products.clear();
    for (auto& def : catalog) {
        Product product;
        product.metadata.localizedTitle = def.id;
        auto price = _prices.find(def.id);
        if (price != _prices.end()) product.metadata.localizedPriceString = price->second;
        // The move comes last because the title and the price look-up above still read def.id.
        product.definition = std::move(def);
        _products.push_back(std::move(product));
    }
    listener->OnInitialized(*this);
    // Purchases paid but never confirmed come back, as from a device store.
    const auto pending = _pending;
    // Walks a copy because the listener may confirm inside the callback, which erases from
    // _pending. A purchase whose product left the catalog is not delivered but stays pending.
    for (const auto& purchase : pending)
        if (const auto* product = Find(purchase.productId)) listener->ProcessPurchase(*product, purchase);
}

std::vector<Product> LocalTestStore::Products() const {
    return _products;
}

// The pointer leads into _products and holds only until Initialize rebuilds that list.
const Product* LocalTestStore::Find(const std::string& id) const {
    auto it = std::find_if(_products.begin(), _products.end(),
                           [&](const Product& p) { return p.definition.id == id; });
    return it == _products.end() ? nullptr : &*it;
}

Purchase LocalTestStore::NewPurchase(const std::string& productId) {
    Purchase purchase;
    purchase.productId = productId;
    // The counter tells apart the purchases of one store object, the GUID those of different
    // objects: LTS.1.<guid>, then LTS.2.<guid>.
    purchase.transactionId =
        "LTS." + std::to_string(_nextTransaction++) + "." + loom::Guid::NewGuid().ToString();
    purchase.receipt = ReceiptOf(purchase.transactionId, productId);
    return purchase;
}

void LocalTestStore::InitiatePurchase(const std::string& productId) {
    if (!_listener) return;
    const Product* product = Find(productId);
    // Checked before the script is read, so an unknown id uses up no scripted outcome.
    if (!product) {
        Product unknown;
        unknown.definition.id = productId;
        _listener->OnPurchaseFailed(
            unknown, FailureDescription{productId, static_cast<int32_t>(FailureReason::ProductUnavailable),
                                        "the product is not in the catalog"});
        return;
    }
    Outcome outcome = defaultOutcome;
    // With a script of Fail and Cancel and the default Complete, the third purchase completes. The
    // entry is removed before any callback, so a purchase started from the listener takes the next
    // one.
    if (!script.empty()) {
        outcome = script.front();
        script.pop_front();
    }
    switch (outcome.kind) {
        case Outcome::Kind::Complete: {
            _pending.push_back(NewPurchase(productId));
            // A copy, since confirming inside the callback erases the element in _pending.
            const Purchase purchase = _pending.back();
            _listener->ProcessPurchase(*product, purchase);
            break;
        }
        case Outcome::Kind::Fail:
            _listener->OnPurchaseFailed(*product,
                                        FailureDescription{productId, outcome.reason, "set to fail"});
            break;
        case Outcome::Kind::Cancel:
            _listener->OnPurchaseFailed(
                *product, FailureDescription{productId, static_cast<int32_t>(FailureReason::UserCancelled),
                                             "cancelled"});
            break;
        case Outcome::Kind::Defer:
            _awaitingPayment.push_back(NewPurchase(productId));
            break;
    }
}

void LocalTestStore::PayDeferred() {
    // The list is emptied first, so a purchase deferred during a callback waits for the next call.
    auto paid = std::move(_awaitingPayment);
    _awaitingPayment.clear();
    for (auto& purchase : paid) {
        // Becomes pending even without a listener or product, so a later Initialize can still
        // deliver it.
        _pending.push_back(purchase);
        if (const auto* product = Find(purchase.productId); product && _listener)
            _listener->OnDeferredPurchase(*product, purchase);
    }
}

void LocalTestStore::ConfirmPendingPurchase(const Purchase& purchase) {
    auto it = std::find_if(_pending.begin(), _pending.end(),
                           [&](const Purchase& p) { return p.transactionId == purchase.transactionId; });
    // An unknown, unpaid or already confirmed transaction changes nothing, so confirming twice
    // records the id once.
    if (it == _pending.end()) return;
    _confirmed.push_back(it->transactionId);
    _pending.erase(it);
}

}  // namespace Quillmoor::Store

#endif
