/*
 * Checks the status that behaviour trees finish with and the hooks they call, tick by tick. Most
 * tests build a tree from JSON with scripted leaves, enable it, tick the manager by hand and
 * compare the journal or executionStatus() with what each tick should give. Others change a
 * variable, pause or disable the component, or step the physics between ticks, to see which tasks
 * react. The last test uses no manager: it builds tasks straight from an asset and checks who may
 * outlive whom. The journal is shared by every tree in a test, so the order of enabling, clearing
 * and ticking matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include "BtTestSupport.h"

#include "platform/bt/Composites.h"
#include "platform/engine/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

using namespace bttest;

namespace {

using Execution = BtFixture;

std::string Leaf(const std::string& name, const std::string& script) {
    // Leaf("a", "RS") yields a Scripted task named a whose script property is RS. Both strings are
    // pasted in unescaped, so they must not contain quotes or backslashes.
    return R"({"task": "Scripted", "name": ")" + name + R"(", "properties": {"script": ")" + script +
           R"("}})";
}

// One row of the table: the root task as JSON and the tree status expected after each tick, the
// first entry being tick 1.
struct StatusCase {
    const char* what;
    std::string root;
    std::vector<TaskStatus> rootStatusPerTick;  // Inactive while still running
};

TEST_F(Execution, CompositesAndDecoratorsFinishWithTheRightStatusOverTicks) {
    // R here is the tree's status while its root has not finished, which is Inactive. The letter R
    // inside a script is something else: it makes a leaf return Running.
    const auto R = TaskStatus::Inactive, S = TaskStatus::Success, F = TaskStatus::Failure;
    // In the case about reaching every parent, a (RRS) runs through ticks 1 and 2 and succeeds in
    // tick 3, where b (RF) starts and keeps running. In tick 4 b fails, so the sequence fails, the
    // inverter turns that into success and the selector finishes without starting c. That gives R,
    // R, R, S.
    std::vector<StatusCase> cases = {
        {"sequence runs on while children succeed",
         R"({"task": "Sequence", "children": [)" + Leaf("a", "RS") + "," + Leaf("b", "S") + "]}",
         {R, S}},
        {"sequence stops at the first failure",
         R"({"task": "Sequence", "children": [)" + Leaf("a", "F") + "," + Leaf("b", "S") + "]}",
         {F}},
        {"selector stops at the first success",
         R"({"task": "Selector", "children": [)" + Leaf("a", "F") + "," + Leaf("b", "RRS") + "]}",
         {R, R, S}},
        {"selector fails when every child fails",
         R"({"task": "Selector", "children": [)" + Leaf("a", "F") + "," + Leaf("b", "F") + "]}",
         {F}},
        {"parallel succeeds when all have succeeded",
         R"({"task": "Parallel", "children": [)" + Leaf("a", "RS") + "," + Leaf("b", "RRS") + "]}",
         {R, R, S}},
        {"parallel fails at the first failure",
         R"({"task": "Parallel", "children": [)" + Leaf("a", "RF") + "," + Leaf("b", "R") + "]}",
         {R, F}},
        {"inverter", R"({"task": "Inverter", "children": [)" + Leaf("a", "RS") + "]}", {R, F}},
        {"repeater runs an instant child once per tick",
         R"({"task": "Repeater", "properties": {"count": 3}, "children": [)" + Leaf("a", "S") + "]}",
         {R, R, S}},
        {"repeater ends on failure",
         R"({"task": "Repeater", "properties": {"repeatForever": true, "endOnFailure": true}, "children": [)" +
             Leaf("a", "F") + "]}",
         {F}},
        {"until success", R"({"task": "UntilSuccess", "children": [)" + Leaf("a", "F") + "]}", {R, R, R, R}},
        // A leaf left running is resumed directly; its finish still has to
        // pass every parent above it on the way up.
        {"a resumed leaf's finish reaches every parent above it",
         R"({"task": "Selector", "children": [{"task": "Inverter", "children": [{"task": "Sequence", "children": [)" +
             Leaf("a", "RRS") + "," + Leaf("b", "RF") + "]}]}," + Leaf("c", "RS") + "]}",
         {R, R, R, S}},
        {"a repeater starts its resumed child again on the next tick",
         R"({"task": "Repeater", "properties": {"count": 2}, "children": [)" + Leaf("a", "RS") + "]}",
         {R, R, S}},
        {"until failure", R"({"task": "UntilFailure", "children": [)" + Leaf("a", "RF") + "]}", {R, S}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tree = MakeTree(R"({"root": )" + c.root + "}");
        tree->EnableBehavior();
        for (size_t i = 0; i < c.rootStatusPerTick.size(); ++i) {
            manager->Tick();
            EXPECT_EQ(tree->executionStatus(), c.rootStatusPerTick[i]) << "tick " << i + 1;
        }
        // All cases share one manager, so each tree is removed before the next is built. The
        // until-success tree, for one, is still unfinished after its last expected tick.
        Object::Destroy(tree->gameObject());
        engine.FlushDestroyed();
    }
}

TEST_F(Execution, HooksRunInOrderAndAbortedTasksEnd) {
    auto* tree = MakeTree(R"({"root": {"task": "Parallel", "children": [)" + Leaf("a", "RF") + "," +
                          Leaf("b", "R") + "]}}");
    tree->EnableBehavior();
    // Each leaf starts and updates in turn, a before b, within one tick. Entries from before the
    // tick are cleared by TickJournal.
    EXPECT_EQ(TickJournal(), (Steps{"a.start", "a.update", "b.start", "b.update"}));
    // a fails: the parallel aborts b, whose end hook runs.
    EXPECT_EQ(TickJournal(), (Steps{"a.update", "a.end", "b.end"}));
    EXPECT_FALSE(tree->isRunning());
}

// Selector [ Sequence(abortType) [ Alert?, chase ], patrol ].
std::string ChaseOrPatrol(const char* abortType, bool alert) {
    // Both leaves run the script R and never finish by themselves, so a switch between them can
    // only come from the flag. The flag is bound to the variable Alert, which lets a test flip the
    // condition from outside with SetVariableValue.
    return std::string(R"({"variables": [{"name": "Alert", "type": "Bool", "value": )") +
           (alert ? "true" : "false") +
           R"(}], "root": {"task": "Selector", "children": [
               {"task": "Sequence", "abortType": ")" +
           abortType + R"(", "children": [
                   {"task": "IsFlagSet", "properties": {"flag": {"variable": "Alert"}}}, )" +
           Leaf("chase", "R") + "]}, " + Leaf("patrol", "R") + "]}}";
}

TEST_F(Execution, LowerPriorityAbortInterruptsTheRunningBranch) {
    auto* tree = MakeTree(ChaseOrPatrol("LowerPriority", false));
    tree->EnableBehavior();
    // Alert is false, so the sequence fails at its conditional and the selector moves on to patrol
    // in the same tick.
    EXPECT_EQ(TickJournal(), (Steps{"patrol.start", "patrol.update"}));
    EXPECT_EQ(TickJournal(), (Steps{"patrol.update"}));
    ASSERT_TRUE(tree->SetVariableValue("Alert", true));
    // patrol.end is in the journal of this tick, which starts empty, so the switch happens during
    // the tick and not inside SetVariableValue. The old branch ends before the new one starts, and
    // chase gets its first update without waiting another tick.
    EXPECT_EQ(TickJournal(), (Steps{"patrol.end", "chase.start", "chase.update"}));
    EXPECT_EQ(TickJournal(), (Steps{"chase.update"}));
}

TEST_F(Execution, SelfAbortEndsTheCompositeWhenItsConditionTurns) {
    auto* tree = MakeTree(ChaseOrPatrol("Self", true));
    tree->EnableBehavior();
    EXPECT_EQ(TickJournal(), (Steps{"chase.start", "chase.update"}));
    tree->SetVariableValue("Alert", false);
    // The sequence fails at its conditional, so the selector falls through.
    EXPECT_EQ(TickJournal(), (Steps{"chase.end", "patrol.start", "patrol.update"}));
    // The second tree uses the same leaf names and the same journal, so the first one has to stop
    // before the second is checked.
    tree->DisableBehavior();
    // Without an abort type nothing is re-evaluated.
    auto* plain = MakeTree(ChaseOrPatrol("None", true));
    plain->EnableBehavior();
    // This tick only gets chase running; its entries are not checked.
    TickJournal();
    plain->SetVariableValue("Alert", false);
    EXPECT_EQ(TickJournal(), (Steps{"chase.update"}));
}

TEST_F(Execution, PausedTreeResumesWhereItStopped) {
    auto* tree = MakeTree(R"({"root": {"task": "Sequence", "children": [
        {"task": "Wait", "properties": {"duration": 1.0}}, )" +
                          Leaf("after", "S") + "]}}");
    tree->EnableBehavior();
    manager->Tick();           // the wait starts
    // Five frames of 0.1 s use up half of the one-second wait.
    engine.RunFrames(5, 0.1);  // manual mode: frames do not tick the tree
    manager->Tick();
    Journal().clear();
    tree->DisableBehavior(/*pause=*/true);
    EXPECT_TRUE(tree->isPaused());
    // The pause hook reaches the leaf although it has not started yet, since the wait before it is
    // still running.
    EXPECT_EQ(Journal(), (Steps{"after.pause"}));
    engine.RunFrames(50, 0.1);  // five seconds pass while paused
    EXPECT_EQ(TickJournal(), Steps{}) << "a paused tree is not ticked";
    // The resume hook is written here, before the tick, so TickJournal clears it and the next
    // check sees an empty list.
    tree->EnableBehavior();
    EXPECT_EQ(TickJournal(), Steps{}) << "the wait still has half a second to go";
    // Six frames bring the unpaused time to 0.5 + 0.6 = 1.1 s, past the one-second duration. Had
    // the five paused seconds counted, the wait would already have ended at the tick above.
    engine.RunFrames(6, 0.1);
    EXPECT_EQ(TickJournal(), (Steps{"after.start", "after.update", "after.end"}));
    EXPECT_EQ(tree->executionStatus(), TaskStatus::Success);
}

