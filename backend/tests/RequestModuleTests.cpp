// The typed request modules: what each operation sends, the login guard, the
// switched-off backend, and the energy module's own failure handling.

#include "FacadeTestSupport.h"
#include "backend/facade/APIAchievement.h"
#include "backend/facade/APICharacter.h"
#include "backend/facade/APIChest.h"
#include "backend/facade/APICustomerService.h"
#include "backend/facade/APIEnergy.h"
#include "backend/facade/APIGacha.h"
#include "backend/facade/APIMailBox.h"
#include "backend/facade/APIMap.h"
#include "backend/facade/APIShop.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::testing {
namespace {

using namespace Quillmoor::APIs;

// Whether an operation came back with a value. The calls are made outside any
// coroutine, so no temporary of theirs lives across a suspension.
template <class T>
loom::Task<bool> Answered(loom::Task<Nullable<T>> task) {
    auto answer = co_await task;
    co_return answer.has_value();
}
loom::Task<bool> Answered(loom::Task<bool> task) {
    co_return co_await task;
}
loom::Task<bool> Answered(loom::Task<void> task) {
    co_await task;
    co_return false;
}

struct Case {
    const char* name;
    std::function<loom::Task<bool>()> call;
    const char* method;
    std::string target;
    std::string body;   // exact; empty: no body at all
    std::string trace;  // the traced name: method and path, or the label
    std::string answer;
    bool answers = true;  // the operation yields a value
};

APIShop::APIPlayerShop::item ShopItem() {
    APIShop::APIPlayerShop::item item;
    item.uuid = "u-1";
    item.player_address = "0xme";
    item.shop_id = "daily";
    item.itemID = "I_7";
    item.quantity = 5;
    item.price = 40;
    return item;
}

APICustomerService::APIEnquiryForm Form() {
    APICustomerService::APIEnquiryForm form;
    form.title = "Lost gear";
    form.content = "It vanished";
    form.transaction_id = "";
    form.platform = "Android";
    form.player_id = "mirel";
    form.time = 1766678400;
    form.version = "1.4.2";
    return form;
}

std::vector<Case> AllOperations() {
    return {
        {"FetchAllAchievements", [] { return Answered(APIAchievement::FetchAllAchievements()); }, "GET", "/achievement",
         "", "GET /achievement", "[]"},
        {"FetchPlayerAchievementsStatus", [] { return Answered(APIAchievement::FetchPlayerAchievementsStatus()); }, "GET",
         "/achievement/player", "", "GET /achievement/player", "[]"},
        {"ClaimPlayerAchievement", [] { return Answered(APIAchievement::ClaimPlayerAchievement("ACH_1", 2)); }, "POST",
         "/achievement/player/claim", R"({"achievement_id":"ACH_1","stage":2})", "POST /achievement/player/claim",
         R"({"update":{"ap":5}})"},
        {"FetchAllAPRewardDetails", [] { return Answered(APIAchievement::FetchAllAPRewardDetails()); }, "GET",
         "/ap-rewards/details", "", "GET /ap-rewards/details", "[]"},
        {"FetchPlayerAPRewardData", [] { return Answered(APIAchievement::FetchPlayerAPRewardData()); }, "GET",
         "/ap-rewards/player", "", "GET /ap-rewards/player", "[]"},
        {"ClaimPlayerAPReward", [] { return Answered(APIAchievement::ClaimPlayerAPReward(300)); }, "POST",
         "/ap-rewards/player/claim/300", "", "POST /ap-rewards/player/claim/300", "{}"},

        {"GetTutorialCat", [] { return Answered(APICharacter::GetTutorialCat(2)); }, "POST", "/game/claim-tutorial-cat",
         R"({"selection":2})", "POST /game/claim-tutorial-cat", "{}", false},
        {"FetchLvlUp", [] { return Answered(APICharacter::FetchLvlUp("C_5", "77")); }, "POST", "/character/lvlup",
         R"({"characterId":"C_5","tokenId":"77"})", "POST /character/lvlup", R"({"itemID":"C_5"})"},
        {"FetchReincarnation", [] { return Answered(APICharacter::FetchReincarnation("C_5", "77")); }, "POST",
         "/character/reincarnation", R"({"characterId":"C_5","tokenId":"77"})", "POST /character/reincarnation", "{}"},
        {"FetchAllCharacterBaseData", [] { return Answered(APICharacter::FetchAllCharacterBaseData()); }, "GET",
         "/character/data", "", "GET /character/data", R"([{"id":"C_1","rarity":3}])"},

        {"SendCSReport", [] { return Answered(APICustomerService::SendCSReport(Form())); }, "POST", "/customer-service",
         R"({"title":"Lost gear","content":"It vanished","transaction_id":"","platform":"Android","player_id":"mirel","time":1766678400,"version":"1.4.2"})",
         "POST /customer-service", R"([{"id":"enq-1"}])"},

        {"FetchRestoreEnergyWithItem", [] { return Answered(APIEnergy::FetchRestoreEnergyWithItem(3)); }, "POST",
         "/game/restore-energy-with-item", R"({"quantity":3})", "POST /game/restore-energy-with-item",
         R"({"newEnergy":90})"},
        {"FetchRestoreEnergyWithGamma", [] { return Answered(APIEnergy::FetchRestoreEnergyWithGamma()); }, "POST",
         "/game/restore-energy-with-SableGamma", "", "POST /game/restore-energy-with-SableGamma", "{}"},
        {"FetchWatchAdRestoreEnergy", [] { return Answered(APIEnergy::FetchWatchAdRestoreEnergy()); }, "POST",
         "/game/restore-energy/ad", "", "POST /game/restore-energy/ad", "{}"},

        {"FetchGachaList", [] { return Answered(APIGacha::FetchGachaList()); }, "GET", "/gacha", "", "GET /gacha", "[]"},
        {"FetchGachaDetails", [] { return Answered(APIGacha::FetchGachaDetails("B/1?x")); }, "GET",
         "/gacha/detail/B%2F1%3Fx", "", "GET /gacha/detail/{id}", R"({"id":"B/1?x","paid_by":"SABLE_GAMMA_FREE"})"},
        {"FetchGachaDraw ten", [] { return Answered(APIGacha::FetchGachaDraw("B1", true)); }, "POST", "/gacha/draw",
         R"({"id":"B1","drawCount":10})", "POST /gacha/draw", "{}"},
        {"FetchGachaDraw one", [] { return Answered(APIGacha::FetchGachaDraw("B1", false)); }, "POST", "/gacha/draw",
         R"({"id":"B1","drawCount":1})", "POST /gacha/draw", "{}"},
        {"FetchFirstGachaDraw", [] { return Answered(APIGacha::FetchFirstGachaDraw("B1")); }, "POST", "/gacha/draw/first",
         R"({"id":"B1"})", "POST /gacha/draw/first", R"({"itemID":"C_3","isUp":true})"},
        {"FetchConfirmFirstGachaDraw", [] { return Answered(APIGacha::FetchConfirmFirstGachaDraw("B1")); }, "POST",
         "/gacha/draw/first/confirm", R"({"id":"B1"})", "POST /gacha/draw/first/confirm", "{}"},

        {"FetchMails", [] { return Answered(APIMailBox::FetchMails()); }, "GET", "/mail", "", "GET /mail",
         R"({"data":[],"unreadCount":0})"},
        {"ReadMail", [] { return Answered(APIMailBox::ReadMail("m 1")); }, "POST", "/mail/m%201/read",
         R"({"mail_id":"m 1"})", "POST /mail/{mailID}/read", "[]"},
        {"DeleteSingleMail", [] { return Answered(APIMailBox::DeleteSingleMail("..")); }, "POST", "/mail/%2E%2E/delete",
         R"({"mail_id":".."})", "POST /mail/{mailID}/delete", "[]"},
        {"ClaimSingleMailReward", [] { return Answered(APIMailBox::ClaimSingleMailReward("m1")); }, "POST",
         "/mail/m1/claim-rewards", R"({"mail_id":"m1"})", "POST /mail/{mailID}/claim-rewards", "[]"},
        {"ClaimAllMailReward", [] { return Answered(APIMailBox::ClaimAllMailReward()); }, "POST",
         "/mail/claim-all-rewards", "", "POST /mail/claim-all-rewards", R"({"nPhoton":12})"},
        {"DeleteAllClaimedMail", [] { return Answered(APIMailBox::DeleteAllClaimedMail()); }, "POST",
         "/mail/delete-claimed", "", "POST /mail/delete-claimed", "[]"},

        {"FetchPlayerShop", [] { return Answered(APIShop::FetchPlayerShop()); }, "GET", "/player_shop", "",
         "GET /player_shop", R"([{"shop_id":"daily","last_update":"2026-12-26T00:00:00.000Z"}])"},
        {"FetchBuyShopItem", [] { return Answered(APIShop::FetchBuyShopItem(ShopItem())); }, "POST", "/player_shop/daily",
         R"({"item_uuid":"u-1","item_id":"I_7","quantity":1,"shop_id":"daily"})", "POST /player_shop/{shop_item.shop_id}",
         R"({"balance":{"nGammaFree":null,"nPhoton":3,"whisker":0}})"},

        {"FetchChestBoxes", [] { return Answered(APIChest::FetchChestBoxes()); }, "GET", "/chest", "", "GET /chest", "[]"},
        {"FetchChestByID", [] { return Answered(APIChest::FetchChestByID("CH 9")); }, "GET", "/chest/CH%209", "",
         "GET /chest/{chest_id}", R"({"id":"CH 9","created_at":"2026-12-01T08:00:00+08:00"})"},
        {"ClaimChestReward none selected", [] { return Answered(APIChest::ClaimChestReward("CH9", 3, std::nullopt)); },
         "POST", "/chest/claim", R"({"chest_id":"CH9","opened_chests":3,"selected_item_id":null})", "POST /chest/claim",
         "[]"},
        {"ClaimChestReward selected", [] { return Answered(APIChest::ClaimChestReward("CH9", 1, "I_2")); }, "POST",
         "/chest/claim", R"({"chest_id":"CH9","opened_chests":1,"selected_item_id":"I_2"})", "POST /chest/claim", "[]"},

        {"FetchMapDrop", [] { return Answered(APIMap::FetchMapDrop("mission")); }, "GET", "/map_drop/gamemode/mission",
         "", "GET /map_drop/gamemode/mission", R"({"1-1":["I_1"]})"},
    };
}

using Modules = BackendTest;

TEST_F(Modules, EveryOperationSendsOneRequestWithItsMethodPathBodyAndTraceName) {
    for (const Case& c : AllOperations()) {
        Answer(200, c.answer);
        const size_t before = server.RequestCount();
        EXPECT_EQ(Await(c.call()), c.answers) << c.name;
        ASSERT_EQ(server.RequestCount(), before + 1) << c.name;
        auto r = LastRequest();
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_EQ(r.target, c.target) << c.name;
        EXPECT_EQ(r.body, c.body) << c.name;
        EXPECT_EQ(r.HasHeader("content-type"), !c.body.empty()) << c.name;
        EXPECT_EQ(r.Header("Authorization"), "token-abc") << c.name;
        auto spans = loom::tracing::Tracer::FinishedSpans();
        ASSERT_FALSE(spans.empty()) << c.name;
        EXPECT_EQ(spans.back().name, c.trace) << c.name;
    }
}

TEST_F(Modules, WithoutACredentialEveryOperationFailsWithNotLoginAndSendsNothing) {
    API::AccessToken.reset();
    // The guard comes first, also while the backend is switched off.
    for (bool ignoring : {false, true}) {
        if (ignoring) API::EnableIgnoreBackend(EIgnoreBackendSource::Onboarding);
        for (const Case& c : AllOperations()) EXPECT_EQ(FailureOf(c.call()), "Not Login") << c.name << ignoring;
    }
    EXPECT_EQ(server.RequestCount(), 0u);

    // An empty credential counts as held.
    API::DisableIgnoreBackend(EIgnoreBackendSource::Onboarding);
    API::AccessToken = "";
    Answer(200, "[]");
    EXPECT_EQ(FailureOf(APIGacha::FetchGachaList()), "");
    EXPECT_FALSE(LastRequest().HasHeader("Authorization"));
}

TEST_F(Modules, WithTheBackendSwitchedOffNothingIsSentAndNothingAnswers) {
    API::EnableIgnoreBackend(EIgnoreBackendSource::GameInit);
    for (const Case& c : AllOperations()) {
        EXPECT_EQ(FailureOf(c.call()), "") << c.name;
        EXPECT_FALSE(Await(c.call())) << c.name;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Modules, AnswersAreReadIntoTheirRecords) {
    Answer(200, R"({"shop":{"shop_id":"daily","items":[{"uuid":"u-2","itemID":"I_8","quantity":4,"price":15,"paid_by":"nPhoton"}],
        "refresh":{"period":"daily","limit":3},"last_update":"2026-12-26T08:00:00+08:00"},
        "resource_inventories":{"Orb":{"O_1":{"itemID":"O_1","quantity":7}}},
        "balance":{"nGammaFree":null,"nGammaPaid":4,"nPhoton":30,"whisker":2},"unknown":true})");
    auto bought = Await(APIShop::FetchBuyShopItem(ShopItem()));
    ASSERT_TRUE(bought && bought->shop && bought->balance);
    EXPECT_EQ(bought->shop->items->at(0).itemID, "I_8");
    EXPECT_EQ(bought->shop->refresh->limit, 3);
    EXPECT_EQ(bought->shop->last_update.ToUnixSeconds(), 1798243200);
    EXPECT_EQ(bought->resource_inventories->at("Orb").at("O_1").quantity, 7);
    EXPECT_FALSE(bought->balance->nGammaFree);
    EXPECT_EQ(bought->balance->nGammaPaid, 4);

