/*
 * Turns catalog text into checked product definitions and store failure codes into names. The two
 * functions share no state. Parsing is all or nothing: the first bad entry throws, so a caller
 * gets the whole list in the order of the text or no list.
 */
#include "platform/store/Store.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace loom::store {

// Indexes the table by code, so its order must follow FailureReason: 4 gives UserCancelled, while
// -1 and 8 give nullopt.
std::optional<std::string> FailureReasonName(int32_t code) {
    static const char* const names[] = {
        "PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",   "SignatureInvalid",
        "UserCancelled",         "PaymentDeclined",         "DuplicateTransaction", "Unknown"};
    if (code < 0 || code > 7) return std::nullopt;
    return names[code];
}

std::vector<ProductDefinition> ParseCatalog(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value and ends in the
    // same error as a wrong shape.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("products") ||
        !json["products"].is_array())
        throw std::runtime_error("product catalog: not an object with a \"products\" list");
    std::vector<ProductDefinition> out;
    for (const auto& item : json["products"]) {
        // The order matters: operator[] on a const json needs the key to exist.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string() ||
            item["id"].get<std::string>().empty())
            throw std::runtime_error("product catalog: a product without an id");
        ProductDefinition def;
        def.id = item["id"].get<std::string>();
        const int type = item.value("type", 0);
        // Checked before the cast, so only the named enumerators 0 to 2 get through; a missing
        // type counts as 0, Consumable.
        if (type < 0 || type > 2)
            throw std::runtime_error("product catalog: " + def.id + " has an unknown type");
        def.type = static_cast<ProductType>(type);
        if (item.contains("payouts")) {
            if (!item["payouts"].is_array())
                throw std::runtime_error("product catalog: " + def.id + " payouts");
            for (const auto& p : item["payouts"]) {
                if (!p.is_object()) throw std::runtime_error("product catalog: " + def.id + " payouts");
                Payout payout;
                const int payoutType = p.value("type", 0);
                if (payoutType < 0 || payoutType > 3)
                    throw std::runtime_error("product catalog: " + def.id + " has a payout of unknown type");
                payout.type = static_cast<PayoutType>(payoutType);
                payout.subtype = p.value("subtype", std::string());
                payout.quantity = p.value("quantity", 0.0);
                payout.data = p.value("data", std::string());
                def.payouts.push_back(std::move(payout));
            }
        }
        out.push_back(std::move(def));
    }
    return out;
}

}  // namespace loom::store