TEST_F(Execution, ComponentOptionsDecideStartPauseAndRestart) {
    const std::string json = R"({"variables": [{"name": "N", "type": "Int", "value": 7}],
                                 "root": )" +
                             Leaf("a", "RS") + "}";
    // startWhenEnabled starts at Start; disabling stops, re-enabling restarts.
    auto* tree = GameObject::Create("E", manager->scene())->AddComponent<BehaviorTree>();
    // The component is made by hand because MakeTree switches startWhenEnabled off, and that
    // option is what this part tests.
    tree->SetBehavior(Load(json));
    engine.RunFrames(1);
    EXPECT_TRUE(tree->isRunning());
    EXPECT_EQ(Journal(), (Steps{"a.awake"})) << "tasks awake when the behaviour starts";
    EXPECT_EQ(TickJournal(), (Steps{"a.start", "a.update"}));
    tree->SetEnabled(false);
    EXPECT_FALSE(tree->isRunning());
    tree->SetEnabled(true);
    // A new a.start shows that the run began again, which also puts the script RS back at its
    // first letter.
    EXPECT_EQ(TickJournal(), (Steps{"a.start", "a.update"}));

    // pauseWhenDisabled keeps the place.
    tree->SetPauseWhenDisabled(true);
    tree->SetEnabled(false);
    EXPECT_TRUE(tree->isPaused());
    Journal().clear();
    tree->SetEnabled(true);
    EXPECT_EQ(Journal(), (Steps{"a.resume"}));
    // No a.start this time: the leaf used up R before the pause, so its next update reads S and it
    // ends.
    EXPECT_EQ(TickJournal(), (Steps{"a.update", "a.end"}));
    EXPECT_FALSE(tree->isRunning()) << "a finished tree stops without restartWhenComplete";

    // restartWhenComplete with resetValuesOnRestart rebuilds with the asset's values.
    tree->SetRestartWhenComplete(true);
    tree->SetResetValuesOnRestart(true);
    tree->EnableBehavior();
    // Changes the variable away from the asset's 7, so that a reset can be told apart from a plain
    // restart.
    tree->SetVariableValue("N", 1);
    TickJournal();
    // The script RS completes in this second tick, and the tree counts as running again straight
    // away.
    TickJournal();
    EXPECT_TRUE(tree->isRunning());
    // The value set by the test is still there after completion. The rebuild comes with the next
    // tick, whose journal begins with a.awake, and only then is N back at 7.
    EXPECT_EQ(*tree->GetVariableValue<int>("N"), 1);
    EXPECT_EQ(TickJournal(), (Steps{"a.awake", "a.start", "a.update"}));
    EXPECT_EQ(*tree->GetVariableValue<int>("N"), 7);
}

