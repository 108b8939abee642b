// The lunges on the host: speed and duration from the time or the speed,
// one hit per agent per lunge, a damage read from a float variable cut
// toward zero, and the small bug's lunge turning its first contact into a
// face hug at the next update.

#include "AttackKindsKit.h"
#include "agents/AgentDirection.h"
#include "agents/AgentFSM.h"
#include "agents/player/PlayerAgent.h"
#include "enemies/attacks/SmallBugAttack.h"
#include "enemies/tasks/LungeTasks.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/Rigidbody2D.h"

namespace Quillmoor::Enemies::testing {
namespace {

inline constexpr const char* kTimedLunger = "EnemiesTest.TimedLunger";
inline constexpr const char* kPacedLunger = "EnemiesTest.PacedLunger";
inline constexpr const char* kHugLunger = "EnemiesTest.HugLunger";
inline constexpr const char* kLungedPlayer = "EnemiesTest.LungedPlayer";

// Wraps one lunge task in a tree that declares the variables the fixture writes and the task may
// bind to. Idle follows the lunge in the sequence, so a lunge that succeeds hands over to it.
std::shared_ptr<const loom::bt::TreeAsset> LungeTree(const std::string& name, const std::string& task) {
    auto load = loom::bt::TreeAsset::FromString(R"({"name": ")" + name + R"(", "variables": [
        {"name": "HP", "type": "Int"}, {"name": "MovementSpeed", "type": "Float"}, {"name": "IsHostile", "type": "Bool"},
        {"name": "TargetAgents", "type": "AgentList"}, {"name": "LungeDamage", "type": "Float"},
        {"name": "Hit", "type": "Bool"}],
        "root": {"task": "Sequence", "children": [)" +
                                                task + R"(, {"task": "Idle"}]}})");
    EXPECT_TRUE(load) << load.error;
    return load.asset;
}

void RegisterLungers() {
    BehaviorTree::RegisterEnemyTasks();
    auto& registry = loom::TemplateRegistry::Instance();
    if (registry.Has(kTimedLunger)) return;
    // Returns the function that fills a spawned object. It captures the task text by value because
    // it runs at each spawn, long after this function has returned.
    auto build = [](const char* name, std::string task, bool bug) {
        return [name, task, bug](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
            // Without gravity the body's velocity is the lunge's alone, which the speed and
            // direction checks rely on.
            body->SetGravityScale(0.0f);
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterMovement>();
            // Only the bug gets an attack component with the hug buff, and the character data that
            // goes with it; the two plain lungers share the ordinary enemy's data.
            if (bug) {
                auto* attack = root.AddComponent<SmallBugAttack>();
                attack->_faceHugBuffData = &KindAssets::Shared().hugBuff;
            }
            root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(LungeTree(name, task));
            root.AddComponent<CharacterBehavior>();
            root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            root.AddComponent<CharacterAgent>()->SetCharacterData(bug ? &KindAssets::Shared().smallBugData
                                                                      : &EnemyAssets::Shared().data);
        };
    };
    registry.Register(kLungedPlayer, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        auto* body = root.AddComponent<loom::physics::Rigidbody2D>();
        body->SetGravityScale(0.0f);
        // The collider hangs on a child named Body because the knockback test looks it up by that
        // name.
        loom::GameObject::Create("Body", &root)
            ->AddComponent<loom::physics::CircleCollider2D>()
            ->SetIsTrigger(true);
        root.AddComponent<loom::net::NetworkRigidbody2D>();
        auto* direction = root.AddComponent<Agents::AgentDirection>();
        auto* fsm = root.AddComponent<Agents::AgentFSM>();
        auto* agent = root.AddComponent<Agents::PlayerAgent>();
        // Agent and state machine need each other, so both directions are set, along with the
        // facing, before movement is enabled.
        agent->SetAgentFSM(fsm);
        fsm->SetAgent(agent);
        fsm->SetAgentDirection(direction);
        agent->EnableMovement(body);
    });
    // The destination lies 5 units from the origin (4, 3), yet the distance given is 4. The speed
    // comes from the given distance, 4 / 0.5 = 8, and the destination supplies only the direction.
    registry.Register(kTimedLunger, build("TimedLunger", R"({"task": "Lunge", "properties": {
        "LungeDestination": [4, 3, 2], "LungeTime": 0.5, "LungeDistance": 4, "LungeDamage": {"variable": "LungeDamage"},
        "HasHitTarget": {"variable": "Hit"}, "LungedKnockbackForce": 3}})",
                                          false));
    // With time and distance both at -1, the distance is the way to the destination, 10 units for
    // (6, 8), and the duration is 10 / 5 = 2 s.
    registry.Register(kPacedLunger, build("PacedLunger", R"({"task": "Lunge", "properties": {
        "LungeDestination": [6, 8, 2], "LungeTime": -1, "LungeSpeed": 5, "LungeDistance": -1, "LungeDamage": 2}})",
                                          false));
    registry.Register(kHugLunger, build("HugLunger", R"({"task": "SmallBug_Lunge", "properties": {
        "LungeDestination": [3, 0, 2], "LungeTime": 1, "LungeDistance": 3, "LungeDamage": 4, "CanFaceHug": true,
        "TargetBoolName": "CanFaceHug", "TargetValue": true, "FaceHugAction": "FaceHug"}})",
                                        true));
}

