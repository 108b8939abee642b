/*
 * Loads rewarded adverts, stores at most one per reward type, shows them on request and hands out
 * what was earned. A show request loads the type if none is ready, polls until it can show or
 * gives up, then starts a routine that waits for that showing's reward. The service's reward
 * callback passes through the main-thread queue into two shared fields, matched by a fresh id per
 * showing. Unit ids must be set before loading, and load requests from the hub arrive only after
 * the late initialisation.
 */
#include "shop/ads/GoogleMobileAdsManager.h"

#include <cstdlib>
#include <utility>

#include "analytics/AnalyticsManager.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/ShopEvents.h"
#include "core/services/Logger.h"
#include "core/settings/Const.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "core/ui/RewardedAds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guid.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"
#include "platform/engine/WorkerPool.h"
#include "shop/ads/AdsRewardsManager.h"

namespace Quillmoor {

namespace {

template <class E>
void Publish(E&& event) {
    if (auto* hub = Hub()) hub->Publish(std::forward<E>(event));
}

// Looked for at once and after each of this many one-second waits.
constexpr int kShowWaits = 10;

}  // namespace

void GoogleMobileAdsManager::Awake() {
    // A second manager returns before it sets isInstance_, so its OnDestroy leaves the first one's
    // subscriptions, instance pointer and show function alone.
    if (_instance && _instance.get() != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    isInstance_ = true;
    // Among the analytics manager's children it lives as long as that one.
    if (!transform()->parent()) loom::GameObject::DontDestroyOnLoad(gameObject());
    if (!_adsRewardsManager) _adsRewardsManager = GetComponent<AdsRewardsManager>();
    if (!_adsRewardsManager) _adsRewardsManager = gameObject()->AddComponent<AdsRewardsManager>();
    // Captures no manager, since ShowRewardedAd looks up the current one at each call; it only
    // converts the service's reward into an AdReward.
    RewardedAds::SetShow([](AdRewardType type, RewardedAds::OnEarned onEarned) {
        ShowRewardedAd(type, [onEarned = std::move(onEarned)](const loom::ads::Reward& reward) {
            if (onEarned) onEarned(AdReward{reward.Type, reward.Amount});
        });
    });
}

// The alive flag falls first, for a duplicate manager too, so callbacks that arrive later return
// before they touch a member.
void GoogleMobileAdsManager::OnDestroy() {
    *alive_ = false;
    if (!isInstance_) return;
    Unsubscribe();
    if (_instance.get() == this) _instance = nullptr;
    RewardedAds::SetShow(nullptr);
}

void GoogleMobileAdsManager::Unsubscribe() {
    if (auto* hub = Hub()) hub->Unsubscribe(_tokenList);
    _tokenList.clear();
}

// ---- analytics-provider operations ----

void GoogleMobileAdsManager::EarlyInitAnalytics() {
    // Lets the callback notice that the manager is gone. The weak pointer does not prolong the
    // flag's life, and either an expired pointer or a false flag stops the callback.
    std::weak_ptr<bool> alive = alive_;
    loom::ads::Service().Initialize([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        Logger::LogWarning("GoogleMobileAdsManager: Initialization completed callback");
        _isInitializedSuccessfully = true;
    });
}

void GoogleMobileAdsManager::LateInitAnalytics() {
    // Clears a flag that a failed batch may have left set.
    isLoadingAds = false;
    // Each sign-in late-initialises the providers again: one subscription only.
    Unsubscribe();
    if (auto* hub = Hub()) {
        _tokenList.push_back(hub->Subscribe<LoadAdRequestEvent>(
            [this](LoadAdRequestEvent& e) { LoadRewardedAd(e.RewardTypes); }));
    }
    loom::ads::RequestConfiguration configuration;
    const std::string testDevice = Analytics::AnalyticsManager::TestDeviceID().value_or("");
    configuration.testDeviceIds = {testDevice};
    Logger::LogWarning("GoogleMobileAdsManager: Added TestDeviceID: " + testDevice);
    loom::ads::Service().SetRequestConfiguration(configuration);
}

// ---- the stored adverts ----

bool GoogleMobileAdsManager::HasReadyAd(AdRewardType type) const {
    // A stored advert that can no longer be shown counts as missing, so the next show request
    // loads a new one.
    auto it = _rewardAds.find(type);
    return it != _rewardAds.end() && it->second && it->second->CanShowAd();
}

// Also serves LoadAdType as its test for a stored advert, so the warning appears on an ordinary
// first load as well.
std::shared_ptr<loom::ads::RewardedAd> GoogleMobileAdsManager::GetRewardAd(AdRewardType type) {
    if (HasReadyAd(type)) return _rewardAds[type];
    auto it = _rewardAds.find(type);
    const bool isNull = it == _rewardAds.end() || !it->second;
    Logger::LogWarning(loom::Format("GoogleMobileAdsManager GetRewardAd: Unable to get rewardAd! isNull={0}",
                                    isNull ? "True" : "False"));
    return nullptr;
}

std::string GoogleMobileAdsManager::Production_GetAdID(AdRewardType type) const {
    const auto& ids = unitIDs_.Get();
    auto it = ids.find(type);
    if (it == ids.end() || it->second.empty()) {
        Logger::LogError("GoogleMobileAdsManager: AdRewardType not found!");
        return "";
    }
    return it->second;
}

// Needed because the handler of a failed showing keeps only the unit id. An unknown id gives None,
// which RemoveCachedAd ignores.
AdRewardType GoogleMobileAdsManager::GetAdRewardTypeByAdUnitID(const std::string& unitID) const {
    for (const auto& [type, id] : unitIDs_.Get()) {
        if (id == unitID) return type;
    }
    return AdRewardType::None;
}

void GoogleMobileAdsManager::RemoveCachedAd(AdRewardType type) {
    if (type == AdRewardType::None) return;
    _rewardAds.erase(type);
}

// ---- loading ----

void GoogleMobileAdsManager::LoadRewardedAd(std::vector<AdRewardType> rewardTypes) {
    StartCoroutine(LoadRewardedAdRoutine(std::move(rewardTypes)), "GoogleMobileAdsManager.LoadRewardedAd");
}

// A type counts as finished whether it was already stored, has no unit id, failed or loaded. For
// three types with one stored and one without an id, the count is 2 before the wait, and the
// third's answer makes it 3.
loom::Routine GoogleMobileAdsManager::LoadRewardedAdRoutine(std::vector<AdRewardType> rewardTypes) {
    Logger::Log("GoogleMobileAdsManager: Loading the rewarded ad.");
    isLoadingAds = true;
    auto batch = std::make_shared<Batch>();
    const size_t count = rewardTypes.size();
    for (AdRewardType type : rewardTypes) LoadAdType(type, batch);
    if (batch->finished < count) {
        loom::WaitUntil allFinished([batch, count] { return batch->finished >= count; });
        co_await allFinished;
    }
    // A failed load never completes: its batch leaves the flag set until
    // another batch completes (the load itself stops waiting at once).
    if (batch->failed == 0) isLoadingAds = false;
}

void GoogleMobileAdsManager::LoadAdType(AdRewardType type, std::shared_ptr<Batch> batch) {
    if (GetRewardAd(type)) {
        ++batch->finished;
        return;
    }
    const std::string unitID = Production_GetAdID(type);
    if (unitID.empty()) {
        Logger::LogError("GoogleMobileAdsManager LoadAdType: AdRewardType not found! by ID " + unitID);
        // Finished but not failed: the batch can still lower isLoadingAds, so a show request for
        // this type stops polling and closes its loading view instead of waiting for the popup.
        ++batch->finished;
        return;
    }
    Publish(StartLoadAdEvent(type));
    std::weak_ptr<bool> alive = alive_;
    loom::ads::Service().LoadRewarded(
        unitID, loom::ads::AdRequest{},
        [this, alive, type, batch](std::shared_ptr<loom::ads::RewardedAd> ad,
                                   std::optional<loom::ads::AdError> error) {
            if (alive.expired() || !*alive.lock()) return;
            // The old entry goes before the answer is judged, so a failed load leaves nothing
            // stored for the type. An advert that comes with an error counts as failed.
            RemoveCachedAd(type);
            if (!ad || error) {
                Logger::LogError(
                    loom::Format("GoogleMobileAdsManager: Rewarded ad failed to load an ad with error: {0}",
                                 error ? error->message : std::string("no advert")));
                Publish(LoadAdFailedEvent(type));
                ++batch->failed;
                ++batch->finished;
                return;
            }
            Logger::Log(loom::Format("GoogleMobileAdsManager: Rewarded ad loaded with response : {0}",
                                     ad->GetResponseInfo()));
            // Stored, given its handlers and counted before the event goes out, so a listener that
            // shows it right away finds it in the map.
            _rewardAds[type] = ad;
            RegisterEventHandlers(*ad);
            ++batch->finished;
            Publish(LoadedAdEvent(type));
        });
}

// Sets the advert's base handlers. Local_ShowRewardAd later wraps the closed and failed ones, so
// they must be in place before the showing.
void GoogleMobileAdsManager::RegisterEventHandlers(loom::ads::RewardedAd& ad) {
    ad.OnAdPaid = [](const loom::ads::AdValue& value) {
        Logger::Log(loom::Format("GoogleMobileAdsManager: Rewarded ad paid {0} {1}.", value.valueMicros,
                                 value.currencyCode));
    };
    ad.OnAdImpressionRecorded = [] {
        Logger::Log("GoogleMobileAdsManager: Rewarded ad recorded an impression.");
    };
    ad.OnAdClicked = [] { Logger::Log("GoogleMobileAdsManager: Rewarded ad was clicked."); };
    ad.OnAdFullScreenContentOpened = [] {
        Logger::Log("GoogleMobileAdsManager: Rewarded ad full screen content opened.");
    };
    ad.OnAdFullScreenContentClosed = [] {
        Logger::Log("GoogleMobileAdsManager: Rewarded ad full screen content closed.");
    };
    std::weak_ptr<bool> alive = alive_;
    // Copied as text so that the handler does not have to hold the advert that holds the handler.
    const std::string unitID = ad.GetAdUnitID();
    ad.OnAdFullScreenContentFailed = [this, alive, unitID](const loom::ads::AdError& error) {
        Logger::LogError(
            "GoogleMobileAdsManager: Rewarded ad failed to open full screen content with error : " +
            error.message);
        if (alive.expired() || !*alive.lock()) return;
        RemoveCachedAd(GetAdRewardTypeByAdUnitID(unitID));
    };
}

// ---- showing ----

void GoogleMobileAdsManager::ShowRewardedAd(AdRewardType rewardType, OnEarned onUserEarnedRewardAction) {
    GoogleMobileAdsManager* manager = _instance;
    if (!manager) {
        // Both events below are still sent, so a screen waiting for the advert learns that none is
        // coming.
        Logger::LogError("GoogleMobileAdsManager: ShowRewardedAd without a manager");
        Publish(LoadAdFailedEvent(rewardType));
        Publish(CloseAdLoadingViewEvent{});
        return;
    }
    manager->StartCoroutine(manager->ShowRewardedAdRoutine(rewardType, std::move(onUserEarnedRewardAction)),
                            "GoogleMobileAdsManager.ShowRewardedAd");
}

loom::Routine GoogleMobileAdsManager::ShowRewardedAdRoutine(AdRewardType type, OnEarned callback) {
    // Sets off a load for this type alone. The loop reads isLoadingAds straight after, so the flag
    // has to be up by then; if it were down, the loop would try to show at once and find nothing
    // ready.
    if (!HasReadyAd(type)) LoadRewardedAd({type});
    int counter = 0;
    while (true) {
        if (HasReadyAd(type) || !isLoadingAds) {
            Local_ShowRewardAd(type, std::move(callback));
            co_return;
        }
        co_await loom::WaitForSecondsRealtime(1.0f);
        ++counter;
        Logger::LogWarning(loom::Format("GoogleMobileAdsManager: Waiting for ad to load...{0}", counter));
        // The advert is looked for with the counter at 0 to 10. The eleventh wait makes it 11, and
        // the popup appears without another look. A failed load usually ends here, because its
        // batch leaves isLoadingAds set.
        if (counter > kShowWaits) {
            auto popup = std::make_shared<GenericPopupData>();
            popup->SetupPopup("Load ad failed", "Unable to load ads at the moment.");
            GenericPopUpHelper::ShowPopup(popup);
            Publish(LoadAdFailedEvent(type));
            Publish(CloseAdLoadingViewEvent{});
            co_return;
        }
    }
}

void GoogleMobileAdsManager::Local_ShowRewardAd(AdRewardType type, OnEarned callback) {
    auto ad = GetRewardAd(type);
    if (!ad) {
        Logger::LogError("GoogleMobileAdsManager Local_ShowRewardAd: Rewarded ad is not ready yet.");
        // The screen that asked shows a loading indicator until told.
        Publish(CloseAdLoadingViewEvent{});
        return;
    }
    // A new id for each showing keeps a reward stored by an earlier advert from ending this wait.
    const std::string instanceID = loom::Guid::NewGuid().ToString();
    auto showing = std::make_shared<Showing>();
    StartCoroutine(WaitForShowing(instanceID, std::move(callback), type, showing),
                   "GoogleMobileAdsManager.WaitForShowing");
    Logger::Log("GoogleMobileAdsManager: Rewarded ad showing... [LoggerInfo] instanceID: " + instanceID);
    Publish(ShowingAdEvent(type));
    Publish(CloseAdLoadingViewEvent{});

    // A showing that ends without a reward ends its waiting routine.
    auto closedLog = ad->OnAdFullScreenContentClosed;
    // The log handler set at load time is kept and called first, as assigning here would otherwise
    // replace it.
    ad->OnAdFullScreenContentClosed = [closedLog, showing] {
        if (closedLog) closedLog();
        showing->closed = true;
    };
    auto failedLog = ad->OnAdFullScreenContentFailed;
    ad->OnAdFullScreenContentFailed = [failedLog, showing](const loom::ads::AdError& error) {
        if (failedLog) failedLog(error);
        showing->closed = true;
    };

    // The service may call this on any thread: it only posts the reward and
    // the showing's id to the main thread, which stores them.
    std::weak_ptr<loom::MainThreadQueue> home = loom::Engine::Current().mainThreadQueue();
    std::weak_ptr<bool> alive = alive_;
    ad->Show([this, home, alive, instanceID, type](const loom::ads::Reward& reward) {
        auto queue = home.lock();
        if (!queue) return;
        queue->Post([this, alive, instanceID, type, reward] {
            // The check sits inside the posted work because the manager can be destroyed between
            // the post and this call.
            if (alive.expired() || !*alive.lock()) return;
            _lastFinishedAdReward = reward;
            _lastFinishedAdInstanceID = instanceID;
            RemoveCachedAd(type);
        });
    });
}

loom::Routine GoogleMobileAdsManager::WaitForShowing(std::string instanceID, OnEarned callback,
                                                     AdRewardType type, std::shared_ptr<Showing> showing) {
    Logger::Log(
        loom::Format("GoogleMobileAdsManager: Waiting for ad {0} to finish on main thread...", instanceID));
    int framesSinceClosed = 0;
    while (_lastFinishedAdInstanceID != instanceID) {
        // A reward posted just before the close still gets its frame.
        if (showing->closed && ++framesSinceClosed > 1) {
            Logger::Log(loom::Format("GoogleMobileAdsManager: Ad {0} closed without a reward", instanceID));
            co_return;
        }
        co_await loom::NextFrame();
    }
    Logger::Log(loom::Format("GoogleMobileAdsManager: Finished waiting for ad {0} to finish on main thread!",
                             instanceID));
    Logger::Log("GoogleMobileAdsManager: User has earned Reward!");
    Publish(AdRewardedEvent(type));
    // Copied because the wait below lets another showing overwrite the member.
    const loom::ads::Reward reward = _lastFinishedAdReward;
    // Not awaited, so the callback does not wait for the grant to finish; the revive alone waits a
    // second.
    if (_adsRewardsManager) _adsRewardsManager->RewardPlayer(reward);
    co_await loom::NextFrame();
    if (callback) callback(reward);
}

void InstallAdvertSettings() {
    auto setting = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    // A development build plays the placeholder unless told not to, as it
    // buys through the local test store: otherwise its advert buttons (the
    // revive's Yes, the energy refill, the doubled map reward) would do
    // nothing. A release build has it only when asked for.
    const std::string wanted = setting("QUILLMOOR_PLACEHOLDER_ADS");
#if QUILLMOOR_DEVELOPMENT_TOOLS
    // Any value but 0 keeps the placeholder here, an unset variable included; the release branch
    // asks for exactly 1.
    const bool placeholder = wanted != "0";
#else
    const bool placeholder = wanted == "1";
#endif
    struct Unit {
        AdRewardType type;
        const char* setting;
        const char* placeholderUnit;
        std::string_view rewardName;
    };
    // The revive and energy names must be the ones RewardPlayer compares with, or the advert would
    // finish and grant nothing. The map reward's name has no branch there; its grant is left to
    // the callback.
    const Unit units[] = {
        {AdRewardType::LocalPlayerRevive, "QUILLMOOR_AD_UNIT_REVIVE", "placeholder-revive",
         Settings::Const::AdRewardType::LocalPlayerRevive},
        {AdRewardType::AdEnergyRefill, "QUILLMOOR_AD_UNIT_ENERGY", "placeholder-energy",
         Settings::Const::AdRewardType::AdEnergyRefill},
        {AdRewardType::DoubleMapReward, "QUILLMOOR_AD_UNIT_MAP_REWARD", "placeholder-map-reward",
         Settings::Const::AdRewardType::MapRewardMultiplier},
    };
    std::map<AdRewardType, std::string> ids;
    loom::ads::LocalPlaceholderAds::Settings network;
    for (const auto& unit : units) {
        // A configured id wins over the placeholder's. A type with neither is left out of both
        // lists, so loading it later ends at the missing unit id.
        std::string id = setting(unit.setting);
        if (id.empty() && placeholder) id = unit.placeholderUnit;
        if (id.empty()) continue;
        ids[unit.type] = id;
        network.units.push_back({id, std::string(unit.rewardName)});
    }
    GoogleMobileAdsManager::SetAdUnitIDs(std::move(ids));
    if (!placeholder) {
        loom::ads::SetService(nullptr);
        return;
    }
    const std::string seconds = setting("QUILLMOOR_PLACEHOLDER_AD_SECONDS");
    char* end = nullptr;
    // The end pointer stays null when the variable is unset. Text such as 12 plays 12 seconds; 12s
    // leaves end on the s, and 0 or -3 is not positive, so these fall back to 5.
    const float length = seconds.empty() ? 5.0f : std::strtof(seconds.c_str(), &end);
    network.playSeconds = (end && *end) || length <= 0 ? 5.0f : length;
    loom::ads::SetService(std::make_shared<loom::ads::LocalPlaceholderAds>(std::move(network)));
}

}  // namespace Quillmoor
