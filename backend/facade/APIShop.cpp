/*
 * Turns the two shop operations into signed-in requests and hands their tasks straight to the
 * caller, without catching or showing anything.
 */
#include "backend/facade/APIShop.h"

#include "backend/facade/SignedInFetch.h"
#include "platform/http/Url.h"

namespace Quillmoor::APIs {

using detail::SignedInFetch;

loom::Task<Nullable<std::vector<APIShop::APIPlayerShop>>> APIShop::FetchPlayerShop() {
    return SignedInFetch<std::vector<APIPlayerShop>>("/player_shop", "GET");
}

loom::Task<Nullable<APIShop::APIShopPurchaseItemResponse>> APIShop::FetchBuyShopItem(
    APIPlayerShop::item shop_item) {
    APIShopItem body;
    body.item_uuid = shop_item.uuid;
    body.item_id = shop_item.itemID;
    body.quantity = 1;
    body.shop_id = shop_item.shop_id;
    // The label keeps its placeholder as literal text, so purchases in different shops share one
    // name in tracing.
    return SignedInFetch<APIShopPurchaseItemResponse>(
        "/player_shop/" + loom::http::EncodePathSegment(shop_item.shop_id.value_or("")), "POST", ToJson(body),
        "/player_shop/{shop_item.shop_id}");
}

}  // namespace Quillmoor::APIs
