/*
 * Sends analytics events to the providers and keeps the values that the remote configuration
 * delivers. The first manager to wake takes the slot in AnalyticsDevice; static calls find it
 * there, and the hub handlers write the delivered values into that same device state. LogEvent
 * goes through the instance, which checks the event before offering it to each provider, while
 * ForceLogEvent calls two providers' static methods and needs no instance. Without a running
 * engine the getters return defaults.
 */
#include "analytics/AnalyticsManager.h"

#include <memory>

#include "analytics/AnalyticsDevice.h"
#include "analytics/events/LogEvents.h"
#include "analytics/events/RemoteConfigEvents.h"
#include "core/analytics/AnalyticsCoreTools.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/AccountEvents.h"
#include "core/hub/events/AnalyticsEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/GenericPopupData.h"
#include "net/context/GameContext.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Analytics {

namespace {
// Creates the state on first use, so a null result here means that no engine is running.
AnalyticsDevice* Device() {
    return AnalyticsDevice::Find(true);
}
}  // namespace

AnalyticsManager* AnalyticsManager::Instance() {
    // Looks without creating, so asking for the instance never makes device state as a side
    // effect.
    auto* device = AnalyticsDevice::Find(false);
    return device ? device->manager : nullptr;
}

void AnalyticsManager::Awake() {
    auto* device = Device();
    if (!device) return;
    // A second manager destroys its own object and returns before isInstance_ is set, so its
    // OnDestroy leaves the first one's slot alone.
    if (device->manager && device->manager != this) {
        loom::Object::Destroy(gameObject());
        return;
    }
    device->manager = this;
    isInstance_ = true;
    loom::GameObject::DontDestroyOnLoad(gameObject());
    // The slot is filled before this call, so whatever runs during initialisation can already
    // reach the manager through Instance().
    InitAnalytics();
    SubscribeRemoteConfigEvents();
}

// After the routes: the values the remote configuration delivers.
void AnalyticsManager::SubscribeRemoteConfigEvents() {
    auto* device = Device();
    if (auto* hub = Hub()) {
        // The handlers write through the captured device pointer and not through the manager. Each
        // token is kept so that OnDestroy can unsubscribe it.
        _tokenList.push_back(hub->Subscribe<ServerMaintenanceModeUpdatedEvent>(
            [device, hub](ServerMaintenanceModeUpdatedEvent& e) {
                // The flag is set before the logout is published, so anyone reacting to the logout
                // already sees maintenance mode. Leaving maintenance only clears the flag and
                // publishes nothing.
                device->IsServerInMaintenanceMode = e.IsServerInMaintenance;
                if (e.IsServerInMaintenance) hub->Publish(LogoutEvent{false});
            }));
        _tokenList.push_back(
            hub->Subscribe<ServerAPIStageUpdatedEvent>([device](ServerAPIStageUpdatedEvent& e) {
                device->ServerAPIStage = e.ServerAPIStage;
                device->ServerAPIStageKey = e.ServerAPIStageKey;
            }));
        _tokenList.push_back(hub->Subscribe<TestDeviceIDUpdatedEvent>(
            [device](TestDeviceIDUpdatedEvent& e) { device->TestDeviceID = e.TestDeviceID; }));
        _tokenList.push_back(hub->Subscribe<AnnouncementTickerMessageJSONUpdatedEvent>(
            [](AnnouncementTickerMessageJSONUpdatedEvent& e) {
                if (!e.ResultMessage.empty()) GenericPopUpHelper::ShowAnnouncementTicker(e.ResultMessage);
            }));
        _tokenList.push_back(hub->Subscribe<ServerMaintenanceEndTimeUpdatedEvent>(
            [device](ServerMaintenanceEndTimeUpdatedEvent& e) {
                // An empty message is ignored, so the last end time received stays in place.
                if (!e.ResultMessage.empty()) device->ServerMaintenanceEndTimeMessage = e.ResultMessage;
            }));
    }
    // The device state outlives a manager, so stage values left by an earlier one go back to their
    // defaults. Awake has already returned if there is no device, so the pointer is not tested
    // again.
    device->ServerAPIStage = "Production";
    device->ServerAPIStageKey = "__DEFAULT__";
    _consecutiveGames = 0;
}