// Starts a host and a client with a victim at x = 3. The lunger templates have no collider, so
// contacts do not come from the physics: the tests deliver them through Touch, at a frame of their
// choosing.
struct LungePeers : KindPeers {
    void SetUp() override {
        // The anticipation is set to zero in the shared data before anything spawns, as the hug
        // test allows only three frames between contact and buff.
        KindAssets::Shared().smallBug.BasicMeleeAnticipationDuration = 0.0f;
        RegisterLungers();
        KindPeers::SetUp();
        victim = Place(kVictim, 3.0f);
    }
    // Spawns the lunger, sets its float damage, starts its tree.
    void Start(const char* name) {
        // Damage and target are written while the tree is still off, so the lunge finds them when
        // it starts. The single frame at the end lets the tree run once, after which the velocity
        // can be read.
        lunger = Place(name, 0.0f);
        At(0, [&] {
            auto* behavior = Of<CharacterBehavior>(0, lunger);
            behavior->Server_TrySetVariable("LungeDamage", 7.9f);
            behavior->Server_TrySetVariable(
                "TargetAgents",
                Agents::AgentList{loom::Handle<Agents::Agent>(Of<CharacterAgent>(0, victim))});
            ASSERT_TRUE(behavior->Server_TryToggleBehaviorTree(true));
        });
        devices->RunFrames(1);
    }
    loom::Vector2 Velocity() {
        loom::Vector2 v;
        At(0, [&] { v = Of<loom::physics::Rigidbody2D>(0, lunger)->velocity(); });
        return v;
    }
    // A lunge that ends stops the body.
    bool Done() {
        // A body that has not started yet also counts as done, so a test has to see the lunge
        // moving before a true result means that it ended.
        const loom::Vector2 v = Velocity();
        return std::fabs(v.x) < 1e-4f && std::fabs(v.y) < 1e-4f;
    }
    // Calls the tree's contact handlers directly with the victim's Body collider, as a trigger or
    // as a solid collision. The callers depend on the difference: the timed lunge is given
    // triggers, the paced and the hugging one collisions.
    void Touch(bool asTrigger) {
        At(0, [&] {
            auto* collider = Of<CharacterAgent>(0, victim)
                                 ->transform()
                                 ->Find("Body")
                                 ->GetComponent<loom::physics::CircleCollider2D>();
            auto* tree = Of<loom::bt::BehaviorTree>(0, lunger);
            if (asTrigger) {
                tree->OnTriggerEnter2D(collider);
            } else {
                loom::physics::Collision2D collision;
                collision.otherCollider = collider;
                tree->OnCollisionEnter2D(collision);
            }
        });
    }
    loom::net::NetworkId victim{}, lunger{};
};

