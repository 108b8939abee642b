/*
 * Turns the home-space and social-hub connect events into a session. Each event first has older
 * runners removed, then leads either to the social hub manager's shared session or through the
 * loading steps, where a step that fails or throws ends the connection. StartRunner stores the new
 * runner in _runner, LoadScene takes it from there and registers it in GameContext, and OnShutDown
 * lets it go. One trace spans the steps: LoadScene finishes it on success, the step loop on
 * failure.
 */
#include "net/HomeSpaceConnectionManager.h"

#include "backend/facade/PopupText.h"
#include "backend/player/UserRuntimeData.h"
#include "core/boot/GameInit.h"
#include "core/content/AddressablesManager.h"
#include "core/content/AnalyticsLog.h"
#include "core/content/ChangeSceneManager.h"
#include "core/content/FairyGUIAddressablesManager.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/net/NetworkObjectPoolRoot.h"
#include "core/settings/ApplicationSettings.h"
#include "core/ui/LoadingViewLogic.h"
#include "core/ui/PackageManager.h"
#include "net/ConnectionUtilities.h"
#include "net/CustomNetworkSceneManagerDefault.h"
#include "net/GameHandler.h"
#include "net/SocialHubConnectionManager.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tracing/Tracer.h"

namespace Quillmoor::Networking {

using loom::tracing::Span;
using Maps::Models::GameContext;
using MyAddressables::AddressablesManager;
using MyAddressables::FairyGUIAddressablesManager;

namespace {

// The key is looked up in the LoadingLocalization table first, so the event carries text ready to
// show, not the key.
void Caption(const char* key) {
    detail::Publish(ProgressBarInfoTextUpdatedEvent{
        Localization::LocalizationData::GetLocaleString("LoadingLocalization", key)});
}

}  // namespace

HomeSpaceConnectionManager* HomeSpaceConnectionManager::Instance() {
    auto* host = GameHandler::Instance();
    return host ? host->homeSpace() : nullptr;
}

// Subscribes only if the message hub exists at this moment; without it the manager can still be
// called directly but reacts to no event. The handlers capture this, so the tokens must be kept
// until the destructor gives them back.
HomeSpaceConnectionManager::HomeSpaceConnectionManager(GameHandler* gameHandler) : _gameHandler(gameHandler) {
    if (auto* owner = MessageHubSingleton::Instance()) {
        auto& hub = owner->GetMessageHub();
        tokens_.push_back(hub.Subscribe<ConnectHomeSpaceEvent>([this](ConnectHomeSpaceEvent& e) {
            OnConnectSinglePlayerSessionEventAsync(e.GameRunnersToRemove, HOME_SCENE);
        }));
        tokens_.push_back(hub.Subscribe<ConnectSocialHubEvent>([this](ConnectSocialHubEvent& e) {
            // Asked anew at each event, so a player who has just finished onboarding gets the
            // shared hub at the next one, without a new manager.
            if (UsesSharedSocialHub()) {
                ConnectSharedSocialHubAsync(e.GameRunnersToRemove);
            } else {
                OnConnectSinglePlayerSessionEventAsync(e.GameRunnersToRemove, SOCIAL_HUB_SCENE);
            }
        }));
    }
}

// Anything missing on the way, be it the user data, the profile or its tutorial part, answers
// false and so leads to the local session.
bool HomeSpaceConnectionManager::UsesSharedSocialHub() {
    if (!GameHandler::sharedSocialHub.Get()) return false;
    auto* data = UserRuntimeData::Instance.get();
    const auto& profile = data ? data->playerProfile.Profile() : std::nullopt;
    if (!profile || !profile->skipTutorial) return false;
    // Compared by number, so a state numbered after Completed also counts as done.
    return static_cast<int32_t>(profile->skipTutorial->OnboardingState) >=
           static_cast<int32_t>(EOnboardingState::Completed);
}

loom::Task<void> HomeSpaceConnectionManager::ConnectSharedSocialHubAsync(
    std::vector<EGameSessionType> runnersToRemove) {
    // A list of Lobby and HomeSpace becomes Lobby, HomeSpace, SocialHub: a type already listed is
    // not added twice.
    std::vector<EGameSessionType> toRemove = std::move(runnersToRemove);
    // The shared hub replaces the device's own session and an earlier hub.
    for (EGameSessionType type : {EGameSessionType::HomeSpace, EGameSessionType::SocialHub})
        if (std::find(toRemove.begin(), toRemove.end(), type) == toRemove.end()) toRemove.push_back(type);
    try {
        loom::Task<void> removing = _gameHandler->RemoveRunnersAsync(std::move(toRemove));
        co_await removing;
    } catch (const std::exception& e) {
        // A removal that throws ends the attempt, so no hub session is started beside runners that
        // may still be there.
        loom::Log::Exception(e);
        co_return;
    }
    // The channel is read only after the removal, so a change made during the wait still counts.
    if (SocialHubConnectionManager* hub = _gameHandler->socialHub())
        hub->StartSocialHubSession(Settings::NetworkSettings::CurrentChannel);
}

// The message hub may be gone before this manager, hence the null check. While it lives,
// unsubscribing keeps it from calling handlers whose this no longer exists.
HomeSpaceConnectionManager::~HomeSpaceConnectionManager() {
    if (auto* owner = MessageHubSingleton::Instance()) owner->GetMessageHub().Unsubscribe(tokens_);
}

void HomeSpaceConnectionManager::OnPlayerJoined(loom::net::PlayerRef player) {
    loom::Log::Info(loom::Format("OnPlayerJoined: {0}", player.playerId()));
}

// Serves both the home scene and the local social hub, which differ only in the scene name. The
// parameters are taken by value because the coroutine goes on after a wait, when the event they
// came from may no longer exist.
loom::Task<void> HomeSpaceConnectionManager::OnConnectSinglePlayerSessionEventAsync(
    std::vector<EGameSessionType> runnersToRemove, std::string sceneName) {
    std::vector<EGameSessionType> toRemove = std::move(runnersToRemove);
    // A home-space runner still running and not listed for removal goes
    // first: the new connection replaces it instead of running beside it.
    if (Runner() && Runner()->IsValid() &&
        std::find(toRemove.begin(), toRemove.end(), EGameSessionType::HomeSpace) == toRemove.end()) {
        toRemove.push_back(EGameSessionType::HomeSpace);
    }
    try {
        loom::Task<void> removing = _gameHandler->RemoveRunnersAsync(std::move(toRemove));
        co_await removing;
    } catch (const std::exception& e) {
        loom::Log::Exception(e);
        co_return;
    }
    ConnectSinglePlayerSession(std::move(sceneName));
}

loom::Task<bool> HomeSpaceConnectionManager::ConnectSinglePlayerSession(std::string sceneName) {
    loom::Log::Info("HomeSpaceConnectionManager.ConnectSinglePlayerSession: Start");
    std::shared_ptr<Span> trace;
    // While the start-up trace is open, this connection is timed as a part of it; a later one gets
    // a transaction of its own.
    if (auto startup = GameInit::GetInitTrace(); startup && !startup->IsFinished()) {
        trace = startup->StartChild("HomeSpaceConnectionManager.ConnectSinglePlayerSession");
    } else {
        trace = loom::tracing::Tracer::StartTransaction("HomeSpaceConnectionManager",
                                                        "ConnectSinglePlayerSession");
    }
    std::shared_ptr<Span> essential = trace->StartChild("Load essential bundle");
    std::shared_ptr<Span> startSpan;
    const int stepCount = 5;
    for (int step = 1; step <= stepCount; ++step) {
        // Starts false in every round, so a step passes only by setting it. The loop gives all
        // steps the same exception handler, failure exit and progress event.
        bool ok = false;
        try {
            switch (step) {
                case 1: {
                    Caption("essentialBundleText");
                    auto download =
                        AddressablesManager::TryDownloadBundle("HomeSceneEssential", false, true, {});
                    ok = co_await download;
                    AnalyticsLog::ForceLogEvent("Connect1PSession_EssentialBundle_OK");
                    essential->Finish();
                    break;
                }
                case 2: {
                    Caption("commonBundleInitText");
                    auto span = trace->StartChild("Load Common Bundle");
                    auto init = AddressablesManager::LateCommonBundleInit();
                    ok = co_await init;
                    AnalyticsLog::ForceLogEvent("Connect1PSession_CommonBundle_OK");
                    span->Finish();
                    break;
                }
                case 3: {
                    Caption("fairyResourcesText");
                    auto span = trace->StartChild("Load Fairy Resources");
                    auto load = FairyGUIAddressablesManager::TryLoadFairyResources({"CommonFairy"});
                    ok = co_await load;
                    AnalyticsLog::ForceLogEvent("Connect1PSession_FairyResources_OK");
                    span->Finish();
                    // Besides failing the step, this clears the bundle cache and tells the player.
                    // The popup waits until the clearing is done, then the common exit below ends
                    // the connection.
                    if (!ok) {
                        const std::string title = APIs::PopupText::Get("FetchAssetFailed");
                        const std::string text = APIs::PopupText::Get("FetchAssetFailedContext");
                        auto clearing = AddressablesManager::ClearBundleCache();
                        co_await clearing;
                        detail::ShowPopup(title, text);
                    }
                    break;
                }
                case 4: {
                    Caption("startGameRunnerText");
                    // Must come before the scene step, which needs the runner stored here.
                    // startSpan is passed by reference: StartRunner opens it and LoadScene
                    // finishes it.
                    auto starting = StartRunner(trace, startSpan);
                    ok = co_await starting;
                    break;
                }
                default: {
                    Caption("loadSceneAssetText");
                    auto loading = LoadScene(sceneName, trace, startSpan);
                    ok = co_await loading;
                    break;
                }
            }
        } catch (const std::exception& e) {
            loom::Log::Exception(e);
            ok = false;
        }
        if (!ok) {
            // On success LoadScene has already finished the trace, so only a failed connection is
            // closed here, with an error status.
            if (!trace->IsFinished()) trace->Finish(loom::tracing::SpanStatus::UnknownError);
            co_return false;
        }
        // Multiplied before dividing because these are integers: step 1 gives 1 * 100 / 5 = 20,
        // while 1 / 5 would be 0. The bar moves through 20, 40, 60, 80 and 100.
        detail::Publish(ProgressBarValueUpdatedEvent{step * 100 / stepCount});
    }
    co_return true;
}

// Exceptions during the setup are caught here and reported as false, while the start itself is
// judged by its result. startSpan is set only once the setup has got through.
loom::Task<bool> HomeSpaceConnectionManager::StartRunner(std::shared_ptr<Span> trace,
                                                         std::shared_ptr<Span>& startSpan) {
    loom::Handle<loom::net::NetworkRunner> handle;
    try {
        auto packages = trace->StartChild("PackageManager.LateInitCommonFairyPackages");
        PackageManager::LateInitCommonFairyPackages();
        packages->Finish();
        loom::Log::Info("Starting single player Session by creating a new runner...");
        auto create = trace->StartChild("CreateRunner");
        loom::net::NetworkRunner* runner = _gameHandler->CreateRunner(this);
        // Stored before the start, so Runner() already answers while StartGame is pending. The
        // local handle is kept as well, because OnShutDown may reset _runner during the wait and
        // the code below must still know whether this very runner is alive.
        _runner = runner;
        handle = runner;
        // The pool and the scene manager live on the runner's object: a
        // replaced runner takes its own with it, so a new runner needs new ones.
        if (!_singleModePool || _singleModePool->gameObject() != runner->gameObject())
            _singleModePool = runner->gameObject()->AddComponent<Common::NetworkObjectPoolRoot>();
        if (!_singleModeSceneManager || _singleModeSceneManager->gameObject() != runner->gameObject()) {
            _singleModeSceneManager = runner->gameObject()->AddComponent<CustomNetworkSceneManagerDefault>();
        }
        runner->SetProvideInput(true);
        create->Finish();
        startSpan = trace->StartChild("_runner.StartGame");
    } catch (const std::exception& e) {
        loom::Log::Exception(e);
        co_return false;
    }
    loom::net::StartGameArgs args;
    args.gameMode = loom::net::GameMode::Single;
    args.objectProvider = _singleModePool.Get();
    args.sceneManager = _singleModeSceneManager.Get();
    // Applied after the fields above are filled, so that the installed adjustments see them and
    // can override them.
    GameHandler::ApplyStartSettings(args);
    loom::Task<loom::net::StartGameResult> start = handle->StartGame(std::move(args));
    const loom::net::StartGameResult result = co_await start;
    if (!result.ok) {
        // A runner that did not start ends the connection; it is shut down,
        // never left registered as if it ran.
        loom::Log::Error("HomeSpaceConnectionManager: the single-player runner did not start: " +
                         result.errorMessage);
        if (handle && handle->IsValid()) handle->Shutdown(true, result.shutdownReason);
        co_return false;
    }
    // A runner destroyed during the wait counts as a failure even when the start itself reported
    // success.
    co_return static_cast<bool>(handle);
}

loom::Task<bool> HomeSpaceConnectionManager::LoadScene(std::string sceneName, std::shared_ptr<Span> trace,
                                                       std::shared_ptr<Span> startSpan) {
    // Empty if the runner was shut down after the previous step, since OnShutDown resets it; there
    // is then nothing to load the scene into.
    loom::net::NetworkRunner* runner = Runner();
    if (!runner) co_return false;
    // Registered before the scene loads, so a lookup of the HomeSpace runner made during loading
    // finds it.
    GameContext::AddGameSessionRunner(EGameSessionType::HomeSpace, runner);
    if (startSpan) startSpan->Finish();
    auto span = trace->StartChild("ChangeSceneManager.LoadSceneAssetsAsync(" + sceneName + ")");
    auto assets = ChangeSceneManager::LoadSceneAssetsAsync(sceneName);
    co_await assets;
    // Asked for again, since the runner may have gone while the assets loaded and the pointer from
    // above would then be stale.
    if (auto* live = Runner()) live->SetActiveScene(sceneName);
    span->Finish();
    trace->Finish();
    co_return true;
}

// The handle is reset first, so Runner() is null by the time ReleaseRunner is called. The scene
// manager handle may stay: StartRunner compares its object with the new runner's and adds a new
// one if they differ.
void HomeSpaceConnectionManager::OnShutDown(loom::net::ShutdownReason) {
    _runner.Reset();
    detail::ReleaseRunner(_gameHandler, _singleModePool, EGameSessionType::HomeSpace);
}

}  // namespace Quillmoor::Networking
