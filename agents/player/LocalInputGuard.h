#pragma once
// Blocks the local player's input by source (chat box, pause, cutscene...)
// and answers whether each input-driven behaviour is locally enabled. Exists
// only on the input authority.

#include <functional>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor::Agents {

class LocalInputGuard {
public:
    // Answers the local enable state of one behaviour of the humanoid.
    using LocalEnabled = std::function<bool(EHumanoidBehaviorType)>;

    explicit LocalInputGuard(LocalEnabled localEnabled);

    void DisableAllInput(Quillmoor::EBlockLocalInputSource source);
    void EnableAllInput(Quillmoor::EBlockLocalInputSource source);
    void EnableAllInput();
    bool IsAllInputAllowed() const { return _blockLocalInputSources.empty(); }
    const std::vector<Quillmoor::EBlockLocalInputSource>& Sources() const { return _blockLocalInputSources; }

    bool IsMovingAllowed() const { return Enabled(EHumanoidBehaviorType::Move); }
    bool IsShootViaJoystickAllowed() const { return Enabled(EHumanoidBehaviorType::Shoot); }
    bool IsShootViaSkillButtonAllowed() const { return Enabled(EHumanoidBehaviorType::Shoot); }
    bool IsCollectAllowed() const { return Enabled(EHumanoidBehaviorType::CollectResource); }
    bool IsSwitchGunAllowed() const { return Enabled(EHumanoidBehaviorType::SwitchGun); }
    bool IsDashAllowed() const { return Enabled(EHumanoidBehaviorType::Dash); }
    bool IsReviveAllowed() const { return Enabled(EHumanoidBehaviorType::Revive); }
    bool IsUseItemAllowed() const { return Enabled(EHumanoidBehaviorType::UseItem); }
    bool IsInteractAllowed() const { return Enabled(EHumanoidBehaviorType::Interact); }

private:
    bool Enabled(EHumanoidBehaviorType type) const { return !_localEnabled || _localEnabled(type); }

    LocalEnabled _localEnabled;
    std::vector<Quillmoor::EBlockLocalInputSource> _blockLocalInputSources;
};

}  // namespace Quillmoor::Agents
