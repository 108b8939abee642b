/*
 * Lets a tree call scene components through names that code has registered beforehand. The
 * registry maps a component name to a presence test and its callbacks. The task checks its names
 * at start, records the outcome in _found, and queues the start and end callbacks on the tween
 * system instead of calling them inline. OnStart has to run before OnUpdate and OnEnd, as both
 * rely on what it recorded.
 */
#include "enemies/tasks/CallbackUtility.h"

#include "core/services/Logger.h"
#include "platform/engine/GameObject.h"

namespace Quillmoor::BehaviorTree {

CallbackRegistry& CallbackRegistry::Instance() {
    static CallbackRegistry registry;
    return registry;
}

void CallbackRegistry::RegisterComponent(std::string component, Presence isOn) {
    // Only the presence test is replaced; methods registered earlier under this name stay.
    _components[std::move(component)].isOn = std::move(isOn);
}

void CallbackRegistry::RegisterMethod(std::string_view component, std::string method, Method call) {
    auto it = _components.find(component);
    if (it == _components.end()) {
        Logger::LogError("CallbackRegistry: register the component " + std::string(component) +
                         " before its method " + method + ".");
        // Without an entry there is no presence test to go with the method, so it is dropped after
        // the log.
        return;
    }
    it->second.methods[std::move(method)] = std::move(call);
}

bool CallbackRegistry::IsOn(std::string_view component, const loom::GameObject& target) const {
    auto it = _components.find(component);
    // An empty std::function throws when called, so an entry without a test counts as absent.
    return it != _components.end() && it->second.isOn && it->second.isOn(target);
}

const CallbackRegistry::Method* CallbackRegistry::FindMethod(std::string_view component,
                                                             std::string_view method) const {
    auto it = _components.find(component);
    if (it == _components.end()) return nullptr;
    auto m = it->second.methods.find(method);
    // The pointer aims into a map node, so later insertions leave it valid, but registering the
    // same method again changes what it points to.
    return m == it->second.methods.end() ? nullptr : &m->second;
}

void CallbackUtility::DeclareFields(loom::bt::TaskFields& f) {
    f.Add("TargetGameObject", TargetGameObject);
    f.Add("ComponentName", ComponentName);
    f.Add("OnStartMethodName", OnStartMethodName);
    f.Add("OnEndMethodName", OnEndMethodName);
    f.Add("KeepRunning", KeepRunning);
}

void CallbackUtility::OnAwake() {
    loom::bt::Action::OnAwake();
    Logger::LogWarning(
        (gameObject() ? gameObject()->name() : std::string()) +
        " -> BehaviorTree -> CallbackUtility: This game object still uses this task which may cause "
        "crashes on mobile! Replace with InvokeAction");
}

loom::GameObject* CallbackUtility::TargetObject() const {
    loom::GameObject* target = TargetGameObject.value().Get();
    return target ? target : gameObject();
}

void CallbackUtility::CallLater(const std::string& method) {
    if (method.empty()) return;
    const CallbackRegistry::Method* call =
        CallbackRegistry::Instance().FindMethod(ComponentName.value(), method);
    if (!call) return;
    // The lambda copies the callback and the handle and does not capture this, so the queued call
    // depends on neither the task nor the registry entry.
    loom::tween::DelayedCall(0.0f, [call = *call, target = _target] {
        if (loom::GameObject* object = target.Get()) call(*object);
    });
}

void CallbackUtility::OnStart() {
    // Cleared first, so that each early return below leaves a failed start for OnUpdate to report.
    _found = false;
    loom::GameObject* target = TargetObject();
    if (!target) return;
    const CallbackRegistry& registry = CallbackRegistry::Instance();
    const std::string& start = OnStartMethodName.value();
    const std::string& end = OnEndMethodName.value();
    // A method the component does not offer counts as the component missing.
    if (!registry.IsOn(ComponentName.value(), *target) ||
        (!start.empty() && !registry.FindMethod(ComponentName.value(), start)) ||
        (!end.empty() && !registry.FindMethod(ComponentName.value(), end)))
        return;
    _found = true;
    _target = loom::Handle<loom::GameObject>(target);
    CallLater(start);
}

loom::bt::TaskStatus CallbackUtility::OnUpdate() {
    if (!_found) {
        loom::GameObject* target = TargetObject();
        Logger::LogError("The component " + ComponentName.value() + " does not exist on the game object " +
                         (target ? target->name() : std::string()) + "!");
        return loom::bt::TaskStatus::Failure;
    }
    return KeepRunning.value() ? loom::bt::TaskStatus::Running : loom::bt::TaskStatus::Success;
}

void CallbackUtility::OnEnd() {
    // Uses the target fixed at start, even if TargetGameObject has changed since; a failed start
    // queues nothing.
    if (_found) CallLater(OnEndMethodName.value());
}

}  // namespace Quillmoor::BehaviorTree
