/*
 * Runs a task tree one tick at a time, walking down from the root through the active child of each
 * parent until a leaf returns Running or the root gets a result. Run starts, updates and finishes
 * a task, and RunChildren and RunParallel call it for the children, so the walk is recursive. A
 * leaf left running outside a parallel parent is kept in resume_; the next tick runs it directly,
 * and Resume then replays what its parents would have done. Whatever changes the tree must clear
 * resume_ first. Finished conditionals leave records, which Reevaluate tests before the walk to
 * move execution back to them.
 */
#include "platform/bt/TreeInstance.h"

#include <algorithm>

#include <typeinfo>

#include "platform/bt/BehaviorTree.h"
#include "platform/bt/Composites.h"
#include "platform/bt/Decorators.h"
#include "platform/engine/Assert.h"
#include "platform/engine/Log.h"

namespace loom::bt {

namespace {
// Lists the tree in pre-order, and the position in this list becomes order_. Selector [Sequence
// [A, B], C] gives Selector 0, Sequence 1, A 2, B 3, C 4, so a smaller order_ means a parent or
// something further left. The sorting and dropping of records rely on this.
void Collect(Task& task, BehaviorTree* owner, std::vector<Task*>& out) {
    out.push_back(&task);
    if (ParentTask* p = task.AsParent()) {
        for (int i = 0; i < p->childCount(); ++i) Collect(*p->child(i), owner, out);
    }
}
// Parents whose exact type is a standard one get their hooks called without
// a virtual dispatch: the tick knows the final overrider.
enum : uint8_t { kVirtual = 0, kOrdered = 1, kInverter = 2 };

// Compares exact types, so a class derived from Sequence, Selector or Inverter gets kVirtual and
// its own overrides are still called.
uint8_t InlineKindOf(const Task& t) {
    const std::type_info& type = typeid(t);
    if (type == typeid(Sequence) || type == typeid(Selector)) return kOrdered;
    if (type == typeid(Inverter)) return kInverter;
    return kVirtual;
}
bool HasSelf(AbortType t) {
    return t == AbortType::Self || t == AbortType::Both;
}
bool HasLower(AbortType t) {
    return t == AbortType::LowerPriority || t == AbortType::Both;
}
}  // namespace

// The qualified calls bypass the virtual table, so each case must name the function that virtual
// dispatch would reach. An override added to Sequence or Selector stays unheard until these
// switches follow it.
void TreeInstance::StartHook(Task& task) {
    switch (task.inlineKind_) {
        case kOrdered:
            static_cast<OrderedComposite&>(task).OrderedComposite::OnStart();
            return;
        case kInverter:
            static_cast<Inverter&>(task).Inverter::OnStart();
            return;
        default:
            task.OnStart();
    }
}

void TreeInstance::EndHook(Task& task) {
    switch (task.inlineKind_) {
        case kOrdered:
            static_cast<OrderedComposite&>(task).OrderedComposite::OnStart();
            return;  // its OnEnd
        case kInverter:
            return;  // Inverter keeps the base's empty OnEnd
        default:
            task.OnEnd();
    }
}

bool TreeInstance::CanExecute(ParentTask& parent) {
    switch (parent.inlineKind_) {
        case kOrdered:
            return static_cast<OrderedComposite&>(parent).OrderedComposite::CanExecute();
        case kInverter:
            return static_cast<Inverter&>(parent).Inverter::CanExecute();
        default:
            return parent.CanExecute();
    }
}

int TreeInstance::CurrentChildIndex(ParentTask& parent) {
    switch (parent.inlineKind_) {
        case kOrdered:
            return static_cast<OrderedComposite&>(parent).OrderedComposite::CurrentChildIndex();
        case kInverter:
            // The constant still passes the range check in RunChildren, so an Inverter without a
            // child is reported there instead of having a missing child run.
            return 0;
        default:
            return parent.CurrentChildIndex();
    }
}

void TreeInstance::ChildExecuted(ParentTask& parent, int index, TaskStatus status) {
    switch (parent.inlineKind_) {
        case kOrdered:
            static_cast<OrderedComposite&>(parent).OrderedComposite::OnChildExecuted(index, status);
            return;
        case kInverter:
            static_cast<Inverter&>(parent).Inverter::OnChildExecuted(index, status);
            return;
        default:
            parent.OnChildExecuted(index, status);
    }
}

TaskStatus TreeInstance::Override(ParentTask& parent, TaskStatus last) {
    switch (parent.inlineKind_) {
        case kOrdered:
            return last;  // OrderedComposite keeps the base's
        case kInverter:
            return static_cast<Inverter&>(parent).Inverter::OverrideStatus(last);
        default:
            return parent.OverrideStatus(last);
    }
}

// Kept out of line, so that the tick's frames stay small.
[[gnu::cold]] [[gnu::noinline]] void TreeInstance::ReportBadChild(const ParentTask& parent, int index) {
    Log::Error("BehaviorTree: task '" + parent.typeName() + "' asked to run child " + std::to_string(index) +
                   " of " + std::to_string(parent.childCount()),
               parent.gameObject() ? parent.gameObject()->name() : std::string{});
}

// Sets activeChild_ and activeTask_ together, since RunChildren tests the index but runs the
// pointer. The index is not checked here; RunChildren checks what a parent asks for before it
// calls this.
void TreeInstance::SetActive(ParentTask& parent, int index) {
    parent.activeChild_ = index;
    parent.activeTask_ = index < 0 ? nullptr : parent.child(index);
}

// Caches on each task the answers the tick needs, so that running it takes no casts or virtual
// queries. They are computed once, so a task's place in the tree and its kind must not change
// afterwards.
TreeInstance::TreeInstance(std::unique_ptr<Task> root, BehaviorTree* owner) : root_(std::move(root)) {
    LOOM_ASSERT(root_ != nullptr, "a tree instance needs a root task");
    Collect(*root_, owner, tasks_);
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        t.owner_ = owner;
        t.order_ = static_cast<int>(i);
        // Record casts the parent to Composite without a check, on the strength of this flag.
        t.compositeParent_ = dynamic_cast<Composite*>(t.parent()) != nullptr;
        ParentTask* parent = t.AsParent();
        // AsParent(Task&) does a static_cast wherever isParent_ is set, so the virtual AsParent
        // and the real type have to agree.
        LOOM_ASSERT(parent == dynamic_cast<ParentTask*>(&t),
                    "a task is a parent exactly when it derives from ParentTask");
        t.isParent_ = parent != nullptr;
        t.parallel_ = parent && parent->CanRunParallelChildren();
        t.conditional_ = t.IsConditional();
        t.inlineKind_ = InlineKindOf(t);
    }
    completeListeners_ = tasks_;
}

