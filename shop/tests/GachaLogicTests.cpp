// The gacha station's rules apart from its screen: item records from server
// item ids, the duplicate icon, the advisory balance check, the prices, and
// the pools' details fetched once per run.

#include "backend/tests/FacadeTestSupport.h"
#include "core/data/CharacterDefinitions.h"
#include "shop/gacha/GachaStationLogic.h"
#include "shop/tests/GachaTestSupport.h"

using namespace Quillmoor;

namespace {

// Runs the real logic against the shared definitions and the fake gacha routes. The definitions
// are installed after the base SetUp and removed before the base TearDown, because the asset
// resolver is a global pointer to a member of this fixture.
struct GachaLogic : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = std::string("token-of-alice");
        // Hands requests to the gacha routes and passes on their answer of whether the request was
        // handled.
        extraRoutes = [this](const httplib::Request& req, httplib::Response& res) {
            return gacha.Serve(req, res);
        };
        definitions.Install();
    }
    void TearDown() override {
        definitions.Uninstall();
        FacadeTest::TearDown();
    }
    // Pumps until the task is complete and only then reads its result. The expectation marks a
    // task that never completed, so a failure points at the wait as well as at the value.
    template <class T>
    T Await(loom::Task<T> task) {
        EXPECT_TRUE(Pump([&] { return task.IsCompleted(); }));
        return task.Result();
    }

    Quillmoor::testing::GachaDefinitions definitions;
    Quillmoor::testing::GachaTestBackend gacha;
    // Built together with the fixture, before SetUp runs, so it takes the runtime data that exists
    // at that moment.
    GachaStationLogic logic{UserRuntimeData::Instance.get(), nullptr};
};

TEST_F(GachaLogic, ServerItemIdsGiveTheDefinitionsRecordOrTheFallback) {
    // One server id and the record expected for it. The field otherIcon is the fragment's icon for
    // a weapon and the essence's for a cat, and known tells whether the fallback texts are
    // expected.
    struct Case {
        const char* serverID;
        const char* prefix;
        const char* id;
        const char* icon;
        const char* otherIcon;
        ERarity rarity;
        const char* weaponType;
        std::vector<EAttribute> attributes;
        bool known;
    };
    // Weapon rarity is a number in the definitions, 4 giving SSR and 2 giving R, while the cat
    // holds the enum itself. The katana has 10 strength and 4 tech attack and lists both
    // attributes, the stronger first; the hammer has no attack and lists none. The last four rows
    // reach the fallback by an unknown prefix, a cat id without a definition, an id that is no
    // number and an empty string.
    const Case cases[] = {
        {"G_11036",
         "G",
         "11036",
         "icons/weapon-11036",
         "icons/fragment-11036",
         ERarity::SSR,
         "Katana",
         {EAttribute::Strength, EAttribute::Tech},
         true},
        {"G_11048",
         "G",
         "11048",
         "icons/weapon-11048",
         "icons/fragment-11048",
         ERarity::R,
         "Hammer",
         {},
         true},
        {"C_1003",
         "C",
         "1003",
         "icons/cat-1003",
         "icons/essence-1003",
         ERarity::SR,
         "NONE",
         {EAttribute::Occult},
         true},
        // The text before the first "_" is the prefix, after the last one the id.
        {"G_x_11036",
         "G",
         "11036",
         "icons/weapon-11036",
         "icons/fragment-11036",
         ERarity::SSR,
         "Katana",
         {EAttribute::Strength, EAttribute::Tech},
         true},
        {"X_5", "X", "5", "", "", ERarity::N, "NONE", {}, false},
        {"C_77", "C", "77", "", "", ERarity::N, "NONE", {}, false},
        {"G_abc", "G", "abc", "", "", ERarity::N, "NONE", {}, false},
        {"", "", "", "", "", ERarity::N, "NONE", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverID);
        const GachaItemInfo info = logic.GetItemInfo(c.serverID);
        EXPECT_EQ(info.Prefix, c.prefix);
        EXPECT_EQ(info.ItemID, c.id);
        EXPECT_EQ(info.Icon, c.icon);
        EXPECT_EQ(info.EssenceOrFragmentIcon, c.otherIcon);
        EXPECT_EQ(info.Rarity, c.rarity);
        EXPECT_EQ(info.WeaponTypeName, c.weaponType);
        EXPECT_EQ(info.Attributes, c.attributes);
        // The prefix and id are still split off for an unknown item; only the looked-up parts fall
        // back. Its origins are absent, which differs from the empty list of a known item that has
        // none.
        if (!c.known) {
            EXPECT_EQ(info.ItemName, "Empty Item Name");
            EXPECT_EQ(info.ItemTypeText, "Empty Item Type");
            EXPECT_FALSE(logic.GetOrigins(info.Prefix, info.ItemID).has_value());
        }
    }
    EXPECT_EQ(logic.GetOrigins("G", "11036"), (std::vector<std::string>{"icons/origin-forest"}));
    EXPECT_EQ(logic.GetOrigins("C", "1003"),
              (std::vector<std::string>{"icons/origin-forest", "icons/origin-river"}));
    // The hammer is known but has no origins, so the answer holds an empty vector and not nullopt.
    EXPECT_EQ(logic.GetOrigins("G", "11048"), std::vector<std::string>{});
}

