// The small models of agents, each against its table: the faction matrix,
// the multiplier slots, the aim and look direction, the path markers, the
// target searches, spawn requests, the character animator and the legacy
// generator's placement.

#include <cmath>

#include "AgentTestKit.h"
#include "agents/AgentMultiplierService.h"
#include "agents/AgentPathIndicator.h"
#include "agents/CharacterBehaviorUtilities.h"
#include "agents/CharacterEvents.h"
#include "agents/DEPRECATED_EnemyGenerator.h"
#include "core/services/ObjectCache.h"
#include "core/services/ObjectPool.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"

namespace Quillmoor::Agents::testing {
namespace {

using loom::net::GameMode;
using R = ERelationship;

// One single-player device, entered for the whole test.
struct AgentModels : DevicesFixture {
    void SetUp() override {
        StartPeers({GameMode::Single});
        in.emplace(devices->engine(0));
    }
    void TearDown() override { in.reset(); }
    // The engine is left while the device runs and entered again afterwards. At the default step,
    // 60 frames make one second.
    void Frames(int n, double dt = 1.0 / 60.0) {
        in.reset();
        devices->RunFrames(n, dt);
        in.emplace(devices->engine(0));
    }
    // Answers null when the spawn fails, instead of reaching into a missing object.
    CharacterAgent* Character(const char* name, loom::Vector3 at) {
        auto* object = peers[0].runner->Spawn(name, at);
        return object ? object->GetComponent<CharacterAgent>() : nullptr;
    }
    std::optional<loom::Engine::Scope> in;
};

// Each registration gives the relationship within the faction and the default towards others. The
// default fills the new faction's row and column, so the faction registered later decides for each
// pair.
TEST(Factions, LaterRegistrationsSetTheirRowAndColumnToTheirExternalDefault) {
    FactionManager manager;
    // Called by hand because this manager is a plain local object with no engine around it to do
    // so.
    manager.OnEarlyInitialize();
    Faction* player = manager.RegisterFaction("Player", R::Friendly, R::Neutral);
    // Player was registered with Neutral towards others, but Enemy comes later with Hostile, so
    // both Player to Enemy and Enemy to Player become Hostile.
    Faction* enemy = manager.RegisterFaction("Enemy", R::Friendly, R::Hostile);
    struct Cell {
        Faction* from;
        Faction* to;
        R expected;
    };
    for (const Cell& c : {Cell{player, player, R::Friendly}, Cell{player, enemy, R::Hostile},
                          Cell{enemy, player, R::Hostile}, Cell{enemy, enemy, R::Friendly}}) {
        EXPECT_EQ(manager.GetRelationship(c.from, c.to), c.expected)
            << c.from->FactionName() << "->" << c.to->FactionName();
    }
    // Adds a third row and column, which are Neutral except for the ghost's own cell. The Hostile
    // cells between player and enemy must come through unchanged.
    Faction* ghost = manager.RegisterFaction("FriendlyGhost", R::Friendly, R::Neutral);
    for (const Cell& c :
         {Cell{player, enemy, R::Hostile}, Cell{enemy, player, R::Hostile}, Cell{ghost, player, R::Neutral},
          Cell{player, ghost, R::Neutral}, Cell{ghost, enemy, R::Neutral}, Cell{enemy, ghost, R::Neutral},
          Cell{ghost, ghost, R::Friendly}}) {
        EXPECT_EQ(manager.GetRelationship(c.from, c.to), c.expected)
            << c.from->FactionName() << "->" << c.to->FactionName();
    }
    manager.SetRelationship(player, enemy, R::Neutral);
    EXPECT_EQ(manager.GetRelationship(player, enemy), R::Neutral);
    EXPECT_EQ(manager.GetRelationship(enemy, player), R::Hostile) << "one cell only";
    EXPECT_EQ(manager.GetFaction(std::string_view("Enemy")), enemy);
}

TEST_F(AgentModels, TheShippedFactionsDecideWhoIsFriendAndFoe) {
    // The two flags are not opposites: an obstacle is neutral, so both are false.
    struct Case {
        EDesignTimeFaction faction;
        bool friendly;
        bool hostile;
    };
    for (const Case& c :
         {Case{EDesignTimeFaction::Player, true, false}, Case{EDesignTimeFaction::Enemy, false, true},
          Case{EDesignTimeFaction::Obstacle, false, false},
          Case{EDesignTimeFaction::FriendlyNPCs, true, false},
          Case{EDesignTimeFaction::FriendlyGhost, true, false}}) {
        auto* member = loom::GameObject::Create("Member")->AddComponent<FactionMember>();
        member->SetDesignTimeFaction(ShippedFaction(c.faction));
        EXPECT_EQ(member->IsFriendlyToPlayers(), c.friendly) << ToString(c.faction);
        EXPECT_EQ(member->IsHostileToPlayers(), c.hostile) << ToString(c.faction);
    }
    // An explicit Player -> Enemy relationship leaves the enemy hostile: it
    // reads [Enemy, Player].
    FactionManager* manager = FactionManager::Instance();
    ASSERT_NE(manager, nullptr);
    Faction* player = manager->GetFaction(EDesignTimeFaction::Player);
    Faction* enemy = manager->GetFaction(EDesignTimeFaction::Enemy);
    manager->SetRelationship(player, enemy, R::Neutral);
    auto* member = loom::GameObject::Create("Member")->AddComponent<FactionMember>();
    member->SetDesignTimeFaction(ShippedFaction(EDesignTimeFaction::Enemy));
    EXPECT_TRUE(member->IsHostileToPlayers());

    // Hostile in one direction only still counts as an enemy to despawn.
    manager->SetRelationship(player, enemy, R::Hostile);
    manager->SetRelationship(enemy, player, R::Neutral);
    // The spawner is reached through the network global, so that object has to exist first.
    Spawn(0, kGlobal);
    auto* spawner = Networking::NetworkGlobal::CharacterSpawner();
    ASSERT_NE(spawner->SpawnCharacter(kCharacter, nullptr), nullptr);
    spawner->Network_DespawnAllEnemies();
    EXPECT_TRUE(spawner->Local_GetAllCharacterAgents().empty());
    loom::ScopedLogCapture log;
    EXPECT_EQ(manager->GetFaction(std::string_view("Nobody")), nullptr);
    EXPECT_TRUE(
        log->Contains("FactionManager.GetFaction: Faction 'Nobody' not registered! Returning null..."));
}

// The total is the product of four slots. A reduction goes to the largest slot and an increase to
// the smallest, the first one on a tie, which keeps the slots from drifting far apart. Removing an
// effect divides a slot by its factor.
TEST_F(AgentModels, MultipliersSpreadOverFourSlots) {
    loom::TemplateRegistry::Instance().Register("AgentsTest.Multiplier", [](loom::GameObject& r) {
        r.AddComponent<loom::net::NetworkObject>();
        r.AddComponent<AgentMultiplierService>();
    });
    auto* service = peers[0].runner->Spawn("AgentsTest.Multiplier")->GetComponent<AgentMultiplierService>();
    // The template is needed for the one spawn only. Removing it at once keeps the shared registry
    // as it was for other tests.
    loom::TemplateRegistry::Instance().Remove("AgentsTest.Multiplier");
    using Slots = std::array<float, 4>;
    auto slots = [service] {
        return Slots{service->Slot(0), service->Slot(1), service->Slot(2), service->Slot(3)};
    };
    // One call on the service and what must hold after it: apply chooses between applying and
    // removing, then come the four slots and their product.
    struct Step {
        bool apply;
        float factor;
        Slots expected;
        float total;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // Removing 0.5 doubles a slot, so it picks the smallest: {0.5, 0.5, 1, 1} becomes {1, 0.5, 1,
    // 1}. Removing 2 halves one, so it picks the largest. In the last sequence four reductions
    // fill the slots, and the fifth takes the first from 0.1 to 0.01.
    const Sequence sequences[] = {
        {"reductions and their removal",
         {{true, 0.5f, {0.5f, 1, 1, 1}, 0.5f},
          {true, 0.5f, {0.5f, 0.5f, 1, 1}, 0.25f},
          {false, 0.5f, {1, 0.5f, 1, 1}, 0.5f},
          {false, 0.5f, {1, 1, 1, 1}, 1.0f}}},
        {"an increase goes to the smallest",
         {{true, 0.5f, {0.5f, 1, 1, 1}, 0.5f}, {true, 1.2f, {0.6f, 1, 1, 1}, 0.6f}}},
        {"removing an increase never applied", {{false, 2.0f, {0.5f, 1, 1, 1}, 0.5f}}},
        {"five reductions",
         {{true, 0.1f, {0.1f, 1, 1, 1}, 0.1f},
          {true, 0.1f, {0.1f, 0.1f, 1, 1}, 0.01f},
          {true, 0.1f, {0.1f, 0.1f, 0.1f, 1}, 0.001f},
          {true, 0.1f, {0.1f, 0.1f, 0.1f, 0.1f}, 0.0001f},
          {true, 0.1f, {0.01f, 0.1f, 0.1f, 0.1f}, 0.00001f}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Sets the four slots back to 1, so that each sequence starts from a total of 1.
        service->Network_InitializeMultipliers();
        EXPECT_EQ(service->Network_GetTotalMultiplier(), 1.0f);
        for (const Step& step : sequence.steps) {
            if (step.apply) {
                service->Network_ApplyMultiplicativeEffect(step.factor);
            } else {
                service->Network_RemoveMultiplicativeEffect(step.factor);
            }
            const Slots got = slots();
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], step.expected[i], 1e-6f) << "slot " << i;
            // The tolerance scales with the expected total. At 0.00001 a fixed 1e-6 would let an
            // error of ten per cent pass.
            EXPECT_NEAR(service->Network_GetTotalMultiplier(), step.total, step.total * 1e-4f);
        }
    }
    loom::ScopedLogCapture log;
    service->Network_InitializeMultipliers();
    service->Network_RemoveMultiplicativeEffect(0.0f);
    EXPECT_EQ(slots(), (Slots{1, 1, 1, 1}));
    EXPECT_TRUE(log->Contains(
        "AgentMultiplierService.RemoveEffect: valueToDivde is zero! Unable to divide by zero! Ignoring..."));
    // Below the floor: the slot is raised to it first.
    for (int i = 0; i < 4; ++i) service->Network_ApplyMultiplicativeEffect(0.001f);
    service->Network_ApplyMultiplicativeEffect(0.5f);
    // The minimum is applied to the slot before the factor, not to the product, so the slot ends
    // at half the minimum.
    EXPECT_NEAR(service->Slot(0), AgentMultiplierService::MINIMUM_FLOAT_VALUE * 0.5f, 1e-9f);
    EXPECT_TRUE(log->Contains("ApplyEffect: Multiplier"));
}

// Aim and look are kept apart: the aim stores the vector as given, the look its normalized form,
// and a freeze holds back the look alone.
TEST_F(AgentModels, TheLookDirectionFollowsTheAimUnlessFrozen) {
    auto* direction = loom::GameObject::Create("Direction")->AddComponent<AgentDirection>();
    EXPECT_EQ(direction->LocalNetwork_LookDirection_Normalized(), (loom::Vector2{-1.0f, 0.0f}))
        << "facing left at first";
    // The vector (3, 4) has length 5, which gives the look (0.6, 0.8). The zero vector that
    // follows has no direction to normalize and must leave both values alone.
    direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection({3.0f, 4.0f});
    direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection({0.0f, 0.0f});
    EXPECT_EQ(direction->LocalNetwork_AimDirection_Unnormalized(), (loom::Vector2{3.0f, 4.0f}))
        << "a zero aim keeps the last";
    EXPECT_NEAR(direction->LocalNetwork_LookDirection_Normalized().x, 0.6f, 1e-6f);
    EXPECT_NEAR(direction->LocalNetwork_LookDirection_Normalized().y, 0.8f, 1e-6f);
    bool frozen = true;
    // A source is a callback that is asked whether it freezes the look, registered under a key
    // that can be taken once.
    direction->Network_TryAddFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem,
                                                   [&frozen] { return frozen; });
    direction->LocalNetwork_UpdateAimDirectionAndTryUpdateLookDirection({0.0f, -2.0f});
    EXPECT_EQ(direction->LocalNetwork_AimDirection_Unnormalized(), (loom::Vector2{0.0f, -2.0f}));
    EXPECT_NEAR(direction->LocalNetwork_LookDirection_Normalized().y, 0.8f, 1e-6f)
        << "frozen: the look stays";
    loom::ScopedLogCapture log;
    // The second callback answers false. Had it replaced the first, the direction would no longer
    // be frozen at the check below.
    direction->Network_TryAddFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem, [] { return false; });
    EXPECT_TRUE(
        log->Contains("AgentDirection.Network_TryAddFreezeDirectionSource: source IsUsingItem already "
                      "exists! Ignoring..."));
    EXPECT_TRUE(direction->Network_IsDirectionFrozen()) << "the first callback stays";
    direction->Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem);
    // The first removal ends the freeze; this second one finds no such source and only logs.
    direction->Network_TryRemoveFreezeDirectionSource(EFreezeDirectionSource::IsUsingItem);
    EXPECT_TRUE(log->Contains("source IsUsingItem does not exist! Ignoring..."));
    EXPECT_FALSE(direction->Network_IsDirectionFrozen());
    direction->LocalNetwork_UpdateTelegraphPosition({0.0f, 0.0f});
    // Reads (-1, 0), which is neither the current aim of (0, -2) nor the current look of (0.6,
    // 0.8).
    EXPECT_EQ(direction->LocalNetwork_TelegraphPosition(), (loom::Vector2{-1.0f, 0.0f}));
}