TreeInstance::~TreeInstance() = default;

void TreeInstance::Awake() {
    for (Task* t : tasks_) t->OnAwake();
}

// Status and start tick are set before the hook, so OnStart already sees a running task. A parent
// begins with no active child and without the records of its previous execution, whose
// conditionals are about to be run again.
void TreeInstance::Start(Task& task) {
    resume_ = nullptr;
    task.status_ = TaskStatus::Running;
    task.lastStartTick_ = tick_;
    if (ParentTask* p = AsParent(task)) {
        SetActive(*p, -1);
        if (!records_.empty()) DropRecordsOf(*p);
    }
    StartHook(task);
}

// The result is stored before the end hook runs, so the hook can read it from the task. Only a
// conditional directly below a composite leaves a record, and only after its hook.
void TreeInstance::Finish(Task& task, TaskStatus status) {
    resume_ = nullptr;
    task.status_ = status;
    if (ParentTask* p = AsParent(task)) SetActive(*p, -1);
    EndHook(task);
    if (task.conditional_ && task.compositeParent_) Record(task, status);
}

TaskStatus TreeInstance::Run(Task& task) {
    if (task.status_ != TaskStatus::Running) {
        // Starting the same task twice in one tick would let a repeater of an
        // instant task spin forever; it waits for the next tick instead.
        if (task.lastStartTick_ == tick_) return TaskStatus::Running;
        Start(task);
    }
    ParentTask* parent = AsParent(task);
    if (!parent) {
        TaskStatus s = task.OnUpdate();
        if (task.status_ != TaskStatus::Running) return task.status_;  // aborted while it ran
        if (s == TaskStatus::Inactive) s = TaskStatus::Failure;        // a leaf must decide
        if (s != TaskStatus::Running) {
            Finish(task, s);
        } else if (parallelDepth_ == 0) {
            // Every parent above returns at once, and the next tick walks
            // down to this leaf again unless something changes first.
            resume_ = &task;
            resumeParent_ = task.parent_;
        }
        return s;
    }
    TaskStatus s;
    // A counter and not a flag, because parallels nest: when an inner one returns, the depth goes
    // from 2 to 1 and leaves below the outer one must still not be resumed directly.
    if (task.parallel_) {
        ++parallelDepth_;
        s = RunParallel(*parent);
        --parallelDepth_;
    } else {
        s = RunChildren(*parent, TaskStatus::Inactive);
    }
    // A hook further down may have aborted this task, whose end hook has then already run; calling
    // Finish as well would run it twice.
    if (task.status_ != TaskStatus::Running) return task.status_;
    if (s != TaskStatus::Running) Finish(task, s);
    return s;
}

