/*
 * Takes players from a room into the mission scene, alone or together. Both sequences share the
 * same tail: publish the room start, open the loading screen, save and leave the home sessions,
 * enable 2D physics on the runner and ask for the map change. In singleplayer the backend call
 * comes first, so a refused start leaves the home sessions untouched. In multiplayer that call is
 * a separate server step, and Local_StartAsync holds just the tail.
 */
#include "net/StartGameSequences.h"

#include "backend/facade/APIGame.h"
#include "backend/player/UserRuntimeData.h"
#include "core/hub/events/MissionTelemetryEvents.h"
#include "core/localization/LocalizationData.h"
#include "core/net/Session.h"
#include "core/ui/EViewLogicID.h"
#include "core/ui/ViewHelper.h"
#include "net/ChangeMapEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/GameHandler.h"
#include "net/context/GameContext.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkRunner.h"
#include "platform/net/NetworkTransform.h"

namespace Quillmoor::Networking {

using Maps::Models::GameContext;

loom::Task<bool> SingleplayerStartGameSequence::TryStartAsync(loom::net::NetworkRunner* runner) {
    // The handle, not the raw pointer, is used after the awaits, because the runner may be
    // destroyed while this coroutine is suspended.
    loom::Handle<loom::net::NetworkRunner> handle(runner);
    auto* session = Session::Instance();
    // Skips the backend call if the local player has already made it, so one game is not started
    // twice; with no session the call is made.
    if (!session || !session->HasLocalPlayerCalledGameStart()) {
        auto starting = APIGame::CallGameStartAPI_Singleplayer();
        const bool started = co_await starting;
        if (!started) {
            if (handle && handle->IsValid()) {
                loom::Task<void> shutdown = handle->Shutdown(true, loom::net::ShutdownReason::Ok);
                co_await shutdown;
            }
            co_return false;
        }
    }
    detail::Publish(RoomStartedEvent{1});
    detail::OpenLoadingScreen(StartGameUtilities::GetSingleplayerLoadingViewData());
    auto leaving = StartGameUtilities::SaveAndLeaveHome();
    co_await leaving;
    StartGameUtilities::TryToEnablePhysicsSimulation2D(handle.Get());
    StartGameUtilities::TryToChangeMap();
    co_return true;
}

// Returns whether the round may begin. A host-mode room answers its players itself; other rooms
// drop players without an account and then pass on the backend's answer.
loom::Task<bool> MultiplayerStartGameSequence::Server_CallGameStartAPIAsync() {
    loom::net::NetworkRunner* runner = nullptr;
    GameContext::TryGetGameSessionRunner(EGameSessionType::MainGame, runner);
    // Only a dedicated server holds the key the backend records rounds
    // with. A room a phone hosts (for tests and development) asks the
    // backend nothing: its players start at once, with no energy spent and
    // no round to report.
    if (runner && runner->gameMode() == loom::net::GameMode::Host) {
        loom::Log::Info(
            "MultiplayerStartGameSequence: a device's room records no round; its players start without a "
            "game start request");
        if (auto* session = Session::Instance())
            for (IRoomPlayer* player : session->RoomPlayers())
                if (player) player->RPC_FetchedGameStartAPI(false);
        co_return true;
    }
    // The backend starts a round per account: a player whose room player
    // carries none cannot be started, and would wait for its start for ever.
    // It leaves the room; the others start.
    std::vector<PlayerRef> accountless;
    if (auto* session = Session::Instance()) {
        // Collects first and disconnects afterwards, so the room's player list is not walked while
        // players leave it.
        for (IRoomPlayer* player : session->RoomPlayers())
            if (player && player->Address().empty()) accountless.push_back(player->InputAuthority());
    }
    for (PlayerRef player : accountless) {
        // The local player is not disconnected from its own runner, and without a running runner
        // nobody can be; either case fails the whole start. If players 2 and 5 have no account and
        // neither is local, both leave and the rest go on.
        const bool canRemove = runner && runner->IsRunning() && player != runner->localPlayer();
        loom::Log::Error(
            loom::Format("MultiplayerStartGameSequence: {0} has no account (its room player carries no "
                         "address); no round can be started for it{1}",
                         player.ToString(), canRemove ? ", it leaves the room" : ""));
        if (!canRemove) co_return false;
        runner->Disconnect(player);
    }
    if (!accountless.empty() && (!Session::Instance() || Session::Instance()->RoomPlayers().empty())) {
        loom::Log::Error(
            "MultiplayerStartGameSequence: no player with an account is left; the game start fails");
        co_return false;
    }
    auto starting = APIGame::Server_CallGameStartAPI_Multiplayer();
    co_return co_await starting;
}

loom::Task<void> MultiplayerStartGameSequence::Local_StartAsync(loom::net::NetworkRunner* runner) {
    loom::Handle<loom::net::NetworkRunner> handle(runner);
    loom::Log::Info(loom::Format("MultiplayerStartGameSequence.Local_StartAsync: runner.IsForward: {0}",
                                 runner && runner->isForward() ? "True" : "False"));
    // Counted before the awaits, ahead of the save and the leaving of home; with no session the
    // event reports 0 players.
    const int players = Session::Instance() ? static_cast<int>(Session::Instance()->RoomPlayers().size()) : 0;
    detail::Publish(RoomStartedEvent{players});
    detail::OpenLoadingScreen(StartGameUtilities::GetDefaultLoadingViewData());
    auto leaving = StartGameUtilities::SaveAndLeaveHome();
    co_await leaving;
    StartGameUtilities::TryToEnablePhysicsSimulation2D(handle.Get());
    StartGameUtilities::TryToChangeMap();
}

loom::Task<void> StartGameUtilities::SaveAndLeaveHome() {
    // The save finishes before the home and hub runners are removed, so it still runs ahead of
    // their teardown. Both sequences wait for this before they request the new map.
    auto saving = UserRuntimeData::SaveGameAsync(
        SaveGameParameters({ESaveType::Inventory, ESaveType::PlayerState, ESaveType::Buildings}));
    co_await saving;
    auto removing =
        GameHandler::RemoveRunnersOnInstanceAsync({EGameSessionType::HomeSpace, EGameSessionType::SocialHub});
    co_await removing;
}

ViewInfo StartGameUtilities::GetDefaultLoadingViewData() {
    return detail::LoadingViewInfo("GameScene", "GameScene");
}

ViewInfo StartGameUtilities::GetSingleplayerLoadingViewData() {
    if (!GameContext::IsTutorialMap()) return GetDefaultLoadingViewData();
    ViewInfo info;
    info["SceneName"] = std::string("GameScene");
    info["LoadingMessage"] =
        Localization::LocalizationData::GetLocaleString("LoadingLocalization", "Tutorial_FirstLoading");
    info["LoadingScene"] = std::string("SableBean");
    return info;
}

void StartGameUtilities::TryToEnablePhysicsSimulation2D(loom::net::NetworkRunner* runner) {
    // A null runner is logged, and the calling sequence still goes on to the map change.
    if (!runner) {
        loom::Log::Error("StartGameUtilities.TryToEnablePhysicsSimulation2D: Runner null!");
        return;
    }
    if (auto* physics = runner->gameObject()->GetComponent<loom::net::RunnerSimulatePhysics2D>()) {
        physics->SetEnabled(true);
    } else {
        loom::Log::Error(
            "StartGameUtilities.TryToEnablePhysicsSimulation2D: the runner has no 2D physics simulation");
    }
}

void StartGameUtilities::TryToChangeMap() {
    if (!Session::HasInstance()) {
        loom::Log::Error("StartGameUtilities.TryToChangeMap: Session.Instance null!");
        return;
    }
    const auto& props = GameContext::SessionProps();
    if (!props) {
        loom::Log::Error("StartGameUtilities.TryToChangeMap: GameContext.SessionProps null!");
        return;
    }
    auto mapId = props->GetMapId();
    // A session whose props hold no map still sends the request, with a default-constructed MapId.
    // A missing session or missing props ends earlier, with a log line and no request.
    detail::Publish(RequestChangeMapWithMapIdEvent{mapId.value_or(Common::Models::MapId())});
}

}  // namespace Quillmoor::Networking