TEST_F(Execution, ManagerTicksOnlyWhenToldInManualModeAndEveryFrameOtherwise) {
    auto* tree = MakeTree(R"({"root": )" + Leaf("a", "R") + "}");
    tree->EnableBehavior();
    Journal().clear();
    engine.RunFrames(3);
    EXPECT_TRUE(Journal().empty());
    manager->Tick();
    EXPECT_EQ(Journal(), (Steps{"a.start", "a.update"}));
    manager->SetUpdateMode(UpdateMode::EveryFrame);
    Journal().clear();
    engine.RunFrames(2);
    // Two frames give two updates and no a.start, because changing the mode leaves the running
    // leaf where it was.
    EXPECT_EQ(Journal(), (Steps{"a.update", "a.update"}));
}

// Told when the tree completes; calls a hook when it updates.
class Listener : public Action {
public:
    TaskStatus OnUpdate() override {
        // Calling an empty std::function throws, and listeners without a hook are used too, so it
        // is tested first.
        if (onUpdate) onUpdate();
        return TaskStatus::Success;
    }
    void OnBehaviorComplete() override { Journal().push_back(Label(*this) + ".complete"); }
    std::function<void()> onUpdate;
};

// Returns the first Listener among the tree's tasks, or null if it has none. The pointer belongs
// to the tree.
Listener* FindListener(BehaviorTree* tree) {
    for (bt::Task* t : tree->tasks()) {
        if (auto* l = dynamic_cast<Listener*>(t)) return l;
    }
    return nullptr;
}

