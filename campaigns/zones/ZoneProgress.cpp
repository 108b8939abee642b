/*
 * Raises a networked progress value in steps while target agents stand in the zone. A change of
 * agents can start it through Server_StartProgress, after which FixedUpdateNetwork adds a gain
 * each time the stored due tick is reached, until the maximum stops it. The change callbacks set
 * up in the constructor turn the networked values into listener calls. Interval and rates must be
 * in place before the first step, from Server_SetupZoneProgress or from the defaults filled in by
 * Spawned.
 */
#include "campaigns/zones/ZoneProgress.h"

#include <algorithm>
#include <cmath>

#include "core/services/Logger.h"
#include "platform/net/NetworkRunner.h"

namespace Quillmoor::Campaigns {

ZoneProgress::ZoneProgress() {
    _network_currentProgress.OnChanged([this](const float&, const float& progress) {
        // Reaching the maximum is reported as completion alone, without a final update call; a
        // reset to 0 takes the update branch.
        if (progress >= MAX_PROGRESS) {
            ForEachListener<IZoneProgressCallbacks>(
                [](IZoneProgressCallbacks& l) { l.OnZoneProgressCompleted(); });
        } else {
            ForEachListener<IZoneProgressCallbacks>([&](IZoneProgressCallbacks& l) {
                l.OnZoneProgressUpdated(runner(), MAX_PROGRESS, progress);
            });
        }
    });
    _network_progressStarted.OnChanged([this](const bool&, const bool& started) {
        if (started)
            ForEachListener<IZoneProgressCallbacks>(
                [](IZoneProgressCallbacks& l) { l.OnZoneProgressStarted(); });
    });
}

void ZoneProgress::Server_SetupZoneProgress(float progressInterval,
                                            std::shared_ptr<std::vector<float>> progressRatePerAgent) {
    _server_progressRatePerAgent = std::move(progressRatePerAgent);
    // Rounded up so that a short positive interval still lasts at least one tick: 30 ticks per
    // second times 0.01 s is 0.3, which becomes 1.
    _server_progressTickInterval =
        static_cast<int32_t>(std::ceil(static_cast<float>(runner()->tickRate()) * progressInterval));
}

void ZoneProgress::Spawned() {
    PlayerZone::Spawned();
    _hasStateAuthority = HasStateAuthority();
    if (!_hasStateAuthority) return;
    // Fills in only what the spawn hook left unset, so values from Server_SetupZoneProgress
    // survive.
    if (_server_progressTickInterval == -1) {
        _server_progressTickInterval = static_cast<int32_t>(
            std::ceil(_defaultProgressInterval * static_cast<float>(runner()->tickRate())));
    }
    if (!_server_progressRatePerAgent)
        _server_progressRatePerAgent = std::make_shared<std::vector<float>>(_defaultProgressRatePerAgent);
    loom::GameObject* parent = gameObject()->parent();
    Logger::Log((parent ? parent->name() : std::string()) + ".ZoneProgress: Successfully initialized");
}

void ZoneProgress::Despawned(loom::net::NetworkRunner& runner, bool hasState) {
    PlayerZone::Despawned(runner, hasState);
    // Back to the unset markers, so a later spawn of this object does not inherit the old set-up.
    _server_progressTickInterval = -1;
    _server_progressRatePerAgent.reset();
    if (hasState) {
        _network_tickToIncreaseProgress = 0;
        _network_progressStarted = false;
    }
}

void ZoneProgress::Server_StartProgress() {
    _network_currentProgress = 0.0f;
    _network_progressStarted = true;
    // The first gain comes one full interval after the start: started at tick 100 with an interval
    // of 15, it is due at tick 115.
    _network_tickToIncreaseProgress = runner()->tick() + _server_progressTickInterval;
}

void ZoneProgress::OnAgentsInZoneChanged(const AgentList& enteredAgents, const AgentList& exitedAgents,
                                         bool& areAllTargetAgentsInZone) {
    PlayerZone::OnAgentsInZoneChanged(enteredAgents, exitedAgents, areAllTargetAgentsInZone);
    // The started check keeps agents who come and go from resetting progress that is already under
    // way.
    if (HasStateAuthority() && CheckIfAnyTargetAgentIsInTheZone() && !_network_progressStarted.Get() &&
        _autoStartCountDown) {
        Server_StartProgress();
    }
}

void ZoneProgress::FixedUpdateNetwork() {
    if (!_hasStateAuthority || !_network_progressStarted.Get()) return;
    if (runner()->tick() < std::max(_network_tickToIncreaseProgress.Get(), 0)) return;
    const int n = static_cast<int>(TargetAgentsInZone().size());
    float gain = 0.0f;
    // An empty zone gains nothing, yet progress is kept and the next step is still scheduled.
    if (n > 0) {
        const auto& rates = *_server_progressRatePerAgent;
        if (rates.empty()) {
            Logger::LogError(ZoneLogName() + ".ZoneProgress: no progress rates set up");
        } else {
            // The rate list is indexed by agent count minus one, and counts beyond its end use the
            // last rate: with rates 1, 2, 3 and five agents, min(5, 3) - 1 = 2 selects 3.
            gain = rates[static_cast<size_t>(std::min(n, static_cast<int>(rates.size())) - 1)];
        }
    }
    float progress = _network_currentProgress.Get() + gain;
    // Clamps an overshoot, such as 98 + 5 = 103 to 100, and clears the started flag so that no
    // further steps run.
    if (progress >= MAX_PROGRESS) {
        progress = MAX_PROGRESS;
        _network_progressStarted = false;
    }
    _network_currentProgress = progress;
    // Counted from the current tick, not the old due tick, so a late step is not followed by a
    // burst of catch-up steps.
    _network_tickToIncreaseProgress = runner()->tick() + _server_progressTickInterval;
}

}  // namespace Quillmoor::Campaigns
