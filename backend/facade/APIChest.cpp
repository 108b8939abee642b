/*
 * Issues the chest list, single chest and claim requests through SignedInFetch and returns their
 * tasks untouched.
 */
#include "backend/facade/APIChest.h"

#include "backend/facade/SignedInFetch.h"
#include "platform/http/Url.h"

using Quillmoor::Json;
using Quillmoor::Nullable;
using Quillmoor::APIs::detail::SignedInFetch;

loom::Task<Nullable<std::vector<APIChestData>>> APIChest::FetchChestBoxes() {
    return SignedInFetch<std::vector<APIChestData>>("/chest", "GET");
}

loom::Task<Nullable<APIChestData>> APIChest::FetchChestByID(std::string chest_id) {
    return SignedInFetch<APIChestData>("/chest/" + loom::http::EncodePathSegment(chest_id), "GET", "",
                                       "/chest/{chest_id}");
}

loom::Task<Nullable<std::vector<APIChestData::APIChestReward>>> APIChest::ClaimChestReward(
    std::string chestID, int32_t openedAmount, Nullable<std::string> selectedItemID) {
    // The selection key is sent even when nothing was chosen, as null: three of chest "a" give
    // {"chest_id":"a","opened_chests":3,"selected_item_id":null}. Both branches are wrapped in
    // Json because the conditional needs one common type.
    Json body = {{"chest_id", chestID},
                 {"opened_chests", openedAmount},
                 {"selected_item_id", selectedItemID ? Json(*selectedItemID) : Json(nullptr)}};
    return SignedInFetch<std::vector<APIChestData::APIChestReward>>("/chest/claim", "POST",
                                                                    Quillmoor::ToJson(body));
}
