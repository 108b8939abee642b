#pragma once
// The player agent's behaviours (move, dash, shoot...) in their four run
// groups, and the two disable lists every behaviour carries: the networked
// one gates the simulation, the local one (input authority only) gates the
// sampling of its buttons.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "agents/AgentStateTypes.h"
#include "agents/player/NetworkSourceList.h"
#include "core/hub/events/EventFieldTypes.h"

namespace Quillmoor::Agents {

class PlayerAgentInput;

class HumanoidBehavior {
public:
    static constexpr int MAX_DISABLE_SOURCES = 8;

    explicit HumanoidBehavior(EHumanoidBehaviorType type) : _type(type) {
        _network_disableList.reserve(MAX_DISABLE_SOURCES);
    }
    virtual ~HumanoidBehavior() = default;

    EHumanoidBehaviorType Type() const { return _type; }
    // The base step: both lists empty, so a respawned agent starts enabled.
    virtual void OnSpawned(bool isInputAuthority);
    virtual void HandleInput(PlayerAgentInput& input) = 0;
    virtual void Network_OnDisabledBehavior() {}

    bool Network_IsEnabled() const { return _network_disableList.empty(); }
    // False, with an error naming the behaviour and the source, when all
    // eight places are taken: the list's networked capacity.
    bool Network_DisableBehavior(EDisableHumanoidBehaviorSource source);
    void Network_EnableBehavior(EDisableHumanoidBehaviorSource source);
    void Network_ForceEnableBehavior() { _network_disableList.clear(); }

    bool Local_IsEnabled() const { return !_isInputAuthority || _local_disableList.empty(); }
    void Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source);
    void Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source);

    const std::vector<EDisableHumanoidBehaviorSource>& NetworkDisableList() const {
        return _network_disableList;
    }
    using DisableList = NetworkSourceList<MAX_DISABLE_SOURCES>;
    void LoadNetworkDisableList(const DisableList& list) { list.To(_network_disableList); }

private:
    EHumanoidBehaviorType _type;
    bool _isInputAuthority = false;
    std::vector<EDisableHumanoidBehaviorSource> _network_disableList;
    std::vector<ELocalDisableHumanoidBehaviorSource> _local_disableList;
};

class Humanoid {
public:
    using Group = std::vector<std::pair<EHumanoidBehaviorType, HumanoidBehavior*>>;

    // Groups keep the order they were configured in. The early-tick group
    // must hold Move and the late-tick group Shoot.
    Group behaviorDict;
    Group earlyFunBehaviorDict;
    Group lateFunBehaviorDict;
    Group earlyRenderBehaviorDict;

    void OnSpawned(bool isInputAuthority);
    // Each runs one group; a behaviour disabled earlier in the same pass is
    // skipped.
    void HandleLocalInput(PlayerAgentInput& input) { Run(behaviorDict, input); }
    void HandleEarlyFUNInput(PlayerAgentInput& input) { Run(earlyFunBehaviorDict, input); }
    void HandleLateFUNInput(PlayerAgentInput& input) { Run(lateFunBehaviorDict, input); }
    void HandleEarlyRenderInput(PlayerAgentInput& input) { Run(earlyRenderBehaviorDict, input); }

    // Every behaviour's networked disable list, in group order: a count and
    // eight places each, for the owner's words.
    static constexpr int MAX_NETWORKED_BEHAVIORS = 12;
    struct NetworkState {
        HumanoidBehavior::DisableList lists[MAX_NETWORKED_BEHAVIORS] = {};
    };
    NetworkState SaveState() const;
    void LoadState(const NetworkState& state);

    // Searches the groups in the order above; the first holding the type wins.
    HumanoidBehavior* TryGetHumanoidBehavior(EHumanoidBehaviorType type) const;

    void Network_DisableBehavior(EDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type);
    void Network_EnableBehavior(EDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type);
    void Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type);
    void Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source, EHumanoidBehaviorType type);
    void Network_DisableBehavior(EDisableHumanoidBehaviorSource source,
                                 const std::vector<EHumanoidBehaviorType>& types);
    void Network_EnableBehavior(EDisableHumanoidBehaviorSource source,
                                const std::vector<EHumanoidBehaviorType>& types);
    void Local_DisableBehavior(ELocalDisableHumanoidBehaviorSource source,
                               const std::vector<EHumanoidBehaviorType>& types);
    void Local_EnableBehavior(ELocalDisableHumanoidBehaviorSource source,
                              const std::vector<EHumanoidBehaviorType>& types);

private:
    static void Run(const Group& group, PlayerAgentInput& input);
    // The behaviours of all groups in group order, each once, as far as the
    // networked places go; in a fixed array, since the state is saved and
    // loaded every tick.
    using Networked = std::array<HumanoidBehavior*, MAX_NETWORKED_BEHAVIORS>;
    size_t NetworkedBehaviors(Networked& out) const;
};

// The disable source of a running skill.
namespace DisableHumanoidBehaviourSourceAdapter {
EDisableHumanoidBehaviorSource Convert(Quillmoor::ESkillType skillType);
}

}  // namespace Quillmoor::Agents
