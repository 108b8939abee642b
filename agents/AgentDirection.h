#pragma once
// An agent's aim direction, look direction and telegraph position, computed
// by every peer that simulates the agent. A zero input keeps the last
// non-zero one; while any freeze source answers true the look direction
// keeps its value.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace Quillmoor::Agents {

enum class EFreezeDirectionSource : int32_t {
    AgentFSM = 0,
    IsUsingItem = 1,
    IsHoldingPickableItem = 2,
    WeaponController = 3,
    SkillController = 4,
};
const char* ToString(EFreezeDirectionSource source);

class AgentDirection : public loom::Component {
public:
    LOOM_COMPONENT(AgentDirection)
    AgentDirection();

    loom::Vector2 LocalNetwork_AimDirection_Unnormalized() const {
        return _localNetwork_AimDirection_Unnormalized;
    }
    loom::Vector2 LocalNetwork_LookDirection_Normalized() const {
        return _localNetwork_LookDirection_Normalized;
    }
    loom::Vector2 LocalNetwork_LookDirection_Unnormalized() const {
        return _localNetwork_LookDirection_Unnormalized;
    }
    loom::Vector2 LocalNetwork_TelegraphPosition() const { return _localNetwork_TelegraphPosition; }

    void LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection(loom::Vector2 aimDirection);
    void LocalNetwork_UpdateTelegraphPosition(loom::Vector2 telegraphPosition);
    bool Network_IsDirectionFrozen() const;
    void Network_TryAddFreezeDirectionSource(EFreezeDirectionSource source, std::function<bool()> getter);
    void Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource source);
    void DEBUG_IsDirectionFrozen() const;

private:
    loom::Vector2 _localNetwork_AimDirection_Unnormalized{0.0f, 0.0f};
    loom::Vector2 _localNetwork_LookDirection_Normalized;
    loom::Vector2 _localNetwork_LookDirection_Unnormalized;
    loom::Vector2 _localNetwork_TelegraphPosition{0.0f, 0.0f};
    loom::Vector2 _lastUnnormalizedAimDirection;
    loom::Vector2 _lastTelegraphPosition;
    std::map<EFreezeDirectionSource, std::function<bool()>> _freezeDirectionSources;
};

}  // namespace Quillmoor::Agents
