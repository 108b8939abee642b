// The attack base under a small melee kind: the tree's names, the tuning
// values written once the tree's variables exist, the animation's pause of
// the walk, strikes on an exact tick, and buffs for the nearest target.

#include "EnemyTestKit.h"
#include "core/data/BuffDefinitions.h"
#include "enemies/attacks/CharacterAttack.h"
#include "enemies/attacks/CharacterAttackUtilities.h"

namespace Quillmoor::Enemies::testing {
namespace {

// A melee kind built the way every kind is: names in nested classes, the
// anticipation in ticks from its data, a strike when the stored tick comes.
class TestMeleeAttack final : public CharacterAttack {
public:
    LOOM_COMPONENT(TestMeleeAttack)
    struct ActionName {
        // Requests are compared with these constants by their full text, so "swing" is a different
        // name from "Swing".
        static constexpr const char* Swing = "Swing";
    };
    struct BoolName {
        static constexpr const char* HasSwung = "HasSwung";
    };
    struct StringName {
        static constexpr const char* Stance = "Stance";
    };

    void OnLateBeforeSpawned(Agents::AgentSpawnData&) override {
        // Noted before the data check, so the hook shows up in the log even for a definition
        // without attack data.
        Note("Attack.OnLateBeforeSpawned");
        const auto* data = AttackDataAs<Agents::SimpleMeleeAttackData>();
        // Without melee data nothing below is written: the anticipation stays 0 and the tree keeps
        // its own movement speed.
        if (!data) return;
        // Worked out once per spawn, so a test has to set the duration before it spawns. 0.25
        // seconds gives 15 ticks.
        _anticipationTicks = SecondsToTicks(data->AttackAnticipationDuration);
        Behavior()->Server_TrySetVariable(CommonVariables::MOVEMENT_SPEED, 2.5f);
        _network_attackTick = 0;
    }
    void OnFixedUpdate() override {
        // Authority is checked first, so a client does not strike even when it sees the stored
        // tick. CanAttack is not asked again here; it was asked when the request came.
        if (_hasStateAuthority && IsStrikeTick(_network_attackTick, runner()->tick())) Strike();
    }
    void Attack(std::string_view) override {
        // A refused request leaves the stored tick alone, so it neither starts a strike nor
        // cancels one that is waiting.
        if (!CanAttack()) return;
        // With no anticipation the strike happens inside this call and does not wait for a fixed
        // update to match the tick.
        if (_anticipationTicks < 1) {
            Strike();
            return;
        }
        // A request at tick 100 with 15 ticks of anticipation stores 115. There is one stored
        // tick, so a second accepted request before 115 replaces it and the first strike does not
        // come.
        _network_attackTick = runner()->tick() + _anticipationTicks;
    }
    void Server_InvokeAction(std::string_view actionName) override {
        if (actionName == ActionName::Swing) {
            Attack("");
            return;
        }
        // Reached by any name but Swing; it reports the name and strikes nothing.
        LogUnknownAction(actionName);
    }
    bool Server_CheckBool(std::string_view boolName) override {
        // Turns true with the first strike, not with the request, so it stays false during the
        // anticipation. Other names answer false.
        return boolName == BoolName::HasSwung && strikes > 0;
    }
    std::string Server_CheckString(std::string_view stringName) override {
        return stringName == StringName::Stance ? "Low" : "";
    }

