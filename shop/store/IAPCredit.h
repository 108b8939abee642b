#pragma once
// The backend's crediting of one paid store purchase: POST "/iap/purchase"
// with the store's name, the product, the transaction and the receipt. The
// backend checks the receipt and credits each transaction once; "is_new" says
// whether this request credited it. Sent once (never retried) and as a
// request that carries credentials, so neither body nor answer is logged.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "backend/records/Json.h"
#include "platform/engine/Task.h"
#include "platform/store/Store.h"

namespace Quillmoor::Store {

struct IAPCreditRequest {
    std::string store;
    std::string product_id;
    std::string transaction_id;
    std::string receipt;

    template <class V>
    void Visit(V& v) {
        v("store", store);
        v("product_id", product_id);
        v("transaction_id", transaction_id);
        v("receipt", receipt);
    }
};

struct IAPCreditAnswer {
    bool is_new = false;
    int32_t balance = 0;  // the player's premium-currency balance after the credit

    template <class V>
    void Visit(V& v) {
        v("is_new", is_new);
        v("balance", balance);
    }
};

// Refused with "Not Login" while nobody is signed in (nothing is sent).
loom::Task<Nullable<IAPCreditAnswer>> FetchCreditPurchase(std::string storeName,
                                                          loom::store::Purchase purchase);

}  // namespace Quillmoor::Store