// Only the tasks that override OnBehaviorComplete are told, and they are told
// at every completion; a tree that leaves the manager after its turn in a
// tick is not ticked again until it comes back, and then once per tick.
TEST_F(Execution, CompletionReachesListenersEveryTimeAndRemovedTreesStayOut) {
    // RegisterTestTasks does not cover this type, so it has to be registered before MakeTree loads
    // JSON that names it.
    TaskRegistry::Instance().Register<Listener>("Listener");
    const std::string listening = R"({"root": {"task": "Sequence", "children": [)" + Leaf("a", "S") +
                                  R"(, {"task": "Listener", "name": "l"}]}})";
    auto* tree = MakeTree(listening);
    tree->SetRestartWhenComplete(true);
    tree->EnableBehavior();
    for (int i = 0; i < 3; ++i) {
        // Listener journals nothing when it starts or updates, so l.complete is its only entry.
        // Scripted does not override OnBehaviorComplete, so there is no a.complete.
        EXPECT_EQ(TickJournal(), (Steps{"a.start", "a.update", "a.end", "l.complete"})) << "completion " << i;
    }
    tree->DisableBehavior(false);

    auto* early = MakeTree(R"({"root": )" + Leaf("b", "R") + "}");
    auto* late =
        MakeTree(R"({"root": {"task": "Sequence", "children": [{"task": "Listener", "name": "m"}, )" +
                 Leaf("c", "R") + "]}}");
    early->EnableBehavior();
    late->EnableBehavior();
    // early was enabled first and takes its turn first. The hook therefore disables it in the
    // middle of a tick, after b has updated, which is why b.end comes between b.update and c.start
    // below.
    FindListener(late)->onUpdate = [&] { early->SetEnabled(false); };
    EXPECT_EQ(TickJournal(), (Steps{"b.start", "b.update", "b.end", "c.start", "c.update"}));
    EXPECT_EQ(manager->runningCount(), 1);
    EXPECT_EQ(TickJournal(), (Steps{"c.update"}));
    early->SetEnabled(true);
    // MakeTree left startWhenEnabled off, so the test starts the behaviour itself.
    early->EnableBehavior();
    // Having left and come back, early now takes its turn after late, so b follows c.
    EXPECT_EQ(TickJournal(), (Steps{"c.update", "b.start", "b.update"}));
    EXPECT_EQ(manager->runningCount(), 2);
}

