#pragma once
// A player zone whose networked progress climbs from 0 to 100, one step per
// interval, by a gain that depends on how many target agents stand inside.
// Only the peer that had state authority at spawn takes steps; listeners
// follow the change callbacks on every peer.

#include <memory>
#include <vector>

#include "campaigns/zones/PlayerZone.h"

namespace Quillmoor::Campaigns {

class ZoneProgress final : public PlayerZone {
public:
    LOOM_COMPONENT(ZoneProgress)
    static constexpr float MAX_PROGRESS = 100.0f;
    ZoneProgress();

    float _defaultProgressInterval = 0.5f;
    std::vector<float> _defaultProgressRatePerAgent;
    bool _autoStartCountDown = true;

    // State authority, usually from the spawn hook: the rates are shared,
    // not copied.
    void Server_SetupZoneProgress(float progressInterval,
                                  std::shared_ptr<std::vector<float>> progressRatePerAgent);
    void Server_StartProgress();

    float CurrentProgress() const { return _network_currentProgress.Get(); }
    bool ProgressStarted() const { return _network_progressStarted.Get(); }
    int32_t ProgressTickInterval() const { return _server_progressTickInterval; }

protected:
    void Spawned() override;
    void Despawned(loom::net::NetworkRunner& runner, bool hasState) override;
    void FixedUpdateNetwork() override;
    void OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                               bool& areAllTargetAgentsInZone) override;

private:
    loom::net::Networked<float> _network_currentProgress{this, "_network_currentProgress"};
    loom::net::Networked<bool> _network_progressStarted{this, "_network_progressStarted"};
    loom::net::Networked<int32_t> _network_tickToIncreaseProgress{this, "_network_tickToIncreaseProgress"};
    bool _hasStateAuthority = false;
    // -1: not set up. A first spawn without set-up uses the default interval
    // too, rather than stepping every tick.
    int32_t _server_progressTickInterval = -1;
    std::shared_ptr<std::vector<float>> _server_progressRatePerAgent;
};

}  // namespace Quillmoor::Campaigns
