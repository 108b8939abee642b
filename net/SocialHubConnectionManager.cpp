#include "net/SocialHubConnectionManager.h"

#include "core/content/AddressablesManager.h"
#include "core/content/ChangeSceneManager.h"
#include "core/content/FairyGUIAddressablesManager.h"
#include "core/hub/events/SessionEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/net/NetworkObjectPoolRoot.h"
#include "core/settings/ApplicationSettings.h"
#include "core/settings/Const.h"
#include "core/ui/GenericPopUpHelper.h"
#include "core/ui/PackageManager.h"
#include "net/ConnectionUtilities.h"
#include "net/CustomNetworkSceneManagerDefault.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wait.h"

namespace Quillmoor::Networking {

using loom::net::ShutdownReason;
using Maps::Models::GameContext;
using MyAddressables::AddressablesManager;
using MyAddressables::FairyGUIAddressablesManager;
using Settings::NetworkSettings;

SocialHubConnectionManager::SocialHubConnectionManager(GameHandler* gameHandler,
                                                       std::string customSessionName)
    : gameHandler_(gameHandler), customSessionName_(std::move(customSessionName)) {}

std::string SocialHubConnectionManager::SessionName(int32_t channel) const {
    return loom::Format("{0}_SocialHub_{1}", customSessionName_, channel);
}

void SocialHubConnectionManager::OnPlayerJoined(loom::net::PlayerRef player) {
    loom::Log::Info(loom::Format("OnPlayerJoined: {0}", player.playerId()));
}

loom::Task<void> SocialHubConnectionManager::StartSocialHubSession(
    int32_t channel, std::function<void(bool)> onStartGameResult) {
    loom::Log::Info("Starting Social Hub Session...");
    loom::net::NetworkRunner* runner = gameHandler_->CreateRunner(this);
    runner_ = runner;
    loom::Handle<loom::net::NetworkRunner> handle(runner);
    if (!hubPool_) hubPool_ = runner->gameObject()->AddComponent<Common::NetworkObjectPoolRoot>();
    if (!hubSceneManager_)
        hubSceneManager_ = runner->gameObject()->AddComponent<CustomNetworkSceneManagerDefault>();
    runner->SetProvideInput(true);
    const std::string sessionName = SessionName(channel);

    // A download that cannot even start (no content yet) fails like one
    // that did not finish: the runner made for it must not stay behind.
    bool downloaded = false;
    try {
        auto download = AddressablesManager::TryDownloadBundle("HomeSceneEssential", false, true, {});
        downloaded = co_await download;
    } catch (const std::exception& e) {
        loom::Log::Error(std::string("SocialHubConnectionManager: the essential content did not download: ") +
                         e.what());
    }
    if (!downloaded) {
        loom::Log::Warning("Unable to Download Bundle And Quit");
        const std::string title = detail::PopupText("FetchAssetFailed");
        const std::string content = detail::PopupText("FetchAssetFailedContext");
        auto clearing = AddressablesManager::ClearBundleCache();
        co_await clearing;
        detail::ShowPopup(title, content);
        // The runner made for this attempt goes too; the caller hears the failure.
        if (handle && handle->IsValid()) handle->Shutdown(true, ShutdownReason::Ok);
        if (onStartGameResult) onStartGameResult(false);
        co_return;
    }
    if (!handle) {
        if (onStartGameResult) onStartGameResult(false);
        co_return;
    }
    loom::net::StartGameArgs args;
    args.gameMode = loom::net::GameMode::Shared;
    args.sessionName = sessionName;
    args.objectProvider = hubPool_.Get();
    args.sceneManager = hubSceneManager_.Get();
    args.playerCount = Settings::Const::SOCIAL_HUB_MAX_PLAYERS;
    args.enableClientSessionCreation = true;
    GameHandler::ApplyStartSettings(args);
    loom::Task<loom::net::StartGameResult> start = handle->StartGame(std::move(args));
    const loom::net::StartGameResult result = co_await start;
    if (onStartGameResult) onStartGameResult(result.ok);
    if (result.ok && handle) {
        GameContext::AddGameSessionRunner(EGameSessionType::SocialHub, handle.Get());
        connectTryCount_ = 0;
        loom::WaitUntil valid([handle] { return !handle || handle->sessionInfo().IsValid(); });
        co_await valid;
        if (!handle) co_return;
        const std::string region = handle->sessionInfo().region;
        loom::Log::Info("Connected to room: " + sessionName);
        loom::Log::Info("Auto-connected to region: " + region);
        GameHandler::SetRegion(region);
        // The hub opens the home screen with its panels, whose packages come
        // with the common content and interface resources, as the device's
        // own hub loads them; without them that screen cannot be built, and
        // without the chat, friend list and side menu packages it comes up
        // without its chat box, friend panels and menu.
        auto common = AddressablesManager::LateCommonBundleInit();
        bool loaded = co_await common;
        if (!handle) co_return;
        if (loaded) {
            auto packages = FairyGUIAddressablesManager::TryLoadFairyResources({"CommonFairy"});
            loaded = co_await packages;
            if (!handle) co_return;
        }
        if (loaded) PackageManager::LateInitCommonFairyPackages();
        if (!loaded) {
            loom::Log::Error(
                "SocialHubConnectionManager: the home screen's content or interface packages (CommonBundle, "
                "CommonFairy) did not load; the hub is left");
            detail::ShowPopup(detail::PopupText("FetchAssetFailed"),
                              detail::PopupText("FetchAssetFailedContext"));
            handle->Shutdown(true, ShutdownReason::Ok);
            co_return;
        }
        auto assets = ChangeSceneManager::LoadSceneAssetsAsync("SocialHubScene");
        co_await assets;
        if (handle) handle->SetActiveScene("SocialHubScene");
        co_return;
    }
    loom::WaitForFrames frame(1);
    co_await frame;
    auto then = std::move(onShutdownEnd_);
    onShutdownEnd_ = nullptr;
    if (then) then();
}

void SocialHubConnectionManager::OnShutDown(ShutdownReason reason) {
    onShutdownEnd_ = nullptr;
    switch (reason) {
        case ShutdownReason::Error:
        case ShutdownReason::DisconnectedByServerLogic:
        case ShutdownReason::CloudTimeout:
        case ShutdownReason::ConnectionTimeout:
        // A start the session directory turned down (its user limit, or a
        // link to it that failed) ended with the loading screen up and
        // nothing more to come: it is told and tried again as a lost
        // connection is.
        case ShutdownReason::MaxConcurrentUsersReached:
            HandleDisconnection(reason);
            break;
        // Another device opened the same empty channel in the same moment
        // and was listed first (both found no session and both created it):
        // the channel now has its hub, which the next try joins.
        case ShutdownReason::GameIdAlreadyExists: {
            ++connectTryCount_;
            if (connectTryCount_ >= 10) {
                onShutdownEnd_ = [] { detail::Publish(ConnectHomeSpaceEvent{{}}); };
                break;
            }
            loom::Log::Info(
                loom::Format("Social hub session SocialHub_{0} was opened by another device at the same "
                             "moment; joining it.",
                             NetworkSettings::CurrentChannel.Get()));
            onShutdownEnd_ = [this] { StartSocialHubSession(NetworkSettings::CurrentChannel); };
            break;
        }
        case ShutdownReason::GameIsFull: {
            if (isSwitching_ && connectTryCount_ == 0) {
                isSwitching_ = false;
                detail::Publish(
                    MessageHubEvents::FailedToSwitchSocialHubChannelEvent{NetworkSettings::CurrentChannel});
            }
            ++connectTryCount_;
            if (connectTryCount_ >= 10) {
                onShutdownEnd_ = [] { detail::Publish(ConnectHomeSpaceEvent{{}}); };
                break;
            }
            loom::Log::Info(
                loom::Format("Failed to join social hub session: SocialHub_{0}, will try next channel.",
                             NetworkSettings::CurrentChannel.Get()));
            NetworkSettings::CurrentChannel =
                (NetworkSettings::CurrentChannel + 1) % Settings::Const::SOCIAL_HUB_CHANNEL_COUNT;
            onShutdownEnd_ = [this] {
                StartSocialHubSession(NetworkSettings::CurrentChannel);
                loom::Log::Info(loom::Format("Trying to join social hub session: SocialHub_{0}.",
                                             NetworkSettings::CurrentChannel.Get()));
            };
            break;
        }
        default:
            break;
    }
    runner_.Reset();
    detail::ReleaseRunner(gameHandler_, hubPool_, EGameSessionType::SocialHub);
}

void SocialHubConnectionManager::HandleDisconnection(ShutdownReason) {
    // A player already in a mission's room is on its way out of the hub (the
    // hub's host may be a friend who left for the same room): the hub's end
    // neither tells nor takes it home, which would pull it out of the start.
    GameContext::Runner* room = nullptr;
    if (GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, room) && room) {
        loom::Log::Info("SocialHubConnectionManager: the hub's session ended while in a mission's room");
        return;
    }
    detail::ShowPopup(
        Localization::LocalizationData::GetLocaleString("TranslationTable", "WifiRecommendedTitle"),
        Localization::LocalizationData::GetLocaleString("TranslationTable", "SessionDisconnectContent"));
    auto* engine = loom::Engine::CurrentOrNull();
    auto* active = engine ? engine->scenes().GetActiveScene() : nullptr;
    const std::string scene = active ? active->name() : std::string();
    if (scene == "SocialHubScene") {
        detail::OpenLoadingScreen(detail::LoadingViewInfo("SocialHub", "SocialHub"));
        detail::Publish(ConnectHomeSpaceEvent{{EGameSessionType::SocialHub}});
    } else if (scene == "UIOnlyScene" && !isReconnecting_) {
        isReconnecting_ = true;
        onShutdownEnd_ = [this] { StartRetry(); };
    }
}

