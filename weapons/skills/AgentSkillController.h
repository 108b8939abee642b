#pragma once
// The agent component that gives an agent its skills: four networked slots,
// one per skill type, each naming a gear skill by id and referring to the
// skill runtime that executes it (a networked object of its own, spawned
// lazily once per slot and skill with the agent's input authority, and
// despawned with its helper when the slot is given another skill). It is the
// entry point of skill input: press and release, the per-agent sources that
// disable all skills, the frozen look while a skill is active, cooldown and
// charge resets, and the local player's skill buttons on the HUD.
//
// `Network_` code runs on the state authority and, predicted, on the input
// authority; `Local_` code on the peer that presents.

#include <cstdint>
#include <optional>
#include <string>

#include "agents/player/ActionControllers.h"
#include "agents/player/PlayerControllers.h"
#include "core/data/GearDefinitions.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Handle.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/skills/GearSkillServices.h"

namespace loom::render {
class Sprite;
}

namespace Quillmoor::Agents {
class Agent;
class AgentDirection;
}  // namespace Quillmoor::Agents

namespace Quillmoor::Weapons {

// One slot on the wire: the skill id in the low half of word 0 (0: empty),
// then the reference to the slot's runtime.
struct NetworkSkill {
    uint32_t _skillID = 0;
    loom::net::NetworkBehaviourId _runtimeBehaviourID;

    static NetworkSkill Empty() { return {}; }
    static NetworkSkill Create(uint16_t skillID);

    bool IsEmpty() const { return static_cast<uint16_t>(_skillID) == 0; }
    bool HasRuntime() const { return _runtimeBehaviourID.IsValid(); }
    uint16_t SkillID() const { return TryGetSkillID(); }
    uint16_t TryGetSkillID() const;
    const GearSkillSO* GetGearSkillSO() const;
    bool TryGetRuntime(loom::net::NetworkRunner* runner,
                       Service::GearSkillNetworkRuntimeService*& runtime) const;
    bool IsActive(loom::net::NetworkRunner* runner) const;
    // Despawns the runtime and its helper (state authority); a running cast
    // is ended first, so every lock it holds is released.
    void Discard(loom::net::NetworkRunner* runner);
    void SetRuntime(const Service::GearSkillNetworkRuntimeService* runtime);
};
static_assert(sizeof(NetworkSkill) == 12, "a skill slot is three words");

class AgentSkillController final : public loom::net::NetworkBehaviour,
                                   public Agents::IAgentSkillController,
                                   public Agents::ISkillInputController {
public:
    LOOM_COMPONENT(AgentSkillController)
    static constexpr int MAX_DISABLESKILLS_SOURCES = 4;

    AgentSkillController();

    // Configuration.
    std::string _skillRuntimePrefab = Service::GearSkillNetworkRuntimeService::TEMPLATE_NAME;
    loom::Handle<Agents::Agent> _agent;
    loom::Handle<Agents::AgentDirection> _agentDirection;

    // IPlayerAgentController.
    void OnBeforeSpawned() override;
    void OnSpawned(bool hasStateAuthority) override;
    void OnDespawned() override;
    void Network_OnAgentDead() override;

    // Slots.
    bool Network_HasSkill(ESkillType type) const override;
    bool Network_TryGetSkillID(ESkillType type, uint16_t& skillID) const;
    bool Network_TryGetSkillSO(ESkillType type, const GearSkillSO*& skill) const;
    bool Network_TryGetSkillNetworkStateService(ESkillType type,
                                                Service::GearSkillNetworkStateService*& state) const;
    bool Network_TryGetSkillRuntime(ESkillType type, Service::GearSkillNetworkRuntimeService*& runtime) const;
    bool Network_IsSkillActive(ESkillType type) const;
    bool Network_TryGetActiveSkillType(std::optional<ESkillType>& type) const;
    bool Network_IsAnySkillActive() const override;
    bool Network_RequiresFreezeDirection() const;
    bool Network_IsDisableSkills() const { return _network_isDisableSkillsEnabledList.Count() > 0; }
    int Network_DisableSkillsSourceCount() const { return _network_isDisableSkillsEnabledList.Count(); }

    void Network_SetSkill(ESkillType type, int32_t skillID) override;
    void Network_ResetSkill();
    void Network_TryPressSkill(ESkillType type) override;
    void Network_TryReleaseSkill(ESkillType type) override;
    void Network_ResetSkillCooldownAndStack(ESkillType type);
    void Network_ResetAllSkillCooldownAndStack() override;
    void Local_ForceInitializePlayerUI() override;
    // The slot's icon for the HUD; none (with an error) for an empty slot.
    loom::AssetRef<loom::render::Sprite> Local_GetSkillIcon(ESkillType type) const;

    NetworkSkill Network_GetExistingNetworkSkillCopy(ESkillType type) const;
    void Network_OverrideExistingNetworkSkill(ESkillType type, const NetworkSkill& skill);
    void TryLazySpawnSkillRuntime(ESkillType type);
    Service::GearSkillNetworkRuntimeService* Network_SpawnSkillRuntime(ESkillType type, uint16_t skillID);
    // The key both peers give a slot's runtime spawned on `tick`.
    static loom::net::NetworkObjectPredictionKey RuntimePredictionKey(int32_t tick, int32_t playerId,
                                                                      ESkillType type, uint16_t skillID);

private:
    void Local_InitializeSkillUI(ESkillType type) const;
    loom::net::Networked<NetworkSkill>* Slot(ESkillType type);
    const loom::net::Networked<NetworkSkill>* Slot(ESkillType type) const;

    loom::net::Networked<NetworkSkill> _network_mainSkill{this, "_network_mainSkill"};
    loom::net::Networked<NetworkSkill> _network_augmentSkill{this, "_network_augmentSkill"};
    loom::net::Networked<NetworkSkill> _network_primaryCharacterSkill{this, "_network_primaryCharacterSkill"};
    loom::net::Networked<NetworkSkill> _network_secondaryCharacterSkill{this,
                                                                        "_network_secondaryCharacterSkill"};
    loom::net::NetworkLinkedList<int32_t, MAX_DISABLESKILLS_SOURCES> _network_isDisableSkillsEnabledList{
        this, "_network_isDisableSkillsEnabledList"};
};

// Adds the skill controller to every player template, next to its weapons,
// and registers the skill runtime's template. Call after
// InstallPlayerWeaponController().
void InstallPlayerSkillController();

}  // namespace Quillmoor::Weapons
