#include "platform/bt/BehaviorTree.h"

#include "platform/bt/BehaviorManager.h"
#include "platform/bt/TreeInstance.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace loom::bt {

Transform* Task::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}
GameObject* Task::gameObject() const {
    return owner_ ? owner_->gameObject() : nullptr;
}

const char* ToString(TaskStatus status) {
    switch (status) {
        case TaskStatus::Failure:
            return "Failure";
        case TaskStatus::Success:
            return "Success";
        case TaskStatus::Running:
            return "Running";
        default:
            return "Inactive";
    }
}

BehaviorTree::BehaviorTree() = default;
// Tasks are not ended here: at engine shutdown the owner's other components
// may already be gone. OnDestroy ends them in an orderly destruction.
BehaviorTree::~BehaviorTree() {
    Unregister();
}

const TreeAsset* BehaviorTree::activeAsset() const {
    return external_ ? external_.get() : own_.get();
}

const std::string& BehaviorTree::behaviorName() const {
    static const std::string empty;
    const TreeAsset* a = activeAsset();
    return a ? a->name() : empty;
}

void BehaviorTree::SetBehavior(std::shared_ptr<const TreeAsset> asset) {
    own_ = std::move(asset);
    if (!external_) UseAsset(own_);
}

void BehaviorTree::SetExternalBehavior(std::shared_ptr<const TreeAsset> asset) {
    external_ = std::move(asset);
    UseAsset(external_ ? external_ : own_);
}

bool BehaviorTree::SetExternalBehavior(std::string_view name, const TreeAssetLibrary& library) {
    auto asset = library.Find(name);
    if (!asset) {
        Log::Error(
            "BehaviorTree.SetExternalBehavior: there is no tree asset named '" + std::string(name) + "'",
            ContextName());
        return false;
    }
    SetExternalBehavior(std::move(asset));
    return true;
}

void BehaviorTree::ReplaceInstance(std::shared_ptr<TreeInstance> next) {
    if (ticking_ > 0 && instance_) retired_.push_back(std::move(instance_));
    instance_ = std::move(next);
}

void BehaviorTree::UseAsset(std::shared_ptr<const TreeAsset> asset) {
    const BehaviorState was = state_;
    StopInstance();
    ReplaceInstance(nullptr);
    variables_ = asset ? asset->CreateVariables() : VariableSet{};
    variablesOf_ = asset.get();
    if (was != BehaviorState::Stopped) EnableBehavior();
}

bool BehaviorTree::BuildInstance() {
    const TreeAsset* asset = activeAsset();
    if (!asset) {
        Log::Error("BehaviorTree.EnableBehavior: the tree component has no tree", ContextName());
        return false;
    }
    std::string error;
    auto root = asset->BuildTasks(variables_, error);
    if (!root) {
        Log::Error("BehaviorTree.EnableBehavior: " + error, ContextName());
        return false;
    }
    ReplaceInstance(std::make_shared<TreeInstance>(std::move(root), this));
    instance_->Awake();
    return true;
}

void BehaviorTree::EnableBehavior() {
    if (state_ == BehaviorState::Running) return;
    if (state_ == BehaviorState::Paused) {
        state_ = BehaviorState::Running;
        pausedByDisable_ = false;
        Register();
        instance_->Pause(false);
        return;
    }
    if (!instance_ && !BuildInstance()) return;
    state_ = BehaviorState::Running;
    executionStatus_ = TaskStatus::Inactive;
    Register();
}

void BehaviorTree::DisableBehavior(bool pause) {
    if (state_ == BehaviorState::Stopped) return;
    if (pause) {
        if (state_ == BehaviorState::Paused) return;
        state_ = BehaviorState::Paused;
        Unregister();
        instance_->Pause(true);
        return;
    }
    StopInstance();
}

