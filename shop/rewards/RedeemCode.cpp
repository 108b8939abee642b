/*
 * Cleans up a redeem code, sends it and applies what the backend grants to the local player data.
 * Currencies and resources are added straight from the answer, while characters and gear are
 * fetched again from the backend. Each later step is skipped when the answer, the user data or the
 * profile it needs is absent.
 */
#include "shop/rewards/RedeemCode.h"

#include <algorithm>
#include <exception>

#include "backend/client/API.h"
#include "backend/player/UserRuntimeData.h"
#include "core/services/Logger.h"
#include "inventory/InventoryManager.h"

namespace Quillmoor::RedeemCode {

std::string PastedText(const std::string& clipboard) {
    std::string text = clipboard;
    // Only ' ' is removed, so "AB CD" becomes "ABCD" while a tab or line break stays.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string CodeToSend(const std::string& input) {
    std::string code;
    code.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
            // Steps onto the line feed, and the loop's own increment then passes it: "AB\r\nCD"
            // gives "ABCD". A carriage return without a line feed after it is kept.
            ++i;
            continue;
        }
        code.push_back(input[i]);
    }
    return code;
}

loom::Task<Nullable<RedeemCodeData>> Redeem(std::string input) {
    Nullable<RedeemCodeData> answer;
    try {
        auto request = APIs::API::FetchRedeemCode(CodeToSend(input));
        answer = co_await request;
    } catch (const std::exception& e) {
        // Refused before sending (nobody signed in): the view changes nothing.
        Logger::LogError(std::string("FetchRedeemCode: Error: ") + e.what(), ELogCategory::API);
        throw;
    }
    if (!answer) co_return answer;
    // Read after the request has resumed, because the user data may have changed during the wait.
    auto* data = UserRuntimeData::Instance.get();
    if (!data) co_return answer;
    auto& profile = data->playerProfile;
    if (profile.Profile()) {
        profile.Profile()->ChangeFreeGamma(answer->nGammaFree);
        profile.Profile()->ChangePhoton(answer->nPhoton);
    }
    bool refetch = false;
    if (answer->rewards) {
        // The manager passes over empty ids and quantities below 1.
        if (auto* inventory = Inventory::InventoryManager::Instance(); inventory && answer->rewards->items) {
            for (const auto& item : *answer->rewards->items)
                inventory->AddItemToResourceInventory(item.itemID.value_or(""), item.quantity);
        }
        // Granted characters and gear are not built locally; one non-empty list is enough to
        // refetch both kinds.
        refetch = (answer->rewards->characters && !answer->rewards->characters->empty()) ||
                  (answer->rewards->gears && !answer->rewards->gears->empty());
    }
    if (refetch) {
        using Type = APIInventorySchemaV2::InventoryType;
        auto fetch = data->playerInventoryData.FetchInventoryDataAsync({Type::character, Type::gear});
        co_await fetch;
    }
    co_return answer;
}

}  // namespace Quillmoor::RedeemCode