// A marker of the HUD's kind.
class TestMarker final : public loom::Component, public IPathIndicator {
public:
    AgentPathIndicator* owner = nullptr;
    bool discarded = false;
    void Init(AgentPathIndicator* o, Common::PooledObject*) override { owner = o; }
    // Only notes the call and leaves the object alone, so the test can still read the marker
    // afterwards.
    void Discard() override { discarded = true; }
};

// A marker is placed at each even index except the path's last point. It is turned along the way
// to the next point, and its child is shifted up and down in turn.
TEST_F(AgentModels, PathMarkersSitOnEverySecondPointButTheLast) {
    loom::TemplateRegistry::Instance().Register("AgentsTest.Marker", [](loom::GameObject& r) {
        // The marker component sits on a child, so the small offset shows in the child's local
        // position while place and rotation belong to the parent.
        loom::GameObject::Create("Arrow", &r)->AddComponent<TestMarker>();
    });
    auto* object = loom::GameObject::Create("Guide");
    auto* pool = object->AddComponent<Common::ObjectPool>();
    pool->pooledPrefab = "AgentsTest.Marker";
    auto* indicator = object->AddComponent<AgentPathIndicator>();
    indicator->SetObjectPool(pool);
    // A zigzag of points (0, 0), (1, 1), (2, 0) and so on, which makes the first leg rise at 45
    // degrees.
    auto path = [](int n) {
        std::vector<loom::Vector3> points;
        for (int i = 0; i < n; ++i)
            points.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
        return points;
    };
    // Six points give markers at 0, 2 and 4. Five give only 0 and 2, since 4 is the last point. A
    // single point is its own last and gives none.
    for (auto [points, markers] : {std::pair{6, 3}, std::pair{5, 2}, std::pair{1, 0}, std::pair{2, 1}}) {
        indicator->HidePath();
        indicator->OnPathComplete(path(points));
        EXPECT_EQ(indicator->IndicatorCount(), static_cast<size_t>(markers)) << points << " points";
    }
    indicator->HidePath();
    indicator->OnPathComplete(path(10));  // markers at 0, 2, 4, 6, 8
    ASSERT_EQ(indicator->IndicatorCount(), 5u);
    auto* first = dynamic_cast<TestMarker*>(indicator->IndicatorAt(0));
    auto* second = dynamic_cast<TestMarker*>(indicator->IndicatorAt(1));
    EXPECT_NEAR(first->transform()->localPosition().y, 0.1f, 1e-6f) << "a marker at a multiple of 4 goes up";
    // The second marker stands at index 2, which is even but no multiple of 4, so it goes down by
    // the same 0.1.
    EXPECT_NEAR(second->transform()->localPosition().y, -0.1f, 1e-6f);
    EXPECT_NEAR(first->transform()->parent()->position().z, 2.0f, 1e-6f);
    EXPECT_NEAR(first->transform()->parent()->eulerAngles().z, 45.0f, 1e-3f) << "along (1, 1)";
    IPathIndicator* third = indicator->IndicatorAt(2);
    IPathIndicator* fourth = indicator->IndicatorAt(3);
    // The third marker is the one at point 4. Hiding it also takes those at 0 and 2, which leaves
    // the markers at 6 and 8.
    indicator->HideSingleIndicator(third);
    ASSERT_EQ(indicator->IndicatorCount(), 2u) << "the reached marker and those before it go";
    EXPECT_EQ(indicator->IndicatorAt(0), fourth);
    EXPECT_TRUE(first->discarded);
    EXPECT_FALSE(dynamic_cast<TestMarker*>(fourth)->discarded);
    indicator->HidePath();
    // The leg drops at 45 degrees, an angle of -45 that reads as 315 once brought into the range
    // from 0 to 360.
    indicator->OnPathComplete({{0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.0f}});
    auto* down = dynamic_cast<TestMarker*>(indicator->IndicatorAt(0));
    EXPECT_NEAR(down->transform()->parent()->eulerAngles().z, 315.0f, 1e-3f)
        << "along (1, -1), within [0, 360)";
    loom::TemplateRegistry::Instance().Remove("AgentsTest.Marker");
}

