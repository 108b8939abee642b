/*
 * Carries the attack moments of a gear skill from the simulation to local effects through
 * networked counters. Equipping the skill spawns a helper for the slot and writes its bearer,
 * skill id and zeroed counts. The `Network_` attack hooks then look that helper up and raise one
 * counter each; the counter's change callback resolves the skill from the networked id and runs
 * the matching `Local_` hook with the helper as context. A helper resolves just the ids on its
 * template's list, so the template has to be registered with the skills it serves.
 */
#include "weapons/skills/SimpleGearSkillHelper.h"

#include <algorithm>
#include <functional>

#include "agents/Agent.h"
#include "core/data/AgentDataManager.h"
#include "core/data/GearDefinitions.h"
#include "core/services/Logger.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Templates.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkRunner.h"
#include "weapons/skills/GearSkillUtilities.h"

namespace Quillmoor::Weapons {

// The callbacks ignore the old and new counts, so one notification plays its hook once even if the
// count moved from 3 to 5.
SimpleGearSkillHelper::SimpleGearSkillHelper() {
    _network_onAttackStartCount.OnChanged([this](int32_t, int32_t) { Local_OnAttackStart(); });
    _network_onAttackCount.OnChanged([this](int32_t, int32_t) { Local_OnAttack(); });
    _network_onAttackEndCount.OnChanged([this](int32_t, int32_t) { Local_OnAttackEnd(); });
}

void SimpleGearSkillHelper::OnBeforeSpawned(Agents::Agent* agent, uint16_t gearSkillID) {
    _network_agent = loom::net::NetworkBehaviourRef<Agents::Agent>(agent);
    _network_gearSkillID = gearSkillID;
    _network_onAttackStartCount = 0;
    _network_onAttackCount = 0;
    _network_onAttackEndCount = 0;
}

Agents::Agent* SimpleGearSkillHelper::WeaponBearer() const {
    Agents::Agent* agent = nullptr;
    // The agent is kept as a networked reference and resolved through the runner on each call, so
    // the bearer is null before the spawn.
    if (IsSpawned() && runner()) runner()->TryFindBehaviour(_network_agent.Get(), agent);
    return agent;
}

bool SimpleGearSkillHelper::Local_TryGetGearSkillSO(const ILocalSkillShotCallbacks*& callbacks) const {
    callbacks = nullptr;
    const uint16_t id = _network_gearSkillID;
    // The id must be on this template's list before the global look-up is tried: a loaded skill
    // that the list omits is refused with the same error as an unknown id.
    if (std::find(_gearSkillSOList.begin(), _gearSkillSOList.end(), id) != _gearSkillSOList.end())
        callbacks = GearSkillSO::Find(id);
    if (!callbacks)
        Logger::LogError(
            loom::Format(
                "SimpleGearSkillHelper.Local_TryGetGearSkillSO: Cannot find gear skill SO with ID {0}!", id),
            gameObject());
    return callbacks != nullptr;
}

void SimpleGearSkillHelper::Local_OnAttackStart() {
    const ILocalSkillShotCallbacks* skill = nullptr;
    // The helper itself is the context, so the hook reaches the agent through WeaponBearer above.
    if (Local_TryGetGearSkillSO(skill)) skill->Local_OnAttackDurationStart(*this);
}

void SimpleGearSkillHelper::Local_OnAttack() {
    const ILocalSkillShotCallbacks* skill = nullptr;
    if (Local_TryGetGearSkillSO(skill)) skill->Local_OnAttack(*this);
}

void SimpleGearSkillHelper::Local_OnAttackEnd() {
    const ILocalSkillShotCallbacks* skill = nullptr;
    if (Local_TryGetGearSkillSO(skill)) skill->Local_OnAttackDurationEnd(*this);
}

// SimpleHelperGearSkillSO

void SimpleHelperGearSkillSO::Reflect(loom::Fields<SimpleHelperGearSkillSO>& f) {
    f.Inherit<GearSkillSO>().Add("_gearSkillHelperPrefab", &SimpleHelperGearSkillSO::_gearSkillHelperPrefab);
}

std::vector<std::string> SimpleHelperGearSkillSO::Validate() const {
    std::vector<std::string> problems = GearSkillSO::Validate();
    if (_gearSkillHelperPrefab.empty())
        problems.push_back("The property of type SimpleGearSkillHelper is null!");
    return problems;
}

namespace {

SimpleGearSkillHelper* HelperOf(const ISkillCallbacksContext& context,
                                const ISkillRuntimeProperties& properties) {
    // The look-up has already logged why it failed, so callers just skip the count on null.
    auto [helper, invalid] =
        GearSkillUtilities::GetNetworkObjectHelperInstance<SimpleGearSkillHelper>(context, properties);
    return invalid ? nullptr : helper;
}

}  // namespace

void SimpleHelperGearSkillSO::Network_OnEquippedSkill(const ISkillCallbacksContext& context,
                                                      const ISkillRuntimeProperties& properties) const {
    Agents::Agent* bearer = context.WeaponBearer();
    const uint16_t id = GearSkillID();
    // The result is dropped because the attack hooks find the helper again by slot.
    GearSkillUtilities::LazySpawnNetworkObjectHelper<SimpleGearSkillHelper>(
        context, properties, _gearSkillHelperPrefab, id,
        [bearer, id](SimpleGearSkillHelper& helper) { helper.OnBeforeSpawned(bearer, id); });
}

void SimpleHelperGearSkillSO::Network_OnAttackDurationStart(const ISkillCallbacksContext& context,
                                                            const ISkillRuntimeProperties& properties) const {
    if (auto* helper = HelperOf(context, properties)) helper->Network_OnAttackStart();
}

void SimpleHelperGearSkillSO::Network_OnAttack(const ISkillCallbacksContext& context,
                                               const ISkillRuntimeProperties& properties) const {
    if (auto* helper = HelperOf(context, properties)) helper->Network_OnAttack();
}

void SimpleHelperGearSkillSO::Network_OnAttackDurationEnd(const ISkillCallbacksContext& context,
                                                          const ISkillRuntimeProperties& properties) const {
    if (auto* helper = HelperOf(context, properties)) helper->Network_OnAttackEnd();
}

namespace {

void RegisterHelperTemplate(const std::string& name, std::function<std::vector<uint16_t>()> servedSkills) {
    auto& registry = loom::TemplateRegistry::Instance();
    // The first registration of a name wins: a later call with other skill ids leaves the template
    // as it was.
    if (registry.Has(name)) return;
    registry.Register(name, [servedSkills = std::move(servedSkills)](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<SimpleGearSkillHelper>()->_gearSkillSOList = servedSkills();
    });
}

}  // namespace

void RegisterSimpleGearSkillHelperTemplate(const std::string& name, std::vector<uint16_t> skillIDs) {
    RegisterHelperTemplate(name, [skillIDs] { return skillIDs; });
}

void RegisterSimpleGearSkillHelperTemplate(const std::string& name) {
    RegisterHelperTemplate(name, [name] {
        std::vector<uint16_t> served;
        const AgentDataManager* manager = AgentDataManager::Instance();
        // Without a data manager the list stays empty, and a helper built at that moment starts
        // with no id it can resolve.
        if (!manager) return served;
        std::vector<Quillmoor::GearSkillSO*> all = manager->LocalGearSkillSOList();
        for (auto* downloaded : manager->GetAllGearSkillSOs()) all.push_back(downloaded);
        for (const Quillmoor::GearSkillSO* core : all) {
            const auto* skill = dynamic_cast<const SimpleHelperGearSkillSO*>(GearSkillSO::From(core));
            const auto id = skill ? static_cast<uint16_t>(skill->gearSkillID) : uint16_t{0};
            // Skills of another type fail the cast and are passed over. An id met in both the
            // local and the downloaded list is kept once: matching ids 4, 7 and 7 give 4 and 7.
            if (skill && skill->_gearSkillHelperPrefab == name &&
                std::find(served.begin(), served.end(), id) == served.end())
                served.push_back(id);
        }
        return served;
    });
}

}  // namespace Quillmoor::Weapons
