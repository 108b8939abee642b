#pragma once
// The request and answer records the development backend reads and writes:
// the backend's records, and the records nested in the client's request
// classes (only their types are used here, never a request). Two shapes
// whose records live above the backend, where this service may not reach
// (the friend lists' FriendData of social/friends and the store credit's
// IAPCreditRequest and IAPCreditAnswer of shop/store), are written out below
// with the same keys and types.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/client/API.h"
#include "backend/client/APIException.h"
#include "backend/facade/APICustomerService.h"
#include "backend/facade/APIShop.h"
#include "backend/records/APICharacterData.h"
#include "backend/records/APIChestData.h"
#include "backend/records/APIGameRound.h"
#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/APIProfile.h"
#include "backend/records/AchievementGachaMailRecords.h"
#include "backend/records/EnergyRestoreRecords.h"
#include "backend/records/Json.h"
#include "backend/records/RewardRecords.h"

namespace Quillmoor::DevBackend {

using APIs::API;
using APIs::APIErrorInfo;
using PlayerShop = APIs::APIShop::APIPlayerShop;
using ShopPurchase = APIs::APIShop::APIShopPurchaseItemResponse;
using ShopItemBody = APIs::APIShop::APIShopItem;
using EnquiryForm = APIs::APICustomerService::APIEnquiryForm;
using EnquiryAnswer = APIs::APICustomerService::APIEnquiryFormResponse;

// A player in a friend list, a search or the random players.
struct FriendEntry {
    std::string username;
    std::string display_name;
    std::string address;
    std::string last_login_game_at;  // decimal Unix milliseconds
    int32_t random = 0;
    Nullable<std::vector<APINFT>> nfts;

    template <class V>
    void Visit(V& v) {
        v("username", username);
        v("display_name", display_name);
        v("address", address);
        v("last_login_game_at", last_login_game_at);
        v("random", random);
        v("nfts", nfts);
    }
};

// The body and answer of a store purchase's credit.
struct PurchaseCreditBody {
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
struct PurchaseCreditAnswer {
    bool is_new = false;
    int32_t balance = 0;

    template <class V>
    void Visit(V& v) {
        v("is_new", is_new);
        v("balance", balance);
    }
};

}  // namespace Quillmoor::DevBackend
