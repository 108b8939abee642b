/*
 * Turns changes of who stands in the zone into a start or cancellation of a networked timer, and
 * the timer's expiry into an end. The state authority writes the timer and the state; the state's
 * change callback then calls the listeners. The timer is written before the state each time,
 * because the callback for a start reads the timer to pass it on.
 */
#include "campaigns/zones/ZoneCountdown.h"

#include "core/services/Logger.h"
#include "net/context/GameContext.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

ZoneCountdown::ZoneCountdown() {
    _countdownTimerState.OnChanged([this](const CountdownTimerState&, const CountdownTimerState& state) {
        switch (state) {
            case CountdownTimerState::Started: {
                const loom::net::TickTimer timer = _countdownTimer.Get();
                ForEachListener<IZoneCountdownCallbacks>([&](IZoneCountdownCallbacks& listener) {
                    listener.OnCountdownStart(runner(), timer, _countdownTime);
                });
                break;
            }
            case CountdownTimerState::Cancelled:
                ForEachListener<IZoneCountdownCallbacks>(
                    [](IZoneCountdownCallbacks& l) { l.OnCountdownCancelled(); });
                break;
            case CountdownTimerState::Ended:
                ForEachListener<IZoneCountdownCallbacks>(
                    [](IZoneCountdownCallbacks& l) { l.OnCountdownEnd(); });
                break;
            case CountdownTimerState::NONE:
                break;
        }
    });
}

void ZoneCountdown::Spawned() {
    PlayerZone::Spawned();
    if (HasStateAuthority() && object()) {
        // Puts the state back to NONE, which also lifts the block that Ended places on
        // StartCountdown.
        _countdownTimer = loom::net::TickTimer::None();
        _countdownTimerState = CountdownTimerState::NONE;
        loom::GameObject* parent = gameObject()->parent();
        Logger::Log((parent ? parent->name() : std::string()) + ".ZoneCountdown: Successfully initialized");
    }
}

void ZoneCountdown::FixedUpdateNetwork() {
    // EndCountdown clears the timer, so one expiry ends the countdown once.
    if (HasStateAuthority() && _countdownTimer.Get().Expired(*runner())) EndCountdown();
}

void ZoneCountdown::OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                                          bool& areAllTargetAgentsInZone) {
    // The base class gets the flag by reference, so it runs first and the condition uses the value
    // it leaves behind.
    PlayerZone::OnAgentsInZoneChanged(enteredAgents, exitedAgents, areAllTargetAgentsInZone);
    if (!HasStateAuthority()) return;
    // With two target agents and one inside, the condition fails if all are required and holds
    // otherwise. When it holds but auto start is off, neither branch runs.
    const bool condition =
        _requireAllTargetAgents ? areAllTargetAgentsInZone : CheckIfAnyTargetAgentIsInTheZone();
    if (condition && _autoStartCountDown)
        StartCountdown();
    else if (!condition && _interruptible)
        CancelCountdown();
}

void ZoneCountdown::StartCountdown() {
    if (!HasStateAuthority()) return;
    // Further agents entering must not restart a running timer, and an ended countdown stays ended
    // until the next spawn.
    if (_countdownTimer.Get().IsRunning(*runner()) ||
        _countdownTimerState.Get() == CountdownTimerState::Ended)
        return;
    // Skips the wait: the state goes straight to Ended, so listeners get no start call.
    if (Maps::Models::GameContext::IsTutorialMap()) {
        EndCountdown();
        return;
    }
    _countdownTimer = loom::net::TickTimer::CreateFromSeconds(*runner(), _countdownTime);
    _countdownTimerState = CountdownTimerState::Started;
}

void ZoneCountdown::CancelCountdown() {
    // After an end the timer is cleared, so agents leaving then cannot turn Ended into Cancelled.
    if (!HasStateAuthority() || !_countdownTimer.Get().IsRunning(*runner())) return;
    _countdownTimer = loom::net::TickTimer::None();
    _countdownTimerState = CountdownTimerState::Cancelled;
}

void ZoneCountdown::EndCountdown() {
    if (!HasStateAuthority()) return;
    _countdownTimer = loom::net::TickTimer::None();
    _countdownTimerState = CountdownTimerState::Ended;
}

}  // namespace Quillmoor::Campaigns
