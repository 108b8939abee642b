#pragma once
// Tasks, the nodes of a behaviour tree. Leaves are actions and conditionals;
// parents are composites (several children) and decorators (one child). A
// tree instance owns its tasks; every owner object gets its own instance.
//
// Hooks, called by the tree on the thread that ticks it:
//   OnAwake            once, when the instance is built for its owner
//   OnStart            each time the task begins executing
//   OnUpdate           each tick while it executes; its result is its status
//   OnEnd              when it finishes, and when it is aborted
//   OnPause(paused)    when the whole tree is paused or resumed
//   OnReset            to put its parameters back to their defaults
//   OnBehaviorComplete when the whole tree has finished (only tasks that
//                      override it; the override does not call the base)
//   OnCollisionEnter2D, OnTriggerEnter2D   contacts of the owner object,
//                      forwarded to the tasks that are running

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/bt/TaskFields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/physics/Collision2D.h"

namespace loom::bt {

class BehaviorTree;
class ParentTask;

namespace detail {
// Memory from the open TaskArenaScope of this thread, else from the heap;
// ArenaFree takes either.
void* ArenaAllocate(size_t size, bool lineAligned = false);
void ArenaFree(void* pointer) noexcept;

template <class T>
struct ArenaAllocator {
    using value_type = T;
    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(ArenaAllocate(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { ArenaFree(p); }
    template <class U>
    bool operator==(const ArenaAllocator<U>&) const {
        return true;
    }
};
}  // namespace detail

// The names of a task, shared by every task built from the same asset node.
struct TaskIdentity {
    std::string typeName, friendlyName;
};

enum class TaskStatus { Inactive = 0, Failure = 1, Success = 2, Running = 3 };
const char* ToString(TaskStatus status);

// Which conditionals of a composite are re-evaluated while the tree runs:
// Self while the composite runs one of its later children, LowerPriority
// while a branch to the composite's right runs, Both for either. A
// re-evaluated conditional (a direct child of the composite) whose status
// changes aborts what runs and resumes execution from that conditional.
// Re-evaluation calls the conditional's OnUpdate only.
enum class AbortType { None = 0, Self = 1, LowerPriority = 2, Both = 3 };

class Task {
public:
    Task() = default;
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual TaskStatus OnUpdate() { return TaskStatus::Success; }
    virtual void OnEnd() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnReset() {}
    // The base marks the task as not listening, and the tree calls it no
    // more: an override never calls this one.
    virtual void OnBehaviorComplete() { completeUnheard_ = true; }
    virtual void OnCollisionEnter2D(const physics::Collision2D& /*collision*/) {}
    virtual void OnTriggerEnter2D(physics::Collider2D* /*other*/) {}
    // The parameters a tree asset may set.
    virtual void DeclareFields(TaskFields& /*fields*/) {}

    // Tasks built while a TaskArenaScope is open sit side by side in its
    // blocks, in build order (a parent's child list right after it), so that a tick walks one tree's tasks
    // through neighbouring memory instead of wherever the heap put each of them. Elsewhere they come from the
    // heap as usual. Deleting works either way.
    static void* operator new(size_t size);
    static void operator delete(void* pointer) noexcept;
    // Over-aligned tasks always come from the heap.
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* pointer, std::align_val_t align) noexcept {
        ::operator delete(pointer, align);
    }

    virtual bool IsConditional() const { return false; }
    virtual ParentTask* AsParent() { return nullptr; }

