// The shipped cat's targeting looks around it in the physics world: only
// living characters hostile to players count, and the nearest one leads.

#include <optional>

#include "AgentTestKit.h"
#include "agents/AgentTemplates.h"
#include "agents/player/Collection.h"
#include "agents/player/PlayerAgent.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkTransform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"

namespace Quillmoor::Agents::testing {
namespace {

constexpr const char* kAimingCat = "AgentsTest.AimingCat";

struct PlayerAutoAimQueries : DevicesFixture {
    // One peer with physics and the shipped cat at the origin, inside the
    // peer's engine (`in`, which a test leaves and re-enters to run frames;
    // it goes before the devices, which the base holds).
    loom::net::NetworkRunner& StartAimingCat() {
        auto& registry = loom::TemplateRegistry::Instance();
        if (!registry.Has(kAimingCat)) registry.Register(kAimingCat, BuildPlayerAgent);
        gameSessionType = EGameSessionType::HomeSpace;
        beforeStart = [](size_t, loom::net::NetworkRunner& runner) {
            runner.gameObject()->AddComponent<loom::net::RunnerSimulatePhysics2D>();
        };
        StartPeers({loom::net::GameMode::Single});
        in.emplace(devices->engine(0));
        loom::net::NetworkRunner& runner = *peers[0].runner;
        cat = runner.Spawn(kAimingCat, {}, loom::Quaternion::identity(), runner.localPlayer());
        return runner;
    }
    std::optional<loom::Engine::Scope> in;
    loom::net::NetworkObject* cat = nullptr;
};

TEST_F(PlayerAutoAimQueries, OnlyLivingHostilesInRangeCountAndTheNearestLeads) {
    loom::net::NetworkRunner& runner = StartAimingCat();
    auto character = [&](const char* name, loom::Vector3 at, bool dead) {
        auto* object = runner.Spawn(name, at, loom::Quaternion::identity());
        object->gameObject()->AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.2f);
        if (dead) object->GetComponent<TestHealth>()->hp = 0;
    };
    character(kCharacter, {2.0f, 2.0f, 0.0f}, false);
    character(kCharacter, {1.0f, 1.0f, 0.0f}, false);
    character(kCharacter, {0.5f, 0.5f, 0.0f}, true);            // dead
    character(kFriendlyCharacter, {-0.6f, 0.6f, 0.0f}, false);  // not hostile
    character(kCharacter, {6.0f, 0.0f, 0.0f}, false);           // out of range
    in.reset();
    devices->RunFrames(3);
    in.emplace(devices->engine(0));
    auto* aim = cat->GetComponent<AgentAutoAim>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->GetAllEnemiesPositionNearPlayer(AgentAutoAim::AUTO_AIM_SEARCH_RADIUS).size(), 2u);
    loom::Vector3 nearest;
    ASSERT_TRUE(aim->TryGetNearestEnemyPosition(nearest, AgentAutoAim::AUTO_AIM_SEARCH_RADIUS));
    EXPECT_EQ(nearest.x, 1.0f);
    EXPECT_EQ(nearest.y, 1.0f);
    loom::Vector2 assisted;
    EXPECT_TRUE(aim->TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant({1.0f, 1.0f}, assisted));
    EXPECT_EQ(assisted.x, 1.0f);
    EXPECT_FALSE(aim->TryGetUnnormalizedDirectionOfNearestEnemyInQuadrant({-1.0f, -1.0f}, assisted))
        << "nobody down-left";
    EXPECT_EQ(assisted.x, -1.0f);

    // The player's aim asks the same targeting unless a layer installs its own.
    LocalAimDirectionInput::Queries queries = cat->GetComponent<PlayerAgent>()->AimQueries();
    ASSERT_TRUE(queries.nearestEnemy && queries.quadrantAutoAim);
    const std::optional<loom::Vector2> toEnemy = queries.nearestEnemy();
    ASSERT_TRUE(toEnemy.has_value());
    EXPECT_EQ(toEnemy->x, 1.0f);
    EXPECT_EQ(toEnemy->y, 1.0f);
    EXPECT_EQ(queries.quadrantAutoAim({0.5f, 2.0f}).x, 1.0f) << "up-right: the hostile at (1, 1)";
    EXPECT_EQ(queries.quadrantAutoAim({-1.0f, -3.0f}).y, -3.0f) << "nobody there: the stick itself";
}

// Around a cat on a map stand many more colliders than characters (walls,
// tiles, resources): the hostile among them is found however many there are.
TEST_F(PlayerAutoAimQueries, AHostileAmongTwoHundredWallCollidersIsStillTheNearest) {
    loom::net::NetworkRunner& runner = StartAimingCat();
    // Tile-sized walls all round the cat, half a unit apart, within the aim's reach.
    int walls = 0;
    for (int x = -7; x <= 7; ++x)
        for (int y = -7; y <= 7; ++y) {
            auto* wall = loom::GameObject::Create("Wall", cat->gameObject()->scene());
            wall->transform()->SetPosition({0.5f * static_cast<float>(x), 0.5f * static_cast<float>(y), 0});
            wall->AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.1f);
            ++walls;
        }
    auto* hostile = runner.Spawn(kCharacter, {0.0f, -2.0f, 0.0f}, loom::Quaternion::identity());
    hostile->gameObject()->AddComponent<loom::physics::CircleCollider2D>()->SetRadius(0.2f);
    in.reset();
    devices->RunFrames(3);
    in.emplace(devices->engine(0));
    auto* aim = cat->GetComponent<AgentAutoAim>();
    ASSERT_NE(aim, nullptr);
    loom::physics::PhysicsWorld* world = runner.GetPhysicsScene2D();
    ASSERT_NE(world, nullptr);
    ASSERT_GT(world->OverlapCircleAll({0, 0}, AgentAutoAim::AUTO_AIM_SEARCH_RADIUS).size(), 200u)
        << walls << " walls stand in the physics world";
    EXPECT_EQ(aim->GetAllEnemiesPositionNearPlayer(AgentAutoAim::AUTO_AIM_SEARCH_RADIUS).size(), 1u);
    const std::optional<loom::Vector2> toEnemy =
        cat->GetComponent<PlayerAgent>()->AimQueries().nearestEnemy();
    ASSERT_TRUE(toEnemy.has_value()) << "the aim lock finds the hostile below";
    EXPECT_EQ(toEnemy->x, 0.0f);
    EXPECT_EQ(toEnemy->y, -2.0f);
}

}  // namespace
}  // namespace Quillmoor::Agents::testing
