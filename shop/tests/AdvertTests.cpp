// Rewarded adverts over the placeholder network: showing, the waits for a
// load, the reward reaching the caller on the main thread, and the rewards
// the game grants itself (energy from the backend, the one-player revive).

#include <atomic>
#include <chrono>
#include <thread>

#include "backend/tests/FacadeTestSupport.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/net/Session.h"
#include "core/ui/RewardedAds.h"
#include "platform/ads/Ads.h"
#include "platform/engine/Time.h"
#include "shop/ads/AdsRewardsManager.h"
#include "shop/ads/GoogleMobileAdsManager.h"

using namespace Quillmoor;

namespace {

// A session whose one variable part is the player count. RoomPlayers answers that many null
// pointers, so code under test may count the entries but must not dereference them.
struct OnePlayerOr : ISession {
    size_t players = 1;
    IRoomPlayer* TryGetLocalRoomPlayer() override { return nullptr; }
    std::vector<IRoomPlayer*> RoomPlayers() override { return std::vector<IRoomPlayer*>(players, nullptr); }
    SessionProps MainGameSessionProps() const override { return {}; }
    PlayerRef LocalPlayer() const override { return {}; }
    void SetHasLocalPlayerCalledGameStart(bool) override {}
};

// SetUp wires the placeholder network, the unit id table and a manager together, then counts the
// hub events the tests compare against. The subscriptions capture this fixture, and the counters
// run on through a whole test: a later expectation on closes includes the earlier ones.
struct Adverts : Quillmoor::testing::FacadeTest {
    void SetUp() override {
        FacadeTest::SetUp();
        // The first setting is the length of a showing in seconds. The pairs map a unit id to the
        // reward name the network hands back, which is how the refill test comes to see
        // "Ad_Energy_Refill" as the reward's type.
        placeholder = std::make_shared<loom::ads::LocalPlaceholderAds>(
            loom::ads::LocalPlaceholderAds::Settings{5.0f,
                                                     {{"unit-revive", "LocalPlayerRevive"},
                                                      {"unit-energy", "Ad_Energy_Refill"},
                                                      {"unit-map", "Map_Reward_Multiplier"}}});
        loom::ads::SetService(placeholder);
        // The second half of the chain: reward kind to unit id here, unit id to reward name above.
        // The unit strings must agree in both tables, or an advert is asked for under an id the
        // placeholder has no reward name for.
        GoogleMobileAdsManager::SetAdUnitIDs({{AdRewardType::LocalPlayerRevive, "unit-revive"},
                                              {AdRewardType::AdEnergyRefill, "unit-energy"},
                                              {AdRewardType::DoubleMapReward, "unit-map"}});
        manager = loom::GameObject::Create("Adverts")->AddComponent<GoogleMobileAdsManager>();
        // The two start-up steps are called by hand and in this order. The last test calls the
        // late one again to stand for another sign-in.
        manager->EarlyInitAnalytics();
        manager->LateInitAnalytics();
        auto& h = hub->GetMessageHub();
        h.Subscribe<CloseAdLoadingViewEvent>([this] { ++closes; });
        h.Subscribe<LoadAdFailedEvent>([this] { ++loadFailures; });
        h.Subscribe<AdRewardedEvent>([this] {
            ++rewardedEvents;
            // Kept so that the refill test can compare the frame of the event with the frame of
            // the caller's callback.
            rewardedFrame = loom::Time::frameCount();
        });
        h.Subscribe<UpdateEnergyEvent>([this] { ++energyUpdates; });
        APIProfile profile;
        // Differs from the 8 in the refill test's answer, so that expectation cannot pass on the
        // starting value.
        profile.energy = 3;
        APIs::API::AccessToken = std::string("token-of-alice");
        UserRuntimeData::Instance->playerProfile.UpdateAPIProfile(profile);
    }
    // The session and the revive hook are static and, in the revive test, refer to that test's
    // local variables, so they are cleared before another test can reach them. The manager is
    // destroyed and flushed while the advert service is still set, and the service and unit ids go
    // after it.
    void TearDown() override {
        Session::Set(nullptr);
        AdsRewardsManager::startLocalPlayerBeingRevived = nullptr;
        loom::Object::Destroy(manager->gameObject());
        engine.FlushDestroyed();
        loom::ads::SetService(nullptr);
        GoogleMobileAdsManager::SetAdUnitIDs({});
        FacadeTest::TearDown();
    }
    // Frames of 0.1 s of real time each, until `done`; the reward comes from a
    // worker thread.
    bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. The default of 3000 frames covers 300 s of engine time.
        for (int i = 0; i < frames && !done(); ++i) {
            engine.RunFrames(1, 0.1);
            // Gives worker threads and the loopback server wall-clock time to get on between
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more because the condition may have become true in the very last frame.
        return done();
    }
    double Now() const { return loom::Time::realtimeSinceStartupAsDouble(); }