TEST_F(AgentModels, SearchesSkipTheGoneAndTheDeadAndBreakTiesByListOrder) {
    CharacterAgent* a = Character(kCharacter, {2.0f, 0.0f, 0.0f});
    CharacterAgent* b = Character(kCharacter, {-2.0f, 0.0f, 0.0f});
    CharacterAgent* dead = Character(kCharacter, {0.5f, 0.0f, 0.0f});
    CharacterAgent* gone = Character(kCharacter, {0.1f, 0.0f, 0.0f});
    dead->gameObject()->GetComponent<TestHealth>()->hp = 0;
    // The unusable entries come first and are nearer: a null handle, a despawned agent at 0.1 and
    // a dead one at 0.5. The agents a and b are both 2 away from the origin, with a listed first.
    AgentList list{loom::Handle<Agent>(nullptr), gone, a, dead, b};
    peers[0].runner->Despawn(gone->object());
    // Lets the despawn take effect, so the list then holds a handle to an agent that is gone.
    Frames(1);
    FindAgentCondition condition;
    EXPECT_EQ(CharacterBehaviorUtilities::TryFindNearestAgent(&list, &condition), a)
        << "a tie goes to the earlier";
    condition.IncludeDeadAgents();
    // With the dead included, 0.5 beats 2. The despawned agent would be nearer still at 0.1, but
    // no condition brings it back.
    EXPECT_EQ(CharacterBehaviorUtilities::TryFindNearestAgent(&list, &condition), dead);

    struct Case {
        loom::Vector3 agentAt;
        float radius;
        bool within;
    };
    // A radius of -1 stands for a default that takes in 0.9 and leaves out 1.1. With radius 3, (2,
    // 2) is about 2.83 away and within, (2.2, 2.2) about 3.11 and outside, and a distance of
    // exactly 3 counts as within.
    for (const Case& c : {Case{{0.9f, 0.0f, 0.0f}, -1.0f, true}, Case{{1.1f, 0.0f, 0.0f}, -1.0f, false},
                          Case{{2.0f, 2.0f, 0.0f}, 3.0f, true}, Case{{2.2f, 2.2f, 0.0f}, 3.0f, false},
                          Case{{3.0f, 0.0f, 0.0f}, 3.0f, true}}) {
        a->transform()->SetPosition(c.agentAt);
        AgentList one{a};
        FindAgentCondition near;
        near.WithRadius(c.radius);
        Agent* nearest = nullptr;
        loom::Vector3 position{9, 9, 9};
        EXPECT_EQ(CharacterBehaviorUtilities::HaveAgentWithinRadius(one, near, nearest, position), c.within)
            << c.agentAt.x << "," << c.agentAt.y << " r " << c.radius;
        EXPECT_EQ(nearest, a) << "the nearest is given whether or not it is within";
        loom::Vector3 onlyWhenWithin;
        CharacterBehaviorUtilities::HaveAgentWithinRadius(one, near, onlyWhenWithin);
        // This overload gives the position only when the agent is within the radius; otherwise the
        // vector stays zero.
        EXPECT_EQ(onlyWhenWithin, c.within ? c.agentAt : loom::Vector3{});
    }
    AgentList empty;
    FindAgentCondition at({5.0f, 6.0f, 7.0f});
    // With nobody in the list, the answer is the position the condition searches from.
    EXPECT_EQ(CharacterBehaviorUtilities::FindNearestAgentPosition(empty, at),
              (loom::Vector3{5.0f, 6.0f, 7.0f}));
    loom::ScopedLogCapture log;
    EXPECT_EQ(CharacterBehaviorUtilities::TryFindNearestAgent(nullptr, &at), nullptr);
    EXPECT_TRUE(
        log->Contains("CharacterBehaviorUtilities.TryFindNearestAgent: agents null! returning null..."));

    // The tree's own list, else the players' side.
    auto* behavior = a->gameObject()->GetComponent<TestBehavior>();
    // Addresses are compared, so the function must return the list itself and not a copy. The same
    // holds for the tree's own list below.
    EXPECT_EQ(&CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior),
              &AgentManager::PlayerSideAgentList());
    EXPECT_TRUE(log->Contains(
        "sharedTargetAgents null/isNone! Returning AgentManager.PlayerSideAgentList as fallback..."));
    behavior->hasTargets = true;
    behavior->targets = {b};
    EXPECT_EQ(&CharacterBehaviorUtilities::GetTargetAgentsFromBehaviorTree(behavior), &behavior->targets);
    EXPECT_TRUE(CharacterBehaviorUtilities::GetTargetAgents(nullptr, false).empty());
}

