/*
 * Dresses the marker at spawn and then lets callbacks drive it. Spawning records the scale, shows
 * the alive look, copies the player's icon, chains onto the health's death and revival handlers
 * and registers with the message hub. Despawning takes the handlers and the registration back and
 * restores the scale. The callbacks capture this marker, so the despawn call has to come before it
 * is destroyed.
 */
#include "agents/player/AgentMiniMap.h"

#include "agents/Agent.h"
#include "agents/CharacterEvents.h"
#include "agents/IHealth.h"
#include "core/hub/MessageHubSingleton.h"
#include "core/services/Logger.h"
#include "net/RoomPlayer.h"
#include "net/Session.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkObject.h"
#include "platform/render/SpriteRenderer.h"

namespace Quillmoor::Agents {

void AgentMiniMap::SetupMinimapIcon(std::shared_ptr<loom::render::Sprite> icon) {
    if (icon && miniMapAvatarIcon) miniMapAvatarIcon->SetSprite(std::move(icon));
}

void AgentMiniMap::ShowAlive() {
    if (glowingCircle) glowingCircle->SetColor(_hasInputAuthority ? playerColor : otherPlayerColor);
    if (miniMapAvatarIcon) miniMapAvatarIcon->SetColor(avatarColor);
    if (deadDisplay) deadDisplay->SetActive(false);
}

void AgentMiniMap::OnAgentSpawned(bool hasInputAuthority) {
    _originalScale = transform()->localScale();
    // Set before ShowAlive, which picks the circle's colour from it.
    _hasInputAuthority = hasInputAuthority;
    ShowAlive();
    if (Networking::Session::HasInstance() && agent && agent->object()) {
        Networking::RoomPlayer* found = nullptr;
        for (const auto& [player, roomPlayer] : Networking::Session::Instance()->GetRoomPlayers())
            if (player == agent->object()->inputAuthority() && roomPlayer) found = roomPlayer;
        if (!found) Logger::LogError("Cannot find RoomPlayer in PlayerMiniMap.");
        // The room's icon is shared read-only: the marker draws its own
        // sprite over the same texture and rectangle.
        else if (const Networking::RoomPlayer::Image& icon = found->PlayerIcon())
            SetupMinimapIcon(loom::render::Sprite::Create(
                icon->texture(), icon->rect(), icon->normalizedPivot(), icon->pixelsPerUnit(), icon->name()));
    }
    _health = agent ? agent->GetHealth() : nullptr;
    if (_health) {
        // Each setter replaces the handler in place, so the earlier one is kept twice: in the
        // lambda, which runs it first, and in the member, which puts it back at despawn.
        _previousDead = _health->Local_OnAgentDead();
        _previousRevived = _health->Local_OnAgentRevived();
        _health->SetLocal_OnAgentDead([this, previousDead = _previousDead] {
            if (previousDead) previousDead();
            OnAgentDead();
        });
        _health->SetLocal_OnAgentRevived([this, previousRevived = _previousRevived] {
            if (previousRevived) previousRevived();
            OnAgentRevived();
        });
    }
    // Function objects cannot be compared with each other, so the pointer to this marker is what
    // the register and unregister messages have in common.
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(RegisterMiniMapCallback{[this](float z) { OnCameraZoomInOut(z); },
                                             [this](bool on) { OnToggleMiniMap(on); }, this});
}

void AgentMiniMap::OnAgentDespawned() {
    // The handlers before this marker's take their place again.
    if (_health) {
        _health->SetLocal_OnAgentDead(_previousDead);
        _health->SetLocal_OnAgentRevived(_previousRevived);
    }
    // A second despawn call then leaves the health's handlers alone.
    _health = nullptr;
    if (auto* hub = MessageHubSingleton::Instance())
        hub->Publish(UnregisterMiniMapCallback{[this](float z) { OnCameraZoomInOut(z); },
                                               [this](bool on) { OnToggleMiniMap(on); }, this});
    transform()->SetLocalScale(_originalScale);
}

void AgentMiniMap::OnAgentDead() {
    if (glowingCircle) glowingCircle->SetColor(deadColor);
    if (miniMapAvatarIcon) miniMapAvatarIcon->SetColor(avatarDeadColor);
    if (deadDisplay) deadDisplay->SetActive(true);
}

void AgentMiniMap::OnAgentRevived() {
    ShowAlive();
}

void AgentMiniMap::OnCameraZoomInOut(float zoomOffset) {
    const loom::Vector3 s = transform()->localScale();
    // The step is added, not multiplied, so zooming by 1 and then by -1 ends where it began. An
    // offset of 2 adds 0.34 to each axis.
    const float step = zoomOffset * kZoomStep;
    transform()->SetLocalScale({s.x + step, s.y + step, s.z + step});
}

void AgentMiniMap::OnToggleMiniMap(bool isToggleOn) {
    // Switching on drops the zoom gathered since spawn; switching off changes nothing here.
    if (isToggleOn) transform()->SetLocalScale(_originalScale);
}

}  // namespace Quillmoor::Agents
