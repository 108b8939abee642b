#pragma once
// The listener interfaces of the mission zones. A zone keeps only who stands
// in it and its own networked state; everything that reacts (portals,
// displays, mission scripts) is one of these listeners, called on every peer.

#include <vector>

#include "agents/TriggerCallbacks.h"

namespace loom::physics {
class Collider2D;
}
namespace loom::net {
class NetworkRunner;
struct TickTimer;
}  // namespace loom::net
namespace Quillmoor::Agents {
class Agent;
}

namespace Quillmoor::Campaigns {

using AgentList = std::vector<Agents::Agent*>;

using IOnTrigger2DCallbacks = Agents::IOnTrigger2DCallbacks;

class IPlayerZoneCallbacks {
public:
    virtual ~IPlayerZoneCallbacks() = default;
    // `targetAgentsCurrentlyInZone` is the zone's own list, valid for the call.
    virtual void OnAgentEnterZone(Agents::Agent* enteredAgent, const AgentList& agentsCurrentlyInTheZone,
                                  const AgentList& targetAgentsCurrentlyInZone,
                                  bool areAllAgentsInTheZone) = 0;
    virtual void OnAgentExitZone(Agents::Agent* exitedAgent, const AgentList& agentsCurrentlyInTheZone,
                                 const AgentList& targetAgentsCurrentlyInZone) = 0;
    virtual void OnAllTargetAgentsExitedZone() = 0;
};

class IZoneCountdownCallbacks : public virtual IPlayerZoneCallbacks {
public:
    virtual void OnCountdownStart(loom::net::NetworkRunner* runner, const loom::net::TickTimer& timer,
                                  float totalCountdownTime) = 0;
    virtual void OnCountdownCancelled() = 0;
    virtual void OnCountdownEnd() = 0;
};

class IZoneProgressCallbacks : public virtual IPlayerZoneCallbacks {
public:
    virtual void OnZoneProgressStarted() = 0;
    virtual void OnZoneProgressUpdated(loom::net::NetworkRunner* runner, float maxProgress,
                                       float currentProgress) = 0;
    virtual void OnZoneProgressCompleted() = 0;
};

// A listener that only cares for some of the zone's operations.
class PlayerZoneListener : public virtual IPlayerZoneCallbacks {
public:
    void OnAgentEnterZone(Agents::Agent*, const AgentList&, const AgentList&, bool) override {}
    void OnAgentExitZone(Agents::Agent*, const AgentList&, const AgentList&) override {}
    void OnAllTargetAgentsExitedZone() override {}
};

}  // namespace Quillmoor::Campaigns