TEST_F(AgentModels, CharactersAnswerTheirFlagsPlacementAndLevels) {
    CharacterAgent* enemy = Character(kCharacter, {});
    CharacterAgent* friendly = Character(kFriendlyCharacter, {});
    std::vector<std::shared_ptr<SpawnEnemyData>> queued;
    MessageHubSingleton::Instance()->Subscribe<ServerAddSpawnEnemyToQueueEvent>(
        [&](const ServerAddSpawnEnemyToQueueEvent& e) { queued.push_back(e.SpawnEnemyData); });
    // Placing an enemy spawns nothing by itself: it publishes a request for the spawn queue. The
    // whole-number position is taken over with z set to 0, so (12, -3, 5) becomes (12, -3, 0).
    enemy->PlaceAndInit({12, -3, 5}, 0);
    ASSERT_EQ(queued.size(), 1u);
    loom::Vector3 position;
    ASSERT_TRUE(queued[0]->TryGetSpawnPosition(position));
    EXPECT_EQ(position, (loom::Vector3{12.0f, -3.0f, 0.0f}));
    EXPECT_EQ(queued[0]->SpawnAmount(), 1);
    EXPECT_EQ(queued[0]->GetCharacterAgent(), enemy);
    loom::ScopedLogCapture log;
    // The count of requests must stay at one, since a character that is not an enemy only logs an
    // error.
    friendly->PlaceAndInit({1, 1, 1}, 0);
    EXPECT_EQ(queued.size(), 1u);
    EXPECT_TRUE(log->Contains("CharacterAgent: Did not handle PlaceAndInit for non-enemies!"));

    EXPECT_EQ(enemy->GetLevelAttackStat(), 1.0f) << "no level service";
    // Starts at 7 so that the check can see the failed call setting the level to 0 instead of
    // leaving it alone.
    int32_t level = 7;
    EXPECT_FALSE(enemy->Network_TryGetLevel(level));
    EXPECT_EQ(level, 0);
    auto getter = enemy->CreateAttackStatGetter();
    EXPECT_EQ(getter->GetAttackStat(EAttribute::Strength), 0.0f) << "no base stat, no offset";
    EXPECT_FALSE(enemy->GetNetworkBoolValue(CharacterAgent::ENetworkBoolState::IsDead));
    // The dead flag follows the health: the same question answered false a moment ago with hp
    // left.
    enemy->gameObject()->GetComponent<TestHealth>()->hp = 0;
    EXPECT_TRUE(enemy->GetNetworkBoolValue(CharacterAgent::ENetworkBoolState::IsDead));
    // Once despawned, the agent has no networked state to read. The question must then give its
    // fallback and log, and not touch that state.
    peers[0].runner->Despawn(enemy->object());
    EXPECT_TRUE(enemy->GetNetworkBoolValue(CharacterAgent::ENetworkBoolState::IsSpawning))
        << "without networked state it answers the fallback";
    EXPECT_TRUE(
        log->Contains("CharacterAgent.GetNetworkBoolValue: Unable to access network properties! Returning "
                      "IsSpawning fallback..."));
}