    std::shared_ptr<loom::ads::LocalPlaceholderAds> placeholder;
    GoogleMobileAdsManager* manager = nullptr;
    int closes = 0, loadFailures = 0, rewardedEvents = 0, energyUpdates = 0;
    int64_t rewardedFrame = -1;
};

}  // namespace

TEST_F(Adverts, AnEnergyRefillShowsForItsLengthThenGrantsFromTheAnswerAndCallsBackOnceOnTheMainThread) {
    // The numbers fit the profile from SetUp: 3 energy plus 5 restored makes the updated 8.
    Answer(200, R"({"restoredEnergy":5,"updatedEnergy":8})");
    const auto mainThread = std::this_thread::get_id();
    int calls = 0;
    int64_t callFrame = -1;
    bool onMain = false;
    AdReward got;
    const double start = Now();
    // The callback only records, and the checks come later on the test's own thread. It captures
    // locals by reference, so they have to stay alive until it has run.
    RewardedAds::Show(AdRewardType::AdEnergyRefill, [&](const AdReward& reward) {
        ++calls;
        got = reward;
        callFrame = loom::Time::frameCount();
        onMain = std::this_thread::get_id() == mainThread;
    });
    // The loading view closes when the showing begins, not when it ends, which is why no rewarded
    // event may have been seen at this point.
    ASSERT_TRUE(RunUntil([&] { return closes == 1; }));
    EXPECT_EQ(rewardedEvents, 0);
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    EXPECT_GE(Now() - start, 5.0) << "the placeholder plays for five seconds";
    // Five seconds of showing leave two, or 20 frames of 0.1 s, for the load and for handing the
    // reward over.
    EXPECT_LT(Now() - start, 7.0) << "the reward follows the showing";
    // Waited for on its own, because the new energy arrives with an HTTP answer and the callback
    // may come before it.
    ASSERT_TRUE(RunUntil([&] { return energyUpdates == 1; }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(rewardedEvents, 1);
    EXPECT_EQ(callFrame, rewardedFrame + 1) << "one frame after the rewarded event";
    EXPECT_EQ(got.Type, "Ad_Energy_Refill");
    EXPECT_EQ(got.Amount, 1);
    EXPECT_EQ(UserRuntimeData::Instance->playerProfile.Profile()->energy, 8);
    // Three more seconds of frames, so that a second callback would have time to show up before
    // the count is checked again.
    engine.RunFrames(30, 0.1);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(RequestsTo("POST", "/game/restore-energy/ad").size(), 1u);
    EXPECT_EQ(RequestsTo("POST", "/game/restore-energy/ad")[0].body, "");
    EXPECT_EQ(placeholder->showsStarted(), 1);
    EXPECT_FALSE(manager->GetRewardAd(AdRewardType::AdEnergyRefill)) << "a shown advert is forgotten";
}

TEST_F(Adverts, ALoadFailingEveryTimeGivesUpAfterElevenSecondsWithThePopupAndBothEvents) {
    placeholder->SetFailLoads(true);
    int calls = 0;
    const double start = Now();
    GoogleMobileAdsManager::ShowRewardedAd(AdRewardType::DoubleMapReward,
                                           [&](const loom::ads::Reward&) { ++calls; });
    // 200 frames are 20 s, well past the expected 11, so a request that never gives up fails here
    // instead of running through the default limit.
    ASSERT_TRUE(RunUntil([&] { return closes == 1; }, 200));
    // The tolerance is two and a half frames of 0.1 s, since the end can only be noticed on a
    // frame boundary.
    EXPECT_NEAR(Now() - start, 11.0, 0.25);
    EXPECT_EQ(loadFailures, 2) << "the failed load, then the request giving up";
    EXPECT_TRUE(PopupOpen());
    EXPECT_TRUE(manager->isLoadingAds) << "a failed load leaves its batch unfinished";
    EXPECT_EQ(calls, 0);
}

TEST_F(Adverts, ShowRequestsEndWithoutWaitingWhenAnAdvertIsReadyOrNoLoadRuns) {
    // Loaded beforehand: shown at once.
    manager->LoadRewardedAd({AdRewardType::LocalPlayerRevive});
    EXPECT_TRUE(manager->isLoadingAds);
    // The load finishes during frames, not inside the call: the flag is still set right after
    // LoadRewardedAd and drops once frames have run.
    engine.RunFrames(2, 0.1);
    EXPECT_FALSE(manager->isLoadingAds);
    GoogleMobileAdsManager::ShowRewardedAd(AdRewardType::LocalPlayerRevive, nullptr);
    // No frame runs between the request and this check, so the close event has to be published
    // inside the call itself.
    EXPECT_EQ(closes, 1) << "shown in the same frame";
    EXPECT_EQ(placeholder->showsStarted(), 1);

    // A kind without a unit id: no load, no wait, but the caller's loading
    // indicator is still told to close.
    GoogleMobileAdsManager::SetAdUnitIDs({{AdRewardType::LocalPlayerRevive, "unit-revive"}});
    GoogleMobileAdsManager::ShowRewardedAd(AdRewardType::AdEnergyRefill, nullptr);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(PopupOpen());

    // An empty batch clears the flag at once.
    manager->isLoadingAds = true;
    manager->LoadRewardedAd({});
    EXPECT_FALSE(manager->isLoadingAds);
}

TEST_F(Adverts, AnAdvertClosedEarlyGrantsNothingAndEndsItsWait) {
    placeholder->SetCloseEarly(true);
    int calls = 0;
    GoogleMobileAdsManager::ShowRewardedAd(AdRewardType::AdEnergyRefill,
                                           [&](const loom::ads::Reward&) { ++calls; });
    ASSERT_TRUE(RunUntil([&] { return closes == 1; }));
    // Eight seconds, longer than a full five-second showing, so a reward that was merely late
    // would still be caught.
    engine.RunFrames(80, 0.1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rewardedEvents, 0);
    EXPECT_TRUE(manager->lastFinishedAdInstanceID().empty());
    EXPECT_TRUE(RequestsTo("POST", "/game/restore-energy/ad").empty());
}

TEST_F(Adverts, TheReviveIsGrantedOnlyToAPlayerAloneAndOneSecondLater) {
    std::vector<std::pair<uint32_t, double>> revives;
    // Stands in for the game's revive and notes who was named as reviver and when. The time is
    // scaled game time, the same clock as the start taken in the loop, so the two can be
    // subtracted.
    AdsRewardsManager::startLocalPlayerBeingRevived = [&](uint32_t reviver) {
        revives.push_back({reviver, loom::Time::timeAsDouble()});
    };
    auto* rewards = manager->_adsRewardsManager;
    OnePlayerOr session;
    // No session, two players and zero players all give no revive; exactly one player does. Zero
    // matters because a check for "fewer than two" would let it through.
    struct Row {
        bool hasSession;
        size_t players;
        bool revived;
    } rows[] = {{false, 1, false}, {true, 2, false}, {true, 0, false}, {true, 1, true}};
    for (const auto& row : rows) {
        revives.clear();
        session.players = row.players;
        Session::Set(row.hasSession ? &session : nullptr);
        const double start = loom::Time::timeAsDouble();
        // Called directly, with no advert shown, so the second measured below is the reward's own
        // delay.
        rewards->RewardPlayer({"LocalPlayerRevive", 1});
        // Three seconds, enough to see the delayed revive and also to show that the refused rows
        // stay without one.
        engine.RunFrames(30, 0.1);
        ASSERT_EQ(revives.size(), row.revived ? 1u : 0u) << row.players;
        if (row.revived) {
            EXPECT_EQ(revives[0].first, 12345678u);
            // One frame of 0.1 s plus a little for rounding.
            EXPECT_NEAR(revives[0].second - start, 1.0, 0.11);
        }
    }
    // The doubled map reward is the result view's: nothing here.
    rewards->RewardPlayer({"Map_Reward_Multiplier", 2});
    engine.RunFrames(5, 0.1);
    // Counts the whole test, so it also shows that the revives above sent nothing to the backend.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(Adverts, TheHomeSpaceLoadRequestLoadsEachKindOnceAfterRepeatedSignIns) {
    // If this subscribed to the load request a second time, the event below would be handled twice
    // and start six loads where three are expected.
    manager->LateInitAnalytics();  // a second sign-in
    hub->GetMessageHub().Publish(LoadAdRequestEvent{
        {AdRewardType::LocalPlayerRevive, AdRewardType::AdEnergyRefill, AdRewardType::DoubleMapReward}});
    // Checked before any frame runs: publishing the event starts the loads at once.
    EXPECT_EQ(placeholder->loadsStarted(), 3);
    engine.RunFrames(2, 0.1);
    EXPECT_FALSE(manager->isLoadingAds);
    for (auto type :
         {AdRewardType::LocalPlayerRevive, AdRewardType::AdEnergyRefill, AdRewardType::DoubleMapReward})
        EXPECT_TRUE(manager->GetRewardAd(type));
    // Still one entry after two late starts, so repeating the start does not pile up test devices.
    EXPECT_EQ(placeholder->configuration().testDeviceIds.size(), 1u);
}
