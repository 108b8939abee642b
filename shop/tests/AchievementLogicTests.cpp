// The achievement cache over a loopback backend: look-ups by stage, the
// stage to show, the claimable counters, what goes stale when, and claims.

#include <gtest/gtest.h>

#include "backend/tests/FacadeTestSupport.h"
#include "core/content/AddressablesEvents.h"
#include "core/data/ShopDefinitions.h"
#include "core/hub/MessageHubSingleton.h"
#include "shop/achievements/AchievementLogic.h"
#include "shop/tests/AchievementTestBackend.h"

namespace Quillmoor::testing {
namespace {

// Each test gets its own backend state and a new AchievementLogic with nothing fetched yet. Tests
// change the backend's public fields, then fetch or claim through the logic and compare its cache
// with the requests the server saw.
class AchievementLogicTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        APIs::API::AccessToken = "token-of-alice";
        // Serve returns false only for paths it does not know, so its own error answers keep their
        // status and are not turned into 404.
        server.SetHandler([this](const httplib::Request& req, httplib::Response& res) {
            if (!backend.Serve(req, res)) res.status = 404;
        });
        logic = std::make_unique<AchievementLogic>(UserRuntimeData::Instance.get(), &hub->GetMessageHub());
    }
    void TearDown() override {
        // The logic holds pointers to the message hub and the user data, so it goes before the
        // base class tears down. The asset look-up is static and may capture a test's locals by
        // reference; left set, it would reach into the next test.
        logic.reset();
        AchievementLogic::achievementAssets = nullptr;
        FacadeTest::TearDown();
    }
    // Asks for definitions, records and tiers one after another. What the logic still holds as
    // fresh causes no request, which the request counts below rely on.
    void FetchAll() {
        Await(logic->FetchAllAchievements());
        Await(logic->FetchPlayerAchievements());
        Await(logic->FetchAllAPDetails());
    }
    // Compares the whole target, so "/achievement" does not count requests to
    // "/achievement/player".
    size_t Hits(const std::string& method, const std::string& path) {
        size_t n = 0;
        for (auto& r : server.Requests()) n += r.method == method && r.target == path;
        return n;
    }
    std::vector<int> Counts() {
        auto c = logic->AchievementCanClaimCount();
        return {c.MobCount, c.BattleCount, c.CommenderCount};
    }

    AchievementTestBackend backend;
    std::unique_ptr<AchievementLogic> logic;
};

using R = AchievementTestBackend::Record;

TEST_F(AchievementLogicTest, LookUpsGoByStageAndRefuseStagesOutsideTheList) {
    AchievementDataSO first, second, other;
    // Two assets share an id so that the look-up has a duplicate to decide on.
    first._id = second._id = "hunter";
    other._id = "fighter";
    AchievementLogic::achievementAssets = [&] {
        return std::vector<AchievementDataSO*>{&first, &second, &other};
    };
    FetchAll();
    // Three achievements of four stages each give 12 rows.
    EXPECT_EQ(logic->TotalAchievements(), 12) << "stages, not achievements";
    for (int stage = 1; stage <= 4; ++stage) {
        auto row = logic->GetAchievementData("hunter", stage);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->stage, stage) << "the answer's rows came out of order";
        // The backend sends stages as 2, 1, 4, 3 with AP of five times the stage, so stage 3 must
        // give 15. A look-up by arrival order would fail here.
        EXPECT_EQ(row->AP, stage * 5);
    }
    EXPECT_FALSE(logic->GetAchievementData("hunter", 0));
    EXPECT_FALSE(logic->GetAchievementData("hunter", 5));
    EXPECT_FALSE(logic->GetAchievementData("nobody", 1));
    EXPECT_FALSE(logic->GetPlayerAchievement("fighter", -1));
    EXPECT_FALSE(logic->GetPlayerAchievement("leader", 1));
    // Fighter's stage 3 has a record that is not achieved, so there is an answer and it says
    // false, unlike leader, which has no record.
    EXPECT_EQ(logic->GetPlayerAchievement("fighter", 3)->achieved, false);
    EXPECT_EQ(logic->GetAchievementDataSO("hunter"), &first) << "the first asset of an id stays";
    EXPECT_EQ(logic->GetAchievementDataSO("leader"), nullptr);
    // Fighter's records carry a progress of 30; leader has none, which gives 0.
    EXPECT_EQ(logic->GetAchievementMaxProgressByID("fighter"), 30);
    EXPECT_EQ(logic->GetAchievementMaxProgressByID("leader"), 0);
    // Only fighter's stage 1 is claimed in the starting records.
    EXPECT_EQ(logic->AchievementCompleted(), 1);
    ASSERT_EQ(logic->APRewardDetails().size(), 2u);
    EXPECT_EQ(logic->APRewardDetails()[0].ap, 10) << "tiers ascend by threshold";
    EXPECT_FALSE(logic->IsAPClaimed(10));
    EXPECT_FALSE(logic->IsAPClaimed(20)) << "a tier without a state counts as unclaimed";
}

