#pragma once
// The behaviour-tree component of a scene object. It holds a tree asset (its
// own, or an external one that replaces it), the tree's variables, and a
// running instance of the tree that the scene's BehaviorManager ticks.
//
// Component enabled vs. behaviour: enabling the component starts the behaviour
// only with startWhenEnabled; disabling it stops the behaviour, or pauses it
// with pauseWhenDisabled. EnableBehavior/DisableBehavior drive the behaviour
// directly. A paused behaviour resumes where it stopped; a stopped one starts
// again from its root.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/SharedVariable.h"
#include "platform/bt/Task.h"
#include "platform/bt/TreeAsset.h"
#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/physics/Collision2D.h"

namespace loom::bt {

class BehaviorManager;
class TreeInstance;

enum class BehaviorState { Stopped, Running, Paused };

class BehaviorTree : public Component, public physics::CollisionReceiver2D {
public:
    LOOM_COMPONENT(BehaviorTree)
    static void Reflect(loom::Fields<BehaviorTree>& f);
    BehaviorTree();
    ~BehaviorTree() override;

    bool startWhenEnabled() const { return startWhenEnabled_; }
    void SetStartWhenEnabled(bool v) { startWhenEnabled_ = v; }
    // Loading is synchronous here; the flag is kept for callers that set it.
    bool asynchronousLoad() const { return asynchronousLoad_; }
    void SetAsynchronousLoad(bool v) { asynchronousLoad_ = v; }
    bool pauseWhenDisabled() const { return pauseWhenDisabled_; }
    void SetPauseWhenDisabled(bool v) { pauseWhenDisabled_ = v; }
    bool restartWhenComplete() const { return restartWhenComplete_; }
    void SetRestartWhenComplete(bool v) { restartWhenComplete_ = v; }
    // On a restart after completion, variables go back to the asset's values
    // and the tasks are built afresh.
    bool resetValuesOnRestart() const { return resetValuesOnRestart_; }
    void SetResetValuesOnRestart(bool v) { resetValuesOnRestart_ = v; }

    // The component's own tree. Replaces the variables with the asset's.
    void SetBehavior(std::shared_ptr<const TreeAsset> asset);
    // An external tree replaces the own one (null goes back to it). A running
    // behaviour restarts with the new tree.
    void SetExternalBehavior(std::shared_ptr<const TreeAsset> asset);
    // From the library by name; an unknown name is logged and changes nothing.
    bool SetExternalBehavior(std::string_view name,
                             const TreeAssetLibrary& library = TreeAssetLibrary::Instance());
    const TreeAsset* externalBehavior() const { return external_.get(); }
    // The asset in use: the external one when set, else the own one.
    const TreeAsset* activeAsset() const;
    // The name of the tree in use (empty without one).
    const std::string& behaviorName() const;

    void EnableBehavior();
    void DisableBehavior(bool pause = false);
    BehaviorState state() const { return state_; }
    bool isRunning() const { return state_ == BehaviorState::Running; }
    bool isPaused() const { return state_ == BehaviorState::Paused; }
    // The root's last finished status (Inactive before the first finish).
    TaskStatus executionStatus() const { return executionStatus_; }

    VariableBase* GetVariable(std::string_view name) const { return variables_.Find(name); }
    std::vector<VariableBase*> GetAllVariables() const;
    // Sets a variable's value; false with an error line when the tree has no
    // such variable or it is of another kind.
    template <class T>
    bool SetVariableValue(std::string_view name, T value) {
        auto* v = dynamic_cast<Variable<T>*>(
            CheckedVariable(name, typeid(T), VariableTraits<T>::kName, "SetVariableValue"));
        if (!v) return false;
        v->SetValue(std::move(value));
        return true;
    }
    bool SetVariableValue(std::string_view name, Transform* value) {
        return SetVariableValue(name, Handle<Transform>(value));
    }
    bool SetVariableValue(std::string_view name, GameObject* value) {
        return SetVariableValue(name, Handle<GameObject>(value));
    }
    bool SetVariableValue(std::string_view name, const char* value) {
        return SetVariableValue(name, std::string(value));
    }
    // The value, or null with an error line (unknown name, other kind).
    template <class T>
    const T* GetVariableValue(std::string_view name) const {
        auto* v = dynamic_cast<Variable<T>*>(
            CheckedVariable(name, typeid(T), VariableTraits<T>::kName, "GetVariableValue"));
        return v ? &v->value() : nullptr;
    }
    // Name → kind, none flag and value, for debugging.
    Json VariablesToJson() const { return variables_.ToJson(); }
    // The tree's own variables, for callers that test whether one exists
    // without an error line.
    const VariableSet& variables() const { return variables_; }

    // Contacts of the owner object, which the physics layer delivers to an
    // enabled tree component, go on to the running tasks.
    void OnCollisionEnter2D(const physics::Collision2D& collision) override;
    void OnTriggerEnter2D(physics::Collider2D* other) override;

    // One tick of the behaviour (the manager calls it).
    void Tick();
    // The built tasks in tree order (empty before the first start).
    std::vector<Task*> tasks() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class BehaviorManager;
    VariableBase* CheckedVariable(std::string_view name, const std::type_info& type, const char* kind,
                                  const char* method) const;
    void ReplaceInstance(std::shared_ptr<TreeInstance> next);
    // Out of the tick's way: a restart due before it (false when the tree
    // could not be built again), and what follows a finished run.
    [[gnu::noinline]] bool Restart();
    [[gnu::noinline]] void Finished(TreeInstance& running, TaskStatus status);
    void UseAsset(std::shared_ptr<const TreeAsset> asset);
    bool BuildInstance();
    void StopInstance();
    void Register();
    void Unregister();
    std::string ContextName() const { return gameObject() ? gameObject()->name() : std::string{}; }

    std::shared_ptr<const TreeAsset> own_;
    std::shared_ptr<const TreeAsset> external_;
    VariableSet variables_;
    const TreeAsset* variablesOf_ = nullptr;  // the asset variables_ came from
    // What a tick reads sits together from here on, so that it takes a line
    // or two of the component rather than three.
    BehaviorState state_ = BehaviorState::Stopped;
    TaskStatus executionStatus_ = TaskStatus::Inactive;
    int ticking_ = 0;
    bool startWhenEnabled_ = true;
    bool asynchronousLoad_ = false;
    bool pauseWhenDisabled_ = false;
    bool restartWhenComplete_ = false;
    bool resetValuesOnRestart_ = false;
    bool startedOnce_ = false;
    bool pausedByDisable_ = false;
    bool restartPending_ = false;
    std::shared_ptr<TreeInstance> instance_;
    // Instances replaced while a tick runs, kept until it is over.
    std::vector<std::shared_ptr<TreeInstance>> retired_;
    Handle<BehaviorManager> manager_;
};

}  // namespace loom::bt
