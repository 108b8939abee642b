#pragma once
// Rewarded adverts behind a service interface: the game loads an advert by its
// unit id, shows it, and learns through callbacks that its reward was earned
// and what the advert did (paid, impression, click, opened, closed, failed to
// open). A network's adapter implements `AdService`; `LocalPlaceholderAds`
// stands in for one in development builds and tests; without either, every
// load fails, so a build without an advert network offers no adverts.
//
// Threads: `Initialize`, `LoadRewarded` and `Show` are called on the main
// thread; the load callback and the advert events come on the main thread;
// the earned-reward callback may come on any thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace loom::ads {

// What an advert unit grants: a type name the account defines and an amount.
struct Reward {
    std::string Type;
    double Amount = 0;
};

struct AdError {
    std::string message;
};

// The revenue of one showing, in millionths of the currency.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
};

// Targeting of one load; the network's defaults when empty.
struct AdRequest {
    std::vector<std::string> keywords;
};

// One loaded advert; it can be shown once.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual bool CanShowAd() const = 0;
    // `onUserEarnedReward` may be called on another thread, at most once.
    virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
    virtual std::string GetAdUnitID() const = 0;
    // The network's description of the answer that delivered the advert.
    virtual std::string GetResponseInfo() const = 0;

    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
};

using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;

class AdService {
public:
    virtual ~AdService() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // Calls back once: an advert, or an error.
    virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                              LoadCallback onLoaded) = 0;
};

// The current device's service; the one without a network until one is set.
AdService& Service();
// Null restores the one without a network.
void SetService(std::shared_ptr<AdService> service);

// No advert network: initialisation completes, every load fails.
class NoAdService final : public AdService {
public:
    void Initialize(std::function<void()> onComplete) override;
    void SetRequestConfiguration(const RequestConfiguration&) override {}
    void LoadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) override;
};

// A stand-in network. A load answers in the next frame with an advert of the
// unit's reward type (amount 1), or fails for a unit it does not know or while
// it is scripted to fail. A showing opens at once, plays for `playSeconds` of
// real time, then reports the reward from a worker thread and closes in the
// next frame; scripted to close early, it closes without a reward.
class LocalPlaceholderAds final : public AdService {
public:
    struct Settings {
        float playSeconds = 5.0f;
        // Unit id to the reward type its adverts grant.
        std::vector<std::pair<std::string, std::string>> units;
    };
    explicit LocalPlaceholderAds(Settings settings);

    void Initialize(std::function<void()> onComplete) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void LoadRewarded(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) override;

    // Scripting for tests and development builds.
    void SetFailLoads(bool fail) { state_->failLoads = fail; }
    void SetCloseEarly(bool close) { state_->closeEarly = close; }
    int loadsStarted() const { return state_->loads; }
    int showsStarted() const { return state_->shows; }
    const RequestConfiguration& configuration() const { return state_->configuration; }

    struct State {
        Settings settings;
        bool failLoads = false;
        bool closeEarly = false;
        int loads = 0;
        int shows = 0;
        RequestConfiguration configuration;
    };

private:
    std::shared_ptr<State> state_;
};

}  // namespace loom::ads