TEST(AgentSpawnRequests, ClonesKeepThePlacementAndExtraParametersTheirFirstValue) {
    bool dead = false;
    AgentSpawnData request;
    request.WithSpawnPosition({1.0f, 2.0f, 3.0f}).WithInputAuthority(loom::net::PlayerRef::FromIndex(2));
    // Would set the flag if the clone had taken the callback over, which is how the check below
    // tells the two apart.
    request.WithServerOnAgentDead([&dead](Agent*) { dead = true; });
    auto clone = request.Clone();
    EXPECT_EQ(clone->SpawnPosition, (loom::Vector3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(clone->SpawnInputAuthority, loom::net::PlayerRef::FromIndex(2));
    clone->Server_OnAgentDeadCallback(nullptr);
    EXPECT_FALSE(dead) << "the clone's death callback is a no-op";
    // The key keeps the value it was first given, so the later false is dropped and the lookup
    // yields true.
    request.WithOtherParameter("SpawnWallsOnSpawned", true).WithOtherParameter("SpawnWallsOnSpawned", false);
    bool walls = false;
    ASSERT_TRUE(request.TryGetOtherParameter("SpawnWallsOnSpawned", walls));
    EXPECT_TRUE(walls);
    EXPECT_EQ(AgentSpawnData().SpawnPosition, (loom::Vector3{0.0f, 0.0f, 2.0f}));
}

TEST_F(AgentModels, TheAnimatorSetsItsInitialParametersAndStopsTheNewestEffect) {
    auto controller = std::make_shared<loom::animation::AnimatorController>("Enemy");
    controller->AddParameter("IsAngry", loom::animation::AnimatorParameterType::Bool)
        .AddParameter("Speed", loom::animation::AnimatorParameterType::Float)
        .AddParameter("ActionTrigger", loom::animation::AnimatorParameterType::Trigger);
    loom::TemplateRegistry::Instance().Register("AgentsTest.Effect", [](loom::GameObject&) {});
    auto* object = loom::GameObject::Create("Animated", peers[0].scene);
    auto* animator = object->AddComponent<loom::animation::Animator>();
    animator->SetRuntimeAnimatorController(controller);
    auto* target = loom::GameObject::Create("Muzzle", object);
    auto* characterAnimator = object->AddComponent<CharacterAnimator>();
    characterAnimator->SetAnimator(animator);
    // The controller has no parameter called Missing. That entry must not keep the other two from
    // being set.
    characterAnimator->SetInitialParameterStates(
        {{"IsAngry", CharacterAnimator::EParameterType::Boolean, true, 0.0f},
         {"Speed", CharacterAnimator::EParameterType::Float, false, 0.5f},
         {"Missing", CharacterAnimator::EParameterType::Float, false, 2.0f}});
    characterAnimator->SetAnimationVFXSpawnDatas(
        {{"Spark", "AgentsTest.Effect", target->transform(), true, 2, 1.0f}});
    Frames(1);
    animator->SetTrigger("ActionTrigger");
    // The initial parameters are applied and the effect entries made here, so both setters have to
    // be called before it.
    characterAnimator->OnSpawned(true);
    EXPECT_TRUE(animator->GetBool("IsAngry"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(characterAnimator->HasEffectEntry("Spark"));

    characterAnimator->SpawnVisualEffect("Smoke");
    EXPECT_FALSE(characterAnimator->HasEffectEntry("Smoke")) << "an unknown effect changes nothing";
    characterAnimator->SpawnVisualEffect("Spark");
    loom::GameObject* older = characterAnimator->ShownEffect("Spark");
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->transform()->parent(), target->transform());
    Frames(30);  // half a second later, a second copy
    // Spawned while the first copy is still showing. The entry now refers to the newer one, so the
    // older copy must not clear it when its time is up.
    characterAnimator->SpawnVisualEffect("Spark");
    loom::GameObject* newer = characterAnimator->ShownEffect("Spark");
    ASSERT_NE(newer, nullptr);
    EXPECT_NE(newer, older);
    // By now the older copy is 70 frames old, about 1.17 s and past its one second, while the
    // newer has run for 40, about 0.67 s, and is still showing.
    Frames(40);  // the older copy has gone back
    EXPECT_EQ(characterAnimator->ShownEffect("Spark"), newer)
        << "the older copy's return leaves the newer in place";
    characterAnimator->StopVisualEffect("Spark");
    EXPECT_EQ(characterAnimator->ShownEffect("Spark"), nullptr);
    loom::TemplateRegistry::Instance().Remove("AgentsTest.Effect");
}

TEST(LegacyEnemyGenerator, TheTileOffsetAndItsWarning) {
    loom::EngineOptions options;
    options.clock = std::make_unique<loom::ManualClock>();
    loom::Engine engine(std::move(options));
    // The error below is expected, so it is kept off the console. The switch is global and is
    // turned on again at the end.
    loom::Log::SetStderrEnabled(false);
    loom::GameObject::Create("Logger")->AddComponent<Logger>();
    loom::ScopedLogCapture log;
    // With the flag set, y drops by a quarter, from 7 to 6.75, while x and z stay. No error may be
    // logged up to this point, so the warning checked later belongs to the second call.
    EXPECT_EQ(DEPRECATED_EnemyGenerator::OffsetSpawnPosition({4.0f, 7.0f, 2.0f}, true),
              (loom::Vector3{4.0f, 6.75f, 2.0f}));
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 0u);
    EXPECT_EQ(DEPRECATED_EnemyGenerator::OffsetSpawnPosition({4.0f, 7.0f, 1.0f}, false),
              (loom::Vector3{4.0f, 7.0f, 1.0f}));
    EXPECT_TRUE(log->Contains("EnemyGenerator.OffsetSpawnPosition(): Warning! tileWorldPosition"));
    loom::Log::SetStderrEnabled(true);
}

TEST_F(AgentModels, TheLegacyGeneratorSpawnsOnlyOnTheServerAndOnlyKnownKinds) {
    Spawn(0, kGlobal);
    // Counted after the network global has spawned, so that the differences below come from the
    // generator alone.
    const size_t before = peers[0].runner->objects().size();
    DEPRECATED_EnemyGenerator::SpawnEnemyParameters text;
    // The enemy object can hold different kinds of value. A string with the template's name is not
    // a template reference, and the generator must not take it for one.
    text.enemyObject = std::string(kCharacter);
    DEPRECATED_EnemyGenerator::SpawnEnemyAsync(text);
    EXPECT_EQ(peers[0].runner->objects().size(), before) << "a plain text spawns nothing";
    DEPRECATED_EnemyGenerator::SpawnEnemyAsync(DEPRECATED_EnemyGenerator::SpawnEnemyParameters(
        DEPRECATED_EnemyGenerator::NetworkTemplateRef{kCharacter}, {1.0f, 1.0f, 2.0f}, {}, true));
    EXPECT_EQ(peers[0].runner->objects().size(), before + 1);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