TEST_F(LungePeers, ATimedLungeRunsAtDistanceOverTimeAndHitsEachAgentOnce) {
    Start(kTimedLunger);
    const loom::Vector2 v = Velocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 8.0f, 1e-3f) << "4 units in 0.5 s";
    EXPECT_NEAR(v.x / v.y, 4.0f / 3.0f, 1e-3f) << "straight at the destination";
    // Two contacts with the same agent in one lunge: 120 - 7 = 113. Counting both would leave 106,
    // and rounding 7.9 up would leave 112.
    Touch(true);
    Touch(true);
    EXPECT_EQ(HP(victim), 113) << "7.9 read as 7, dealt once";
    At(0, [&] { EXPECT_TRUE(Of<CharacterBehavior>(0, lunger)->Server_TryGetVariable<bool>("Hit")); });
    // With the frame spent in Start this makes 26 frames, about 0.43 s, and the lunge still runs;
    // ten more make 36 frames, 0.6 s, past its end at 0.5 s.
    devices->RunFrames(25);
    EXPECT_FALSE(Done());
    devices->RunFrames(10);
    EXPECT_TRUE(Done()) << "over after half a second";
}

TEST_F(LungePeers, APlayerTouchedByTheLungeIsKnockedBackAwayFromIt) {
    Start(kTimedLunger);
    loom::net::NetworkId player{};
    At(0, [&] {
        auto* object = peers[0].runner->Spawn(kLungedPlayer, {0.0f, 2.0f, 2.0f});
        ASSERT_NE(object, nullptr);
        player = object->id();
    });
    devices->RunFrames(2);
    loom::Vector2 away;
    At(0, [&] {
        auto* agent = Of<Agents::PlayerAgent>(0, player);
        // The lunger has been flying since Start, so the direction is measured at the moment of
        // contact and not from the spawn points.
        const loom::Vector3 from = Of<CharacterAgent>(0, lunger)->transform()->position();
        const loom::Vector3 to = agent->transform()->position();
        away = {to.x - from.x, to.y - from.y};
        auto* collider = agent->transform()->Find("Body")->GetComponent<loom::physics::CircleCollider2D>();
        Of<loom::bt::BehaviorTree>(0, lunger)->OnTriggerEnter2D(collider);
        ASSERT_NE(agent->PlayerKnockback(), nullptr);
        EXPECT_TRUE(agent->PlayerKnockback()->IsInKnockbackState());
        EXPECT_TRUE(Of<CharacterBehavior>(0, lunger)->Server_TryGetVariable<bool>("Hit"));
    });
    // The knockback state is on at once, but the body's velocity is read only after the next
    // update has applied it.
    devices->RunFrames(1);
    At(0, [&] {
        const loom::Vector2 push = Of<loom::physics::Rigidbody2D>(0, player)->velocity();
        // The dot product tells away from towards, and the cross product below tells whether the
        // push is on the line; either alone would let a wrong direction through.
        EXPECT_GT(push.x * away.x + push.y * away.y, 0.0f) << "pushed away from the lunger";
        EXPECT_NEAR(push.x * away.y - push.y * away.x, 0.0f, 1e-3f) << "along the line between them";
    });
}

TEST_F(LungePeers, APacedLungeTakesDistanceOverSpeedAndStopsAtALateWallOnly) {
    Start(kPacedLunger);
    const loom::Vector2 v = Velocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 5.0f, 1e-3f);
    // This contact comes one frame into the lunge. The first quarter of 2 s lasts 30 frames, so it
    // is ignored, while the contact after 41 frames counts. The full lunge would take 120 frames,
    // so the stop seen at the end is the wall's doing and not the time's.
    Touch(false);
    devices->RunFrames(20);
    EXPECT_FALSE(Done()) << "a wall in the first quarter of its 2 s does not count";
    devices->RunFrames(20);
    Touch(false);
    devices->RunFrames(2);
    EXPECT_TRUE(Done()) << "a later wall ends it at the next update";
}

TEST_F(LungePeers, TheSmallBugsFirstContactBecomesAFaceHugWithoutDamage) {
    Start(kHugLunger);
    // Shows that the bug was moving, so that the standstill after the contact means something.
    EXPECT_FALSE(Done());
    Touch(false);
    devices->RunFrames(3);
    EXPECT_TRUE(Done()) << "stopped at the contact";
    // The lunge's own damage of 4 would leave 116; the full 120 shows that the hug took its place.
    EXPECT_EQ(HP(victim), 120);
    EXPECT_TRUE(HasBuff(victim, KindAssets::Shared().hugBuff));
    At(0, [&] { EXPECT_TRUE(Of<SmallBugAttack>(0, lunger)->Server_CheckBool("IsFaceHugging")); });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
