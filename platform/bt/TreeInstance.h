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
    TaskStatus Tick();
    // Ends every running task (OnEnd) and forgets the re-evaluations, so the
    // next Tick starts from the root.
    void Abort();
    void Pause(bool paused);
    void NotifyBehaviorComplete();
    void ForwardCollision(const physics::Collision2D& collision);
    void ForwardTrigger(physics::Collider2D* other);
    // Every task in tree order (tests, debugging).
    const std::vector<Task*>& tasks() const { return tasks_; }

private:
    struct Reevaluation {
        Task* conditional;
        ParentTask* composite;
        TaskStatus status;
    };

    // Points the parent at its child `index` (-1: none).
    static void SetActive(ParentTask& parent, int index);
    TaskStatus Run(Task& task);
    TaskStatus RunChildren(ParentTask& parent);
    TaskStatus RunParallel(ParentTask& parent);
    void Start(Task& task);
    void Finish(Task& task, TaskStatus status);
    void AbortSubtree(Task& task);
    void Record(Task& conditional, TaskStatus status);
    bool Reevaluate();
    bool StillApplies(const Reevaluation& r, ParentTask*& abortFrom) const;
    void DropRecordsAfter(int order);
    void DropRecordsOf(const ParentTask& composite);

    std::unique_ptr<Task> root_;
    std::vector<Task*> tasks_;
    // For each task (by order), its parent as a composite, or null: looked up
    // once, since a conditional's finish asks it every time.
    std::vector<Composite*> compositeParent_;
    std::vector<Reevaluation> records_;
    // The tasks told when the tree completes: all at first, then only those
    // that override OnBehaviorComplete.
    std::vector<Task*> completeListeners_;
    int64_t tick_ = 0;
};

}  // namespace loom::bt
