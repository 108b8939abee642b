#pragma once
// What the agent state machines ask of a player agent; the player character
// implements it on its agent.

#include <vector>

#include "agents/AgentStateTypes.h"
#include "platform/net/PlayerRef.h"

namespace Quillmoor::Agents {

class ICatDisplay;
class IAgentBeingRevivedController;

class IPlayerAgent {
public:
    virtual ~IPlayerAgent() = default;

    // The humanoid's networked disable (gates the simulation) and its local
    // disable (gates sampling the buttons, input authority only).
    virtual void Network_DisableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                                  const std::vector<EHumanoidBehaviorType>& behaviors) = 0;
    virtual void Network_EnableHumanoidBehaviors(EDisableHumanoidBehaviorSource source,
                                                 const std::vector<EHumanoidBehaviorType>& behaviors) = 0;
    virtual void Local_DisableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                                const std::vector<EHumanoidBehaviorType>& behaviors) = 0;
    virtual void Local_EnableHumanoidBehaviors(ELocalDisableHumanoidBehaviorSource source,
                                               const std::vector<EHumanoidBehaviorType>& behaviors) = 0;

    // The move behaviour's body: stopped and kinematic under a source, and
    // dynamic again once that source is gone.
    virtual void Move_StopAndSetKinematic(EDisableDynamicRigidbodySource source) = 0;
    virtual void Move_SetDynamic(EDisableDynamicRigidbodySource source) = 0;

    // Revive: the player health's revive, then the skill controller's reset
    // of every cooldown and stack.
    virtual void PlayerHealth_Network_Revive() = 0;
    virtual void SkillController_Network_ResetAllSkillCooldownAndStack() = 0;

    // The pickup controller: whether it holds an item, that item's carry
    // slow-down, and the server's drop of it (answering the client).
    virtual bool Pickup_IsHoldingItem() const = 0;
    virtual float Pickup_HeldItemSlowFactor() const = 0;
    virtual void Pickup_Server_DropHeldItem() = 0;
    // The weapons' toggle sources.
    virtual void Weapons_AddDisableSource(uint8_t source) = 0;
    virtual void Weapons_RemoveDisableSource(uint8_t source) = 0;

    virtual ICatDisplay* CatDisplay() = 0;
    virtual IAgentBeingRevivedController* BeingRevivedController() = 0;
};

}  // namespace Quillmoor::Agents
