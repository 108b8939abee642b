/*
 * Carries the start countdown from an RPC to the entry into the game. The start call arms a
 * networked timer and a started flag on the state authority, and each simulation step then reads
 * the pair: a timer that no longer runs while the flag is set means the countdown is over.
 * Stopping clears the flag alone, and the seconds left are networked apart so that listeners hear
 * of whole seconds, not ticks.
 */
#include "net/SessionCountdownService.h"

#include <cmath>

#include "core/hub/events/SessionEvents.h"
#include "net/ConnectionUtilities.h"
#include "net/Session.h"
#include "net/StartGameSequences.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Networking {

using namespace MessageHubEvents;
using loom::net::RpcSources;
using loom::net::RpcTargets;

SessionCountdownService::SessionCountdownService()
    : rpcStartCountDown(this, "RPC_StartCountDown", RpcSources::All, RpcTargets::All,
                        [this](const loom::net::RpcInfo& info) {
                            // The RPC accepts any source, so each receiving peer checks the caller
                            // before it writes or publishes.
                            if (!IsFromHostOrAuthority(info, "RPC_StartCountDown")) return;
                            if (HasStateAuthority()) {
                                // Timer and flag are set in the same handler because the step
                                // takes a set flag without a running timer for a finished
                                // countdown and would enter the game at once.
                                netTimer =
                                    loom::net::TickTimer::CreateFromSeconds(*runner(), kCountdownSeconds);
                                netTimerSecondsLeft = static_cast<int32_t>(kCountdownSeconds);
                                netTimerStarted = true;
                                if (Session* session = Session::Instance())
                                    session->RPC_SetSessionPropsIsInGameValue(true);
                            }
                            if (runner()->isPlayer()) detail::Publish(StartCountDownEvent{});
                        }),
      rpcStopCountDown(this, "RPC_StopCountDown", RpcSources::All, RpcTargets::All,
                       [this](const loom::net::RpcInfo& info) {
                           if (!IsFromHostOrAuthority(info, "RPC_StopCountDown")) return;
                           loom::Log::Info("Session.RPC_StopCountDown() received!");
                           if (runner()->isPlayer()) detail::Publish(StopCountDownEvent{});
                           // The timer itself runs on: stopped with 3 s left, it still expires 3 s
                           // later, but the step then finds the flag cleared and does nothing. A
                           // new start overwrites it.
                           if (HasStateAuthority()) {
                               netTimerStarted = false;
                               if (Session* session = Session::Instance())
                                   session->RPC_SetSessionPropsIsInGameValue(false);
                           }
                           detail::Publish(CheckAllPlayersReadyEvent{});
                       }) {
    netTimerSecondsLeft.OnChanged([this](int32_t, int32_t now) {
        if (runner() && runner()->isPlayer())
            detail::Publish(StartCountDownTimerSecondsLeftChangedEvent{now});
    });
}

bool SessionCountdownService::IsFromHostOrAuthority(const loom::net::RpcInfo& info, const char* call) const {
    if (info.source.IsNone()) return true;  // a dedicated server
    if (HasStateAuthority() && info.source == runner()->localPlayer()) return true;
    // HasInstance is asked first because Instance logs an error when there is no session.
    if (Session::HasInstance() && info.source == Session::Instance()->RoomHost()) return true;
    loom::Log::Warning(
        loom::Format("SessionCountdownService.{0}: refused the call of player {1}, who is not the room host.",
                     call, info.source.playerId()));
    return false;
}

// Clears both values together, for the flag left set over an empty timer would count as an expired
// countdown. The seconds left keep their last value.
void SessionCountdownService::Server_ResetCountdownTimer() {
    netTimerStarted = false;
    netTimer = loom::net::TickTimer::None();
}

void SessionCountdownService::FixedUpdateNetwork() {
    if (object() && object()->IsValid()) Network_UpdateStartCountdownTimer();
}

void SessionCountdownService::Network_UpdateStartCountdownTimer() {
    const loom::net::TickTimer timer = netTimer.Get();
    // A timer that was never set is not running either, so an idle room takes this branch on each
    // step and leaves it at the flag.
    if (timer.Expired(*runner()) || !timer.IsRunning(*runner())) {
        if (netTimerStarted.Get()) {
            // Cleared before entering, so that the next step does not enter a second time. The
            // task is not awaited.
            netTimerStarted = false;
            Network_EnterGameSceneAsync();
        }
        return;
    }
    if (!netTimerStarted.Get()) return;
    const float remaining = timer.RemainingTime(*runner()).value_or(0.0f);
    // Rounds up: 4.2 s left reads 5 and 0.3 s reads 1.
    const int32_t seconds = static_cast<int32_t>(std::ceil(remaining));
    if (seconds != netTimerSecondsLeft.Get()) netTimerSecondsLeft = seconds;
}

loom::Task<void> SessionCountdownService::Network_EnterGameSceneAsync() {
    ++_enterGameCount;
    loom::net::NetworkRunner* r = runner();
    StartGameUtilities::TryToEnablePhysicsSimulation2D(r);
    SessionProps props(r->sessionInfo().properties);
    loom::Log::Info(
        loom::Format("Session.RPC_EnterGameScene(): Updated SessionProps! SessionProps.InGame: {0}",
                     props.InGame ? "True" : "False"));
    // Only the authority waits for the backend here; other peers go straight on to
    // Local_StartAsync.
    if (HasStateAuthority()) {
        auto starting = MultiplayerStartGameSequence::Server_CallGameStartAPIAsync();
        const bool started = co_await starting;
        // A refused game start is no start: the peers are told, the room is left.
        if (!started) {
            loom::Log::Error(
                "SessionCountdownService: refused the game start (the reason is logged above); leaving the "
                "room.");
            detail::Publish(DisconnectMainGameSessionEvent{});
            co_return;
        }
    }
    auto local = MultiplayerStartGameSequence::Local_StartAsync(r);
    co_await local;
}

}  // namespace Quillmoor::Networking