    // Plain members, not networked: they count what this peer's own copy did, which lets a test
    // compare host and client.
    int strikes = 0;
    std::vector<int32_t> strikeTicks;
    int32_t _anticipationTicks = 0;
    loom::net::Networked<int32_t> _network_attackTick{this, "_network_attackTick"};

protected:
    // Makes missing attack data an error in the log, which the unarmed striker's test looks for.
    bool RequiresAttackData() const override { return true; }

private:
    void Strike() {
        ++strikes;
        strikeTicks.push_back(runner()->tick());
    }
};

// A target's buff list that takes buffs while it has room.
class TestBuffs final : public loom::Component, public Agents::ICharacterBuffController {
public:
    LOOM_COMPONENT(TestBuffs)
    int room = 1;
    // Ids of accepted buffs, oldest first, so back() is the latest one.
    std::vector<loom::Guid> added;
    void Network_TryRemoveBuffsOnDeath() override {}
    // Neither category check objects to a buff, which leaves room as the only reason to refuse
    // one.
    bool IsContainingAnUndesiredBuffCategory(const BuffData&) const override { return false; }
    bool IsContainingAnUndesiredBuffCategory(const std::vector<EBuffCategory>&) const override {
        return false;
    }
    bool Network_HasBuffInstance(const loom::Guid& id) const override {
        return std::find(added.begin(), added.end(), id) != added.end();
    }
    // Records nothing and uses no room; only the overload with an instance id does.
    void Network_TryAddBuff(const BuffData&) override {}
    bool Network_TryAddBuff(const BuffData&, loom::Guid& instanceGuid) override {
        // A refusal leaves instanceGuid as the caller passed it, so clearing it is up to the
        // caller.
        if (room < 1) return false;
        --room;
        instanceGuid = loom::Guid::NewGuid();
        added.push_back(instanceGuid);
        return true;
    }
    void Network_TryRemoveBuff(const BuffData&) override {}
    void Network_TryRemoveBuffs(const std::vector<const BuffData*>&) override {}
};

inline constexpr const char* kStriker = "EnemiesTest.Striker";
inline constexpr const char* kUnarmed = "EnemiesTest.Unarmed";
inline constexpr const char* kBuffable = "EnemiesTest.Buffable";

void RegisterAttackTemplates() {
    auto& registry = loom::TemplateRegistry::Instance();
    // The three templates are registered together, so finding the first stands for all of them.
    if (registry.Has(kStriker)) return;
    auto build = [](const Agents::CharacterData* data) {
        // Captures the pointer by value because build has returned long before a spawn runs this.
        // What it points to lives in the shared assets, so it outlasts the templates' use in a
        // test.
        return [data](loom::GameObject& root) {
            root.AddComponent<loom::net::NetworkObject>();
            root.AddComponent<loom::physics::Rigidbody2D>();
            root.AddComponent<loom::pathfinding::PathAgent>();
            root.AddComponent<loom::pathfinding::LocalAvoidance>();
            root.AddComponent<CharacterHealth>();
            root.AddComponent<CharacterMovement>();
            root.AddComponent<CharacterKnockback>();
            root.AddComponent<TestMeleeAttack>();
            root.AddComponent<loom::bt::BehaviorTree>()->SetBehavior(TestTree("Striker"));
            root.AddComponent<CharacterBehavior>();
            root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
                Agents::ShippedFaction(Agents::EDesignTimeFaction::Enemy));
            root.AddComponent<CharacterAgent>()->SetCharacterData(data);
        };
    };
    registry.Register(kStriker, build(&EnemyAssets::Shared().armed));
    registry.Register(kUnarmed, build(&EnemyAssets::Shared().data));
    // A bare target on the player's side: it can be found and buffed, but has no attack, tree or
    // movement, so it stays where it is spawned.
    registry.Register(kBuffable, [](loom::GameObject& root) {
        root.AddComponent<loom::net::NetworkObject>();
        root.AddComponent<CharacterHealth>();
        root.AddComponent<TestBuffs>();
        root.AddComponent<Agents::FactionMember>()->SetDesignTimeFaction(
            Agents::ShippedFaction(Agents::EDesignTimeFaction::Player));
        root.AddComponent<CharacterAgent>()->SetCharacterData(&EnemyAssets::Shared().data);
    });
}

struct AttackPeers : EnemyPeers {
    void SetUp() override {
        // Registered before the base SetUp, so the names are known by the time peers exist.
        RegisterAttackTemplates();
        EnemyPeers::SetUp();
    }
    CharacterAgent* SpawnStriker(const char* name = kStriker) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        // The note marks when the request's own delegate runs, to be compared with the attack's
        // note.
        request->WithOnBeforeSpawned(
            [](loom::net::NetworkRunner&, loom::net::NetworkObject&) { Note("Request.OnBeforeSpawned"); });
        CharacterAgent* agent = SpawnEnemy(request, name);
        // Lets the spawn settle for five frames before a test looks at either peer. A failed spawn
        // is returned as null, so tests assert on it.
        devices->RunFrames(5);
        return agent;
    }
    int32_t Tick() {
        auto in = devices->Enter(0);
        return peers[0].runner->tick();
    }
    void RunToTick(int32_t tick) {
        // Gives up after 600 frames, and returns at once when the tick has already passed.
        for (int guard = 0; guard < 600 && Tick() < tick; ++guard) devices->RunFrame();
    }
};

