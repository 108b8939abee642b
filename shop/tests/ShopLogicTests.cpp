// The shop's data over the shipped catalog in the local test store: premium
// packs, limited offers, the one-time check and the daily list.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/CharacterDefinitions.h"
#include "core/data/ItemDefinitions.h"
#include "platform/content/Resources.h"
#include "shop/store/IAPManager.h"
#include "shop/store/LocalTestStore.h"
#include "shop/store/ShopLogic.h"

using namespace Quillmoor;
using Item = APIs::APIShop::APIPlayerShop::item;
using Shop = APIs::APIShop::APIPlayerShop;

namespace {

// Checks what the shop offers against the catalog in the content folder, with a local store in
// place of a platform one. SetUp loads that catalog, prices the store from the same text, starts
// the purchase manager and only then lets the shop logic build its lists, so the fixture's tests
// mostly just read results. Cats and items are looked up through static hooks that know one cat
// and one item and answer null for the rest. The daily list test needs none of this, as it hands
// shops built in place to static functions.
struct ShopData : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        loom::Application::SetStreamingAssetsPath(std::string(QUILLMOOR_SOURCE_DIR) + "/content");
        // Unloaded after the path is set, so that the Load below does not depend on what an
        // earlier test loaded.
        loom::content::Resources::UnloadAll();
        auto* catalog = loom::content::Resources::Load(IAPManager::CatalogResource);
        // Leaves SetUp here if the catalog is missing, before its text is read through the
        // pointer.
        ASSERT_TRUE(catalog);
        store = std::make_shared<Store::LocalTestStore>(Store::LocalTestStore::PricesOf(catalog->text));
        IAPManager::Destroy();
        IAPManager::Create(store)->Start();
        cat.characterName = "Mirel";
        ticket.itemId = "FISHY_001";
        // Both hooks hand out addresses of fixture members, so tests can compare pointers. Cat
        // 1002, which the second offer names, gets null here.
        ShopLogic::findCat = [this](int32_t id) -> const CatCharacterSO* {
            return id == 1001 ? &cat : nullptr;
        };
        ShopLogic::findItem = [this](const std::string& id) -> const ItemDataSO* {
            return id == "FISHY_001" ? &ticket : nullptr;
        };
        logic.UpdateAllProductList();
        logic.SetupLimitedPurchaseIDs();
    }
    void TearDown() override {
        // The hooks are static and capture this fixture, so they must be cleared before it is
        // destroyed.
        ShopLogic::findCat = nullptr;
        ShopLogic::findItem = nullptr;
        IAPManager::Destroy();
        loom::content::Resources::UnloadAll();
        FacadeTest::TearDown();
    }
    std::shared_ptr<Store::LocalTestStore> store;
    // Constructed with the fixture, before SetUp has set the hooks or started the manager, so its
    // lists are built by the explicit calls there.
    ShopLogic logic{nullptr, nullptr};
    CatCharacterSO cat;
    ItemDataSO ticket;
};

// Leaves paid_by unset; a test that needs a currency sets it on the result.
Item DailyItem(std::string shop, std::string id, int32_t quantity = 1, int32_t price = 10) {
    Item item;
    item.shop_id = std::move(shop);
    item.itemID = std::move(id);
    item.quantity = quantity;
    item.price = price;
    return item;
}

}  // namespace

TEST_F(ShopData, PremiumPacksComeInShopOrderWithTheirTags) {
    const auto packs = logic.GetSableGammaData();
    ASSERT_EQ(packs.size(), 8u);
    EXPECT_EQ(packs[0].Product.definition.id, "com.brannock.quillmoor.iap.sable.gamma.item1");
    EXPECT_EQ(packs[0].Product.metadata.localizedPriceString, "US$0.99");
    EXPECT_FALSE(packs[0].SmallTagStyle) << "empty data, no tag";
    ASSERT_TRUE(packs[2].SmallTagStyle);
    EXPECT_EQ(packs[2].SmallTagStyle->SmallTagStyle, 1);
    EXPECT_EQ(packs[2].SmallTagStyle->TagMessage, "Popular");
    EXPECT_FALSE(ShopLogic::TagStyleOf("not json")) << "unreadable data is logged and shows no tag";
}

