#pragma once
// The player cat's dash: on the dash button Move runs at a fixed high speed
// along the last direction for a short time, the agent stays in the dashing
// state a little longer and pushes the living players it touches, then a
// cooldown or, with charges, a charge refill gates the next dash. Two
// tunings: missions, and everywhere else.
//
// It is its own networked behaviour on the player's object, after the
// player agent, so its words roll back with the agent and its own tick runs
// after the humanoid's behaviours of the same tick. Decisions run on the
// state authority and in the input authority's prediction; proxies only
// present (sound, trail, hub events).

#include <cstdint>
#include <string>
#include <vector>

#include "agents/player/Humanoid.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "platform/net/TickTimer.h"
#include "platform/physics/ContactFilter2D.h"

namespace Quillmoor {
class BuffData;
}
namespace loom::physics {
class Rigidbody2D;
}

namespace Quillmoor::Agents {

class PlayerAgent;

struct DashSettings {
    float _dashSpeed = 12.0f;
    float _dashAcceleration = 200.0f;
    float _dashTime = 0.15f;
    float _dashDuration = 0.25f;
    float _dashCooldown = 0.8f;
    bool _hasStack = false;
    int32_t _maxStackCount = 0;
    float _stackCooldownDuration = 1.0f;

    float DashSpeed() const { return _dashSpeed; }
    float DashAcceleration() const { return _dashAcceleration; }
    float DashTime() const { return _dashTime; }
    float DashDuration() const { return _dashDuration; }
    float DashCooldown() const { return _dashCooldown; }
    bool HasStack() const { return _hasStack; }
    int32_t MaxStackCount() const { return _maxStackCount; }
    float StackCooldownDuration() const { return _stackCooldownDuration; }
};

class Dash final : public loom::net::NetworkBehaviour, public HumanoidBehavior {
public:
    LOOM_COMPONENT(Dash)

    Dash();

    // Scene set-up.
    DashSettings HomeSpaceDashSettings;
    DashSettings MainGameDashSettings;
    float DashCollisionForceMagnitude = 4.0f;
    loom::physics::ContactFilter2D DashContactFilter = loom::physics::ContactFilter2D::NoFilter();
    // The networked template spawned at each push.
    std::string DashHitEffect;
    std::vector<const BuffData*> _buffsToCancelByDash;
    // Places the behaviour in the humanoid's early-tick group, after Move.
    // Call before the object spawns.
    void AttachTo(PlayerAgent& agent);

    // Humanoid behaviour.
    void OnSpawned(bool isInputAuthority) override;
    void HandleInput(PlayerAgentInput& input) override;
    void Network_OnDisabledBehavior() override;

    bool IsDashing() const { return _network_isDashing.Get(); }
    float Network_GetRuntimeDashCooldown() const;
    float Network_GetRuntimeDashTime() const;
    void Network_ResetStackNetworkState();
    // The active tuning: the mission one only in a mission.
    const DashSettings& ActiveSettings() const;

    int32_t StackCount() const { return _network_stackCount.Get(); }
    int32_t EndStackCooldownTick() const { return _network_endStackCooldownTick.Get(); }
    float CooldownMultiplier() const { return _network_dashCooldownMultiplier.Get(); }
    float TimeMultiplier() const { return _network_dashTimeMultiplier.Get(); }
    // The trail's time while it shows, fading to 0 after a dash.
    float DashTrailTime() const { return dashTrailTime; }

protected:
    void FixedUpdateNetwork() override;
    void Render() override;

private:
    void Network_TryStartPerformingDash();
    bool IsInCooldown() const;
    void Network_StartDashing();
    void Network_ConsumeStackAndStartStackCooldown();
    void Network_ResetStackCooldown();
    void Network_TryUpdateStackCountOnTick();
    void Network_StopDashingSpeed();
    void Network_StopDashingState();
    void Network_TryCollideOtherPlayers();
    void OnIsDashingChanged(bool isDashing);
    void OnStackCountChanged();
    void OnEndStackCooldownTickChanged();
    loom::physics::Rigidbody2D* Body() const;

    PlayerAgent* _agent = nullptr;
    float dashTrailTime = 0.0f;
    // The fade after a dash: seconds run, negative while none runs.
    float dashTrailFadeElapsed = -1.0f;

    loom::net::Networked<bool> _network_isDashing{this, "_network_isDashing"};
    loom::net::Networked<loom::net::TickTimer> _network_dashTimeTimer{this, "_network_dashTimeTimer"};
    loom::net::Networked<loom::net::TickTimer> _network_dashDurationTimer{this, "_network_dashDurationTimer"};
    loom::net::Networked<loom::net::TickTimer> _network_dashCooldownTimer{this, "_network_dashCooldownTimer"};
    loom::net::Networked<float> _network_dashCooldownMultiplier{this, "_network_dashCooldownMultiplier",
                                                                1.0f};
    loom::net::Networked<float> _network_dashTimeMultiplier{this, "_network_dashTimeMultiplier", 1.0f};
    loom::net::Networked<bool> _network_hasStack{this, "_network_hasStack"};
    loom::net::Networked<int32_t> _network_stackCount{this, "_network_stackCount"};
    loom::net::Networked<int32_t> _network_stackCooldownTicks{this, "_network_stackCooldownTicks"};
    loom::net::Networked<int32_t> _network_maxStackCount{this, "_network_maxStackCount"};
    loom::net::Networked<int32_t> _network_endStackCooldownTick{this, "_network_endStackCooldownTick"};
};

}  // namespace Quillmoor::Agents
