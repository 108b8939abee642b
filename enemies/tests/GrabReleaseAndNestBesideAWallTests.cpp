// What the shipped enemies put down beside a one-cell wall, as the cave
// missions' walls are: a mission cat a grabber lets go, and the mini bombs a
// nest sends out. A body put down past a thin wall's middle is pushed out on
// its far side, into the rock, where nothing reaches it: a cat there can
// walk nowhere, and a mini bomb there is an enemy no player can fell, so the
// round, which needs every enemy down, never ends.

#include <cmath>
#include <map>
#include <string>

#include "ArmedCatKit.h"
#include "enemies/attacks/GrabberAttack.h"
#include "enemies/attacks/MiniBombAttack.h"
#include "enemies/attacks/MotherBombAttack.h"
#include "enemies/components/CharacterHealth.h"
#include "platform/bt/BehaviorTree.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tilemap/Grid.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"

namespace Quillmoor::Enemies::testing {
namespace {

// Walls of the maps' layout, in a collision tilemap under an isometric grid
// (the mission grid's cells): a point's cell coordinates are i = x + 2y and
// j = 2y − x, and cell (a, b) covers a ± 0.5, b ± 0.5. The row of cells
// (i, 0) runs along (0.5, 0.25), its upper side on j = 0.5; the column of
// cells (2, j), j ≥ 1, stands across it, its left side on i = 1.5.
float CellI(loom::Vector3 at) {
    return at.x + 2.0f * at.y;
}
float CellJ(loom::Vector3 at) {
    return 2.0f * at.y - at.x;
}
// How far a point lies from a cell side, in units across the wall.
constexpr float kAcross = 2.2360680f;  // √5: one unit across is √5 in i or j

struct BesideAWall : ArmedCatFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            StartShippedCatContent("enemies-beside-a-wall-cache",
                                   {GrabberData, GrabBuff, "Data/Behaviors/Grabber.json", MotherBombData,
                                    MiniBombData, "Data/Behaviors/MotherBomb.json",
                                    "Data/Behaviors/MiniBomb.json", "Data/Projectiles/MiniBombBlast.json"}));
        ASSERT_NO_FATAL_FAILURE(SpawnCat({3.0f, 4.0f, 0.0f}));
        scene = cat->gameObject()->scene();
        auto* gridObject = loom::GameObject::Create("Grid", scene);
        gridObject->AddComponent<loom::tilemap::Grid>();
        auto* collision = loom::GameObject::Create("Collision", gridObject);
        auto* walls = collision->AddComponent<loom::tilemap::Tilemap>();
        collision->AddComponent<loom::tilemap::TilemapCollider2D>();
        auto wall = loom::tilemap::Tile::Create("Wall", nullptr, loom::tilemap::ColliderType::Grid);
        for (int i = -15; i <= 15; ++i) walls->SetTile({i, 0, 0}, wall);
        for (int j = 1; j <= 10; ++j) walls->SetTile({2, j, 0}, wall);
        Frames(2);
    }

    // The cat's body carries it: a move of its transform alone is undone.
    void PutCat(loom::Vector3 at) {
        cat->GetComponent<loom::physics::Rigidbody2D>()->SetPosition({at.x, at.y});
        Frames(2);
    }
    CharacterAgent* Spawn(const char* templateName, loom::Vector3 at) {
        auto request = std::make_shared<Agents::AgentSpawnData>();
        request->WithSpawnPosition(at);
        return Networking::NetworkGlobal::CharacterSpawner()->SpawnCharacter(templateName, request);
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
        PutCat(catAt);
        CharacterAgent* grabber = Spawn(GrabberTemplate, grabberAt);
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

    loom::Scene* scene = nullptr;
};

