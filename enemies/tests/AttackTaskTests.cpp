// The tree tasks that drive an attack, in a tree the host runs: named
// actions at a task's start and end, the attack once and on an interval,
// checks and waits on the attack's facts; none of it on the client.

#include "EnemyTestKit.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/tasks/AttackTasks.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Notes what the tree asked of it on this peer.
class NotingAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(NotingAttack)
    std::vector<std::string> calls;
    // Stays false until a test raises it, which is what holds the driven tree at its wait.
    bool ready = false;
    void Server_InvokeAction(std::string_view name) override { calls.push_back(std::string(name)); }
    void Attack(std::string_view name) override { calls.push_back("Attack " + std::string(name)); }
    // The two checks leave no entry in calls, so the lists the tests compare hold actions and
    // attacks only.
    bool Server_CheckBool(std::string_view name) override { return name == "Ready" && ready; }
    std::string Server_CheckString(std::string_view name) override { return name == "Stance" ? "Low" : ""; }
};

inline constexpr const char* kDriven = "EnemiesTest.Driven";
inline constexpr const char* kLooping = "EnemiesTest.Looping";
inline constexpr const char* kUnarmedTree = "EnemiesTest.UnarmedTree";
inline constexpr const char* kAnimated = "EnemiesTest.Animated";
inline constexpr const char* kHeld = "EnemiesTest.Held";

// Builds a tree around root, which must be one complete JSON task object, since it is pasted in as
// text. The tasks are registered first so that their names are known when the text is parsed.
// Every tree declares "Playing", though only the animated ones bind it.
std::shared_ptr<const loom::bt::TreeAsset> Tree(const std::string& name, const std::string& root) {
    BehaviorTree::RegisterEnemyTasks();
    auto load = loom::bt::TreeAsset::FromString(
        R"({"name": ")" + name + R"(", "variables": [{"name": "Playing", "type": "Bool"}], "root": )" + root +
        "}");
    EXPECT_TRUE(load) << load.error;
    return load.asset;
}

void RegisterDrivenTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The five templates are registered together, so finding the first one stands for all of them.
    if (registry.Has(kDriven)) return;
    // Returns the function that builds the object. It captures root and armed by value because it
    // runs at spawn time, long after this call has returned; the tree is parsed anew for each
    // object built.
    auto build = [](std::string root, bool armed) {
        return [root, armed](loom::GameObject& object) {
            object.AddComponent<loom::net::NetworkObject>();
            object.AddComponent<CharacterHealth>();
            if (armed) object.AddComponent<NotingAttack>();
            object.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(Tree("Driven", root));
            object.AddComponent<CharacterBehavior>();
            object.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            object.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
        };
    };
    // The tree must start with Ready down: the check for false comes before the wait for true, so
    // a flag raised too early fails the sequence before "Done". KeepRunning on the last action
    // keeps the tree from finishing.
    registry.Register(kDriven, build(R"({"task": "Sequence", "children": [
        {"task": "InvokeAction", "properties": {"OnStartAction": "Open", "OnEndAction": "Close"}},
        {"task": "TriggerCharacterAttack", "properties": {"AttackEventName": "Swing"}},
        {"task": "CheckForAttackString", "properties": {"TargetStringName": "Stance", "TargetValue": "Low"}},
        {"task": "CheckForAttackString", "properties": {"TargetStringName": "Mood", "TargetValue": ""}},
        {"task": "CheckForAttackBool", "properties": {"TargetBoolName": "Ready", "TargetValue": false}},
        {"task": "WaitForAttackBool", "properties": {"TargetBoolName": "Ready", "TargetValue": true}},
        {"task": "CheckForNetworkBool", "properties": {"TargetNetworkBool": "IsDead", "TargetValue": false}},
        {"task": "InvokeAction", "properties": {"OnStartAction": "Done", "KeepRunning": true}}]})",
                                     true));
    registry.Register(kLooping, build(R"({"task": "TriggerCharacterAttack",
        "properties": {"Loop": true, "AttackInterval": 1.0, "AttackEventName": "Tick"}})",
                                      true));
    // The phases run without an animator; "Playing" is true while they run.
    auto animated = [](const char* actionTime) {
        return std::string(
                   R"({"task": "Sequence", "children": [{"task": "CharacterPlayAnimation", "properties": {
            "IsPlayingAnimation": {"variable": "Playing"}, "AnticipationTime": 0.2, "ActionTime": )") +
               actionTime + R"(, "RecoverTime": 0.3, "ActionAnimatorBoolNames": ["Swinging"]}},
            {"task": "InvokeAction", "properties": {"OnStartAction": "Played"}}]})";
    };
    registry.Register(kAnimated, build(animated("0.5"), true));
    registry.Register(kHeld, build(animated("-1"), true));
    // Built without the attack component, so the first action already has nothing to call.
    registry.Register(kUnarmedTree, build(R"({"task": "Sequence", "children": [
        {"task": "InvokeAction", "properties": {"OnStartAction": "Open"}},
        {"task": "CheckForAttackBool", "properties": {"TargetBoolName": "Ready", "TargetValue": false}}]})",
                                          false));
}

