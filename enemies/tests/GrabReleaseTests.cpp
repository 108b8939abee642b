// Where a grabber of the shipped template lets a mission cat go. The cat
// hangs half its height below the grabber's feet, without colliders, so a
// grabber standing against a wall holds it inside the wall; the cave
// missions' walls are one cell thick, and a cat set down past a wall's middle
// was pushed out on its far side, into the rock, with no way back.

#include <cmath>
#include <string>

#include "ArmedCatKit.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"

namespace Quillmoor::Enemies::testing {
namespace {

// A one-cell wall of the maps' layout: the diamond cells (i, 0), i from
// -15 to 15, in a collision tilemap under an isometric grid (the mission
// grid's cells), so the wall runs along (0.5, 0.25) with its middle on
// 2y = x and its sides on 2y − x = ±0.5.
constexpr float kWallHalf = 0.5f;
float AcrossTheWall(loom::Vector3 at) {
    return 2.0f * at.y - at.x;
}

struct GrabRelease : ArmedCatFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartShippedCatContent(
            "enemies-grab-release-cache", {GrabberData, GrabBuff, "Data/Behaviors/Grabber.json"}));
        ASSERT_NO_FATAL_FAILURE(SpawnCat({3.0f, 4.0f, 0.0f}));
        loom::Scene* scene = cat->gameObject()->scene();
        auto* gridObject = loom::GameObject::Create("Grid", scene);
        gridObject->AddComponent<loom::tilemap::Grid>();
        auto* collision = loom::GameObject::Create("Collision", gridObject);
        auto* walls = collision->AddComponent<loom::tilemap::Tilemap>();
        collision->AddComponent<loom::tilemap::TilemapCollider2D>();
        auto wall = loom::tilemap::Tile::Create("Wall", nullptr, loom::tilemap::ColliderType::Grid);
        for (int i = -15; i <= 15; ++i) walls->SetTile({i, 0, 0}, wall);
        Frames(2);
    }

    // The cat at `catAt`, grabbed by a grabber at `grabberAt` (its tree
    // stopped, so it stays there), then let go as the grabber falls; where
    // it hung and where it stands a second later.
    struct Release {
        loom::Vector3 hung, stands;
        bool held = false;
    };
    Release GrabAndLetGo(loom::Vector3 catAt, loom::Vector3 grabberAt) {
        Release release;
        cat->transform()->SetPosition(catAt);
        Frames(2);
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(grabberAt);
        CharacterAgent* grabber =
            Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(GrabberTemplate, request);
        if (!grabber) return release;
        grabber->GetComponent<loom::bt::BehaviorTree>()->DisableBehavior();
        auto* grab = grabber->GetComponent<GrabberAttack>();
        grabber->GetComponent<CharacterBehavior>()->Server_TrySetVariable(
            "TargetAgents", Agents::AgentList{loom::Handle<Agents::Agent>(cat)});
        grab->Server_InvokeAction(GrabberAttack::ActionName::GRAB);
        Pump([&] { return grab->GrabTarget() == cat; });
        release.held = grab->GrabTarget() == cat;
        release.hung = cat->transform()->position();
        grabber->GetComponent<CharacterHealth>()->Network_Kill();
        Frames(60);
        release.stands = cat->transform()->position();
        peers[0].runner->Despawn(grabber->object());
        Frames(2);
        return release;
    }
};

TEST_F(GrabRelease, TheCatIsLetGoOnTheGrabbersSideOfAWallAndWhereItHungInTheOpen) {
    const struct {
        const char* name;
        loom::Vector3 cat, grabber;
        bool hangsInTheWall;
    } cases[] = {
        // Its feet against the wall's upper side (0.2 from it): the cat
        // hangs just past the wall's middle.
        {"against the wall", {0.6f, 1.1f, 0.0f}, {0.0f, 0.48f, 0.0f}, true},
        // Pressed a little into it, as the crowd pushes a grabber.
        {"pressed into the wall", {0.6f, 1.1f, 0.0f}, {0.0f, 0.42f, 0.0f}, true},
        {"in the open", {3.6f, 4.6f, 0.0f}, {3.0f, 4.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Release release = GrabAndLetGo(c.cat, c.grabber);
        ASSERT_TRUE(release.held);
        EXPECT_NEAR(release.hung.x, c.grabber.x, 1e-3f);
        EXPECT_NEAR(release.hung.y, c.grabber.y - 0.5f * cat->Height(), 1e-3f);
        EXPECT_EQ(std::abs(AcrossTheWall(release.hung)) < kWallHalf, c.hangsInTheWall);
        // Above the wall, clear of it by its feet.
        EXPECT_GT(AcrossTheWall(release.stands), kWallHalf + 0.4f)
            << "stands at " << release.stands.x << " " << release.stands.y;
        if (!c.hangsInTheWall) {
            EXPECT_LT(std::hypot(release.stands.x - release.hung.x, release.stands.y - release.hung.y), 0.05f)
                << "set down where it hung";
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