void AnalyticsManager::OnDestroy() {
    // A rejected duplicate stops here, as it has subscribed to nothing and does not own the slot.
    if (!isInstance_) return;
    if (auto* hub = Hub()) {
        for (const auto& token : _tokenList) hub->Unsubscribe(token);
    }
    _tokenList.clear();
    // The slot keeps no dangling pointer once the instance is gone.
    if (auto* device = AnalyticsDevice::Find(false); device && device->manager == this)
        device->manager = nullptr;
}

bool AnalyticsManager::IsProviderInitialized(const std::type_info& provider) {
    if (auto* manager = Instance()) {
        for (auto* p : manager->_analyticsList) {
            // Compares the exact dynamic type, so asking for a base class finds no provider. A
            // missing manager and a missing provider both end in the same error and false.
            if (typeid(*p) == provider) return p->IsInitializedSuccessfully();
        }
    }
    loom::Log::Error("AnalyticsManager.IsProviderInitialized: provider not found!");
    return false;
}

// On the main thread the work is finished when this returns; from another thread it is queued and
// runs later. Without an engine it is dropped, so callers must not count on its having run.
void AnalyticsManager::RunOnMainThread(std::function<void()> work) {
    auto* engine = loom::Engine::CurrentOrNull();
    if (!engine) return;
    if (engine->IsMainThread()) {
        work();
    } else {
        engine->Post(std::move(work));
    }
}

void AnalyticsManager::LogEvent(const AnalyticsEvent& analyticsEvent, bool isHostOrServerLogOnly) {
    // Without an instance the event is dropped with no log entry.
    if (auto* manager = Instance()) manager->TryLogEvent(analyticsEvent, isHostOrServerLogOnly);
}

// The first three checks reject the event for every provider, while those inside the loop skip one
// provider and go on to the next. The key is tested first because the later messages dereference
// it.
void AnalyticsManager::TryLogEvent(const AnalyticsEvent& analyticsEvent, bool isHostOrServerLogOnly) {
    const auto& key = analyticsEvent.EventKey();
    if (!key) {
        loom::Log::Error(
            std::string("AnalyticsManager.TryLogEvent: analyticsEvent.EventKey == null! [Debug Info] "
                        "type: ") +
            typeid(analyticsEvent).name());
        return;
    }
    // AnalyticsEvent answers false by default, so an event class that does not override HasNoNull
    // ends here.
    if (!analyticsEvent.HasNoNull()) {
        loom::Log::Error("AnalyticsManager.TryLogEvent: " + *key +
                         " is not allowed to Log Event when field is empty");
        return;
    }
    if (!analyticsEvent.IsKeyValid()) return;
    for (auto* provider : _analyticsList) {
        if (!provider->IsInitializedSuccessfully()) {
            loom::Log::Error(std::string("AnalyticsManager.TryLogEvent: ") + provider->ProviderName() +
                             " is not initialized. Therefore, ignore _" + *key + "_");
            continue;
        }
        // Comes after the initialisation check, so an uninitialised provider is reported on
        // clients as well.
        if (isHostOrServerLogOnly && !IsServer()) continue;
        // The provider hands itself back to the event, whose overload for that provider type
        // decides what is written.
        provider->LogEvent(analyticsEvent);
    }
}

// Takes a bare key, so there are no event fields to check and the key rules are the one test made
// here.
void AnalyticsManager::ForceLogEvent(const std::string& eventKey) {
    if (!Core::Analytics::AnalyticsCoreTools::IsEventKeyValid(eventKey, true)) return;
    ParameterAnalyticsProvider::ForceLogEvent(eventKey);
    JsonAnalyticsProvider::ForceLogEvent(eventKey);
}

void AnalyticsManager::ForceLogEvent(const std::string& eventKey, const std::string& parameterKey,
                                     const std::string& parameterValue) {
    ParameterAnalyticsProvider::ForceLogEvent(eventKey, parameterKey, parameterValue);
    JsonAnalyticsProvider::ForceLogEvent(eventKey, parameterKey, parameterValue);
}