TEST_F(Execution, PhysicsContactsReachOnlyRunningTasks) {
    auto* tree = MakeTree(R"({"root": {"task": "Sequence", "children": [)" + Leaf("a", "S") + "," +
                          Leaf("b", "R") + "]}}");
    auto* body = tree->gameObject()->AddComponent<physics::Rigidbody2D>();
    tree->gameObject()->AddComponent<physics::CircleCollider2D>()->SetRadius(0.5f);
    auto* rock = GameObject::Create("Rock", manager->scene());
    // With the enemy at the origin, its circle reaches x = 0.5 and the rock's box begins at 0.8 -
    // 0.5 = 0.3, so the two overlap from the start.
    rock->transform()->SetPosition({0.8f, 0.0f, 0.0f});
    rock->AddComponent<physics::BoxCollider2D>()->SetSize({1.0f, 1.0f});
    auto* zone = GameObject::Create("Zone", manager->scene());
    zone->AddComponent<physics::CircleCollider2D>()->SetIsTrigger(true);
    tree->EnableBehavior();
    // After this tick a has finished and b is running, so b alone should hear about the contacts.
    manager->Tick();
    Journal().clear();
    body->SetVelocity({0.0f, 0.0f});
    physics::PhysicsWorld::ForScene(manager->scene())->Step(1.0f / 60.0f);
    // The order in which the two contacts are reported is not under test, so the entries are
    // sorted before comparing.
    std::sort(Journal().begin(), Journal().end());
    EXPECT_EQ(Journal(), (Steps{"b.enter:Zone", "b.hit:Rock"}));
}

// The tick calls a plain Sequence's hooks directly; a subclass must still
// get its own.
class JournalledSequence : public Sequence {
public:
    void OnStart() override {
        Journal().push_back("seq.start");
        // The overrides of OnStart and OnChildExecuted add a journal entry and then call Sequence,
        // which still does the work of moving through the children.
        Sequence::OnStart();
    }
    void OnChildExecuted(int index, TaskStatus status) override {
        Journal().push_back("seq.child" + std::to_string(index));
        Sequence::OnChildExecuted(index, status);
    }
    // Allows the first child only: the index is 0 before a and 1 after it, so b never starts. If
    // the tick used Sequence's own CanExecute, b would show up in the journal.
    bool CanExecute() const override { return CurrentChildIndex() < 1 && Sequence::CanExecute(); }
    void OnEnd() override { Journal().push_back("seq.end"); }
};

TEST_F(Execution, SubclassedStandardCompositesKeepTheirOwnHooks) {
    TaskRegistry::Instance().Register<JournalledSequence>("JournalledSequence");
    auto* tree = MakeTree(R"({"root": {"task": "JournalledSequence", "children": [)" + Leaf("a", "S") + "," +
                          Leaf("b", "S") + "]}}");
    tree->EnableBehavior();
    EXPECT_EQ(TickJournal(), (Steps{"seq.start", "a.start", "a.update", "a.end", "seq.child0", "seq.end"}));
    EXPECT_EQ(tree->executionStatus(), TaskStatus::Success);
}

TEST_F(Execution, BuiltTasksOutliveTheirBuildInAnyOrder) {
    auto asset = Load(R"({"root": {"task": "Sequence", "children": [)" + Leaf("a", "S") + "," +
                      Leaf("b", "S") + "]}}");
    // Declared before the two builds that are made with it, so it is destroyed after them.
    VariableSet variables = asset->CreateVariables();
    std::string error;
    auto one = asset->BuildTasks(variables, error);
    auto two = asset->BuildTasks(variables, error);
    ASSERT_TRUE(one && two) << error;
    // A heap task joins a tree built together, and a task of one build moves
    // to the other and outlives the rest of its own.
    TreeBuilder::AddChild(*one->AsParent(), std::make_unique<Scripted>());
    std::unique_ptr<loom::bt::Task> moved;
    {
        TaskArenaScope outer;
        auto early = std::make_unique<Scripted>();
        {
            TaskArenaScope inner;
            // Made under the inner scope but kept by a pointer outside both, so the task outlives
            // the two scopes.
            moved = std::make_unique<Scripted>();
        }
        // Frees a task of the outer scope after the inner scope has closed and while the outer one
        // is still open.
        early.reset();
    }
    TreeBuilder::AddChild(*two->AsParent(), std::move(moved));
    // Destroys the first build, heap child included, while the second build and the moved task
    // live on.
    one.reset();
    ASSERT_EQ(two->AsParent()->childCount(), 3);
    // The second build now holds a, b and the moved task. Reading b's name touches its memory
    // after the first build is gone.
    EXPECT_EQ(two->AsParent()->child(1)->friendlyName(), "b");
    two.reset();
}

}  // namespace