    BehaviorTree* owner() const { return owner_; }
    GameObject* gameObject() const;
    Transform* transform() const;
    // The registered type name, as tree assets name it.
    const std::string& typeName() const { return identity_ ? identity_->typeName : NoName(); }
    // The name the asset gives this node (may be empty).
    const std::string& friendlyName() const { return identity_ ? identity_->friendlyName : NoName(); }
    TaskStatus status() const { return status_; }
    ParentTask* parent() const { return parent_; }
    // Position among the parent's children (0 for the root).
    int indexInParent() const { return indexInParent_; }

private:
    friend class TreeInstance;
    friend class TreeBuilder;
    // Everything a tick reads of a task comes first and fills the object's
    // first cache line (an arena task starts on one); a subclass's own
    // fields follow the names on the next.
    ParentTask* parent_ = nullptr;
    // A parent's child being executed (running, or due to start); null and
    // -1 when none, and in every task that is not a parent.
    Task* activeTask_ = nullptr;
    int64_t lastStartTick_ = -1;  // a task starts at most once per tick
    TaskStatus status_ = TaskStatus::Inactive;
    int activeChild_ = -1;
    // What the tick asks of every task it passes, looked up once by the
    // tree instance: whether it is a parent, whether it runs its children
    // in parallel, whether it is a conditional.
    bool isParent_ = false;
    bool parallel_ = false;
    bool conditional_ = false;
    bool completeUnheard_ = false;  // OnBehaviorComplete is the base's
    bool compositeParent_ = false;  // the parent is a Composite
    // The standard parents whose bookkeeping the tick does inline, since
    // their exact type is known (0: call the virtual hooks).
    uint8_t inlineKind_ = 0;
    int indexInParent_ = 0;
    int order_ = 0;  // pre-order position in the tree: lower runs first
    BehaviorTree* owner_ = nullptr;
    // The names live apart and are read only when asked for.
    std::shared_ptr<const TaskIdentity> identity_;
    static const std::string& NoName();
};

// While alive, tasks built on this thread share memory blocks that are freed
// when the last of their tasks is deleted.
class TaskArenaScope {
public:
    TaskArenaScope();
    ~TaskArenaScope();
    TaskArenaScope(const TaskArenaScope&) = delete;
    TaskArenaScope& operator=(const TaskArenaScope&) = delete;

private:
    TaskArenaScope* outer_;
    struct Block* block_ = nullptr;
    friend void* detail::ArenaAllocate(size_t size, bool lineAligned);
};

// Assembles task trees; tree assets use it.
class TreeBuilder {
public:
    static void SetIdentity(Task& task, std::string typeName, std::string friendlyName);
    static void SetIdentity(Task& task, std::shared_ptr<const TaskIdentity> identity);
    static void AddChild(ParentTask& parent, std::unique_ptr<Task> child);
    static void ReserveChildren(ParentTask& parent, int count);
    // The task and its subtree as an asset node, every parameter written.
    static Json Write(Task& task);
};

class Action : public Task {};

class Conditional : public Task {
public:
    bool IsConditional() const override { return true; }
};

class ParentTask : public Task {
public:
    ParentTask* AsParent() override { return this; }

    // How many children the task accepts (at least one is always required).
    virtual int MaxChildren() const = 0;
    // The child to run next.
    virtual int CurrentChildIndex() const = 0;
    // Whether another child may run now; when not, the parent finishes.
    virtual bool CanExecute() const = 0;
    virtual void OnChildStarted(int /*childIndex*/) {}
    virtual void OnChildExecuted(int childIndex, TaskStatus status) = 0;
    // The parent's own status when it finishes, from its last child's.
    virtual TaskStatus OverrideStatus(TaskStatus lastChildStatus) { return lastChildStatus; }
    // A conditional abort resumes execution from `childIndex`.
    virtual void OnConditionalAbort(int /*childIndex*/) {}
    // Parallel parents run every child each tick.
    virtual bool CanRunParallelChildren() const { return false; }
    virtual AbortType abortType() const { return AbortType::None; }

    int childCount() const { return static_cast<int>(children_.size()); }
    Task* child(int index) const { return children_[static_cast<size_t>(index)].get(); }

private:
    friend class TreeInstance;
    friend class TreeBuilder;
    // Built in the same arena as the tasks, right after the parent.
    std::vector<std::unique_ptr<Task>, detail::ArenaAllocator<std::unique_ptr<Task>>> children_;
};

class Composite : public ParentTask {
public:
    int MaxChildren() const override { return 1 << 20; }
    AbortType abortType() const override { return abortType_; }
    void SetAbortType(AbortType type) { abortType_ = type; }

private:
    AbortType abortType_ = AbortType::None;
};

class Decorator : public ParentTask {
public:
    int MaxChildren() const override { return 1; }
    int CurrentChildIndex() const override { return 0; }
};

}  // namespace loom::bt
