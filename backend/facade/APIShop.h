/*
 * Describes the shop records exchanged as JSON and declares the two requests that use them. The
 * listing yields items, one of which goes back into the purchase call; a smaller body is built
 * from it, and the answer brings a shop, resource stacks and a balance. Each record's Visit pairs
 * its fields with their JSON keys, so a new field also needs its line there.
 */
#pragma once
// The player's rotating in-game shops and buying one of their items for
// in-game currency. Every request needs a signed-in player; failures reach the
// caller unchanged.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/records/APIInventorySchemaV2.h"
#include "backend/records/Json.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Task.h"

namespace Quillmoor::APIs {

class APIShop {
public:
    struct APIPlayerShop {
        struct item {
            Nullable<std::string> uuid;
            Nullable<std::string> player_address;
            Nullable<std::string> shop_id;
            Nullable<std::string> itemID;
            int32_t quantity = 0;
            int32_t price = 0;
            Nullable<std::string> paid_by;

            // The visitor gets each member by reference, so one list can serve both to fill a
            // record and to read it out. The strings are the keys of the exchange: a member may be
            // renamed freely, a key may not.
            template <class V>
            void Visit(V& v) {
                v("uuid", uuid);
                v("player_address", player_address);
                v("shop_id", shop_id);
                v("itemID", itemID);
                v("quantity", quantity);
                v("price", price);
                v("paid_by", paid_by);
            }
        };
        struct Refresh {
            Nullable<std::string> period;
            int32_t limit = 0;

            template <class V>
            void Visit(V& v) {
                v("period", period);
                v("limit", limit);
            }
        };

        Nullable<std::string> player_address;
        Nullable<std::string> shop_id;
        // None and an empty list are different values, so test for none before iterating.
        Nullable<std::vector<item>> items;
        Nullable<Refresh> refresh;
        loom::DateTime last_update;

        template <class V>
        void Visit(V& v) {
            v("player_address", player_address);
            v("shop_id", shop_id);
            v("items", items);
            v("refresh", refresh);
            v("last_update", last_update);
        }
    };

    // The body of a purchase.
    struct APIShopItem {
        Nullable<std::string> item_uuid;
        // Takes the id that a listed item carries under the key "itemID"; the two spellings belong
        // to different records and can't be swapped.
        Nullable<std::string> item_id;
        int32_t quantity = 0;
        Nullable<std::string> shop_id;

        template <class V>
        void Visit(V& v) {
            v("item_uuid", item_uuid);
            v("item_id", item_id);
            v("quantity", quantity);
            v("shop_id", shop_id);
        }
    };

    struct APIShopPurchaseItemResponse {
        struct Balance {
            // A nullable amount can tell "not given" from a balance of 0. The plain counters below
            // start at 0 and can't.
            Nullable<int32_t> nGammaFree;
            Nullable<int32_t> nGammaPaid;
            int32_t nPhoton = 0;
            int32_t whisker = 0;

            template <class V>
            void Visit(V& v) {
                v("nGammaFree", nGammaFree);
                v("nGammaPaid", nGammaPaid);
                v("nPhoton", nPhoton);
                v("whisker", whisker);
            }
        };

        Nullable<APIPlayerShop> shop;  // the shop after the purchase
        Nullable<ResourceInventories> resource_inventories;
        Nullable<Balance> balance;

        template <class V>
        void Visit(V& v) {
            v("shop", shop);
            v("resource_inventories", resource_inventories);
            v("balance", balance);
        }
    };

    static loom::Task<Nullable<std::vector<APIPlayerShop>>> FetchPlayerShop();
    // Buys one of `shop_item`, whatever its `quantity`, in the shop it names.
    static loom::Task<Nullable<APIShopPurchaseItemResponse>> FetchBuyShopItem(APIPlayerShop::item shop_item);
};

}  // namespace Quillmoor::APIs
