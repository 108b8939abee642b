#pragma once
// The single analytics component: finds the providers among its own object
// and its active children and starts them, hands every log event that passes
// its checks to each initialised provider, sends start-up milestones straight
// to the first two services, keeps what the remote configuration delivers
// (backend stage and its key, maintenance and its end-time text, test device)
// and reports which screens were open when the application pauses.
//
// Statics are per device (AnalyticsDevice). Main thread: work from another
// thread is posted to it.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsProviders.h"
#include "core/hub/SubscriptionToken.h"
#include "core/hub/events/EventFieldTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace loom::net {
class NetworkRunner;
}

namespace Quillmoor {
enum class EUIToggle : int32_t;
}

namespace Quillmoor::Analytics {

class AnalyticsManager : public loom::Component {
public:
    LOOM_COMPONENT(AnalyticsManager)
    using Clock = std::chrono::system_clock;

    static AnalyticsManager* Instance();

    // Of the first provider whose type is exactly `provider`; false with an
    // error line when there is none.
    static bool IsProviderInitialized(const std::type_info& provider);
    template <class P>
    static bool IsProviderInitialized() {
        return IsProviderInitialized(typeid(P));
    }

    // Host-only events reach a provider only while this peer is the server of
    // its session. Without a manager nothing is sent.
    static void LogEvent(const AnalyticsEvent& analyticsEvent, bool isHostOrServerLogOnly);
    void TryLogEvent(const AnalyticsEvent& analyticsEvent, bool isHostOrServerLogOnly);

    // Checked key, then the first and second services; never the third.
    // Needs no manager.
    static void ForceLogEvent(const std::string& eventKey);
    // Unchecked, with one text parameter.
    static void ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                              const std::string& parameterValue);

    // Shows the maintenance popup (its confirm quits) when in maintenance.
    static bool TryShowPopupIfInServerMaintenanceMode();

    static double GetTimeDifferenceInMinutes(Clock::time_point startTime);

    static bool IsServerInMaintenanceMode();
    static std::string ServerAPIStage();
    static std::string ServerAPIStageKey();
    static std::optional<std::string> TestDeviceID();
    static std::optional<std::string> ServerMaintenanceEndTimeMessage();
    static bool TutorialRewardClaimAPICheckStart();
    static void SetTutorialRewardClaimAPICheckStart(bool on);
    static std::string PlayerUserName();

    // Runs `work` on the main thread: at once there, else in the next frame.
    static void RunOnMainThread(std::function<void()> work);

    // Whether this peer is the server of its session: the main-game runner
    // decides when there is one (a client in a room still holds a
    // single-player home runner), then home space, lobby and social hub; no
    // runner: false. `runnerIsServer` asks a runner (replaceable in tests).
    static bool IsServer();
    static inline std::function<bool(loom::net::NetworkRunner*)> runnerIsServer;

    // The view id of a screen event: the view information's "SceneName" as
    // text, "_" and the screen's name; the name alone without that entry.
    static std::string NextSceneName(const std::string& currentSceneName, const ViewInfo* viewInfo);
    // "Game" becomes "First_Game" the first time on this device that its
    // `identifier` ("start" or "end") is logged; any other id is unchanged.
    static std::string InTutorialIdModifyChecker(const std::string& viewID, const std::string& identifier);

    // Screens open now and when each was opened or last resumed.
    std::map<std::string, Clock::time_point>& openedViewStartTime() { return _openedViewStartTime; }
    const std::vector<IAnalyticsProvider*>& providers() const { return _analyticsList; }
    int consecutiveGames() const { return _consecutiveGames; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool pauseStatus) override;

private:
    // Providers, then the general routes, then the groups, in that order;
    // every token goes to _tokenList.
    void InitAnalytics();
    void SubscribeRemoteConfigEvents();
    void SubscribeAPICallEvents();
    void SubscribeTutorialEvents();
    void SubscribeAddressablesEvents();
    void SubscribeViewEvents();
    void SubscribePlayTestEvents();
    void SubscribeIAPEvents();
    void SubscribeGachaEvents();
    void SubscribeFPSEvents();
    void SubscribeCamp001Events();
    void SubscribeCamp002Events();
    void SubscribeCamp003Events();
    void SubscribeCamp004Events();
    void SubscribeCamp005Events();
    void SubscribeMissionEvents();
    void SubscribeWatchAdEvents();
    void AutoUIToggleLogEvents(EUIToggle uiToggle, bool canToggleOn);

    // Reports a backend call still running: its loading key with 0, then every
    // 3 s of real time up to 18 while its entry is still the routine's own.
    loom::Routine AnalyticsEventTutorialRewardClaimAPILoadingCoroutine(std::string url, uint64_t entry);
    // The routine reporting one address, and which start of it that was.
    struct LoadingEntry {
        loom::RoutineHandle routine;
        uint64_t id = 0;
    };

    std::vector<IAnalyticsProvider*> _analyticsList;
    TokenList _tokenList;
    std::map<std::string, Clock::time_point> _openedViewStartTime;
    std::map<std::string, LoadingEntry> _apiCallLoadingCoroutines;
    uint64_t _loadingEntries = 0;
    std::string _playerUsername;
    int _consecutiveGames = 0;
    bool isInstance_ = false;
};

}  // namespace Quillmoor::Analytics