struct AttackTaskPeers : EnemyPeers {
    void SetUp() override {
        // The templates have to exist before the base fixture brings up the peers that spawn from
        // them.
        RegisterDrivenTemplates();
        EnemyPeers::SetUp();
    }
    void SpawnAndStart(const char* name) {
        ASSERT_NE(SpawnEnemy(nullptr, name), nullptr);
        devices->RunFrames(3);
        // The tree is switched on by hand, on the host, once the spawn has had three frames to
        // settle.
        At(0, [&] { ASSERT_TRUE(On<CharacterBehavior>(0)->Server_TryToggleBehaviorTree(true)); });
    }
};

TEST_F(AttackTaskPeers, TheTreesTasksDriveTheAttackOnTheHostOnly) {
    SpawnAndStart(kDriven);
    devices->RunFrames(10);
    EXPECT_EQ(On<NotingAttack>(0)->calls, (std::vector<std::string>{"Open", "Close", "Attack Swing"}))
        << "start and end actions in one tick, then waiting for Ready";
    // Raising the flag releases the wait; the check on IsDead and the last action then run within
    // the next frames.
    At(0, [&] { On<NotingAttack>(0)->ready = true; });
    devices->RunFrames(5);
    EXPECT_EQ(On<NotingAttack>(0)->calls.back(), "Done");
    EXPECT_TRUE(On<NotingAttack>(1)->calls.empty()) << "no task runs on the client";
}

TEST_F(AttackTaskPeers, ALoopingAttackRepeatsOnItsInterval) {
    SpawnAndStart(kLooping);
    // At 60 frames a second, the attacks fall at about 0, 1 and 2 s, and the one due at 3 s lies
    // outside the window.
    devices->RunFrames(150);  // 2.5 s
    EXPECT_EQ(On<NotingAttack>(0)->calls,
              (std::vector<std::string>{"Attack Tick", "Attack Tick", "Attack Tick"}))
        << "at once, then about every second";
}

TEST_F(AttackTaskPeers, ACharacterWithoutAnAttackFailsItsAttackTasksWithTheirLines) {
    // The capture is opened before the spawn so that it also holds the lines of the tree's first
    // update.
    loom::ScopedLogCapture log;
    SpawnAndStart(kUnarmedTree);
    devices->RunFrames(3);
    EXPECT_TRUE(log->Contains("InvokeAction: CharacterAttack is not assigned.")) << "said at each update";
    // A sequence stops at its first failing child, so the check on Ready after the action is not
    // reached.
    EXPECT_FALSE(On<loom::bt::BehaviorTree>(0)->isRunning()) << "the sequence failed";
}

TEST_F(AttackTaskPeers, AnAttackAnimationRunsItsThreePhasesOrHoldsItsActionUntilEnded) {
    // Reads the tree's variable on the host, which is where the tree runs.
    auto playing = [&] {
        bool value = false;
        At(0, [&] { value = On<CharacterBehavior>(0)->Server_TryGetVariable<bool>("Playing"); });
        return value;
    };
    SpawnAndStart(kAnimated);
    // Half a second in, the 0.2 s of anticipation are over and the action phase runs until 0.7 s.
    devices->RunFrames(30);  // 0.5 s of 1.0
    EXPECT_TRUE(playing());
    EXPECT_TRUE(On<NotingAttack>(0)->calls.empty());
    // 66 frames in all, a little past the 1.0 s the three phases take, which leaves room for the
    // frames in which the task ends and "Played" follows.
    devices->RunFrames(36);  // 1.1 s
    EXPECT_EQ(On<NotingAttack>(0)->calls, std::vector<std::string>{"Played"});
    EXPECT_FALSE(playing());

    // From here On looks at the newly spawned character, whose call list starts empty; the
    // "Played" of the first one does not show up in it.
    SpawnAndStart(kHeld);
    // Two seconds, twice the full length of the timed animation, so a task that took -1 for a very
    // short action would have finished by now.
    devices->RunFrames(120);
    EXPECT_TRUE(playing()) << "a negative action time holds the action";
    EXPECT_TRUE(On<NotingAttack>(0)->calls.empty());
    // The tree is stopped from outside while the action is held, so the flag has to be cleared by
    // the task's ending and not by its last phase running out.
    At(0, [&] { On<loom::bt::BehaviorTree>(0)->DisableBehavior(); });
    EXPECT_FALSE(playing()) << "ending the task clears its flag";
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
