/*
 * Adds, removes and looks for buffs through a character's CharacterBuffController, for use from a
 * tree. The adding tasks publish the Guid of the buff instance they created in a shared variable,
 * and a later task can use it to recognise that instance. UpdateBuffState keeps the Guid to itself
 * and ties the buff to its own run, adding in OnStart and removing in OnEnd. Targets come as
 * transforms or from a nearest-agent search, and each step of the lookup may yield null, which the
 * tasks test once at the controller.
 */
#include "enemies/tasks/BuffTasks.h"

#include "combat/buffs/CharacterBuffController.h"
#include "core/data/BuffDefinitions.h"
#include "platform/bt/TaskRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace loom::bt {

bool VariableTraits<loom::AssetRef<Quillmoor::BuffData>>::FromJson(const Json& j,
                                                                   loom::AssetRef<Quillmoor::BuffData>& out,
                                                                   std::string& error) {
    // null is a valid way to name no buff and gives an empty reference. Any other value that is
    // not text is an error. Only the JSON type is tested here, not whether the key belongs to a
    // buff.
    if (j.is_null()) {
        out = {};
        return true;
    }
    if (!j.is_string()) {
        error = "a buff is named by its asset key";
        return false;
    }
    out = loom::AssetRef<Quillmoor::BuffData>(j.get<std::string>());
    return true;
}

Json VariableTraits<Quillmoor::BehaviorTree::RemoveBuffData>::ToJson(
    const Quillmoor::BehaviorTree::RemoveBuffData& r) {
    return {{"BuffData", VariableTraits<loom::AssetRef<Quillmoor::BuffData>>::ToJson(r.BuffData)},
            {"Guid", r.Guid}};
}

bool VariableTraits<Quillmoor::BehaviorTree::RemoveBuffData>::FromJson(
    const Json& j, Quillmoor::BehaviorTree::RemoveBuffData& out, std::string& error) {
    if (!j.is_object()) {
        error = "a removal is {\"BuffData\": key, \"Guid\": text}";
        return false;
    }
    // Built up in a local and moved to out at the end, so a bad Guid after a good BuffData leaves
    // out as it was. Both keys are optional. The Guid stays plain text here and is parsed when the
    // removal runs.
    Quillmoor::BehaviorTree::RemoveBuffData parsed;
    // The nested reader has already filled in error, so its message is passed on unchanged.
    if (j.contains("BuffData") &&
        !VariableTraits<loom::AssetRef<Quillmoor::BuffData>>::FromJson(j["BuffData"], parsed.BuffData, error))
        return false;
    if (j.contains("Guid")) {
        if (!j["Guid"].is_string()) {
            error = "a removal's Guid is text";
            return false;
        }
        parsed.Guid = j["Guid"].get<std::string>();
    }
    out = std::move(parsed);
    return true;
}

}  // namespace loom::bt

namespace Quillmoor::BehaviorTree {

namespace {

// The cast yields null both for an agent with no controller and for a controller of another type,
// so callers need a single null test.
CharacterBuffController* ControllerOf(const Agents::Agent* agent) {
    return agent ? dynamic_cast<CharacterBuffController*>(agent->CharacterBuffController()) : nullptr;
}

// Null for an unset target, a transform without an object, or an object that carries no Agent.
Agents::Agent* AgentOn(const loom::bt::SharedTransform& target) {
    const loom::Transform* t = target.value().Get();
    return t && t->gameObject() ? t->gameObject()->GetComponent<Agents::Agent>() : nullptr;
}

}  // namespace

void AddBuffToNearestPlayer::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("_buffData", _buffData);
    f.Add("_buffGuid", _buffGuid);
    f.Add("_targetWithBuff", _targetWithBuff);
    f.Add("_findAgentCondition", _findAgentCondition);
}

// Finds the nearest player-side agent that meets the condition and puts the buff on it. The two
// output variables are written only after the add succeeded, so a failure leaves their previous
// values in place.
TaskStatus AddBuffToNearestPlayer::OnUpdate() {
    Agents::Agent* nearest =
        NearestAgentFrom(CharacterAgent(), Agents::AgentManager::PlayerSideAgentList(), _findAgentCondition);
    CharacterBuffController* controller = ControllerOf(nearest);
    loom::Guid id{};
    if (!controller || !controller->Network_TryAddBuff(_buffData.Get(), id)) return TaskStatus::Failure;
    _buffGuid.SetValue(id.ToString());
    // nearest needs no test of its own: ControllerOf returns null for a null agent, and that case
    // has already returned Failure.
    _targetWithBuff.SetValue(loom::Handle<loom::Transform>(nearest->transform()));
    return TaskStatus::Success;
}

void AddBuffToAgent::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("_buffData", _buffData);
    f.Add("_target", _target);
    f.Add("_buffGuid", _buffGuid);
}

TaskStatus AddBuffToAgent::OnUpdate() {
    const loom::Transform* target = _target.value().Get();
    // Searches the target's own object for the controller directly, so the target does not have to
    // be an Agent. UpdateBuffState looks in the children as well.
    auto* controller = target && target->gameObject()
                           ? target->gameObject()->GetComponent<CharacterBuffController>()
                           : nullptr;
    loom::Guid id{};
    if (!controller || !controller->Network_TryAddBuff(_buffData.Get(), id)) return TaskStatus::Failure;
    _buffGuid.SetValue(id.ToString());
    return TaskStatus::Success;
}

void UpdateBuffState::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("Target", Target);
    f.Add("BuffData", BuffData);
}

