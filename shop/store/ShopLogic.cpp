/*
 * Turns store products and backend shop data into what a shop screen can show.
 * UpdateAllProductList copies the manager's products, and GetProductInfo searches that copy for
 * the premium packs and limited offers, so it has to run before them and again when the store's
 * list changes. The one-time check depends on SetupLimitedPurchaseIDs and the player's profile
 * instead. The daily shop functions are static and work only on their arguments.
 */
#include "shop/store/ShopLogic.h"

#include <cmath>
#include <stdexcept>

#include "backend/player/UserRuntimeData.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/DataManager.h"
#include "core/data/DefinitionLookup.h"
#include "core/data/ItemDefinitions.h"
#include "core/services/Logger.h"
#include "shop/store/IAPManager.h"

namespace Quillmoor {

namespace {

// A look-up set in ShopLogic::findItem replaces the data manager entirely. Without either the
// answer is null, which callers must handle.
const ItemDataSO* FindItem(const std::string& id) {
    if (ShopLogic::findItem) return ShopLogic::findItem(id);
    auto* data = DataManager::Instance();
    return data ? data->FindItemByID(id, ItemReferenceType::ANY) : nullptr;
}

const CatCharacterSO* FindCat(int32_t id) {
    if (ShopLogic::findCat) return ShopLogic::findCat(id);
    return DefinitionLookup::Cat(id);
}

// Accepts text only if the number runs to its end: "12" gives 12, while "12a" stops after two of
// three characters and gives none. Empty text and numbers too large for an int make stoi throw,
// which also gives none.
std::optional<int32_t> IntegerOf(const std::string& text) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

void ShopLogic::UpdateAllProductList() {
    auto* manager = IAPManager::Instance();
    // Without a manager the copy is emptied, so products of an earlier call do not linger.
    _allProducts = manager ? manager->GetAllProduct() : std::vector<loom::store::Product>{};
}

// IsOneTimeProductPurchased answers false for an id outside this list, so the list must be filled
// before that check means anything.
void ShopLogic::SetupLimitedPurchaseIDs() {
    LimitedPurchaseProducts = {
        "com.brannock.quillmoor.iap.first.time.small", "com.brannock.quillmoor.iap.first.time.big",
        "com.brannock.quillmoor.iap.enlistment1", "com.brannock.quillmoor.iap.enlistment2"};
}

std::optional<loom::store::Product> ShopLogic::GetProductInfo(const std::string& productId) const {
    for (const auto& p : _allProducts)
        if (p.definition.id == productId) return p;
    return std::nullopt;
}

// Empty data is normal and passes quietly, while data that is no JSON object is logged. A field
// that is absent or of the wrong type keeps its default: {"SmallTagStyle": 2} gives style 2 and an
// empty message.
std::optional<SmallItemTagStyle> ShopLogic::TagStyleOf(const std::string& data) {
    if (data.empty()) return std::nullopt;
    const Json json = Json::parse(data, nullptr, false);
    if (!json.is_object()) {
        Logger::LogError("Unable to read the tag style: " + data, ELogCategory::IAP);
        return std::nullopt;
    }
    SmallItemTagStyle style;
    if (json.contains("SmallTagStyle") && json["SmallTagStyle"].is_number_integer())
        style.SmallTagStyle = json["SmallTagStyle"].get<int32_t>();
    if (json.contains("TagMessage") && json["TagMessage"].is_string())
        style.TagMessage = json["TagMessage"].get<std::string>();
    return style;
}

std::vector<ShopDataForSableGamma> ShopLogic::GetSableGammaData() const {
    std::vector<ShopDataForSableGamma> out;
    for (int i = 1; i <= 8; ++i) {
        // Asking for item1 to item8 by name sets the order, whatever order the store lists them
        // in. A pack the store lacks is left out, so positions in the result need not match the
        // item numbers.
        auto product = GetProductInfo("com.brannock.quillmoor.iap.sable.gamma.item" + std::to_string(i));
        if (!product) continue;
        ShopDataForSableGamma entry;
        // The tag is read before the product is moved into the entry, as the move may leave the
        // payouts empty.
        if (!product->definition.payouts.empty())
            entry.SmallTagStyle = TagStyleOf(product->definition.payouts[0].data);
        entry.Product = std::move(*product);
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<ShopProductData> ShopLogic::GetAllLimitedOffers() const {
    std::vector<ShopProductData> offers;
    for (const char* id :
         {"com.brannock.quillmoor.iap.enlistment1", "com.brannock.quillmoor.iap.enlistment2"}) {
        auto product = GetProductInfo(id);
        if (!product) continue;
        ShopProductData offer;
        offer.ProductID = id;
        offer.LocalizedTitle = product->metadata.localizedTitle;
        offer.LocalizedDescription = product->metadata.localizedDescription;
        offer.LocalizedPriceString = product->metadata.localizedPriceString;
        offer.ItemStyle = {12, 1};
        for (const auto& payout : product->definition.payouts) {
            // Drops any fraction: 2.9 becomes 2.
            const auto quantity = static_cast<int32_t>(std::trunc(payout.quantity));
            // Subtypes are tested before the type, so a Character payout goes to the cats even if
            // its type is Item. A payout that matches no branch is passed over without a log.
            if (payout.subtype == "SableGamma") {
                offer.SableGammaAmount = quantity;
            } else if (payout.subtype == "Character") {
                auto number = IntegerOf(payout.data);
                // Text that is no integer and an id without a definition both end as null here.
                // The payout is logged and dropped, but the offer is still shown with the rest.
                const CatCharacterSO* cat = number ? FindCat(*number) : nullptr;
                if (cat) {
                    offer.CatCharacters.emplace_back(cat, quantity);
                } else {
                    Logger::LogError("Unable to find character with ID: " + payout.data, ELogCategory::IAP);
                }
            } else if (payout.type == loom::store::PayoutType::Item) {
                if (const ItemDataSO* item = FindItem(payout.data)) {
                    offer.ItemList.emplace_back(item, quantity);
                } else {
                    Logger::LogError("Unable to find item with ID: " + payout.data, ELogCategory::IAP);
                }
            }
        }
        offers.push_back(std::move(offer));
    }
    return offers;
}

bool ShopLogic::IsOneTimeProductPurchased(const std::string& productId) const {
    const bool limited = std::find(LimitedPurchaseProducts.begin(), LimitedPurchaseProducts.end(),
                                   productId) != LimitedPurchaseProducts.end();
    Logger::Log("IsOneTimeProductPurchased " + productId + ": one-time product " + (limited ? "yes" : "no"),
                ELogCategory::IAP);
    if (!limited) return false;
    // The logic's own data comes first, the shared instance second.
    auto* data = userRuntimeData ? userRuntimeData : UserRuntimeData::Instance.get();
    // With the profile or its purchase details not there, the answer is "not bought", so false
    // does not prove that the player never bought the product.
    if (!data || !data->playerProfile.Profile()) return false;
    const auto& details = data->playerProfile.Profile()->details;
    if (!details || !details->limitedPurchaseDetail) return false;
    auto it = details->limitedPurchaseDetail->find(productId);
    // An id that is listed with false counts as not bought, just like an absent one.
    const bool bought = it != details->limitedPurchaseDetail->end() && it->second;
    Logger::Log("IsOneTimeProductPurchased " + productId + ": bought " + (bought ? "yes" : "no"),
                ELogCategory::IAP);
    return bought;
}

std::vector<APIs::APIShop::APIPlayerShop::item> ShopLogic::DailyShopItems(
    const std::vector<APIs::APIShop::APIPlayerShop>& shops) {
    std::vector<APIs::APIShop::APIPlayerShop::item> list;
    const APIs::APIShop::APIPlayerShop* free = nullptr;
    for (const auto& shop : shops) {
        // An empty paid shop leaves the list empty, so a later entry with the same id can still
        // fill it. For the free shop the first entry is final.
        if (shop.shop_id == DailyPaidShopID && list.empty() && shop.items) list = *shop.items;
        if (shop.shop_id == DailyFreeShopID && !free) free = &shop;
    }
    if (free) {
        if (!free->items || free->items->empty())
            throw std::runtime_error("the free daily shop has no items");
        // Inserted after the loop so the free item leads wherever its shop stood in the answer:
        // paid [a, b] and free [x, y] give x, a, b. Without a free shop the paid items stand
        // alone.
        list.insert(list.begin(), free->items->front());
    }
    return list;
}

bool ShopLogic::CanBuyDailyItem(const APIs::APIShop::APIPlayerShop::item& item,
                                std::optional<int32_t> sablePhoton) {
    // An unknown balance refuses the purchase. With a price of 100 and one item left, a balance of
    // 100 passes and 99 does not; a quantity of 0 fails at any balance.
    if (!sablePhoton || *sablePhoton < item.price || item.quantity < 1) {
        Logger::Log("Not enough Gamme Or Can't Buy", ELogCategory::IAP);
        return false;
    }
    return true;
}

}  // namespace Quillmoor
