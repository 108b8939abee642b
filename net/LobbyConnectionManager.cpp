/*
 * Puts this device into the session lobby of the current channel. Each attempt gives up the
 * previous lobby runner, creates a new one and lets its join race a time limit. Only a join that
 * succeeds in time is stored in runner_, registered in GameContext and announced by an event; a
 * failed one shows a popup and its runner is shut down.
 */
#include "net/LobbyConnectionManager.h"

#include "core/hub/events/SessionEvents.h"
#include "core/settings/ApplicationSettings.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"

namespace Quillmoor::Networking {

using Maps::Models::GameContext;
using Settings::NetworkSettings;

// Channel 3 gives "Lobby_3", so each channel has a lobby of its own.
std::string LobbyConnectionManager::LobbyId() {
    return "Lobby_" + std::to_string(NetworkSettings::CurrentChannel);
}

loom::Task<bool> LobbyConnectionManager::TryConnectLobbyAsync() {
    // Let the caller's current step finish first.
    loom::Task<void> yield = loom::DelayRealtime(0.001f);
    co_await yield;
    if (NetworkSettings::CurrentRegion.empty()) {
        loom::Log::Info("Connecting to lobby with best ping.");
    } else {
        loom::Log::Info("Connecting to lobby in " + NetworkSettings::CurrentRegion.Get() + ".");
        GameHandler::SetRegion(NetworkSettings::CurrentRegion);
    }
    loom::Task<void> disconnecting = gameHandler_->DisconnectRunnerAsync(Runner());
    co_await disconnecting;

    loom::net::NetworkRunner* runner = gameHandler_->CreateRunner(this);
    // Kept locally until the join succeeds, and checked after the wait because the runner may be
    // destroyed meanwhile.
    loom::Handle<loom::net::NetworkRunner> handle(runner);
    loom::net::StartGameArgs settings;
    GameHandler::ApplyStartSettings(settings);
    loom::Task<loom::net::StartGameResult> join =
        runner->JoinSessionLobby(loom::net::SessionLobby::ClientServer, LobbyId(), settings.network);
    loom::Task<bool> race = detail::FinishesInTime(join, detail::kStartTimeoutSeconds);
    const bool inTime = co_await race;
    if (!inTime) {
        detail::ShowPopup("Error", "Connect Lobby: Timed out!");
        loom::Log::Error("LobbyConnectionManager.TryConnectLobbyAsync: Timed out!");
        // A join that loses the race is given up, so a late one never lists.
        if (handle && handle->IsValid()) handle->Shutdown(true, loom::net::ShutdownReason::OperationCanceled);
        co_return false;
    }
    // The join finished within the limit, so its result can be read without another wait.
    const loom::net::StartGameResult result = join.Result();
    if (result.ok && handle) {
        runner_ = handle;
        GameContext::AddGameSessionRunner(EGameSessionType::Lobby, runner);
        detail::Publish(MessageHubEvents::ConnectedLobbyEvent{});
        co_return true;
    }
    detail::ShowPopup("Error", "Unable to connect to lobby.");
    loom::Log::Error(
        loom::Format("LobbyConnectionManager.TryConnectLobbyAsync: Failed to Start: {0}, error message: {1}",
                     loom::net::ToString(result.shutdownReason), result.errorMessage));
    if (handle && handle->IsValid()) handle->Shutdown(true, result.shutdownReason);
    co_return false;
}

void LobbyConnectionManager::OnShutDown(loom::net::ShutdownReason) {
    // Noted before the reset. A failed attempt never reached runner_, so its shutdown finds the
    // handle empty and leaves the registration alone.
    const bool held = static_cast<bool>(runner_);
    runner_.Reset();
    if (held && GameContext::GameSessionRunners().contains(EGameSessionType::Lobby)) {
        GameContext::RemoveGameSessionRunner(EGameSessionType::Lobby);
    }
}

}  // namespace Quillmoor::Networking