TEST_F(BesideAWall, TheCatIsLetGoOnTheGrabbersSideOfAWallAndWhereItHungInTheOpen) {
    const struct {
        const char* name;
        loom::Vector3 cat, grabber;
        bool hangsInTheWall;
    } cases[] = {
        // Its feet against the row's upper side (0.2 from it): the cat
        // hangs just past the wall's middle.
        {"against the wall", {-1.5f, 0.6f, 0.0f}, {-1.0f, -0.017f, 0.0f}, true},
        // Pressed a little into it, as the crowd pushes a grabber.
        {"pressed into the wall", {-1.5f, 0.6f, 0.0f}, {-1.0f, -0.07f, 0.0f}, true},
        {"in the open", {-3.6f, 4.6f, 0.0f}, {-4.0f, 4.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Release release = GrabAndLetGo(c.cat, c.grabber);
        ASSERT_TRUE(release.held);
        EXPECT_NEAR(release.hung.x, c.grabber.x, 1e-3f);
        EXPECT_NEAR(release.hung.y, c.grabber.y - 0.5f * cat->Height(), 1e-3f);
        EXPECT_EQ(std::abs(CellJ(release.hung)) < 0.5f, c.hangsInTheWall);
        // Above the row, clear of it by most of its feet.
        EXPECT_GT(CellJ(release.stands), 0.5f + 0.2f * kAcross)
            << "stands at " << release.stands.x << " " << release.stands.y;
        if (!c.hangsInTheWall) {
            EXPECT_LT(std::hypot(release.stands.x - release.hung.x, release.stands.y - release.hung.y), 0.05f)
                << "set down where it hung";
        }
    }
}

// A nest in the corner of the row and the column, its feet against both,
// and a cat in reach of it on the nest's side, across the row or across the
// column: each mini bomb comes out beside the nest (whose corner opens only
// one eighth wide), on its side of both walls and clear of them.
TEST_F(BesideAWall, ANestSendsItsMiniBombsOutOnItsOwnSideOfTheWalls) {
    const struct {
        const char* name;
        loom::Vector3 cat;
    } cases[] = {
        {"the cat on its side", {-1.5f, 2.5f, 0.0f}},
        {"the cat across the row", {0.0f, -2.0f, 0.0f}},
        {"the cat across the column", {2.5f, 1.8f, 0.0f}},
    };
    // 0.215 from the row's upper side and from the column's left side.
    const loom::Vector3 corner{0.019f, 0.5f, 0.0f};
    ASSERT_NEAR((CellJ(corner) - 0.5f) / kAcross, 0.2f + 0.015f, 0.02f);
    ASSERT_NEAR((1.5f - CellI(corner)) / kAcross, 0.2f + 0.015f, 0.02f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutCat(c.cat);
        CharacterAgent* nest = Spawn(MotherBombTemplate, corner);
        ASSERT_NE(nest, nullptr);
        // Its first batch, each bomb where it came out (its tree walks it
        // on straight at the cat from the next frames, there being no paths here).
        std::map<MiniBombAttack*, loom::Vector3> cameOut;
        Pump([&] {
            for (auto* bomb : scene->FindObjectsOfType<MiniBombAttack>())
                if (bomb->gameObject()->activeInHierarchy() && !cameOut.count(bomb))
                    cameOut[bomb] = bomb->transform()->position();
            return cameOut.size() >= 3;
        });
        ASSERT_GE(cameOut.size(), 3u);
        for (const auto& [bomb, at] : cameOut) {
            SCOPED_TRACE("a bomb at " + std::to_string(at.x) + " " + std::to_string(at.y));
            EXPECT_GT((CellJ(at) - 0.5f) / kAcross, 0.2f) << "above the row, clear of it";
            EXPECT_GT((1.5f - CellI(at)) / kAcross, 0.2f) << "left of the column, clear of it";
            EXPECT_GT(std::hypot(at.x - corner.x, at.y - corner.y), 0.4f) << "beside the nest";
        }
        for (auto* bomb : scene->FindObjectsOfType<MiniBombAttack>())
            if (bomb->gameObject()->activeInHierarchy())
                peers[0].runner->Despawn(bomb->GetComponent<loom::net::NetworkObject>());
        peers[0].runner->Despawn(nest->object());
        Frames(2);
    }
}

}  // namespace
}  // namespace Quillmoor::Enemies::testing