// Climbs from the finished leaf to the root. If the leaf of a Sequence succeeds, ChildFinished
// tells the Sequence and runs its next child; should that one keep running, the climb stops at
// once, otherwise the Sequence is finished and its result goes to its own parent.
TaskStatus TreeInstance::Resume(Task& task, TaskStatus status) {
    Task* t = &task;
    while (t != root_.get()) {
        // Above a running leaf every parent returns running untouched.
        if (status == TaskStatus::Running) return status;
        ParentTask& parent = *t->parent_;
        status = ChildFinished(parent, status);
        // The end of the parent's own Run.
        if (parent.status_ != TaskStatus::Running) {
            status = parent.status_;
        } else if (status != TaskStatus::Running) {
            Finish(parent, status);
        }
        t = &parent;
    }
    return status;
}

// Does for a resumed child what the end of the loop in RunChildren does for one reached from
// above, then lets that loop go on. The index is read first because SetActive overwrites it.
TaskStatus TreeInstance::ChildFinished(ParentTask& parent, TaskStatus status) {
    // The child may have been aborted away from under us by a nested abort.
    if (parent.status_ != TaskStatus::Running) return parent.status_;
    const int index = parent.activeChild_;
    SetActive(parent, -1);
    ChildExecuted(parent, index, status);
    return RunChildren(parent, status);
}

// Runs children until one stays running or the parent wants no more, so several instant children
// can pass in one tick. An active child on entry was left running or chosen by Reevaluate, and is
// run without asking CanExecute again. `last` is the status handed to Override when the loop ends.
TaskStatus TreeInstance::RunChildren(ParentTask& parent, TaskStatus last) {
    while (true) {
        if (parent.activeChild_ < 0) {
            if (!CanExecute(parent)) break;
            int index = CurrentChildIndex(parent);
            // The bad index ends the parent instead of the program: Failure goes through Override,
            // so the parent may still turn it into another status.
            if (index < 0 || index >= parent.childCount()) {
                ReportBadChild(parent, index);
                return Override(parent, TaskStatus::Failure);
            }
            SetActive(parent, index);
            // The standard parents keep the base's empty hook.
            if (parent.inlineKind_ == kVirtual) parent.OnChildStarted(index);
        }
        const int index = parent.activeChild_;
        Task& child = *parent.activeTask_;
        TaskStatus s = Run(child);
        if (s == TaskStatus::Running) return TaskStatus::Running;
        // The child may have been aborted away from under us by a nested abort.
        if (parent.status_ != TaskStatus::Running) return parent.status_;
        SetActive(parent, -1);
        last = s;
        ChildExecuted(parent, index, s);
    }
    return Override(parent, last);
}

