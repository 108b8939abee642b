/*
 * Drives map building and tile painting one engine frame at a time, then checks the log, the map's
 * extents and the tilemaps. BuildFixture sets up a scene with a ground and a collision tilemap
 * under one grid, each with its own tile set. A test wraps the work in a coroutine whose last act
 * is to set a flag, hands it to the host component and steps frames through RunUntil. That loop
 * also ends at a frame limit, so the flag is asserted before painted results are read.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/hub/MessageHubSingleton.h"
#include "maps/paint/ConditionalTilePainter.h"
#include "maps/paint/PaintMapTileStep.h"
#include "maps/steps/GenerateTerrianStep.h"
#include "maps/tests/MapFixture.h"
#include "net/context/GameContext.h"
#include "platform/engine/Wait.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/TilemapCollider2D.h"

namespace Quillmoor::Maps::Testing {
namespace {

using Common::Services::RNG;
using loom::Vector3Int;

// Has no behaviour of its own; its StartCoroutine is what carries the tests' routines from frame
// to frame.
struct Host final : loom::Component {
    LOOM_COMPONENT(Host)
};

// Lays ground up to (reachX, reachY) on layer 0 and one tile on layer 1,
// drawing once per pass, and notes whether the index existed in each pass.
class LayGroundAlgorithm final : public MapAlgorithm {
public:
    // Highest indices filled, inclusive: 97 and 40 give 98 columns by 41 rows of ground.
    int reachX = 97, reachY = 40;
    std::vector<bool> indexSeen;
    loom::Routine ExecuteAsyn(IMap* map, Runner* runner) override {
        loom::Routine base = MapAlgorithm::ExecuteAsyn(map, runner);
        // The base routine is awaited to its end first, so mainAreaTilesInfo() and _map are read
        // after it and not before.
        co_await base;
        TileGrid& tiles = *mainAreaTilesInfo();
        for (int x = 0; x <= reachX; ++x)
            for (int y = 0; y <= reachY; ++y) tiles(x, y, 0).TileType = TileType::Ground;
        tiles(reachX, reachY, 1).TileType = TileType::Prop;
        // The drawn value is thrown away; the draw itself matters, since it moves CheckCount in
        // the expected log lines by one.
        RNG::Next(0, 100);
        indexSeen.push_back(static_cast<Map*>(_map)->IsRegionalPlaceObjectAlgorithmInitialized());
    }
    loom::Routine LateExecuteAsyn(IMap* map, Runner* runner) override {
        loom::Routine base = MapAlgorithm::LateExecuteAsyn(map, runner);
        co_await base;
        RNG::Next(0, 100);
        indexSeen.push_back(static_cast<Map*>(map)->IsRegionalPlaceObjectAlgorithmInitialized());
    }
};

class FailingStep final : public BuildStep {
public:
    loom::Routine ExecuteAsync(MapDataSO*) override {
        // Waiting a frame first makes the throw happen when the routine is resumed, not inside the
        // call that starts it.
        co_await loom::NextFrame();
        throw std::runtime_error("the ground is missing");
    }
    // The failure message is expected to carry the step's assetName, "Broken", not this name.
    const char* KindName() const override { return "FailingStep"; }
};

// Builds a set with one entry, which gives Ground cells the passed tile. Other types, such as the
// Prop that LayGroundAlgorithm places, have no entry here.
std::shared_ptr<TileSetData> GroundSet(std::shared_ptr<loom::tilemap::TileBase> tile) {
    auto set = std::make_shared<TileSetData>();
    TileSet entry;
    entry.mapId = {-2, 0};
    entry.tileType = TileType::Ground;
    entry.tileBase = std::move(tile);
    set->IgnoreTileId = true;
    set->tileSets.push_back(entry);
    return set;
}

struct BuildFixture : MapFixture {
    BuildFixture() {
        loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
        host = loom::GameObject::Create("Round", scene)->AddComponent<Host>();
        painter = loom::GameObject::Create("Painter", scene)->AddComponent<FasterTilePainter>();
        // Ground and Collision each get a TileMapData under gridObject. The repainting test counts
        // on exactly these two, so adding another one here changes its total.
        auto* groundObject = loom::GameObject::Create("Ground", gridObject);
        ground = groundObject->AddComponent<loom::tilemap::Tilemap>();
        groundObject->AddComponent<TileMapData>()->tileSetData =
            GroundSet(loom::tilemap::Tile::Create("Grass"));
        auto* collisionObject = loom::GameObject::Create("Collision", gridObject);
        collisionObject->AddComponent<loom::tilemap::Tilemap>();
        collisionObject->AddComponent<loom::tilemap::TilemapCollider2D>();
        collisionObject->AddComponent<TileMapData>()->tileSetData =
            GroundSet(loom::tilemap::Tile::Create("Block", nullptr, loom::tilemap::ColliderType::Grid));
        RegisterMapComponents();
    }
    // A test's Map is a local of the test body and is gone by now, so the global pointer must not
    // outlive the fixture and reach the next test.
    ~BuildFixture() override { Models::GameContext::SetCurrentMap(nullptr); }

    // Runs frames until `done`, at most `limit`; the number of frames run.
    int RunUntil(const bool& done, int limit = 100) {
        int frames = 0;
        // `done` is a reference, so each turn sees what a coroutine changed during RunFrame; a
        // copy would run on to the limit. A flag set in the third frame returns 3, and one already
        // set returns 0.
        while (!done && frames < limit) {
            engine.RunFrame();
            ++frames;
        }
        return frames;
    }
    // Gives -1 when no collider parent exists, which keeps "never painted" apart from a parent
    // with 0 chunks.
    int Chunks() const {
        loom::GameObject* parent = gridObject->Find("ColliderParent");
        return parent ? parent->childCount() : -1;
    }

    Host* host = nullptr;
    FasterTilePainter* painter = nullptr;
    loom::tilemap::Tilemap* ground = nullptr;
};

TEST_F(BuildFixture, TerrainAndPaintStepsRunFrameByFrameInOrder) {
    Map map(100, 80, 3, grid);
    Models::GameContext::SetCurrentMap(&map);
    // Fixes the seed text that the log lines repeat and starts the count they show at 0.
    RNG::Set("frame-by-frame");
    auto algorithm = std::make_shared<LayGroundAlgorithm>();
    algorithm->assetName = "LayGround";
    GenerateTerrianStep terrain;
    terrain.MapAlgorithms = {algorithm};
    PaintMapTileStep paint;
    paint._tilePainter = painter;

    loom::ScopedLogCapture log;
    std::vector<std::string> reports;
    bool done = false;
    // Makes a completion callback for one step. The name is captured by value because the inner
    // lambda is used after this call has returned, while `reports` belongs to the test and is
    // shared by both steps.
    auto report = [&](const char* name) {
        return [&reports, name](bool ok) -> loom::Routine {
            reports.push_back(std::string(name) + (ok ? " ok" : " failed"));
            co_return;
        };
    };
    // A lambda coroutine reaches its captures through the lambda object, so `build` has to stay a
    // named local while frames run; a temporary would be gone at the first resume.
    auto build = [&]() -> loom::Routine {
        loom::Routine first = terrain.ExecuteStep(nullptr, report("terrain"));
        co_await first;
        loom::Routine second = paint.ExecuteStep(nullptr, report("paint"));
        co_await second;
        done = true;
    };
    host->StartCoroutine(build());
    // The build must still be suspended when StartCoroutine returns; finishing here would mean
    // that the steps never gave up a frame.
    EXPECT_FALSE(done);
    const int frames = RunUntil(done);
    ASSERT_TRUE(done);
    EXPECT_GT(frames, 4);
    EXPECT_EQ(reports, (std::vector<std::string>{"terrain ok", "paint ok"}));
    // The index is absent in the first pass and present in the late one, so it is built between
    // the two.
    EXPECT_EQ(algorithm->indexSeen, (std::vector<bool>{false, true}));

    // The lines two peers compare, in order; building the index of 20 regions
    // between the passes shuffles them (20 draws).
    std::vector<std::string> lines;
    for (const auto& r : log->Records()) lines.push_back(r.message);
    // The counts trace every draw: 0 at the start, 1 after the first pass, 21 after the 20 shuffle
    // draws, 22 after the late pass. An extra or missing draw shifts the later lines.
    const std::vector<std::string> expected = {
        "Start Generating Terrain",
        "===== TerrainGenerator Start. RNG Seed: frame-by-frame, CheckCount: 0 =====",
        "====== MapAlgorithm LayGround. RNG Seed: frame-by-frame, CheckCount: 0 ======",
        "====== MapAlgorithm LayGround Complete. Time elapsed: 0s ======",
        "===== TerrainGenerator Complete. RNG Seed: frame-by-frame, CheckCount: 1 =====",
        "Build Step completed: GenerateTerrianStep.",
        "Start Late Generating Terrain",
        "===== TerrainGenerator Late Start. RNG Seed: frame-by-frame, CheckCount: 21 =====",
        "====== MapAlgorithm LayGround. RNG Seed: frame-by-frame, CheckCount: 21 ======",
        "====== MapAlgorithm LayGround Complete. Time elapsed: 0s ======",
        "===== TerrainGenerator Late Complete. RNG Seed: frame-by-frame, CheckCount: 22 =====",
        "Build Step completed: Late GenerateTerrianStep.",
        "FasterTilePainter Begin",
        "Build Step completed: PaintMapTileStep.",
    };
    // Matches `expected` as an ordered subsequence: unrelated lines in between are skipped, and
    // `at` moves by at most one per line. If it stops early, it indexes the first line not found,
    // which the failure message prints.
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "missing: " << (at < expected.size() ? expected[at] : "");

    // The painted block and extents; the collision tilemap in chunks of 20 rows.
    const MapAreaData& main = map.MainArea();
    // Each extent is the highest used index plus 2: 97 gives 99, 40 gives 42, and the prop on
    // layer 1 gives 3.
    EXPECT_EQ(Vector3Int(main.MaxWidth, main.MaxDepth, main.MaxHeight), Vector3Int(99, 42, 3));
    EXPECT_EQ(ground->cellBounds().size, Vector3Int(99, 42, 3));
    EXPECT_NE(ground->GetTile({97, 40, 0}), nullptr);
    // The last cell of the 99 by 42 block lies one past the ground in both directions and holds
    // the transparent tile.
    EXPECT_EQ(ground->GetTile({98, 41, 0})->name(), "Transparent");
    // 42 rows split into 20, 20 and 2.
    EXPECT_EQ(Chunks(), 3);
    EXPECT_EQ(painter->subscriptionCount(), 1u);
}

TEST_F(BuildFixture, RepaintingReplacesTheCollisionChunks) {
    struct Case {
        int reachY;
        int chunks;
    };
    // Depth 45 splits into 20, 20 and 5, while 40 fills two chunks exactly and must not add an
    // empty third. Going from three to two also shows that old chunks do not linger.
    for (const Case c : {Case{43, 3}, Case{38, 2}}) {  // painted depths 45 and 40
        Map map(100, 80, 3, grid);
        TileGrid& tiles = *map.MainArea().TileData;
        for (int y = 0; y <= c.reachY; ++y) tiles(3, y, 0).TileType = TileType::Ground;
        painter->Init();
        bool done = false;
        auto run = [&]() -> loom::Routine {
            loom::Routine paint = painter->Paint(map, *grid);
            co_await paint;
            done = true;
        };
        host->StartCoroutine(run());
        RunUntil(done);
        ASSERT_TRUE(done);
        EXPECT_EQ(map.MainArea().MaxDepth, c.reachY + 2);
        EXPECT_EQ(Chunks(), c.chunks) << c.reachY;
        engine.RunFrame();  // the replaced parent goes at the end of a frame
    }
    // Ground and Collision plus the two chunks of the last round; the three from the first round
    // must be gone by now.
    EXPECT_EQ(gridObject->GetComponentsInChildren<TileMapData>(true).size(), 2u + 2u);
    EXPECT_EQ(painter->subscriptionCount(), 1u);  // Init subscribes once
}

TEST_F(BuildFixture, DecorationReplacesPatternsWithinAFewFrames) {
    using Choice = ConditionalTilePainter::ReplaceChoice;
    const std::vector<Choice> weights{{nullptr, 1, 0}, {nullptr, 3, 0}};
    // The weights add up to 4: 0.5 falls within the first weight of 1, 2.0 lies past it, and 4.0,
    // the full sum, still picks the last entry. The result points into `weights` itself.
    for (const auto& [r, index] : {std::pair{0.5f, 0}, std::pair{2.0f, 1}, std::pair{4.0f, 1}})
        EXPECT_EQ(ConditionalTilePainter::WeightedRandomSelection(weights, r),
                  &weights[static_cast<size_t>(index)]);

    auto* decorObject = loom::GameObject::Create("Decor", gridObject);
    auto* decor = decorObject->AddComponent<loom::tilemap::Tilemap>();
    auto* mainGrid = gridObject->AddComponent<MainGrid>();
    mainGrid->_groundTilemapList = {ground, decor};
    auto* conditional = host->gameObject()->AddComponent<ConditionalTilePainter>();
    // Init has to come before the frame below, or the painter would miss the main grid's
    // announcement and its tilemap list would stay empty.
    conditional->Init();
    engine.RunFrame();  // the main grid starts and announces its tilemaps
    ASSERT_EQ(conditional->groundTileMapList().size(), 2u);

    // The rule looks for the same tile object that the ground's tile set holds, not another one
    // named "Grass".
    auto grass = gridObject->Find("Ground")->GetComponent<TileMapData>()->tileSetData->tileSets[0].tileBase;
    auto flower = loom::tilemap::Tile::Create("Flower");
    ConditionalTilePainter::ConditionalTile rule;
    rule.find = grass;
    // Matches two grass cells next to each other along x and acts on the first: at (5, 5) the
    // pattern also needs (6, 5).
    rule.findPos = {{0, 0}, {1, 0}};
    rule.replaceChance = 1;
    rule.removePos = {{0, 0}};
    rule.replace = {{{0, 0}, {{flower, 1, 0}}}};
    conditional->conditionalTiles = {rule};

    Map map(100, 80, 3, grid);
    TileGrid& tiles = *map.MainArea().TileData;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 80; ++y) tiles(x, y, 0).TileType = TileType::Ground;
    bool done = false;
    auto run = [&]() -> loom::Routine {
        loom::Routine paint = conditional->Paint(map, *grid);
        co_await paint;
        done = true;
    };
    host->StartCoroutine(run());
    // The raised limit lets a slow paint finish and fail on its frame count. One frame per column
    // alone would take 100.
    const int frames = RunUntil(done, 200);
    ASSERT_TRUE(done);
    EXPECT_LT(frames, 20);  // a budget of tiles a frame, not a frame a column and replacement
    EXPECT_EQ(decor->GetTile({5, 5, 0}), flower.get());
    // The removed ground cell is checked by its colour, which must be fully transparent.
    EXPECT_EQ(ground->GetColor({5, 5, 0}), loom::Color(0, 0, 0, 0));
}

TEST_F(BuildFixture, AFailingStepIsLoggedAndReportedAsFailed) {
    FailingStep step;
    step.assetName = "Broken";
    loom::ScopedLogCapture log;
    std::vector<bool> reports;
    bool done = false;
    auto build = [&]() -> loom::Routine {
        loom::Routine run = step.ExecuteStep(nullptr, [&](bool ok) -> loom::Routine {
            reports.push_back(ok);
            co_return;
        });
        co_await run;
        // Reached only if the step keeps the exception to itself; one that escaped the await would
        // leave `done` false.
        done = true;
    };
    host->StartCoroutine(build());
    RunUntil(done);
    ASSERT_TRUE(done);
    // Exactly one report is expected, so a step that fails must not also report success.
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_TRUE(log->Contains(loom::LogLevel::Error, "Build Step failed: Broken: the ground is missing"));
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