    Answer(200, R"([{"itemID":"I_2","type":"item","quantity":2,"weight":5}])");
    auto rewards = Await(APIChest::ClaimChestReward("CH9", 1, "I_2"));
    ASSERT_TRUE(rewards && rewards->size() == 1);
    EXPECT_EQ(rewards->at(0).weight, 5);

    Answer(200, R"([{"id":"1","title":"Hi","is_read":true,"rewards":{"items":[{"itemID":"O_1","quantity":1}]}}])");
    auto mails = Await(APIMailBox::ReadMail("1"));
    ASSERT_TRUE(mails && mails->size() == 1);
    EXPECT_TRUE(mails->at(0).is_read);
    EXPECT_EQ(mails->at(0).rewards->at("items").at(0).itemID, "O_1");

    // An enquiry is stored only when the answer lists it.
    Answer(200, "[]");
    EXPECT_FALSE(Await(APICustomerService::SendCSReport(Form())));
    Answer(200, "null");
    EXPECT_FALSE(Await(APICustomerService::SendCSReport(Form())));

    // An answer that does not read is the caller's failure.
    Answer(200, R"({"id":"CH9","created_at":"yesterday"})");
    EXPECT_NE(FailureOf(APIChest::FetchChestByID("CH9")).find("$.created_at"), std::string::npos);
    Answer(500, R"({"statusCode":500,"message":"draw refused"})");
    EXPECT_THROW(Await(APIGacha::FetchGachaDraw("B1", false)), APIException);
    EXPECT_THROW(Await(APICustomerService::SendCSReport(Form())), APIException);
}