TEST_F(AchievementLogicTest, TheStageToShowIsTheFirstNotClaimedAtMostTheRecordCount) {
    struct Case {
        const char* name;
        std::vector<R> records;
        int expected;
    };
    // The stage sought is the lowest one not claimed, so stage 1 wins in the fifth case although
    // stage 2 is claimed. With all three records claimed the answer stays 3, even though a fourth
    // stage is defined.
    const Case cases[] = {
        {"no records: the lowest definition", {}, 1},
        {"all three claimed: the last recorded", {{true, true}, {true, true}, {true, true}}, 3},
        {"1 and 2 claimed, 3 to claim", {{true, true}, {true, true}, {true, false}}, 3},
        {"1 claimed, 2 not achieved", {{true, true}, {false, false}}, 2},
        {"1 achieved but not claimed", {{true, false}, {true, true}, {false, false}}, 1},
        {"one record, claimed", {{true, true}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.records = {{"hunter", c.records}};
        // A new logic per case, because the old one would keep its fetched records and never see
        // the new ones.
        logic = std::make_unique<AchievementLogic>(UserRuntimeData::Instance.get(), &hub->GetMessageHub());
        FetchAll();
        EXPECT_EQ(logic->GetNextUncompletedAchievementStage("hunter"), c.expected);
    }
    EXPECT_EQ(logic->GetNextUncompletedAchievementStage("nobody"), 0) << "neither rows nor records";
}

TEST_F(AchievementLogicTest, CountersHoldTheStagesAchievedButNotClaimedByTheirAchievementsCategory) {
    struct Case {
        const char* name;
        std::map<std::string, std::vector<R>> records;
        std::vector<int> counts;  // mobs, battle, commender
        int completed;
    };
    // In "every category" hunter has two stages to claim, fighter one and leader one, giving 2, 1,
    // 1; the single completed stage is fighter's claimed first. The ghost case shows that
    // completed stages are counted even where no definition gives a category.
    const Case cases[] = {
        {"nothing recorded", {}, {0, 0, 0}, 0},
        {"every category",
         {{"hunter", {{true, false}, {true, false}}},
          {"fighter", {{true, true}, {true, false}}},
          {"leader", {{true, false}}}},
         {2, 1, 1},
         1},
        {"claimed and unachieved count nowhere", {{"hunter", {{true, true}, {false, false}}}}, {0, 0, 0}, 1},
        {"records of an unknown achievement count nowhere",
         {{"ghost", {{true, false}, {true, true}}}},
         {0, 0, 0},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.records = c.records;
        logic = std::make_unique<AchievementLogic>(UserRuntimeData::Instance.get(), &hub->GetMessageHub());
        FetchAll();
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(logic->AchievementCompleted(), c.completed);
    }
}

TEST_F(AchievementLogicTest, CountersAreRecountedOnlyAfterASceneLoadAndClaimsLowerThemInBetween) {
    FetchAll();
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 0}));
    // Taken after the first fetch, so later checks compare against this number.
    const size_t recordFetches = Hits("GET", "/achievement/player");

    // Nothing stale: no request.
    Await(logic->FetchPlayerAchievements());
    Await(logic->FetchAllAPDetails());
    EXPECT_EQ(Hits("GET", "/achievement/player"), recordFetches);
    EXPECT_EQ(Hits("GET", "/ap-rewards/details"), 1u);

    // The backend makes fighter's stage 3 claimable meanwhile; the claim of
    // stage 2 refetches the records but only lowers the battle counter.
    backend.records["fighter"][2].achieved = true;
    auto answer = Await(logic->ClaimPlayerAchievement("fighter", 2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->update->ap, 15);
    EXPECT_EQ(Hits("GET", "/achievement/player"), recordFetches + 1);
    // The refetched records hold fighter's stage 3 as claimable, so a recount would give 1 for
    // battle. The expected 0 is the old 1 less the claimed stage.
    EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(logic->GetNextUncompletedAchievementStage("fighter"), 3);
    // Fighter's stages 1 and 2 are both claimed now.
    EXPECT_EQ(logic->AchievementCompleted(), 2);
    EXPECT_EQ(Json::parse(RequestsTo("POST", "/achievement/player/claim").back().body),
              (Json{{"achievement_id", "fighter"}, {"stage", 2}}));

    // A scene load makes records, tiers and counters stale; definitions stay.
    hub->Publish(MyAddressables::PlayerLoadedAddressablesEvent{});
    FetchAll();
    EXPECT_EQ(Hits("GET", "/achievement"), 1u) << "definitions are fetched once per run";
    EXPECT_EQ(Hits("GET", "/achievement/player"), recordFetches + 2);
    EXPECT_EQ(Hits("GET", "/ap-rewards/details"), 2u);
    // Battle is back at 1 through fighter's stage 3; mobs still counts hunter's stage 1.
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 0})) << "recounted from the records";
}

