#pragma once
// The one rewarded-advert manager of a run: loads one advert per reward kind
// through the advert service (`loom::ads::Service()`), shows it when a screen
// asks, and once its reward is earned hands it on the main thread to
// `AdsRewardsManager` and, one frame later, to the screen's callback. It is
// one of the analytics manager's providers, which starts the advert service
// with the others.
//
// The unit ids are settings of the build (`SetAdUnitIDs`); a kind without one
// offers no advert. Main thread only; the service's earned-reward callback,
// which may come on another thread, only posts the reward to the main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsProviders.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/ads/Ads.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLocal.h"
#include "platform/engine/Routine.h"

namespace Quillmoor {

class AdsRewardsManager;

class GoogleMobileAdsManager : public loom::Component, public Analytics::IAnalyticsProvider {
public:
    LOOM_COMPONENT(GoogleMobileAdsManager)
    using OnEarned = std::function<void(const loom::ads::Reward&)>;

    static GoogleMobileAdsManager* Instance() { return _instance; }

    // Shows an advert of the kind; once its reward is earned, calls back on the
    // main thread with it. Waits up to about eleven seconds for an advert to
    // load, then shows the "Load ad failed" popup.
    static void ShowRewardedAd(AdRewardType rewardType, OnEarned onUserEarnedRewardAction);
    // Loads an advert of each listed kind that has none ready.
    void LoadRewardedAd(std::vector<AdRewardType> rewardTypes);

    // The unit id of each kind; the build's settings.
    static void SetAdUnitIDs(std::map<AdRewardType, std::string> ids) { unitIDs_.Get() = std::move(ids); }

    void EarlyInitAnalytics() override;
    void LateInitAnalytics() override;
    void LogEvent(const Analytics::AnalyticsEvent&) override {}
    bool IsInitializedSuccessfully() const override { return _isInitializedSuccessfully; }
    const char* ProviderName() const override { return "GoogleMobileAdsManager"; }

    bool isLoadingAds = false;
    AdsRewardsManager* _adsRewardsManager = nullptr;

    // Internal operations, public for their tests.
    std::shared_ptr<loom::ads::RewardedAd> GetRewardAd(AdRewardType type);
    std::string Production_GetAdID(AdRewardType type) const;
    AdRewardType GetAdRewardTypeByAdUnitID(const std::string& unitID) const;
    void RemoveCachedAd(AdRewardType type);
    void Local_ShowRewardAd(AdRewardType type, OnEarned callback);
    const std::string& lastFinishedAdInstanceID() const { return _lastFinishedAdInstanceID; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Batch {
        size_t finished = 0;
        size_t failed = 0;
    };
    struct Showing {
        bool closed = false;
    };
    loom::Routine LoadRewardedAdRoutine(std::vector<AdRewardType> rewardTypes);
    void LoadAdType(AdRewardType type, std::shared_ptr<Batch> batch);
    void RegisterEventHandlers(loom::ads::RewardedAd& ad);
    loom::Routine ShowRewardedAdRoutine(AdRewardType type, OnEarned callback);
    loom::Routine WaitForShowing(std::string instanceID, OnEarned callback, AdRewardType type,
                                 std::shared_ptr<Showing> showing);
    bool HasReadyAd(AdRewardType type) const;
    void Unsubscribe();

    static inline loom::DeviceSlot<GoogleMobileAdsManager> _instance;
    static inline loom::DeviceValue<std::map<AdRewardType, std::string>> unitIDs_;

    bool _isInitializedSuccessfully = false;
    bool isInstance_ = false;
    std::map<AdRewardType, std::shared_ptr<loom::ads::RewardedAd>> _rewardAds;
    loom::ads::Reward _lastFinishedAdReward;
    std::string _lastFinishedAdInstanceID;
    TokenList _tokenList;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The build's advert settings, from the environment: the unit ids
// QUILLMOOR_AD_UNIT_REVIVE, QUILLMOOR_AD_UNIT_ENERGY and QUILLMOOR_AD_UNIT_MAP_REWARD;
// the placeholder network, playing QUILLMOOR_PLACEHOLDER_AD_SECONDS (5 by
// default) of real time with units of its own where none are set, is on in a
// development build unless QUILLMOOR_PLACEHOLDER_ADS=0, and in a release build
// only with QUILLMOOR_PLACEHOLDER_ADS=1. Without it no network is installed:
// a kind with a unit id ends with "Load ad failed", one without offers none.
void InstallAdvertSettings();

}  // namespace Quillmoor