class EnergyModule : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        API::AccessToken = "token-abc";
        Answer(500, R"({"statusCode":500,"message":"no fuel"})");
    }
};

TEST_F(EnergyModule, AFailedRequestIsLoggedOrShownAndAnswersNone) {
    struct Row {
        const char* name;
        std::function<loom::Task<bool>()> call;
        bool popup;
        std::string log;
    };
    const Row rows[] = {
        {"item", [] { return Answered(APIEnergy::FetchRestoreEnergyWithItem(1)); }, false,
         "FetchRestoreEnergyWithItem: Error: "},
        {"premium currency", [] { return Answered(APIEnergy::FetchRestoreEnergyWithGamma()); }, true, "popup"},
        {"advert", [] { return Answered(APIEnergy::FetchWatchAdRestoreEnergy()); }, false,
         "FetchWatchAdRestoreEnergy: Error: "},
    };
    for (const Row& row : rows) {
        loom::ScopedLogCapture log;
        EXPECT_FALSE(Await(row.call())) << row.name;
        EXPECT_EQ(PopupOpen(), row.popup) << row.name;
        if (row.popup) {
            EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Error 500") << row.name;
        } else {
            EXPECT_TRUE(log->Contains(loom::LogLevel::Error, row.log + "no fuel")) << row.name;
        }
        if (PopupOpen()) ClosePopup();
    }
}

