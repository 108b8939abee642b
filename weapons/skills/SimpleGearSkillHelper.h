#pragma once
// The generic networked helper of a gear skill: three counters that only
// grow, one per attack moment. The skill raises one in its `Network_` hook
// (state authority and predicting input authority); every peer's change
// callback then runs the skill's matching `Local_` hook once, so proxies
// that never run the simulation still play the cast's effects.
//
// SimpleHelperGearSkillSO is a gear skill that keeps such a helper per
// player and slot: spawned lazily when the skill is equipped, counted up at
// each attack moment.

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/GearDefinitions.h"
#include "platform/engine/AssetRef.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/Networked.h"
#include "weapons/skills/GearSkillSO.h"

namespace Quillmoor::Weapons {

class SimpleGearSkillHelper final : public loom::net::NetworkBehaviour,
                                    public Core::Skills::ISkillCallbacksContext {
public:
    LOOM_COMPONENT(SimpleGearSkillHelper)
    SimpleGearSkillHelper();

    // Configuration: the skills this template serves, by id.
    std::vector<uint16_t> _gearSkillSOList;
    const std::vector<uint16_t>& GearSkillSOList() const { return _gearSkillSOList; }

    void OnBeforeSpawned(Agents::Agent* agent, uint16_t gearSkillID);
    void Network_OnAttackStart() { _network_onAttackStartCount = _network_onAttackStartCount + 1; }
    void Network_OnAttack() { _network_onAttackCount = _network_onAttackCount + 1; }
    void Network_OnAttackEnd() { _network_onAttackEndCount = _network_onAttackEndCount + 1; }

    void Local_OnAttackStart();
    void Local_OnAttack();
    void Local_OnAttackEnd();
    bool Local_TryGetGearSkillSO(const ILocalSkillShotCallbacks*& callbacks) const;

    Agents::Agent* WeaponBearer() const override;
    uint16_t GearSkillID() const { return _network_gearSkillID; }
    int32_t OnAttackStartCount() const { return _network_onAttackStartCount; }
    int32_t OnAttackCount() const { return _network_onAttackCount; }
    int32_t OnAttackEndCount() const { return _network_onAttackEndCount; }

private:
    loom::net::Networked<loom::net::NetworkBehaviourRef<Agents::Agent>> _network_agent{this,
                                                                                       "_network_agent"};
    loom::net::Networked<uint16_t> _network_gearSkillID{this, "_network_gearSkillID"};
    loom::net::Networked<int32_t> _network_onAttackStartCount{this, "_network_onAttackStartCount"};
    loom::net::Networked<int32_t> _network_onAttackCount{this, "_network_onAttackCount"};
    loom::net::Networked<int32_t> _network_onAttackEndCount{this, "_network_onAttackEndCount"};
};

class SimpleHelperGearSkillSO : public GearSkillSO {
public:
    // The helper's networked template.
    static constexpr const char* DEFAULT_HELPER_TEMPLATE = "SimpleGearSkillHelper";
    std::string _gearSkillHelperPrefab = DEFAULT_HELPER_TEMPLATE;
    static void Reflect(loom::Fields<SimpleHelperGearSkillSO>& f);

    std::vector<std::string> Validate() const override;
    void Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                 const ISkillRuntimeProperties& properties) const override;
    void Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                       const ISkillRuntimeProperties& properties) const override;
    void Network_OnAttack(const ISkillCallbacksContext& context,
                          const ISkillRuntimeProperties& properties) const override;
    void Network_OnAttackDurationEnd(const ISkillCallbacksContext& context,
                                     const ISkillRuntimeProperties& properties) const override;
};

// The helper's template ("SimpleGearSkillHelper") serving `skillIDs`;
// idempotent per name.
void RegisterSimpleGearSkillHelperTemplate(const std::string& name, std::vector<uint16_t> skillIDs);
// The same, serving every loaded skill whose helper template is `name`
// (looked up each time one is made, so skills loaded later are served too).
void RegisterSimpleGearSkillHelperTemplate(const std::string& name);

}  // namespace Quillmoor::Weapons
