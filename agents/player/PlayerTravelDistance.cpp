/*
 * Adds up the player's frame-to-frame movement once a StartGameEvent has arrived through the
 * message hub; the subscription lasts from Start to OnDestroy.
 */
#include "agents/player/PlayerTravelDistance.h"

#include "core/hub/MessageHubSingleton.h"
#include "core/hub/events/SessionEvents.h"
#include "platform/engine/Transform.h"

#include <cmath>

namespace Quillmoor::Agents {

void PlayerTravelDistance::Start() {
    auto* hub = MessageHubSingleton::Instance();
    if (!hub || _subscribed) return;
    _guid = hub->Subscribe<Quillmoor::StartGameEvent>(
        [this](const Quillmoor::StartGameEvent&) { _startRecording = true; });
    _subscribed = true;
}

void PlayerTravelDistance::Update() {
    const loom::Vector3 position = transform()->position();
    const float dx = position.x - _lastFramePosition.x, dy = position.y - _lastFramePosition.y,
                dz = position.z - _lastFramePosition.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    // Steps under 0.00001 units are skipped without moving the stored position, so a slow drift
    // still adds up: 0.000004 a frame counts from the third frame.
    if (squared < 1e-10f) return;
    if (_startRecording) _travelDistance += std::sqrt(squared);
    // Also kept up before recording, so earlier movement is not counted as one jump.
    _lastFramePosition = position;
}

void PlayerTravelDistance::OnDestroy() {
    if (!_subscribed) return;
    if (auto* hub = MessageHubSingleton::Instance()) hub->Unsubscribe(_guid);
    _subscribed = false;
}

}  // namespace Quillmoor::Agents