// Gives each unfinished child one run per tick, in order, and stops as soon as CanExecute says no.
// RunParallel never sets activeChild_, so other code cannot ask a parallel parent which branch is
// running.
TaskStatus TreeInstance::RunParallel(ParentTask& parent) {
    for (int i = 0; i < parent.childCount(); ++i) {
        Task& child = *parent.child(i);
        // Fresh means not started since the parent was. With the parent started in tick 10, a
        // child last started in tick 6 is run; one that started in tick 10 and has finished is
        // skipped in tick 11.
        bool fresh = child.lastStartTick_ < parent.lastStartTick_;
        if (child.status_ != TaskStatus::Running && !fresh) continue;  // already finished this execution
        TaskStatus s = Run(child);
        if (parent.status_ != TaskStatus::Running) return parent.status_;
        if (s != TaskStatus::Running) parent.OnChildExecuted(i, s);
        if (!parent.CanExecute()) break;
    }
    if (parent.CanExecute()) return TaskStatus::Running;
    // The outcome is settled, so children still running are ended before the parent reports.
    // Finished ones get no second OnEnd.
    for (int i = 0; i < parent.childCount(); ++i) AbortSubtree(*parent.child(i));
    return parent.OverrideStatus(TaskStatus::Inactive);
}

// Goes down before it acts, so children get OnEnd before their parent. It visits finished tasks
// too, since a running one may lie anywhere below, but only running ones get the hook. Unlike
// Finish it leaves no record, and the status still reads Running during OnEnd.
void TreeInstance::AbortSubtree(Task& task) {
    resume_ = nullptr;
    if (ParentTask* p = AsParent(task)) {
        for (int i = 0; i < p->childCount(); ++i) AbortSubtree(*p->child(i));
        SetActive(*p, -1);
    }
    if (task.status_ == TaskStatus::Running) {
        task.OnEnd();
        task.status_ = TaskStatus::Inactive;
    }
}

void TreeInstance::Abort() {
    AbortSubtree(*root_);
    records_.clear();
}

void TreeInstance::Pause(bool paused) {
    for (Task* t : tasks_) t->OnPause(paused);
}

// The flag is read after the hooks have run, so each task is called at least once before it can be
// dropped from later notifications.
void TreeInstance::NotifyBehaviorComplete() {
    for (Task* t : completeListeners_) t->OnBehaviorComplete();
    std::erase_if(completeListeners_, [](const Task* t) { return t->completeUnheard_; });
}

void TreeInstance::ForwardCollision(const physics::Collision2D& collision) {
    for (Task* t : tasks_) {
        // The status is tested at each task's turn, so one that an earlier handler ended no longer
        // hears of this collision.
        if (t->status_ == TaskStatus::Running) t->OnCollisionEnter2D(collision);
    }
}

void TreeInstance::ForwardTrigger(physics::Collider2D* other) {
    for (Task* t : tasks_) {
        if (t->status_ == TaskStatus::Running) t->OnTriggerEnter2D(other);
    }
}

// Keeps at most one record per conditional, holding its latest result. Sorting by order_ makes
// Reevaluate try those furthest left, which have the highest priority, first.
void TreeInstance::Record(Task& conditional, TaskStatus status) {
    auto* composite = static_cast<Composite*>(conditional.parent_);
    const AbortType type =
        composite->inlineKind_ == kOrdered ? composite->Composite::abortType() : composite->abortType();
    if (type == AbortType::None) return;
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const Reevaluation& r) { return r.conditional == &conditional; }),
                   records_.end());
    records_.push_back({&conditional, composite, status});
    std::sort(records_.begin(), records_.end(), [](const Reevaluation& a, const Reevaluation& b) {
        return a.conditional->order_ < b.conditional->order_;
    });
}