void BehaviorTree::StopInstance() {
    if (state_ == BehaviorState::Stopped) return;
    state_ = BehaviorState::Stopped;
    pausedByDisable_ = false;
    restartPending_ = false;
    Unregister();
    if (instance_) instance_->Abort();
}

void BehaviorTree::Tick() {
    if (state_ != BehaviorState::Running || !instance_) return;
    if (restartPending_ && !Restart()) return;
    TreeInstance* running = instance_.get();
    TaskStatus s;
    {
        // An instance replaced by one of its own tasks lives until the tick
        // is over, and no new one can take its address meanwhile.
        struct Ticking {
            BehaviorTree& tree;
            explicit Ticking(BehaviorTree& t) : tree(t) { ++tree.ticking_; }
            ~Ticking() { --tree.ticking_; }
        } ticking(*this);
        s = running->Tick();
    }
    const bool replaced = running != instance_.get();
    if (ticking_ == 0 && !retired_.empty()) retired_.clear();
    // A tree still running has nothing more to do (the common case).
    if (s == TaskStatus::Running || replaced) return;
    Finished(*running, s);
}

bool BehaviorTree::Restart() {
    restartPending_ = false;
    if (!resetValuesOnRestart_) return true;
    instance_->Abort();
    ReplaceInstance(nullptr);
    if (const TreeAsset* a = activeAsset()) {
        variables_ = a->CreateVariables();
        variablesOf_ = a;
    }
    if (!BuildInstance()) {
        StopInstance();
        return false;
    }
    return true;
}

void BehaviorTree::Finished(TreeInstance& running, TaskStatus s) {
    if (state_ != BehaviorState::Running || s == TaskStatus::Inactive) return;
    executionStatus_ = s;
    running.NotifyBehaviorComplete();
    if (restartWhenComplete_) {
        restartPending_ = true;
    } else {
        state_ = BehaviorState::Stopped;
        Unregister();
    }
}

std::vector<Task*> BehaviorTree::tasks() const {
    return instance_ ? instance_->tasks() : std::vector<Task*>{};
}

std::vector<VariableBase*> BehaviorTree::GetAllVariables() const {
    std::vector<VariableBase*> out;
    for (auto& v : variables_.all()) out.push_back(v.get());
    return out;
}

VariableBase* BehaviorTree::CheckedVariable(std::string_view name, const std::type_info& type,
                                            const char* kind, const char* method) const {
    VariableBase* v = variables_.Find(name);
    if (!v) {
        Log::Error(std::string("BehaviorTree.") + method + ": tree '" + behaviorName() +
                       "' has no variable '" + std::string(name) + "'",
                   ContextName());
        return nullptr;
    }
    if (v->valueType() != type) {
        Log::Error(std::string("BehaviorTree.") + method + ": variable '" + std::string(name) +
                       "' of tree '" + behaviorName() + "' is of type " + v->kindName() + ", not " + kind,
                   ContextName());
        return nullptr;
    }
    return v;
}

void BehaviorTree::OnCollisionEnter2D(const physics::Collision2D& collision) {
    if (state_ == BehaviorState::Running && instance_) instance_->ForwardCollision(collision);
}

void BehaviorTree::OnTriggerEnter2D(physics::Collider2D* other) {
    if (state_ == BehaviorState::Running && instance_) instance_->ForwardTrigger(other);
}

void BehaviorTree::Awake() {
    // A template or a clone sets the assets as fields, past SetBehavior.
    if (activeAsset() != variablesOf_) {
        variables_ = activeAsset() ? activeAsset()->CreateVariables() : VariableSet{};
        variablesOf_ = activeAsset();
    }
}

void BehaviorTree::Start() {
    startedOnce_ = true;
    if (startWhenEnabled_) EnableBehavior();
}

void BehaviorTree::OnEnable() {
    if (pausedByDisable_ && state_ == BehaviorState::Paused) {
        EnableBehavior();
        return;
    }
    // The first start waits for Start(), so that whoever added the component
    // can give it its tree first.
    if (startedOnce_ && startWhenEnabled_) EnableBehavior();
}