TEST_F(GachaLogic, ARepeatInTheDrawOrAnOwnedItemShowsTheFragmentOrEssenceIcon) {
    PlayerProfile::GearDictionary owned;
    // Owning the hammer makes even its first appearance in the draw count as a duplicate.
    owned["G_11048"].itemID = "G_11048";
    UserRuntimeData::Instance->playerProfile.UpdateGears(owned);
    APIGachaResultData draw;
    // The results are optional in the record, so the list has to be created before anything is
    // added.
    draw.drawingResults.emplace();
    // Traced by index: 0 and 1 are new and show their own icons, 2 repeats the katana of 0, 3 is
    // the owned hammer, 4 repeats the cat of 1, and 5 is unknown and has no icon to show.
    for (const char* id : {"G_11036", "C_1003", "G_11036", "G_11048", "C_1003", "X_1"})
        draw.drawingResults->push_back(APIGachaData::Item{id, false, std::nullopt});
    const char* expected[] = {"icons/weapon-11036",   "icons/cat-1003",     "icons/fragment-11036",
                              "icons/fragment-11048", "icons/essence-1003", ""};
    for (size_t i = 0; i < draw.drawingResults->size(); ++i) {
        const auto info = logic.GetItemInfo(*(*draw.drawingResults)[i].itemID);
        // The index matters because only earlier results make a repeat: the katana at 0 keeps its
        // weapon icon although the same id returns at 2.
        EXPECT_EQ(logic.CheckIsFragmentOrEssence(info, i, draw), expected[i]) << "result " << i;
    }
}

TEST_F(GachaLogic, TheBalanceCheckTakesPremiumCurrencyOrEnoughTickets) {
    struct Case {
        int64_t premium;
        std::optional<int32_t> tickets;
        bool ten;
        bool enough;
    };
    // At 30 a draw, a single needs 30 premium or 1 ticket and a ten-draw needs 300 or 10 tickets.
    // The two are not added together: 299 premium with 9 tickets is refused. A missing ticket
    // count is treated like 0.
    const Case cases[] = {
        {30, std::nullopt, false, true},
        {29, std::nullopt, false, false},
        {29, 0, false, false},
        {29, 1, false, true},
        {300, std::nullopt, true, true},
        {299, 9, true, false},
        {0, 10, true, true},
        {0, 9, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GachaStationLogic::HasEnoughBalance(30, c.premium, c.tickets, c.ten), c.enough)
            << c.premium << " premium, " << c.tickets.value_or(-1) << " tickets, ten " << c.ten;
}

TEST_F(GachaLogic, PricesShowTicketsOnlyWhenThereAreEnoughForTheDraw) {
    struct Case {
        std::optional<int32_t> tickets;
        GachaDrawPrice single, ten;
    };
    // The single and ten-draw prices switch separately. With 9 tickets the single costs 1 ticket
    // while the ten-draw still shows 30 x 10 = 300 gamma; the tenth ticket turns that into 10
    // tickets. No currency balance is passed in, so a price is shown whether or not it can be
    // paid.
    const Case cases[] = {
        {std::nullopt, {"gamma", "30"}, {"gamma", "300"}},
        {0, {"gamma", "30"}, {"gamma", "300"}},
        {1, {"ticket", "1"}, {"gamma", "300"}},
        {9, {"ticket", "1"}, {"gamma", "300"}},
        {10, {"ticket", "1"}, {"ticket", "10"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GachaStationLogic::SingleDrawPrice(30, c.tickets), c.single) << c.tickets.value_or(-1);
        EXPECT_EQ(GachaStationLogic::TenDrawPrice(30, c.tickets), c.ten) << c.tickets.value_or(-1);
    }
}

TEST_F(GachaLogic, EachPoolIsFetchedOnceAndAFailedFetchCachesNothing) {
    EXPECT_TRUE(Await(logic.UpdateGachaDataAsync(GachaStationLogic::GACHA_NORMAL_POOL_ID, false)));
    // The second call also answers true, yet the request count below stays at 1: success means the
    // data is there, not that it was fetched just now.
    EXPECT_TRUE(Await(logic.UpdateGachaDataAsync(GachaStationLogic::GACHA_NORMAL_POOL_ID, false)));
    EXPECT_EQ(RequestsTo("GET", "/gacha/detail/").size(), 1u);
    ASSERT_NE(logic.TryGetGachaData(GachaStationLogic::GACHA_NORMAL_POOL_ID), nullptr);
    EXPECT_EQ(logic.TryGetGachaData(GachaStationLogic::GACHA_NORMAL_POOL_ID)->cost_per_draw, 30);
    EXPECT_EQ(logic.TryGetGachaData(GachaStationLogic::GACHA_NORMAL_POOL_ID)->details->items->size(), 10u);

    // The fake backend answers 404 for an unknown pool id. Both lookups must then stay null, so
    // that a failed fetch is not mistaken for a loaded pool.
    EXPECT_FALSE(Await(logic.UpdateGachaDataAsync("no-such-pool", false)));
    EXPECT_EQ(logic.TryGetGachaData("no-such-pool"), nullptr);
    EXPECT_EQ(logic.TryGetGachaDetails("no-such-pool"), nullptr);
    // Pumped for, because the popup may open some frames after the task has completed.
    EXPECT_TRUE(Pump([&] { return PopupOpen(); })) << "no table popup";
}

}  // namespace
