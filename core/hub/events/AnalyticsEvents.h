#pragma once
// Hub events that the analytics layer turns into log events: content-bundle
// downloads, backend calls, the tutorial reward check, adverts, logins and
// frame rates.

#include <cstdint>
#include <string>
#include <utility>

#include "core/hub/EventType.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor {

struct AddressableBeginDownloadEvent {
    QM_EVENT(AddressableBeginDownloadEvent);
    std::string LabelName;
};
struct AddressableHalfwayDownloadedEvent {
    QM_EVENT(AddressableHalfwayDownloadedEvent);
    std::string LabelName;
};
struct AddressableDownloadCompletedEvent {
    QM_EVENT(AddressableDownloadCompletedEvent);
    std::string LabelName;
};
struct AddressableDownloadFailedEvent {
    QM_EVENT(AddressableDownloadFailedEvent);
    std::string LabelName;
};
// The request path without the base address; never a query with credentials.
struct APICallStartEvent {
    QM_EVENT(APICallStartEvent);
    std::string Url;
};
struct APICallLoadingEvent {
    QM_EVENT(APICallLoadingEvent);
    std::string Url;
};
struct APICallEndEvent {
    QM_EVENT(APICallEndEvent);
    std::string Url;
};
struct TutorialRewardClaimCheckAPIEndEvent {
    QM_EVENT(TutorialRewardClaimCheckAPIEndEvent);
};

// Advert life cycle; EventKey is built from the reward type's name.
struct StartLoadAdEvent {
    QM_EVENT(StartLoadAdEvent);
    StartLoadAdEvent() = default;
    explicit StartLoadAdEvent(AdRewardType adRewardType);
    std::string EventKey;
};
struct LoadedAdEvent {
    QM_EVENT(LoadedAdEvent);
    LoadedAdEvent() = default;
    explicit LoadedAdEvent(AdRewardType adRewardType);
    std::string EventKey;
};
struct LoadAdFailedEvent {
    QM_EVENT(LoadAdFailedEvent);
    LoadAdFailedEvent() = default;
    explicit LoadAdFailedEvent(AdRewardType adRewardType);
    std::string EventKey;
};
struct ShowingAdEvent {
    QM_EVENT(ShowingAdEvent);
    ShowingAdEvent() = default;
    explicit ShowingAdEvent(AdRewardType adRewardType);
    std::string EventKey;
};
struct AdRewardedEvent {
    QM_EVENT(AdRewardedEvent);
    AdRewardedEvent() = default;
    explicit AdRewardedEvent(AdRewardType adRewardType);
    std::string EventKey;
};
// The signed-in player's user name, after the profile has been fetched.
struct LateInitAnalytics {
    QM_EVENT(LateInitAnalytics);
    explicit LateInitAnalytics(std::string username) : Username(std::move(username)) {}
    const std::string Username;
};
// An analytics user property: a name of AnalyticsParameter::UserProperty and its value.
struct SetUserPropertyEvent {
    QM_EVENT(SetUserPropertyEvent);
    std::string Name;
    std::string Property;
};
struct FPSBelowTargetEvent {
    QM_EVENT(FPSBelowTargetEvent);
    std::string EventKey;
    std::string MapID;
    std::string WeaponID;
    std::string CatID;
};
struct TutorialRewardClaimCheckAPIStartEvent {
    QM_EVENT(TutorialRewardClaimCheckAPIStartEvent);
};
struct FreshAccountLoginEvent {
    QM_EVENT(FreshAccountLoginEvent);
};
struct ExistingAccountLoginEvent {
    QM_EVENT(ExistingAccountLoginEvent);
};
struct OpenChatroomEvent {
    QM_EVENT(OpenChatroomEvent);
};
struct ViewDistributionTimeEvent {
    QM_EVENT(ViewDistributionTimeEvent);
};
struct ATTrackingPopupEvent {
    QM_EVENT(ATTrackingPopupEvent);
};

}  // namespace Quillmoor
