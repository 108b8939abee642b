#pragma once
// A player zone that runs a networked countdown while the agents it waits
// for stand inside, and tells its listeners when the countdown starts, is
// cancelled and ends. Only the state authority starts, cancels and ends it;
// the listeners follow the state's change callback on every peer.

#include "campaigns/zones/PlayerZone.h"
#include "platform/net/TickTimer.h"

namespace Quillmoor::Campaigns {

enum class CountdownTimerState : int32_t { NONE = -1, Started = 0, Cancelled = 1, Ended = 2 };

class ZoneCountdown final : public PlayerZone {
public:
    LOOM_COMPONENT(ZoneCountdown)
    ZoneCountdown();

    bool _requireAllTargetAgents = true;
    float _countdownTime = 3.0f;
    bool _autoStartCountDown = true;
    bool _interruptible = true;

    static void Reflect(loom::Fields<ZoneCountdown>& f) {
        f.Inherit<PlayerZone>()
            .Add("_requireAllTargetAgents", &ZoneCountdown::_requireAllTargetAgents)
            .Add("_countdownTime", &ZoneCountdown::_countdownTime)
            .Add("_autoStartCountDown", &ZoneCountdown::_autoStartCountDown)
            .Add("_interruptible", &ZoneCountdown::_interruptible);
    }

    void StartCountdown();
    void CancelCountdown();
    void EndCountdown();

    CountdownTimerState State() const { return _countdownTimerState.Get(); }
    loom::net::TickTimer Timer() const { return _countdownTimer.Get(); }

protected:
    void Spawned() override;
    void FixedUpdateNetwork() override;
    void OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                               bool& areAllTargetAgentsInZone) override;

private:
    loom::net::Networked<CountdownTimerState> _countdownTimerState{this, "_countdownTimerState",
                                                                   CountdownTimerState::NONE};
    loom::net::Networked<loom::net::TickTimer> _countdownTimer{this, "_countdownTimer"};
};

}  // namespace Quillmoor::Campaigns