TEST_F(EnergyModule, WithoutACredentialTheFailureReachesTheCallerAndNoPopupShows) {
    API::AccessToken.reset();
    EXPECT_EQ(FailureOf(APIEnergy::FetchRestoreEnergyWithGamma()), "Not Login");
    EXPECT_EQ(FailureOf(APIEnergy::FetchRestoreEnergyWithItem(1)), "Not Login");
    EXPECT_EQ(FailureOf(APIEnergy::FetchWatchAdRestoreEnergy()), "Not Login");
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(server.RequestCount(), 0u);
}

using TutorialReward = FacadeTest;

TEST_F(TutorialReward, TheClaimSendsTheChosenHeroAndAFailureShowsTheCommonPopupOnly) {
    API::AccessToken = "token-abc";
    Answer(200, "{}");
    auto claim = APIManager::FetchClaimTutorialReward(1);
    EXPECT_FALSE(claim.IsCompleted()) << "a frame passes before the request";
    EXPECT_TRUE(Await(claim));
    EXPECT_EQ(LastRequest().target, "/game/claim-tutorial-cat");
    EXPECT_EQ(LastRequest().body, R"({"selection":1})");
    EXPECT_FALSE(PopupOpen());

    Answer(500, R"({"statusCode":500,"message":"already claimed"})");
    EXPECT_FALSE(Await(APIManager::FetchClaimTutorialReward(1)));
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "Error 500") << "the later request is ignored";
    ClosePopup();
    EXPECT_FALSE(PopupOpen());

    API::AccessToken.reset();
    EXPECT_FALSE(Await(APIManager::FetchClaimTutorialReward(1)));
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(driver.Text("GenericPopUpView/Content"), "FancyErrorContent");
}

}  // namespace
}  // namespace Quillmoor::testing