void BehaviorTree::OnDisable() {
    if (state_ == BehaviorState::Stopped) return;
    if (pauseWhenDisabled_) {
        if (state_ == BehaviorState::Running) {
            DisableBehavior(true);
            pausedByDisable_ = true;
        }
    } else {
        DisableBehavior(false);
    }
}

void BehaviorTree::OnDestroy() {
    StopInstance();
}

void BehaviorTree::Register() {
    if (manager_) {
        manager_->Add(this);
        return;
    }
    if (BehaviorManager* m = BehaviorManager::ForScene(scene())) {
        manager_ = m;
        m->Add(this);
    }
}

void BehaviorTree::Unregister() {
    if (manager_) manager_->Remove(this);
}

BehaviorManager* BehaviorManager::ForScene(Scene* scene) {
    if (!scene) return nullptr;
    if (auto* m = scene->FindFirstObjectOfType<BehaviorManager>(true)) return m;
    return GameObject::Create("BehaviorManager", scene)->AddComponent<BehaviorManager>();
}

void BehaviorManager::Add(BehaviorTree* tree) {
    for (BehaviorTree* t : trees_) {
        if (t == tree) return;
    }
    trees_.push_back(tree);
}

void BehaviorManager::Remove(BehaviorTree* tree) {
    for (BehaviorTree*& t : trees_) {
        if (t == tree) t = nullptr;
    }
}

int BehaviorManager::runningCount() const {
    int n = 0;
    for (BehaviorTree* t : trees_) n += t ? 1 : 0;
    return n;
}

void BehaviorManager::Tick() {
    // Trees added during the tick run from the next one; removed ones are
    // reset in place and compacted afterwards.
    const size_t count = trees_.size();
    bool gone = false;
    // What a tree's tick reads first lies wherever its component, its
    // instance and its tasks were allocated, each found through the one
    // before. Asking for the trees ahead a step at a time (the component
    // three trees ahead, its instance two ahead, the task it resumes one
    // ahead) lets those misses overlap instead of following one another.
    // Every pointer is read when it is used, so a tree removed or rebuilt
    // meanwhile costs only a wasted request.
    auto ahead = [&](size_t k) -> BehaviorTree* {
        return k < count && k < trees_.size() ? trees_[k] : nullptr;
    };
    auto askComponent = [](BehaviorTree* t) {
        __builtin_prefetch(&t->state_);
        __builtin_prefetch(&t->retired_);
    };
    auto askInstance = [](BehaviorTree* t) {
        if (t->instance_) __builtin_prefetch(t->instance_.get());
    };
    auto askTask = [](BehaviorTree* t) {
        if (t->instance_) t->instance_->PrefetchResumed();
    };
    for (size_t k = 0; k < 3; ++k) {
        if (BehaviorTree* t = ahead(k)) askComponent(t);
    }
    for (size_t k = 0; k < 2; ++k) {
        if (BehaviorTree* t = ahead(k)) askInstance(t);
    }
    if (BehaviorTree* t = ahead(0)) askTask(t);
    for (size_t i = 0; i < count && i < trees_.size(); ++i) {
        if (BehaviorTree* t = ahead(i + 3)) askComponent(t);
        if (BehaviorTree* t = ahead(i + 2)) askInstance(t);
        if (BehaviorTree* t = ahead(i + 1)) askTask(t);
        // Destruction waits for the end of the frame: the tree outlives its tick.
        if (BehaviorTree* t = trees_[i]) {
            t->Tick();
        } else {
            gone = true;
        }
    }
    // Compacted only when the walk met a tree that went (one that goes
    // after its turn is met in the next tick).
    if (gone) std::erase(trees_, nullptr);
}

void BehaviorManager::Update() {
    if (mode_ == UpdateMode::EveryFrame) Tick();
}

}  // namespace loom::bt