TEST_F(AttackPeers, TheKindWritesItsTreeValuesAfterTheTreeIsReadyAndAnswersOnlyItsOwnNames) {
    // Set before the spawn, which is when it is turned into ticks. The assets are shared between
    // tests, so a test that depends on the duration sets its own.
    EnemyAssets::Shared().melee.AttackAnticipationDuration = 0.0f;
    loom::ScopedLogCapture log;
    ASSERT_NE(SpawnStriker(), nullptr);
    const auto hooks = TakeLog(0);
    const auto late = std::find(hooks.begin(), hooks.end(), "Attack.OnLateBeforeSpawned");
    const auto request = std::find(hooks.begin(), hooks.end(), "Request.OnBeforeSpawned");
    ASSERT_NE(late, hooks.end());
    EXPECT_LT(late, request) << "the spawner's delegate runs last";
    At(0, [&] {
        auto* attack = On<TestMeleeAttack>(0);
        EXPECT_EQ(On<CharacterBehavior>(0)->Server_TryGetVariable<float>("MovementSpeed"), 2.5f)
            << "the behaviour's cache existed when the attack wrote";
        Agents::ICharacterAttack* found = nullptr;
        // From here the attack is used through the interface the agent gives out, and the concrete
        // pointer only reads the counters.
        ASSERT_TRUE(On<CharacterAgent>(0)->TryGetCharacterAttack(found));
        EXPECT_EQ(found, attack);
        EXPECT_FALSE(found->Server_CheckBool("HasSwung"));
        found->Server_InvokeAction("Swing");
        EXPECT_EQ(attack->strikes, 1) << "no anticipation strikes in the request's tick";
        EXPECT_TRUE(found->Server_CheckBool("HasSwung"));
        EXPECT_FALSE(found->Server_CheckBool("hasswung")) << "names are case-sensitive";
        EXPECT_EQ(found->Server_CheckString("Stance"), "Low");
        EXPECT_EQ(found->Server_CheckString("Posture"), "");
        // The wrong case must leave the count at 1 and end up in the log line checked below.
        found->Server_InvokeAction("swing");
        EXPECT_EQ(attack->strikes, 1);
    });
    EXPECT_TRUE(log->Contains("TestMeleeAttack.InvokeAction: Did not implement action 'swing'!"));
}

TEST_F(AttackPeers, AStrikeLandsOnTheExactTickAndNeverWhileKnockedBack) {
    EnemyAssets::Shared().melee.AttackAnticipationDuration = 0.25f;
    ASSERT_NE(SpawnStriker(), nullptr);
    // Read with no frame run before the request, so the request is made in this same tick.
    const int32_t asked = Tick();
    At(0, [&] {
        EXPECT_EQ(On<TestMeleeAttack>(0)->_anticipationTicks, 15) << "ceil(0.25 x 60)";
        On<TestMeleeAttack>(0)->Attack("");
    });
    // One tick short of the strike: asked at 100, this stops at 114 and the strike is due at 115.
    RunToTick(asked + 14);
    EXPECT_EQ(On<TestMeleeAttack>(0)->strikes, 0);
    // Runs well past the strike, so one that repeated would show up as a second entry.
    RunToTick(asked + 40);
    EXPECT_EQ(On<TestMeleeAttack>(0)->strikeTicks, (std::vector<int32_t>{asked + 15})) << "once, on equality";
    EXPECT_EQ(On<TestMeleeAttack>(1)->strikes, 0) << "the client only shows";

    At(0, [&] {
        // The knockback and the request share a tick, so the request meets an agent that is
        // already knocked back.
        On<CharacterKnockback>(0)->Network_Knockback(Agents::EKnockbackSource::Hostile, {4.0f, 0.0f, 0.0f},
                                                     0.2f, 0.5f);
        On<TestMeleeAttack>(0)->Attack("");
    });
    // Had the request been accepted, its strike would have come 15 ticks later, around asked + 55,
    // well inside this wait.
    RunToTick(asked + 80);
    EXPECT_EQ(On<TestMeleeAttack>(0)->strikes, 1) << "no attack while knocked back";

    struct Case {
        int32_t stored, now;
        bool strikes;
    };
    // A stored tick matches only when equal, so 5 is missed at 6. A negative one counts as tick 0:
    // -3 strikes at 0 but not at -3.
    for (const Case c : {Case{5, 5, true}, Case{5, 6, false}, Case{-3, 0, true}, Case{-3, -3, false}}) {
        EXPECT_EQ(CharacterAttack::IsStrikeTick(c.stored, c.now), c.strikes) << c.stored << " at " << c.now;
    }
}

