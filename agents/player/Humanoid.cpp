/*
 * Keeps, for each behaviour, the sources that currently disable it, and runs the behaviours of a
 * group whose networked list is empty. A Humanoid call finds the behaviour by type and changes one
 * of its lists; Run reads the networked list just before each HandleInput. SaveState and LoadState
 * copy the networked lists out and back by position, both relying on the order NetworkedBehaviors
 * gives. OnSpawned must come before local disables, since it sets the input authority flag they
 * test.
 */
#include "agents/player/Humanoid.h"

#include <algorithm>

#include "core/services/Logger.h"
#include "platform/engine/Format.h"

namespace Quillmoor::Agents {

void HumanoidBehavior::OnSpawned(bool isInputAuthority) {
    _isInputAuthority = isInputAuthority;
    _network_disableList.clear();
    _local_disableList.clear();
}

// A source counts once however often it disables, so a repeat returns true and one
// Network_EnableBehavior undoes it. This test comes before the capacity test, so a source already
// listed succeeds even with all places taken.
bool HumanoidBehavior::Network_DisableBehavior(EDisableHumanoidBehaviorSource source) {
    if (std::find(_network_disableList.begin(), _network_disableList.end(), source) !=
        _network_disableList.end())
        return true;
    if (static_cast<int>(_network_disableList.size()) >= MAX_DISABLE_SOURCES) {
        Logger::LogError(
            loom::Format("HumanoidBehavior {0}: cannot disable for source {1}, all {2} places are taken",
                         ToString(_type), static_cast<int32_t>(source), MAX_DISABLE_SOURCES));
        return false;
    }
    // Read before the push, because afterwards the list is never empty. Network_OnDisabledBehavior
    // thus fires on the step from no sources to one, not when a second source joins.
    const bool wasEnabled = Network_IsEnabled();
    _network_disableList.push_back(source);
    if (wasEnabled) Network_OnDisabledBehavior();
    return true;
}

// The behaviour runs again only when its last source is gone: with two sources listed, removing
// one leaves it disabled. An absent source changes nothing.
void HumanoidBehavior::Network_EnableBehavior(EDisableHumanoidBehaviorSource source) {
    auto it = std::find(_network_disableList.begin(), _network_disableList.end(), source);
    if (it != _network_disableList.end()) _network_disableList.erase(it);
}

// Unlike the networked list, this one has no size limit, as SaveState never copies it.
void HumanoidBehavior::Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source) {
    if (!_isInputAuthority) return;
    if (std::find(_local_disableList.begin(), _local_disableList.end(), source) == _local_disableList.end())
        _local_disableList.push_back(source);
}

void HumanoidBehavior::Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source) {
    if (!_isInputAuthority) return;
    std::erase(_local_disableList, source);
}

void Humanoid::OnSpawned(bool isInputAuthority) {
    for (const Group* g :
         {&behaviorDict, &earlyFunBehaviorDict, &lateFunBehaviorDict, &earlyRenderBehaviorDict})
        for (auto& [type, behavior] : *g) behavior->OnSpawned(isInputAuthority);
}

// Does not look at the local list. HandleInput must not add to or remove from the group being run,
// as that could invalidate this loop's iterators.
void Humanoid::Run(const Group& group, PlayerAgentInput& input) {
    for (auto& [type, behavior] : group)
        if (behavior->Network_IsEnabled()) behavior->HandleInput(input);
}

HumanoidBehavior* Humanoid::TryGetHumanoidBehavior(EHumanoidBehaviorType type) const {
    for (const Group* g :
         {&behaviorDict, &earlyFunBehaviorDict, &lateFunBehaviorDict, &earlyRenderBehaviorDict})
        for (auto& [t, behavior] : *g)
            if (t == type) return behavior;
    return nullptr;
}

void Humanoid::Network_DisableBehavior(EDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type) {
    if (HumanoidBehavior* b = TryGetHumanoidBehavior(type)) b->Network_DisableBehavior(source);
}
void Humanoid::Network_EnableBehavior(EDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type) {
    if (HumanoidBehavior* b = TryGetHumanoidBehavior(type)) b->Network_EnableBehavior(source);
}
void Humanoid::Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type) {
    if (HumanoidBehavior* b = TryGetHumanoidBehavior(type)) b->Local_DisableBehavior(source);
}
void Humanoid::Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type) {
    if (HumanoidBehavior* b = TryGetHumanoidBehavior(type)) b->Local_EnableBehavior(source);
}
void Humanoid::Network_DisableBehavior(EDisableHumanoidBehaviorSource source,
                                       const std::vector<EHumanoidBehaviorType>& types) {
    for (auto t : types) Network_DisableBehavior(source, t);
}
void Humanoid::Network_EnableBehavior(EDisableHumanoidBehaviorSource source,
                                      const std::vector<EHumanoidBehaviorType>& types) {
    for (auto t : types) Network_EnableBehavior(source, t);
}
void Humanoid::Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source,
                                     const std::vector<EHumanoidBehaviorType>& types) {
    for (auto t : types) Local_DisableBehavior(source, t);
}
void Humanoid::Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source,
                                    const std::vector<EHumanoidBehaviorType>& types) {
    for (auto t : types) Local_EnableBehavior(source, t);
}

EDisableHumanoidBehaviorSource DisableHumanoidBehaviourSourceAdapter::Convert(
    Quillmoor::ESkillType skillType) {
    const auto value = static_cast<int32_t>(skillType);
    // Skill value 2, for example, becomes source 18; 4 or -1 falls through to the error and
    // MainSkill.
    if (value >= 0 && value <= 3) return static_cast<EDisableHumanoidBehaviorSource>(16 + value);
    Logger::LogError(loom::Format(
        "DisableHumanoidBehaviourSourceAdapter.Convert: Did not handle {0}! Returning main...", value));
    return EDisableHumanoidBehaviorSource::MainSkill;
}

size_t Humanoid::NetworkedBehaviors(Networked& out) const {
    size_t n = 0;
    for (const Group* group :
         {&behaviorDict, &earlyFunBehaviorDict, &lateFunBehaviorDict, &earlyRenderBehaviorDict})
        for (const auto& [type, behavior] : *group) {
            // A behaviour may sit in several groups. The search covers only the n places filled so
            // far, since the rest of the array is uninitialised.
            if (!behavior || std::find(out.begin(), out.begin() + n, behavior) != out.begin() + n) continue;
            out[n++] = behavior;
            if (n == out.size()) return n;
        }
    return n;
}

Humanoid::NetworkState Humanoid::SaveState() const {
    NetworkState state;
    Networked all;
    const size_t n = NetworkedBehaviors(all);
    for (size_t i = 0; i < n; ++i)
        state.lists[i] = HumanoidBehavior::DisableList::From(all[i]->NetworkDisableList());
    return state;
}

// Place i means the i-th behaviour of NetworkedBehaviors, so the groups must hold the same
// behaviours in the same order as at SaveState. Network_OnDisabledBehavior is not called for lists
// restored here.
void Humanoid::LoadState(const NetworkState& state) {
    Networked all;
    const size_t n = NetworkedBehaviors(all);
    for (size_t i = 0; i < n; ++i) all[i]->LoadNetworkDisableList(state.lists[i]);
}

}  // namespace Quillmoor::Agents