// Where a product pays premium currency more than once, the last amount counts.
// IAPManager::PurchaseItemsOf goes the other way and keeps the first payout of a subtype.
TEST_F(ShopData, LimitedOffersHoldTheLastPremiumAmountTheirCatsAndItemsAndSkipWhatIsNotFound) {
    auto offers = logic.GetAllLimitedOffers();
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].ProductID, "com.brannock.quillmoor.iap.enlistment1");
    EXPECT_EQ(offers[0].SableGammaAmount, 300);
    EXPECT_EQ(offers[0].ItemStyle.GammaStyle, 12);
    EXPECT_EQ(offers[0].ItemStyle.BundleStyle, 1);
    ASSERT_EQ(offers[0].CatCharacters.size(), 1u);
    EXPECT_EQ(offers[0].CatCharacters[0].first, &cat);
    ASSERT_EQ(offers[0].ItemList.size(), 1u);
    EXPECT_EQ(offers[0].ItemList[0], (std::pair<const ItemDataSO*, int32_t>{&ticket, 3}));
    // A cat that is not found leaves the offer itself in place: two offers were still counted
    // above.
    EXPECT_TRUE(offers[1].CatCharacters.empty()) << "cat 1002 is not found: logged and skipped";
}

// Two conditions must both hold. The item1 pack is marked true in the profile but is no one-time
// product, and first.time.small has no entry in the map at all, so both count as not bought.
TEST_F(ShopData, OnlyListedOneTimeProductsMarkedTrueInTheProfileCountAsBought) {
    APIProfile profile;
    profile.details.emplace();
    profile.details->limitedPurchaseDetail =
        std::map<std::string, bool>{{"com.brannock.quillmoor.iap.enlistment1", true},
                                    {"com.brannock.quillmoor.iap.enlistment2", false},
                                    {"com.brannock.quillmoor.iap.sable.gamma.item1", true}};
    UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    struct Row {
        const char* id;
        bool bought;
    } rows[] = {{"com.brannock.quillmoor.iap.enlistment1", true},
                {"com.brannock.quillmoor.iap.enlistment2", false},
                {"com.brannock.quillmoor.iap.first.time.small", false},
                {"com.brannock.quillmoor.iap.sable.gamma.item1", false}};
    for (const auto& row : rows) EXPECT_EQ(logic.IsOneTimeProductPurchased(row.id), row.bought) << row.id;
}

TEST(ShopDaily, TheListIsTheFreeShopsFirstItemThenThePaidShopsAndTheCheckReadsPhoton) {
    Shop freeShop, paidShop, other;
    freeShop.shop_id = ShopLogic::DailyFreeShopID;
    freeShop.items = std::vector<Item>{DailyItem(freeShop.shop_id.value(), "F1"),
                                       DailyItem(freeShop.shop_id.value(), "F2")};
    paidShop.shop_id = ShopLogic::DailyPaidShopID;
    paidShop.items = std::vector<Item>{DailyItem(paidShop.shop_id.value(), "P1"),
                                       DailyItem(paidShop.shop_id.value(), "P2")};
    other.shop_id = "elsewhere";
    other.items = std::vector<Item>{DailyItem("elsewhere", "X")};
    auto ids = [](const std::vector<Item>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.itemID.value_or(""));
        return out;
    };
    // The shop id decides the order, not the position in the input: the free shop comes last here,
    // yet F1 leads, F2 is dropped and the unrelated shop adds nothing.
    EXPECT_EQ(ids(ShopLogic::DailyShopItems({paidShop, other, freeShop})),
              (std::vector<std::string>{"F1", "P1", "P2"}));
    EXPECT_EQ(ids(ShopLogic::DailyShopItems({freeShop})), (std::vector<std::string>{"F1"}));
    EXPECT_TRUE(ShopLogic::DailyShopItems({other}).empty());
    Shop emptyFree = freeShop;
    emptyFree.items.reset();
    // A free shop without an item list is an error, whereas a missing free shop merely leaves its
    // item out.
    EXPECT_THROW(ShopLogic::DailyShopItems({emptyFree, paidShop}), std::exception);

    // The price is held against the photon amount even though this item is paid by SABLE_GAMMA. At
    // a price of 50, 49 is too little, exactly 50 is enough, and an unknown amount refuses.
    Item gammaPaid = DailyItem("s", "G", 1, 50);
    gammaPaid.paid_by = std::string("SABLE_GAMMA");
    struct Row {
        Item item;
        std::optional<int32_t> photon;
        bool allowed;
    } rows[] = {{gammaPaid, 49, false},
                {gammaPaid, 50, true},
                {gammaPaid, std::nullopt, false},
                {DailyItem("s", "Q", 0, 0), 100, false}};
    // The last row costs nothing and the player holds 100, so it is the quantity of 0 that refuses
    // it.
    for (const auto& row : rows) EXPECT_EQ(ShopLogic::CanBuyDailyItem(row.item, row.photon), row.allowed);
}
