// The routes of the first-run experience and of the screen framework: the
// tutorial steps, the backend calls made while the tutorial reward is being
// claimed (with the reporter of calls still running), content downloads, the
// time each screen stays open, and frame-rate drops.

#include <any>
#include <string_view>

#include "analytics/routing/Router.h"
#include "backend/player/UserRuntimeData.h"
#include "core/analytics/AnalyticsParameter.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/hub/events/CombatEvents.h"
#include "core/hub/events/ScreenEvents.h"
#include "core/hub/events/TutorialEvents.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/GenericPopupData.h"
#include "net/context/GameContext.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Analytics {

namespace {
using Key = AnalyticsParameter::EventKey;
using Maps::Models::GameContext;

// Backend calls count only while the reward is being claimed and the
// onboarding is not yet completed.
bool APICallGate() {
    // Turns first-run and screen events into log calls with the help of state kept between events.
    // A static flag marks the reward claim and opens the gate for backend calls, one table holds
    // the running reporters by address, and another holds the start time of each open screen by
    // its name. Start events fill the tables and end events look the same key up again, so both
    // must arrive at the same text. The fixed-key tutorial and download routes need none of this
    // state.
    if (!AnalyticsManager::TutorialRewardClaimAPICheckStart()) return false;
    // Player data, profile and tutorial record may each be missing, for instance before they are
    // loaded, and any gap closes the gate. The tests run from the outside in, because each pointer
    // is needed to reach the next.
    const auto* data = UserRuntimeData::Instance.get();
    if (!data) return false;
    const auto& profile = data->playerProfile.Profile();
    return profile && profile->skipTutorial &&
           profile->skipTutorial->OnboardingState != EOnboardingState::Completed;
}

// A view-information value as text; a value of a type that has no text form
// counts as absent.
std::string AsText(const std::any& value) {
    // any_cast matches the exact stored type and converts nothing, so an unsigned or double value
    // falls through to the empty text at the end. A string literal put into std::any is held as
    // const char*, hence the second test, which also turns a null pointer into empty text.
    if (const auto* s = std::any_cast<std::string>(&value)) return *s;
    if (const auto* c = std::any_cast<const char*>(&value)) return *c ? *c : "";
    if (const auto* v = std::any_cast<std::string_view>(&value)) return std::string(*v);
    if (const auto* i = std::any_cast<int>(&value)) return std::to_string(*i);
    if (const auto* l = std::any_cast<int64_t>(&value)) return std::to_string(*l);
    if (const auto* b = std::any_cast<bool>(&value)) return *b ? "True" : "False";
    return {};
}

// The id a screen event is logged under: marked on the tutorial map only.
std::string LoggedViewID(const std::string& viewID, const std::string& identifier) {
    // Outside a running tutorial map the checker is not called at all, so ordinary play does not
    // use up its first-time marks.
    if (GameContext::CurrentGameState() == Attribute::EGameState::MainGame && GameContext::IsTutorialMap())
        return AnalyticsManager::InTutorialIdModifyChecker(viewID, identifier);
    return viewID;
}
}  // namespace

// Builds the name under which a screen is both tracked and logged. With a SceneName of "Hub" and
// the screen "Shop" it gives "Hub_Shop"; without view information, or with a value that has no
// text form, it gives plain "Shop".
std::string AnalyticsManager::NextSceneName(const std::string& currentSceneName, const ViewInfo* viewInfo) {
    std::string scene;
    if (viewInfo) {
        if (auto it = viewInfo->find("SceneName"); it != viewInfo->end()) scene = AsText(it->second);
    }
    return scene.empty() ? currentSceneName : scene + "_" + currentSceneName;
}

// Marks the first use of the "Game" screen per identifier, and asking is what uses the mark up.
// The first call with "start" returns "First_Game" and stores 1 in the preferences; the next
// returns "Game". "end" has its own entry, so the first opening and the first closing are both
// marked. Call it only when the result will be logged.
std::string AnalyticsManager::InTutorialIdModifyChecker(const std::string& viewID,
                                                        const std::string& identifier) {
    // An exact match: a name that already has a scene in front, such as "Hub_Game", is returned
    // unchanged and stores nothing.
    if (viewID != "Game") return viewID;
    const std::string key = "FirstTimeTutorialGameScene_" + identifier;
    if (loom::PlayerPrefs::GetInt(key, 0) != 0) return viewID;
    loom::PlayerPrefs::SetInt(key, 1);
    return "First_" + viewID;
}

