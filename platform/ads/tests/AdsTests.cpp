/*
 * Drives the placeholder service and the default one without a network through an engine stepped
 * by hand in frames of 0.1 s. Loads answer within a stepped frame, but the reward comes from a
 * real worker thread, so the tests poll with RunUntil for the end of a showing. Each test creates
 * its Engine first, since load callbacks are posted to the current one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/ads/Ads.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ManualClockOptions.h"

using namespace loom;
using namespace loom::ads;

namespace {

LocalPlaceholderAds::Settings Units() {
    return {5.0f, {{"unit-energy", "Ad_Energy_Refill"}, {"unit-revive", "LocalPlayerRevive"}}};
}

// Frames of 0.1 s until `done`; the reward arrives from a worker thread.
bool RunUntil(Engine& engine, const std::function<bool()>& done, int frames = 200) {
    // At most 200 frames, or 20 s of engine time, by default. The condition is tested again after
    // the loop, so one met by the last frame still counts.
    for (int i = 0; i < frames && !done(); ++i) {
        engine.RunFrames(1, 0.1);
        // Gives the worker real time to run; stepping frames alone would not wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace

TEST(PlaceholderAds, LoadsInTheNextFrameAndFailsForUnknownUnitsOrWhenScripted) {
    Engine engine(ManualClockOptions());
    LocalPlaceholderAds ads(Units());
    struct Row {
        std::string unit;
        bool fail;
        bool loaded;
    } rows[] = {{"unit-energy", false, true}, {"unit-nothing", false, false}, {"unit-revive", true, false}};
    for (const auto& row : rows) {
        // Has to stay set until RunFrames below, because the load reads the flag when it answers.
        ads.SetFailLoads(row.fail);
        bool called = false;
        std::shared_ptr<RewardedAd> ad;
        std::optional<AdError> error;
        ads.LoadRewarded(row.unit, {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError> e) {
            called = true;
            ad = a;
            error = e;
        });
        EXPECT_FALSE(called) << row.unit;
        engine.RunFrames(1, 0.1);
        ASSERT_TRUE(called) << row.unit;
        EXPECT_EQ(ad != nullptr, row.loaded) << row.unit;
        EXPECT_EQ(error.has_value(), !row.loaded) << row.unit;
        if (ad) {
            EXPECT_EQ(ad->GetAdUnitID(), row.unit);
            EXPECT_TRUE(ad->CanShowAd());
        }
    }
    EXPECT_EQ(ads.loadsStarted(), 3);
}

TEST(PlaceholderAds, AShowingPlaysItsLengthThenRewardsOffTheMainThreadAndCloses) {
    Engine engine(ManualClockOptions());
    LocalPlaceholderAds ads(Units());
    std::shared_ptr<RewardedAd> ad;
    ads.LoadRewarded("unit-energy", {},
                     [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
    engine.RunFrames(1, 0.1);
    ASSERT_TRUE(ad);
    int opened = 0, closed = 0;
    // The handlers are set before Show, which raises the opened event before it returns.
    ad->OnAdFullScreenContentOpened = [&] { ++opened; };
    ad->OnAdFullScreenContentClosed = [&] { ++closed; };
    // Atomic because the reward callback writes them on a worker. `got` can be plain: it is
    // written before `rewards` is incremented and read only after the count has been seen as 1.
    std::atomic<int> rewards{0};
    std::atomic<bool> offMain{false};
    Reward got;
    const auto mainId = std::this_thread::get_id();
    ad->Show([&](const Reward& r) {
        got = r;
        offMain = std::this_thread::get_id() != mainId;
        ++rewards;
    });
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(ad->CanShowAd());
    // Half a second short of the 5 s playing time, so no reward may have come yet.
    engine.RunFrames(45, 0.1);  // 4.5 s
    EXPECT_EQ(rewards.load(), 0);
    // Waits for the closing, not the reward, because the closing is posted after the reward
    // callback returns.
    ASSERT_TRUE(RunUntil(engine, [&] { return closed == 1; }));
    EXPECT_EQ(rewards.load(), 1);
    EXPECT_TRUE(offMain.load());
    EXPECT_EQ(got.Type, "Ad_Energy_Refill");
    EXPECT_EQ(got.Amount, 1);
}

TEST(PlaceholderAds, ClosedEarlyGrantsNothingAndNoNetworkFailsEveryLoad) {
    Engine engine(ManualClockOptions());
    LocalPlaceholderAds ads(Units());
    // Set before Show, since a showing picks its ending when it starts.
    ads.SetCloseEarly(true);
    std::shared_ptr<RewardedAd> ad;
    ads.LoadRewarded("unit-revive", {},
                     [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
    engine.RunFrames(1, 0.1);
    ASSERT_TRUE(ad);
    int closed = 0;
    std::atomic<int> rewards{0};
    ad->OnAdFullScreenContentClosed = [&] { ++closed; };
    ad->Show([&](const Reward&) { ++rewards; });
    ASSERT_TRUE(RunUntil(engine, [&] { return closed == 1; }));
    // Another 6 s, longer than a full showing, so a reward on the uncut schedule would be noticed.
    engine.RunFrames(60, 0.1);
    EXPECT_EQ(rewards.load(), 0);

    std::optional<AdError> error;
    bool called = false;
    // No service was set, so this reaches NoAdService, whose error also arrives in the next frame.
    Service().LoadRewarded("unit-revive", {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError> e) {
        called = true;
        EXPECT_EQ(a, nullptr);
        error = e;
    });
    engine.RunFrames(1, 0.1);
    EXPECT_TRUE(called);
    EXPECT_TRUE(error);
}