void UpdateBuffState::OnStart() {
    const loom::Transform* target = Target.value().Get();
    auto* controller = target && target->gameObject()
                           ? target->gameObject()->GetComponentInChildren<CharacterBuffController>()
                           : nullptr;
    if (!controller) return;
    // Remembers the controller that got the buff, so OnEnd removes it from there even if Target
    // has changed in the meantime.
    _controller = loom::Handle<CharacterBuffController>(controller);
    loom::Guid id{};
    // The Guid is stored only when the add succeeds; OnEnd takes a default Guid to mean that there
    // is nothing to undo.
    if (controller->Network_TryAddBuff(BuffData.Get(), id)) _addedGuid = id;
}

void UpdateBuffState::OnEnd() {
    if (_addedGuid == loom::Guid{}) return;
    // Goes through the handle because the controller may be gone by now. The Guid is reset below
    // either way, so a second OnEnd without a new add does nothing.
    if (CharacterBuffController* controller = _controller.Get())
        controller->Network_TryRemoveBuffInstance(_addedGuid);
    _addedGuid = loom::Guid{};
}

void RemoveBuffFromTarget::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("_removeBuffs", _removeBuffs);
    f.Add("_target", _target);
}

// No target or no controller counts as Success, since there is then nothing to remove. The results
// of the removals are not looked at either, so this task never fails.
TaskStatus RemoveBuffFromTarget::OnUpdate() {
    if (!_target.value()) return TaskStatus::Success;
    CharacterBuffController* controller = ControllerOf(AgentOn(_target));
    if (!controller) return TaskStatus::Success;
    for (const RemoveBuffData& removal : _removeBuffs) {
        // An entry can name an instance, a buff, or both, and the two removals are independent.
        // Text that does not parse as a Guid, or parses to the default one, skips the first
        // removal without an error.
        if (std::optional<loom::Guid> id = loom::Guid::Parse(removal.Guid); id && *id != loom::Guid{})
            controller->Network_TryRemoveBuffInstance(*id);
        if (const BuffData* buff = removal.BuffData.empty() ? nullptr : removal.BuffData.Get())
            controller->Network_TryRemoveBuff(*buff);
    }
    return TaskStatus::Success;
}

void DoesNearestAgentHasBuff::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("_buffData", _buffData);
    f.Add("_compareTo", _compareTo);
    f.Add("_useTargetAgents", _useTargetAgents);
    f.Add("_targetAgents", _targetAgents);
    f.Add("_resultAgent", _resultAgent);
    f.Add("_findAgentCondition", _findAgentCondition);
}

TaskStatus DoesNearestAgentHasBuff::OnUpdate() {
    const Agents::AgentList& list = _useTargetAgents.value() ? TargetAgentsOf(_targetAgents)
                                                             : Agents::AgentManager::PlayerSideAgentList();
    const loom::Vector3 own = Agent() ? Agent()->transform()->position() : loom::Vector3{0.0f, 0.0f, 0.0f};
    // The condition measures from this position, so it has to be set before the search. Without an
    // agent of its own the task measures from the origin.
    _findAgentCondition.UpdateReferencePosition(own);
    Agents::Agent* nearest =
        Agents::CharacterBehaviorUtilities::TryFindNearestAgent(&list, &_findAgentCondition);
    CharacterBuffController* controller = ControllerOf(nearest);
    const BuffData* buff = _buffData.Get();
    if (!controller || !buff) return TaskStatus::Failure;
    // Only the single nearest agent is tested; one farther away that would match is not tried.
    // With _compareTo false the task succeeds when that agent lacks the buff. _resultAgent is
    // written on success alone.
    if (controller->Network_HasBuff(buff->BuffID()) != _compareTo.value()) return TaskStatus::Failure;
    _resultAgent.SetValue(loom::Handle<Agents::Agent>(nearest));
    return TaskStatus::Success;
}

void DoesTargetAgentHasBuff::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("_buffData", _buffData);
    f.Add("_compareTo", _compareTo);
    f.Add("_target", _target);
    f.Add("_shouldMatchGuid", _shouldMatchGuid);
    f.Add("_buffGuid", _buffGuid);
}

// The agent is resolved once at the start, so a change to _target during the run is not followed.
void DoesTargetAgentHasBuff::OnStart() {
    if (Agents::Agent* agent = AgentOn(_target)) _targetAgent = loom::Handle<Agents::Agent>(agent);
}

TaskStatus DoesTargetAgentHasBuff::OnUpdate() {
    CharacterBuffController* controller = ControllerOf(_targetAgent.Get());
    const BuffData* buff = _buffData.Get();
    if (!controller || !buff) return TaskStatus::Failure;
    loom::Guid id{};
    bool result = controller->Network_TryGetFirstExistingBuffInstanceGuid(buff->BuffID(), id);
    // Can only turn a hit into a miss, and compares the first instance found, not all of them. If
    // the buff is present under another Guid, result becomes false, which is a match when
    // _compareTo is false.
    if (result && _shouldMatchGuid) result = id.ToString() == _buffGuid.value();
    return Result(result == _compareTo);
}

void RegisterBuffTasks() {
    auto& tasks = loom::bt::TaskRegistry::Instance();
    tasks.Register<AddBuffToNearestPlayer>("AddBuffToNearestPlayer");
    tasks.Register<AddBuffToAgent>("AddBuffToAgent");
    tasks.Register<UpdateBuffState>("UpdateBuffState");
    tasks.Register<RemoveBuffFromTarget>("RemoveBuffFromTarget");
    tasks.Register<DoesNearestAgentHasBuff>("DoesNearestAgentHasBuff");
    tasks.Register<DoesTargetAgentHasBuff>("DoesTargetAgentHasBuff");
}

}  // namespace Quillmoor::BehaviorTree