TEST_F(AttackPeers, PauseMovementStopsTheWalkOnTheHostOnly) {
    ASSERT_NE(SpawnStriker(), nullptr);
    // The body needs a speed first, or the zero velocity checked below would prove nothing.
    At(0, [&] { On<loom::physics::Rigidbody2D>(0)->SetVelocity({1.0f, 0.0f}); });
    At(0, [&] { On<TestMeleeAttack>(0)->TriggerEvent("PauseMovement"); });
    At(0, [&] {
        EXPECT_FALSE(On<loom::pathfinding::PathAgent>(0)->canMove());
        EXPECT_EQ(On<loom::physics::Rigidbody2D>(0)->velocity(), (loom::Vector2{0.0f, 0.0f}));
        // Sent while paused, so an unknown event that released the walk would be caught.
        On<TestMeleeAttack>(0)->TriggerEvent("Jump");
        EXPECT_FALSE(On<loom::pathfinding::PathAgent>(0)->canMove()) << "other names do nothing";
        On<TestMeleeAttack>(0)->TriggerEvent("UnPauseMovement");
        EXPECT_TRUE(On<loom::pathfinding::PathAgent>(0)->canMove());
    });
    At(1, [&] {
        // A proxy's path agent is off for good; the flag shows whether the
        // event touched it.
        On<loom::pathfinding::PathAgent>(1)->SetCanMove(true);
        On<TestMeleeAttack>(1)->TriggerEvent("PauseMovement");
        EXPECT_TRUE(On<loom::pathfinding::PathAgent>(1)->canMove()) << "a client leaves the walk alone";
    });
}

TEST_F(AttackPeers, ADefinitionWithoutAttackDataIsReportedAndTheKindWritesNothing) {
    // Capturing starts before the spawn because the error is logged while spawning.
    loom::ScopedLogCapture log;
    ASSERT_NE(SpawnStriker(kUnarmed), nullptr);
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "TestMeleeAttack: e01 has no attack data!"));
    At(0, [&] {
        EXPECT_EQ(On<TestMeleeAttack>(0)->AttackData(), nullptr);
        // The other striker reads 2.5 here. This one keeps 0 because its late hook returned before
        // the write.
        EXPECT_EQ(On<CharacterBehavior>(0)->Server_TryGetVariable<float>("MovementSpeed"), 0.0f);
    });
}

TEST_F(AttackPeers, TheNearestTargetGetsTheBuffAndTiesGoToTheEarlierOne) {
    std::vector<CharacterAgent*> targets;
    // The order sets the indices used below: 0 is (3, 4), 1 is (-3, 4) and 2 is (1, 4). Squared
    // distances from the origin are 25, 25 and 17.
    for (float x : {3.0f, -3.0f, 1.0f}) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition({x, 4.0f, 0.0f});
        targets.push_back(SpawnEnemy(request, kBuffable));
        ASSERT_NE(targets.back(), nullptr);
    }
    devices->RunFrames(3);
    At(0, [&] {
        Agents::FindAgentCondition condition({0.0f, 0.0f, 0.0f});
        BuffData buff;
        // The pairs {0, 1} and {1, 0} show that list order settles a tie. With {0, 1, 2} and no
        // room at the nearest, nobody gets the buff: the next nearest is not tried. An empty list
        // has no winner either.
        struct Case {
            std::vector<size_t> list;
            int roomOfNearest;
            int winner;  // -1: none
        };
        // (3, 4) and (-3, 4) are equally near; (1, 4) is nearer than both.
        for (const Case& c :
             {Case{{0, 1}, 1, 0}, Case{{1, 0}, 1, 1}, Case{{0, 1, 2}, 0, -1}, Case{{}, 1, -1}}) {
            Agents::AgentList list;
            for (size_t i : c.list) list.emplace_back(targets[i]);
            // A winner has used up its one place, so room is given back before each case; the
            // nearest target's room is then set from the case.
            for (CharacterAgent* target : targets) target->GetComponent<TestBuffs>()->room = 1;
            targets[2]->GetComponent<TestBuffs>()->room = c.roomOfNearest;
            // Both outputs start out filled, so a failed call passes only if it clears them
            // itself.
            Agents::Agent* withBuff = targets[2];
            loom::Guid guid = loom::Guid::NewGuid();
            const bool added =
                CharacterAttackUtilities::TryAddBuffToNearestAgent(&list, &condition, &buff, withBuff, guid);
            EXPECT_EQ(added, c.winner >= 0) << c.list.size();
            if (c.winner < 0) {
                EXPECT_EQ(withBuff, nullptr);
                EXPECT_TRUE(guid.IsEmpty());
                continue;
            }
            EXPECT_EQ(withBuff, targets[c.winner]) << "the earlier of equals";
            // Compares the newest entry, which ties the returned id to the instance that this
            // target really took.
            EXPECT_EQ(targets[c.winner]->GetComponent<TestBuffs>()->added.back(), guid);
        }
    });
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
