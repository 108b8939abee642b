#pragma once
// Tasks that give, keep, remove and test buffs through the agents' buff
// component. Trees keep a buff instance's id as its 36-character
// hyphenated text.

#include <vector>

#include "core/data/BuffDefinitions.h"
#include "enemies/components/AgentListVariable.h"
#include "enemies/tasks/TaskBases.h"
#include "enemies/tasks/TaskSupport.h"
#include "platform/bt/SharedVariable.h"
#include "platform/engine/AssetRef.h"
#include "platform/engine/Guid.h"

namespace Quillmoor {
class CharacterBuffController;
}

namespace Quillmoor::BehaviorTree {
struct RemoveBuffData;
}

namespace loom::bt {

// A buff definition by its asset key; null or "" for none.
template <>
struct VariableTraits<loom::AssetRef<Quillmoor::BuffData>> {
    static constexpr const char* kName = "BuffData";
    static Json ToJson(const loom::AssetRef<Quillmoor::BuffData>& ref) {
        return ref.empty() ? Json(nullptr) : Json(ref.key());
    }
    static bool FromJson(const Json& j, loom::AssetRef<Quillmoor::BuffData>& out, std::string& error);
};

template <>
struct VariableTraits<Quillmoor::BehaviorTree::RemoveBuffData> {
    static constexpr const char* kName = "RemoveBuffData";
    static Json ToJson(const Quillmoor::BehaviorTree::RemoveBuffData& r);
    static bool FromJson(const Json& j, Quillmoor::BehaviorTree::RemoveBuffData& out, std::string& error);
};

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

using loom::bt::TaskStatus;
using BuffRef = loom::AssetRef<BuffData>;

// One line of a removal: an instance id (a shared text) and/or a definition.
struct RemoveBuffData {
    BuffRef BuffData;
    std::string Guid;
};

class AddBuffToNearestPlayer final : public CharacterAction {
public:
    BuffRef _buffData;
    loom::bt::SharedString _buffGuid;
    loom::bt::SharedTransform _targetWithBuff;
    Agents::FindAgentCondition _findAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class AddBuffToAgent final : public CharacterAction {
public:
    BuffRef _buffData;
    loom::bt::SharedTransform _target;
    loom::bt::SharedString _buffGuid;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

// The buff lives exactly as long as the task runs, abort included.
class UpdateBuffState final : public loom::bt::Action {
public:
    loom::bt::SharedTransform Target;
    BuffRef BuffData;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override { return TaskStatus::Running; }
    void OnEnd() override;

private:
    loom::Guid _addedGuid{};
    loom::Handle<CharacterBuffController> _controller;
};

class RemoveBuffFromTarget final : public CharacterAction {
public:
    std::vector<RemoveBuffData> _removeBuffs;
    loom::bt::SharedTransform _target;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class DoesNearestAgentHasBuff final : public AgentConditional {
public:
    BuffRef _buffData;
    loom::bt::SharedBool _compareTo;
    loom::bt::SharedBool _useTargetAgents;
    Enemies::SharedAgentList _targetAgents;
    Enemies::SharedAgent _resultAgent;
    Agents::FindAgentCondition _findAgentCondition;

    void DeclareFields(loom::bt::TaskFields& f) override;
    TaskStatus OnUpdate() override;
};

class DoesTargetAgentHasBuff final : public AgentConditional {
public:
    BuffRef _buffData;
    bool _compareTo = false;
    loom::bt::SharedTransform _target;
    bool _shouldMatchGuid = false;
    loom::bt::SharedString _buffGuid;

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    // A handle: a target despawned since reads as none.
    loom::Handle<Agents::Agent> _targetAgent;
};

void RegisterBuffTasks();

}  // namespace Quillmoor::BehaviorTree
