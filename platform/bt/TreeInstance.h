#pragma once
// Executes one built task tree: starts, updates and ends tasks as the parents
// decide, re-evaluates conditionals for conditional aborts, pauses and aborts.
// Used by BehaviorTree; one instance per tree component.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bt/Task.h"

namespace loom::bt {

class Composite;

class TreeInstance {
public:
    TreeInstance(std::unique_ptr<Task> root, BehaviorTree* owner);
    ~TreeInstance();

    Task* root() const { return root_.get(); }
    // Runs OnAwake of every task, in tree order.
    void Awake();
    // One tick; returns the root's status (Running until it has finished).
    // Inline, since for most trees most ticks only resume a running leaf.
    TaskStatus Tick() {
        ++tick_;
        if (!records_.empty()) Reevaluate();
        TaskStatus s;
        if (Task* leaf = resume_) {
            resume_ = nullptr;
            s = Run(*leaf);
            if (s != TaskStatus::Running) s = Resume(*leaf, s);
        } else {
            s = Run(*root_);
        }
        if (s != TaskStatus::Running) {
            records_.clear();
            resume_ = nullptr;
        }
        return s;
    }
    // Ends every running task (OnEnd) and forgets the re-evaluations, so the
    // next Tick starts from the root.
    void Abort();
    void Pause(bool paused);
    void NotifyBehaviorComplete();
    void ForwardCollision(const physics::Collision2D& collision);
    void ForwardTrigger(physics::Collider2D* other);
    // Every task in tree order (tests, debugging).
    const std::vector<Task*>& tasks() const { return tasks_; }
    // Asks for the task the next tick resumes and for its parent (two lines
    // of each: the parent is read when the task finishes), ahead of the
    // tick; it changes nothing.
    void PrefetchResumed() const {
        if (const Task* t = resume_) {
            __builtin_prefetch(t);
            __builtin_prefetch(reinterpret_cast<const char*>(t) + 64);
            if (const Task* p = resumeParent_) {
                __builtin_prefetch(p);
                __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
            }
        }
    }

private:
    struct Reevaluation {
        Task* conditional;
        ParentTask* composite;
        TaskStatus status;
    };

    // The task as a parent, or null, without a virtual call.
    static ParentTask* AsParent(Task& task) {
        return task.isParent_ ? static_cast<ParentTask*>(&task) : nullptr;
    }
    // Points the parent at its child `index` (-1: none).
    static void SetActive(ParentTask& parent, int index);
    // A task's hooks, called inline for the standard parents.
    static void StartHook(Task& task);
    static void EndHook(Task& task);
    static bool CanExecute(ParentTask& parent);
    static int CurrentChildIndex(ParentTask& parent);
    static void ChildExecuted(ParentTask& parent, int index, TaskStatus status);
    static TaskStatus Override(ParentTask& parent, TaskStatus last);
    static void ReportBadChild(const ParentTask& parent, int index);
    TaskStatus Run(Task& task);
    TaskStatus RunChildren(ParentTask& parent, TaskStatus last);
    // What the parents above `task` do once its run has returned `status`,
    // up to the root: the end of each parent's Run, as the walk down from
    // the root would have done it.
    TaskStatus Resume(Task& task, TaskStatus status);
    TaskStatus ChildFinished(ParentTask& parent, TaskStatus status);
    TaskStatus RunParallel(ParentTask& parent);
    void Start(Task& task);
    void Finish(Task& task, TaskStatus status);
    void AbortSubtree(Task& task);
    void Record(Task& conditional, TaskStatus status);
    bool Reevaluate();
    bool StillApplies(const Reevaluation& r, ParentTask*& abortFrom) const;
    void DropRecordsAfter(int order);
    void DropRecordsOf(const ParentTask& composite);

    // What a tick reads first.
    int64_t tick_ = 0;
    // The leaf that was left running at the end of the last tick, with no
    // parallel parent above it and nothing changed since: the next tick
    // goes straight to it, since the walk down to it would only pass
    // running parents that run their active child. Null when the walk must
    // start from the root.
    Task* resume_ = nullptr;
    // Its parent when it was left, only ever asked for ahead of a tick.
    const Task* resumeParent_ = nullptr;
    // Parallel parents being run (a leaf below one is never resumed from).
    int parallelDepth_ = 0;
    std::vector<Reevaluation> records_;
    std::unique_ptr<Task> root_;
    std::vector<Task*> tasks_;
    // The tasks told when the tree completes: all at first, then only those
    // that override OnBehaviorComplete.
    std::vector<Task*> completeListeners_;
};

}  // namespace loom::bt
