#pragma once
// A tree's call into a scene component by names. Trees arrive in
// downloaded bundles, so the names only ever reach callbacks that code has
// registered: a component name with a test for its presence on an object,
// and the methods it offers. Nothing is looked up by reflection.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/bt/SharedVariable.h"
#include "platform/bt/Task.h"
#include "platform/tween/Tween.h"

namespace loom {
class GameObject;
}

namespace Quillmoor::BehaviorTree {

class CallbackRegistry {
public:
    using Method = std::function<void(loom::GameObject& target)>;
    using Presence = std::function<bool(const loom::GameObject& target)>;

    static CallbackRegistry& Instance();

    // Registers (or replaces) what `component` offers.
    void RegisterComponent(std::string component, Presence isOn);
    void RegisterMethod(std::string_view component, std::string method, Method call);
    // Registers a component type T found with GetComponent<T>.
    template <class T>
    void RegisterComponent(std::string component);

    bool IsOn(std::string_view component, const loom::GameObject& target) const;
    // Null for an unknown component or method.
    const Method* FindMethod(std::string_view component, std::string_view method) const;

private:
    struct Entry {
        Presence isOn;
        std::map<std::string, Method, std::less<>> methods;
    };
    std::map<std::string, Entry, std::less<>> _components;
};

class CallbackUtility final : public loom::bt::Action {
public:
    loom::bt::SharedGameObject TargetGameObject;
    loom::bt::SharedString ComponentName;
    loom::bt::SharedString OnStartMethodName;
    loom::bt::SharedString OnEndMethodName;
    loom::bt::SharedBool KeepRunning{true};

    void DeclareFields(loom::bt::TaskFields& f) override;
    void OnAwake() override;
    void OnStart() override;
    loom::bt::TaskStatus OnUpdate() override;
    void OnEnd() override;

private:
    loom::GameObject* TargetObject() const;
    // Runs the method at the next tween update, if the target still lives.
    void CallLater(const std::string& method);

    bool _found = false;
    loom::Handle<loom::GameObject> _target;
};

template <class T>
void CallbackRegistry::RegisterComponent(std::string component) {
    RegisterComponent(std::move(component),
                      [](const loom::GameObject& target) { return target.GetComponent<T>() != nullptr; });
}

}  // namespace Quillmoor::BehaviorTree
