/*
 * Builds the credit request for one paid purchase and returns the backend's answer, after a login
 * check that comes before anything is sent.
 */
#include "shop/store/IAPCredit.h"

#include "backend/client/API.h"

namespace Quillmoor::Store {

loom::Task<Nullable<IAPCreditAnswer>> FetchCreditPurchase(std::string storeName,
                                                          loom::store::Purchase purchase) {
    APIs::API::RequireLogin();
    // Filled by position from four strings, so the order must match the struct's fields; the
    // compiler would not notice a swap.
    IAPCreditRequest body{std::move(storeName), purchase.productId, purchase.transactionId, purchase.receipt};
    APIs::RequestOptions options;
    options.credentials = true;
    auto request = APIs::API::Fetch<IAPCreditAnswer>("/iap/purchase", "POST", ToJson(body), nullptr, nullptr,
                                                     "/iap/purchase", "", options);
    co_return co_await request;
}

}  // namespace Quillmoor::Store
