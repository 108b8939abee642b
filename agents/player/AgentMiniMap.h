#pragma once
// A player's marker on the minimap: a glowing circle and the player's icon
// that only the minimap camera shows. The circle tells the local player
// from the others, both switch to dead colours and a dead sign while the
// agent is dead, and the marker scales with the minimap's zoom.

#include <functional>
#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/net/SimulationBehaviour.h"

namespace loom {
class GameObject;
}
namespace loom::render {
class SpriteRenderer;
class Sprite;
}  // namespace loom::render

namespace Quillmoor::Agents {

class Agent;
class IHealth;

class AgentMiniMap final : public loom::net::SimulationBehaviour {
public:
    LOOM_COMPONENT(AgentMiniMap)
    static constexpr float kZoomStep = 0.17f;

    loom::render::SpriteRenderer* miniMapAvatarIcon = nullptr;
    loom::render::SpriteRenderer* glowingCircle = nullptr;
    loom::GameObject* deadDisplay = nullptr;
    loom::Color playerColor, otherPlayerColor, deadColor, avatarColor, avatarDeadColor;
    Agents::Agent* agent = nullptr;

    loom::render::SpriteRenderer* Renderer() const { return miniMapAvatarIcon; }
    void SetupMinimapIcon(std::shared_ptr<loom::render::Sprite> icon);
    // Run by the agent once it has spawned, and before it goes.
    void OnAgentSpawned(bool hasInputAuthority);
    void OnAgentDespawned();

    void OnAgentRevived();
    void OnAgentDead();
    void OnCameraZoomInOut(float zoomOffset);
    void OnToggleMiniMap(bool isToggleOn);

private:
    void ShowAlive();

    IHealth* _health = nullptr;
    std::function<void()> _previousDead, _previousRevived;
    loom::Vector3 _originalScale{1, 1, 1};
    bool _hasInputAuthority = false;
};

}  // namespace Quillmoor::Agents