void SocialHubConnectionManager::StartRetry() {
    if (gameHandler_)
        gameHandler_->StartCoroutine(RetryConnectSocialHub(CONNECT_SOCIAL_HUB_RETRY_COUNT),
                                     "RetryConnectSocialHub");
}

loom::Routine SocialHubConnectionManager::RetryConnectSocialHub(int32_t retryCount) {
    loom::WaitForSecondsRealtime second(1.0f);
    co_await second;
    auto arrived = std::make_shared<bool>(false);
    auto succeeded = std::make_shared<bool>(false);
    loom::Log::Info(loom::Format(
        "GameHandler.RetryConnectSocialHub: Cannot connect to social hub. Retry Again ({0} remains)",
        retryCount));
    for (int32_t i = 0; i < retryCount; ++i) {
        StartSocialHubSession(NetworkSettings::CurrentChannel, [arrived, succeeded](bool ok) {
            *arrived = true;
            *succeeded = ok;
        });
        loom::WaitUntil result([arrived] { return *arrived; });
        co_await result;
        *arrived = false;
        if (*succeeded) break;
        loom::Log::Info(loom::Format(
            "GameHandler.RetryConnectSocialHub: Cannot connect to social hub. Retry Again ({0} remains)",
            retryCount - 1 - i));
    }
    isReconnecting_ = false;
    if (*succeeded) co_return;
    auto popup = std::make_shared<GenericPopupData>();
    popup->SetupPopupWithYesNo(
        detail::PopupText("ConnectionFailed"), detail::PopupText("ConnectionFailedContext"),
        [this] { StartRetry(); }, [] { detail::Publish(ConnectHomeSpaceEvent{{}}); });
    GenericPopUpHelper::ShowPopup(popup);
}

}  // namespace Quillmoor::Networking
