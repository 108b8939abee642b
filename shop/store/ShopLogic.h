#pragma once
// The shop's data: its copy of the store's product list, the premium packs in
// shop order with their tags, the one-time limited offers with what they
// hold, the one-time check against the profile, and the daily list built
// from the backend's shops. The shop screen draws from it.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/facade/APIShop.h"
#include "core/ui/ViewLogic.h"
#include "platform/store/Store.h"

namespace Quillmoor {

class CatCharacterSO;
class ItemDataSO;

struct SmallItemTagStyle {
    int32_t SmallTagStyle = 0;
    std::string TagMessage;
};

struct ShopDataForSableGamma {
    loom::store::Product Product;
    std::optional<SmallItemTagStyle> SmallTagStyle;
};

struct LargeShopItemStyle {
    int32_t GammaStyle = 0;
    int32_t BundleStyle = 0;
};

struct ShopProductData {
    std::string ProductID;
    std::string LocalizedTitle;
    std::string LocalizedDescription;
    std::string LocalizedPriceString;
    int32_t SableGammaAmount = 0;
    LargeShopItemStyle ItemStyle;
    std::vector<std::pair<const CatCharacterSO*, int32_t>> CatCharacters;  // in payout order
    std::vector<std::pair<const ItemDataSO*, int32_t>> ItemList;
};

class ShopLogic : public SystemLogic {
public:
    using SystemLogic::SystemLogic;

    static constexpr const char* DailyFreeShopID = "2bb5ef56-072d-4eb1-b139-2889b7854ff7";
    static constexpr const char* DailyPaidShopID = "98b8c17d-310c-44fe-af8d-c00d0159a863";

    void UpdateAllProductList();
    void SetupLimitedPurchaseIDs();
    std::optional<loom::store::Product> GetProductInfo(const std::string& productId) const;
    std::vector<ShopDataForSableGamma> GetSableGammaData() const;
    std::vector<ShopProductData> GetAllLimitedOffers() const;
    bool IsOneTimeProductPurchased(const std::string& productId) const;

    // The daily list: the free shop's first item, then the paid shop's items.
    // Throws when the free shop is there without items.
    static std::vector<APIs::APIShop::APIPlayerShop::item> DailyShopItems(
        const std::vector<APIs::APIShop::APIPlayerShop>& shops);
    // The daily buy's check: the SablePhoton balance covers the price,
    // whatever currency the item is paid by, and the item is left.
    static bool CanBuyDailyItem(const APIs::APIShop::APIPlayerShop::item& item,
                                std::optional<int32_t> sablePhoton);
    // A premium pack's tag from its first payout's data; none for empty data.
    static std::optional<SmallItemTagStyle> TagStyleOf(const std::string& data);

    std::vector<std::string> LimitedPurchaseProducts;

    // Look-ups of item and cat definitions (tests set their own).
    static inline std::function<const ItemDataSO*(const std::string&)> findItem;
    static inline std::function<const CatCharacterSO*(int32_t)> findCat;

private:
    std::vector<loom::store::Product> _allProducts;
};

}  // namespace Quillmoor