void TreeInstance::DropRecordsAfter(int order) {
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const Reevaluation& r) { return r.conditional->order_ > order; }),
                   records_.end());
}

void TreeInstance::DropRecordsOf(const ParentTask& composite) {
    if (records_.empty()) return;
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [&](const Reevaluation& r) { return r.composite == &composite; }),
                   records_.end());
}

// Decides whether a changed result may interrupt what runs now, and sets abortFrom only when it
// returns true. A composite that is still running answers for Self, a finished one for
// LowerPriority.
bool TreeInstance::StillApplies(const Reevaluation& r, ParentTask*& abortFrom) const {
    ParentTask* c = r.composite;
    if (c->status_ == TaskStatus::Running) {
        // Self: the composite runs a child after the conditional.
        if (!HasSelf(c->abortType()) || c->activeChild_ <= r.conditional->indexInParent_) return false;
        abortFrom = c;
        return true;
    }
    if (!HasLower(c->abortType())) return false;
    // LowerPriority: a running ancestor executes a branch to the right of the
    // one that holds the composite.
    Task* branch = c;
    // The nearest running ancestor decides. In Selector [Sequence [check, act], idle] with idle
    // running, the Selector's active index 1 is greater than the Sequence's index 0, so the
    // Selector becomes abortFrom. A parallel ancestor has no active index to compare.
    for (ParentTask* a = c->parent(); a; branch = a, a = a->parent()) {
        if (a->status_ != TaskStatus::Running) continue;
        if (a->CanRunParallelChildren()) return false;
        if (a->activeChild_ <= branch->indexInParent_) return false;
        abortFrom = a;
        return true;
    }
    return false;
}

// Performs at most one abort per tick, for the first record whose result has changed. OnUpdate is
// called here without OnStart or OnEnd, so a conditional must be able to answer on its own.
bool TreeInstance::Reevaluate() {
    for (size_t i = 0; i < records_.size(); ++i) {
        // A copy, because DropRecordsAfter erases entries of records_ while r is still needed.
        Reevaluation r = records_[i];
        ParentTask* abortFrom = nullptr;
        if (!StillApplies(r, abortFrom)) continue;
        TaskStatus now = r.conditional->OnUpdate();
        if (now == TaskStatus::Running || now == r.status) continue;

        // Abort what runs below `abortFrom`, then point every parent between
        // it and the composite at the branch that holds the conditional.
        resume_ = nullptr;
        if (abortFrom->activeTask_) AbortSubtree(*abortFrom->activeTask_);
        // Subtracting one drops the conditional's own record as well. With records of orders 2, 5
        // and 7 and a change in 5, only 2 stays; the others come back as their conditionals finish
        // again.
        DropRecordsAfter(r.conditional->order_ - 1);
        std::vector<ParentTask*> chain;
        for (ParentTask* p = r.composite; p != abortFrom; p = p->parent()) chain.push_back(p);
        chain.push_back(abortFrom);
        std::reverse(chain.begin(), chain.end());
        for (size_t k = 0; k < chain.size(); ++k) {
            ParentTask* p = chain[k];
            Task* next = k + 1 < chain.size() ? static_cast<Task*>(chain[k + 1]) : r.conditional;
            // Parents that had already finished are started again by hand, from the top down, so
            // that the walk finds an unbroken line of running parents.
            if (p->status_ != TaskStatus::Running) {
                p->status_ = TaskStatus::Running;
                p->lastStartTick_ = tick_;
                p->OnStart();
            }
            p->OnConditionalAbort(next->indexInParent_);
            // Upper parents point straight at the next link, while the composite gets -1, so
            // RunChildren asks it for a child after OnConditionalAbort has told it where to go on.
            SetActive(*p, p == r.composite ? -1 : next->indexInParent_);
        }
        return true;
    }
    return false;
}

}  // namespace loom::bt
