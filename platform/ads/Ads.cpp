#include "platform/ads/Ads.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Task.h"
#include "platform/engine/Wait.h"
#include "platform/engine/WorkerPool.h"

namespace loom::ads {

namespace {

DeviceValue<std::shared_ptr<AdService>>& Installed() {
    static DeviceValue<std::shared_ptr<AdService>> service;
    return service;
}

// Runs `action` in the next frame of the current engine.
void NextFrame(std::function<void()> action) {
    // With no current engine the action is dropped and its callback never comes, so an engine must
    // exist before a load.
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Post(std::move(action));
    }
}

// Must be owned by a shared_ptr, as LoadRewarded creates it, because Show calls shared_from_this.
class PlaceholderAd final : public RewardedAd, public std::enable_shared_from_this<PlaceholderAd> {
public:
    PlaceholderAd(std::shared_ptr<LocalPlaceholderAds::State> state, std::string unit, std::string rewardType)
        : state_(std::move(state)), unit_(std::move(unit)), rewardType_(std::move(rewardType)) {}

    bool CanShowAd() const override { return !shown_; }
    std::string GetAdUnitID() const override { return unit_; }
    std::string GetResponseInfo() const override { return "placeholder advert of unit " + unit_; }

    void Show(std::function<void(const Reward&)> onUserEarnedReward) override {
        if (shown_) {
            if (OnAdFullScreenContentFailed)
                OnAdFullScreenContentFailed(AdError{"the advert was already shown"});
            return;
        }
        // Set before Play, because the opened event fires inside this call: a handler that calls
        // Show again gets the failure event instead of a second showing.
        shown_ = true;
        ++state_->shows;
        Play(shared_from_this(), std::move(onUserEarnedReward));
    }

private:
    // Static, with `self` by value, so that the coroutine frame owns the advert and it survives a
    // caller that drops it while it plays.
    static Task<void> Play(std::shared_ptr<PlaceholderAd> self, std::function<void(const Reward&)> onEarned) {
        if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
        if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
        // Read once, so SetCloseEarly during a showing affects only later ones. With 5 s of play,
        // an early close comes after 2.5 s.
        const bool early = self->state_->closeEarly;
        WaitForSecondsRealtime playing(early ? self->state_->settings.playSeconds / 2
                                             : self->state_->settings.playSeconds);
        co_await playing;
        if (early) {
            if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
            co_return;
        }
        if (self->OnAdPaid) self->OnAdPaid(AdValue{0, "USD"});
        Engine& engine = Engine::Current();
        std::weak_ptr<MainThreadQueue> home = engine.mainThreadQueue();
        // A network reports the reward on a thread of its own; so does the
        // stand-in, so that callers are tried against that.
        Reward reward{self->rewardType_, 1};
        // The advert itself is let go on the main thread only.
        std::function<void()> closed = [self] {
            if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
        };
        engine.workers().Submit(
            [reward, onEarned = std::move(onEarned), home, closed = std::move(closed)]() mutable {
                // The reward callback returns before the closing is posted, so a closed handler
                // can rely on the reward having been reported.
                if (onEarned) onEarned(reward);
                if (auto queue = home.lock()) queue->Post(std::move(closed));
            });
    }

    std::shared_ptr<LocalPlaceholderAds::State> state_;
    std::string unit_;
    std::string rewardType_;
    bool shown_ = false;
};

}  // namespace

AdService& Service() {
    // A reference to the stored pointer, so the default is kept for later calls and made anew
    // after SetService(nullptr).
    auto& installed = Installed().Get();
    if (!installed) installed = std::make_shared<NoAdService>();
    return *installed;
}

void SetService(std::shared_ptr<AdService> service) {
    Installed() = std::move(service);
}

void NoAdService::Initialize(std::function<void()> onComplete) {
    if (onComplete) onComplete();
}

void NoAdService::LoadRewarded(const std::string&, const AdRequest&, LoadCallback onLoaded) {
    NextFrame([onLoaded = std::move(onLoaded)] {
        if (onLoaded) onLoaded(nullptr, AdError{"no advert network in this build"});
    });
}

LocalPlaceholderAds::LocalPlaceholderAds(Settings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

void LocalPlaceholderAds::Initialize(std::function<void()> onComplete) {
    NextFrame(std::move(onComplete));
}

void LocalPlaceholderAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
    state_->configuration = configuration;
}

void LocalPlaceholderAds::LoadRewarded(const std::string& adUnitId, const AdRequest&, LoadCallback onLoaded) {
    // Counted at the call, so loads that go on to fail are included.
    ++state_->loads;
    // The id is copied because the caller's string may be gone by the next frame. `failLoads` is
    // read when the action runs, not when the load was asked for.
    NextFrame([state = state_, adUnitId, onLoaded = std::move(onLoaded)] {
        if (!onLoaded) return;
        if (state->failLoads) {
            onLoaded(nullptr, AdError{"no fill"});
            return;
        }
        for (const auto& [unit, type] : state->settings.units) {
            if (unit == adUnitId) {
                onLoaded(std::make_shared<PlaceholderAd>(state, unit, type), std::nullopt);
                return;
            }
        }
        onLoaded(nullptr, AdError{"unknown advert unit " + adUnitId});
    });
}

}  // namespace loom::ads
