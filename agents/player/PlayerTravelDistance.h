#pragma once
// How far the player's cat has walked since the mission started, for the
// round's result report; and the dead player's display, which holds nothing
// of its own.

#include "core/hub/SubscriptionToken.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/net/NetworkBehaviour.h"

namespace Quillmoor::Agents {

class PlayerTravelDistance final : public loom::Component {
public:
    LOOM_COMPONENT(PlayerTravelDistance)

    // Read by the round manager at the end of a mission.
    float TravelDistance() const { return _travelDistance; }
    bool StartRecording() const { return _startRecording; }

    // Recording starts at the first game start after this and never stops.
    void Start() override;
    // Every rendered frame.
    void Update() override;
    void OnDestroy() override;

private:
    float _travelDistance = 0.0f;
    bool _startRecording = false;
    loom::Vector3 _lastFramePosition;
    SubscriptionToken _guid;
    bool _subscribed = false;
};

class PlayerDeadDisplay final : public loom::net::NetworkBehaviour {
public:
    LOOM_COMPONENT(PlayerDeadDisplay)
};

}  // namespace Quillmoor::Agents