void AnalyticsManager::SubscribeAPICallEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    // The flag is static, so these two handlers need no this. Calls made before the start event or
    // after the end event are turned away by the gate.
    r.On<TutorialRewardClaimCheckAPIStartEvent>([] { SetTutorialRewardClaimAPICheckStart(true); });
    r.On<TutorialRewardClaimCheckAPIEndEvent>([] { SetTutorialRewardClaimAPICheckStart(false); });
    r.On<APICallStartEvent>([this](APICallStartEvent& e) {
        if (APICallGate())
            TryLogEvent(SimpleLogEvent(Key::GetTutorialRewardClaimAPICallStartEventKey(e.Url)), false);
    });
    r.On<APICallLoadingEvent>([this](APICallLoadingEvent& e) {
        // One reporter per address at a time: a repeated loading event for an address still in the
        // table is ignored and does not restart the count of seconds.
        if (!APICallGate() || _apiCallLoadingCoroutines.contains(e.Url)) return;
        // The number tells apart two calls to the same address, which the address alone cannot do.
        const uint64_t entry = ++_loadingEntries;
        auto routine = StartCoroutine(AnalyticsEventTutorialRewardClaimAPILoadingCoroutine(e.Url, entry),
                                      "AnalyticsEventTutorialRewardClaimAPILoadingCoroutine");
        // Stored after the routine is started, which is soon enough because the routine first
        // looks for its entry after a wait of three seconds.
        _apiCallLoadingCoroutines[e.Url] = LoadingEntry{std::move(routine), entry};
    });
    r.On<APICallEndEvent>([this](APICallEndEvent& e) {
        if (!APICallGate()) return;
        // The routine is not stopped: it finds its entry gone when it wakes.
        _apiCallLoadingCoroutines.erase(e.Url);
        TryLogEvent(SimpleLogEvent(Key::GetTutorialRewardClaimAPICallEndEventKey(e.Url)), false);
    });
}

// Logs a call that is still running at 0, 3, 6 and so on up to 18 seconds, then gives up. The url
// is taken by value because the routine outlives the event it came from.
loom::Routine AnalyticsManager::AnalyticsEventTutorialRewardClaimAPILoadingCoroutine(std::string url,
                                                                                     uint64_t entry) {
    int32_t secondsWaited = 0;
    TryLogEvent(SimpleLogEvent(Key::GetTutorialRewardClaimAPICallLoadingEventKey(url, secondsWaited)), false);
    while (true) {
        co_await loom::WaitForSecondsRealtime(3.0f);
        // Gone, or taken by a later call to the same address that its own
        // routine reports: this one is done.
        auto it = _apiCallLoadingCoroutines.find(url);
        // Say call 1 ends after 2 seconds and a new call to the same address becomes entry 2. When
        // routine 1 wakes at 3 seconds it finds id 2 instead of 1 and leaves. Without the id both
        // routines would report the same call.
        if (it == _apiCallLoadingCoroutines.end() || it->second.id != entry) co_return;
        secondsWaited += 3;
        // Reached at 21 seconds, so 18 is the last value logged. Removing the entry lets a later
        // loading event for this address start a new reporter.
        if (secondsWaited > 18) {
            _apiCallLoadingCoroutines.erase(it);
            co_return;
        }
        TryLogEvent(SimpleLogEvent(Key::GetTutorialRewardClaimAPICallLoadingEventKey(url, secondsWaited)),
                    false);
    }
}

void AnalyticsManager::SubscribeTutorialEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.Key<TutorialMoveEvent>(Key::TutorialMoveEventKey);
    r.Key<TutorialClickedJoystickButNotMovingEvent>(Key::TutorialClickedJoystickButNotMovingEventKey);
    r.Key<TutorialDashEvent>(Key::TutorialDashEventKey);
    r.Key<TutorialOpenMinimapEvent>(Key::TutorialOpenMinimapEventKey);
    r.Key<TutorialGoToDestinationEvent>(Key::TutorialGoToDestinationEventKey);
    r.Key<TutorialSpawnDummyEvent>(Key::TutorialSpawnDummyEventKey);
    r.Key<TutorialFirstShootEvent>(Key::TutorialFirstShootEventKey);
    r.Key<TutorialShootDummyEvent>(Key::TutorialShootDummyEventKey);
    r.Key<TutorialExtractCropEvent>(Key::TutorialExtractCropEventKey);
    r.Key<TutorialConsumeCropEvent>(Key::TutorialConsumeCropEventKey);
    r.Key<TutorialOpenBackpackEvent>(Key::TutorialOpenBackpackEventKey);
    r.Key<TutorialDragItemEvent>(Key::TutorialDragItemEventKey);
    r.Key<TutorialCollectVelkStonesEvent>(Key::TutorialCollectVelkStonesEventKey);
    r.Key<TutorialSelectedOutfitEvent>(Key::TutorialSelectedOutfitEventKey);
    r.Key<TutorialPlayerDeadEvent>(Key::TutorialPlayerDeadEventKey);
    r.Key<TutorialReachPortalEvent>(Key::TutorialReachPortalEventKey);
    r.Key<TutorialUseSkillEvent>(Key::TutorialUseSkillEventKey);
    r.Key<ShowWeaponOptionsEvent>(Key::TutorialShowWeaponOptionsEventKey);
    r.Key<TutorialDragWeaponEvent>(Key::TutorialDragWeaponEventKey);
    // The one tutorial route whose key comes from the event, so different trigger zones can be
    // logged without a route for each.
    r.Log<TutorialEnterZoneTriggerAnalyticsEvent>(
        [](TutorialEnterZoneTriggerAnalyticsEvent& e) { return SimpleLogEvent(e.EventKey); });
    r.Key<TutorialMissionButtonEvent>(Key::TutorialMissionButtonEventKey);
    r.Key<TutorialMissionStartButtonEvent>(Key::TutorialMissionStartButtonEventKey);
}