// The result tells the caller whether maintenance mode is on and the popup was shown. The end time
// in the text is empty if none has been delivered.
bool AnalyticsManager::TryShowPopupIfInServerMaintenanceMode() {
    if (!IsServerInMaintenanceMode()) return false;
    using Localization::LocalizationData;
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopup(LocalizationData::GetLocaleString("PopupText", "ServerMaintenanceTitle"),
                      LocalizationData::GetLocaleString("PopupText", "ServerMaintenanceContent",
                                                        ServerMaintenanceEndTimeMessage().value_or("")),
                      [] { loom::Application::Quit(); });
    GenericPopUpHelper::ShowPopup(popup);
    return true;
}

double AnalyticsManager::GetTimeDifferenceInMinutes(Clock::time_point startTime) {
    // Fractions are kept: 90 seconds gives 1.5.
    return std::chrono::duration<double>(Clock::now() - startTime).count() / 60.0;
}

void AnalyticsManager::OnApplicationPause(bool pauseStatus) {
    loom::Log::Warning(std::string("OnPause: (") + (pauseStatus ? "True" : "False") + ")");
    // Iterates over a copy, so changes to the map during the loop cannot disturb the iteration.
    const auto copy = _openedViewStartTime;
    for (const auto& [view, start] : copy) {
        if (pauseStatus) {
            LogEvent(ViewPauseLogEvent(view, GetTimeDifferenceInMinutes(start)), false);
        } else {
            // Counting restarts on resume, so time in the background is left out. A view open for
            // 2 minutes, paused for 10 and used for 1 more has 2 minutes logged at the first pause
            // and 1 at the next, not 13.
            _openedViewStartTime[view] = Clock::now();
        }
    }
}

// The first session type in the list that has a runner decides, even if a later one has a runner
// too. With no runner the answer is false, so events meant for the host or server are not sent.
bool AnalyticsManager::IsServer() {
    using Maps::Models::GameContext;
    loom::net::NetworkRunner* runner = nullptr;
    for (auto type : {EGameSessionType::MainGame, EGameSessionType::HomeSpace, EGameSessionType::Lobby,
                      EGameSessionType::SocialHub}) {
        if (GameContext::TryGetGameSessionRunner(type, runner) && runner) {
            // When the runnerIsServer hook is set, its answer replaces the runner's own.
            return runnerIsServer ? runnerIsServer(runner) : runner->isServer();
        }
    }
    return false;
}

bool AnalyticsManager::IsServerInMaintenanceMode() {
    auto* device = Device();
    return device && device->IsServerInMaintenanceMode;
}
std::string AnalyticsManager::ServerAPIStage() {
    auto* device = Device();
    // The fallback matches the field's initial value in AnalyticsDevice, so callers see the same
    // stage with no engine as before any update.
    return device ? device->ServerAPIStage : "Production";
}
std::string AnalyticsManager::ServerAPIStageKey() {
    auto* device = Device();
    return device ? device->ServerAPIStageKey : "__DEFAULT__";
}
std::optional<std::string> AnalyticsManager::TestDeviceID() {
    auto* device = Device();
    return device ? device->TestDeviceID : std::nullopt;
}
std::optional<std::string> AnalyticsManager::ServerMaintenanceEndTimeMessage() {
    auto* device = Device();
    return device ? device->ServerMaintenanceEndTimeMessage : std::nullopt;
}
bool AnalyticsManager::TutorialRewardClaimAPICheckStart() {
    auto* device = Device();
    return device && device->TutorialRewardClaimAPICheckStart;
}
void AnalyticsManager::SetTutorialRewardClaimAPICheckStart(bool on) {
    if (auto* device = Device()) device->TutorialRewardClaimAPICheckStart = on;
}
std::string AnalyticsManager::PlayerUserName() {
    auto* manager = Instance();
    // The name is kept on the manager and not in the device state, so it is empty while there is
    // no instance.
    return manager ? manager->_playerUsername : std::string();
}

// The second provider's profile id is the signed-in player's user name.
void JsonAnalyticsProvider::LateInitAnalytics() {
    AnalyticsCall call = AnalyticsCall::Make(kAdapter, "profile_id");
    // Read at the moment of the call, so the user name must be set by then; otherwise an empty
    // profile id is written.
    call.value = AnalyticsManager::PlayerUserName();
    AnalyticsSinks::Write(call);
}

}  // namespace Quillmoor::Analytics