TEST_F(AchievementLogicTest, AFailedOrRefusedStageClaimShowsThePopupAndChangesNothing) {
    FetchAll();
    // The backend answers 500 before it marks anything claimed, so the counter and the stage to
    // show must both stand as they were.
    backend.claimStatus = 500;
    EXPECT_FALSE(Await(logic->ClaimPlayerAchievement("hunter", 1)));
    EXPECT_TRUE(PopupOpen());
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(logic->GetNextUncompletedAchievementStage("hunter"), 1);
}

TEST_F(AchievementLogicTest, TierClaimsSendNothingForAClaimedTierAndRefreshTheTiersAfterAnAnswer) {
    FetchAll();
    auto answer = Await(logic->ClaimAPReward(10));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(logic->IsAPClaimed(10)) << "the tiers were fetched again";
    EXPECT_EQ(RequestsTo("POST", "/ap-rewards/player/claim/10").size(), 1u);
    // The refusal comes from the cached tier state: the answer is empty and the request count
    // stays at one.
    EXPECT_FALSE(Await(logic->ClaimAPReward(10)));
    EXPECT_EQ(RequestsTo("POST", "/ap-rewards/player/claim/10").size(), 1u) << "a claimed tier sends nothing";

    // A tier the player has no state of is sent; a failure reaches the caller.
    backend.tierStatus = 500;
    // Unlike a stage claim, which gives an empty answer and a popup, a failed tier claim ends in
    // an error the caller has to handle.
    EXPECT_NE(FailureOf(logic->ClaimAPReward(20)), "");
    EXPECT_EQ(RequestsTo("POST", "/ap-rewards/player/claim/20").size(), 1u);
}

}  // namespace
}  // namespace Quillmoor::testing