void AnalyticsManager::SubscribeAddressablesEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    // The four download stages build their key from the label, so each labelled bundle has its own
    // series of keys. The two routes after them carry no label and use fixed keys.
    r.Log<AddressableBeginDownloadEvent>([](AddressableBeginDownloadEvent& e) {
        return SimpleLogEvent(Key::AddressableBeginDownloadEventKey(e.LabelName));
    });
    r.Log<AddressableHalfwayDownloadedEvent>([](AddressableHalfwayDownloadedEvent& e) {
        return SimpleLogEvent(Key::AddressableHalfwayDownloadedEventKey(e.LabelName));
    });
    r.Log<AddressableDownloadCompletedEvent>([](AddressableDownloadCompletedEvent& e) {
        return SimpleLogEvent(Key::AddressableDownloadCompletedEventKey(e.LabelName));
    });
    r.Log<AddressableDownloadFailedEvent>([](AddressableDownloadFailedEvent& e) {
        return SimpleLogEvent(Key::AddressableDownloadFailedEventKey(e.LabelName));
    });
    r.Key<StillDownloadingEssentialBundleAfterTutorialEvent>(Key::StillDownloadingEssentialBundleKey);
    r.Key<FinishWaitDownloadingEssentialBundleAfterTutorialEvent>(
        Key::FinishWaitDownloadingEssentialBundleAfterTutorial);
}

void AnalyticsManager::SubscribeViewEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    r.On<RemovedViewEvent>([this](RemovedViewEvent& e) {
        // Must give the same name as when the screen was added. If the SceneName in the view
        // information differs between the two events, the lookup fails and no end is logged.
        const std::string viewID = NextSceneName(ToString(e.Id), &e.ViewInfo);
        auto it = _openedViewStartTime.find(viewID);
        if (it == _openedViewStartTime.end()) return;
        // Worked out before the erase, which makes the iterator invalid.
        const double minutes = GetTimeDifferenceInMinutes(it->second);
        _openedViewStartTime.erase(it);
        TryLogEvent(ViewEndLogEvent(LoggedViewID(viewID, "end"), minutes), false);
    });
    r.On<AddedViewEvent>([this](AddedViewEvent& e) {
        const std::string viewID = NextSceneName(ToString(e.Id), &e.ViewInfo);
        // A second add keeps the first start.
        if (_openedViewStartTime.contains(viewID)) return;
        // The table is keyed by the plain viewID, not by the name that is logged, because the
        // tutorial mark can make the start "First_Game" and a later end "Game".
        TryLogEvent(ViewStartLogEvent(LoggedViewID(viewID, "start")), false);
        _openedViewStartTime[viewID] = Clock::now();
    });
    r.On<RemovedAllViewEvent>([this] {
        // The whole table is moved out before anything is logged, so the loop runs over its own
        // copy and later events meet an empty table. The clear is needed because a map that was
        // moved from is not guaranteed to be empty.
        const auto opened = std::move(_openedViewStartTime);
        _openedViewStartTime.clear();
        for (const auto& [viewID, start] : opened) {
            TryLogEvent(ViewEndLogEvent(LoggedViewID(viewID, "end"), GetTimeDifferenceInMinutes(start)),
                        false);
        }
    });
    r.Log<GenericPopupStartLogEvent>([](GenericPopupStartLogEvent& e) {
        return GenericPopupLogEvent(Key::GenericPopupLogEventKey, e.Title, e.Content);
    });
}

void AnalyticsManager::SubscribeFPSEvents() {
    auto* hub = Routing::CurrentHub();
    if (!hub) return;
    Routing::Router r{*hub, _tokenList, *this};
    // Captures this to read the counter when the frame rate drops, not when the route is added.
    // The map being played is already included: if the counter was 2 before the map was entered, a
    // drop in that map is logged with 3.
    r.Log<FPSBelowTargetEvent>([this](FPSBelowTargetEvent& e) {
        return FPSLogEvent(e.EventKey, e.MapID, e.WeaponID, e.CatID, _consecutiveGames);
    });
}

}  // namespace Quillmoor::Analytics
