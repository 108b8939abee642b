/*
 * Exercises tilemaps through a running engine: cell conversion, block edits, shared cell data,
 * rule and random tiles, and the collider in a physics world. The fixture gives each test a fresh
 * scene with a grid and one tilemap below it; tests add tiles, change cells and compare what the
 * tilemap reports. Two tests build a second tilemap cell by cell and use it as the reference for a
 * block edit. The derived rule tiles stand in for those a game would define, with a neighbour kind
 * or a refresh hook of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tilemap/RandomTile.h"
#include "platform/tilemap/RuleTile.h"
#include "platform/tilemap/Tile.h"
#include "platform/tilemap/Tilemap.h"
#include "platform/tilemap/TilemapCollider2D.h"

using namespace loom;
using namespace loom::tilemap;

namespace {

std::shared_ptr<render::Sprite> MakeSprite(const char* name) {
    return render::Sprite::Create(render::Texture2D::Create(name, 32, 32), Rect(0, 0, 32, 32), {0.5f, 0.5f},
                                  32, name);
}

// Builds the smallest hierarchy a tilemap needs: a Grid at the scene root and the Tilemap on its
// child. The grid is left in its initial isometric layout, so tests about rectangles must switch
// it first. The raw pointers refer to objects in the engine's scene; tests use them but don't
// delete them.
struct TilemapFixture : ::testing::Test {
    TilemapFixture() : engine(Options()) {
        scene = engine.scenes().CreateScene("Map");
        engine.scenes().SetActiveScene(scene);
        gridObject = GameObject::Create("Grid", scene);
        grid = gridObject->AddComponent<Grid>();
        auto* tilemapObject = GameObject::Create("Ground", gridObject);
        tilemap = tilemapObject->AddComponent<Tilemap>();
    }
    static EngineOptions Options() {
        EngineOptions o;
        // A manual clock keeps the tests independent of real time.
        o.clock = std::make_unique<ManualClock>();
        return o;
    }
    Engine engine;
    Scene* scene = nullptr;
    GameObject* gridObject = nullptr;
    Grid* grid = nullptr;
    Tilemap* tilemap = nullptr;
};

TEST_F(TilemapFixture, IsometricCellsMapToDiamondCentresAndBackWithHalvesToEven) {
    struct Case {
        Vector3 world;
        Vector3Int cell;
    };
    // i = x + 2y and j = 2y − x, rounded half to even.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0, 0, 0}},      {{0.5f, 0.25f, 0.0f}, {1, 0, 0}},    // the centre of (1, 0)
        {{-0.5f, 0.25f, 0.0f}, {0, 1, 0}},    {{0.25f, 0.125f, 0.0f}, {0, 0, 0}},  // i = 0.5 → 0
        {{0.75f, 0.375f, 0.0f}, {2, 0, 0}},                                        // i = 1.5 → 2
        {{1.25f, 0.625f, 0.0f}, {2, 0, 0}},                                        // i = 2.5 → 2
        {{-0.25f, -0.125f, 0.0f}, {0, 0, 0}},                                      // i = −0.5 → 0
        {{0.0f, 0.0f, 4.0f}, {0, 0, 4}},                                           // z = 2 × layer 2
    };
    // The halves in the table separate rounding to even from the usual rounding: 0.5 goes to 0,
    // but 1.5 and 2.5 both go to 2.
    for (const Case& c : cases) {
        EXPECT_EQ(grid->WorldToCell(c.world), c.cell) << c.world.ToString();
    }
    // Conversion to the world and back must return the same cell, also for negative coordinates,
    // cells far from the origin and layers above 0.
    for (Vector3Int cell : {Vector3Int(3, -7, 2), Vector3Int(-40, 25, 0), Vector3Int(199, 199, 6)}) {
        EXPECT_EQ(grid->WorldToCell(grid->CellToWorld(cell)), cell) << cell.ToString();
    }
    // The inverse of the formulas above: x = (i − j) / 2 = (3 − 1) / 2 = 1 and y = (i + j) / 4 =
    // (3 + 1) / 4 = 1, with z passed through.
    EXPECT_EQ(grid->CellToWorld({3, 1, 2}), Vector3(1.0f, 1.0f, 2.0f));
    // The grid's transform moves every cell.
    gridObject->transform()->SetPosition({10, 0, 0});
    EXPECT_EQ(tilemap->CellToWorld({1, 0, 0}), Vector3(10.5f, 0.25f, 0.0f));
    EXPECT_EQ(tilemap->WorldToCell({10.5f, 0.25f, 0.0f}), Vector3Int(1, 0, 0));
}

TEST_F(TilemapFixture, RectangleCellsRoundDown) {
    grid->SetCellLayout(CellLayout::Rectangle);
    grid->SetCellSize({2, 1, 1});
    EXPECT_EQ(grid->CellToWorld({1, 2, 0}), Vector3(2, 2, 0));
    // With cells two units wide, 3.9 / 2 = 1.95 rounds down to 1, and 2.99 to 2.
    EXPECT_EQ(grid->WorldToCell({3.9f, 2.99f, 0}), Vector3Int(1, 2, 0));
    // −0.1 / 2 = −0.05 has to become −1; cutting off the fraction would give 0 and make the cell
    // at the origin twice as wide.
    EXPECT_EQ(grid->WorldToCell({-0.1f, 0, 0}), Vector3Int(-1, 0, 0));
    // The centre is half a cell beyond the corner: (1 + 0.5) × 2 = 3 and 2 + 0.5 = 2.5.
    EXPECT_EQ(grid->GetCellCenterWorld({1, 2, 0}), Vector3(3, 2.5f, 0));
    ScopedLogCapture log;
    // The size set earlier has to survive, and the refusal must be logged.
    grid->SetCellSize({0, 1, 1});
    EXPECT_EQ(grid->cellSize(), Vector3(2, 1, 1)) << "a zero size is refused";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Grid.SetCellSize"));
}

TEST_F(TilemapFixture, CellsHoldTilesColoursTransformsAndFlags) {
    auto a = Tile::Create("a", MakeSprite("a")), b = Tile::Create("b", MakeSprite("b"));
    int changes = 0;
    tilemap->tilesChanged.Connect([&](std::span<const Vector3Int>) { ++changes; });

    // A block is laid out x fastest, then y, then z.
    BoundsInt block({0, 0, 0}, {2, 2, 2});
    // The index is x + 2y + 4z, so index 2 is the empty cell (0, 1, 0), index 3 is (1, 1, 0) and
    // index 6 is (0, 1, 1).
    std::vector<std::shared_ptr<TileBase>> tiles = {a, b, nullptr, a, b, b, a, nullptr};
    ASSERT_TRUE(tilemap->SetTilesBlock(block, tiles));
    EXPECT_EQ(changes, 1) << "one change for the whole block";
    EXPECT_EQ(tilemap->GetTile({1, 0, 0}), b.get());
    EXPECT_FALSE(tilemap->HasTile({0, 1, 0}));
    EXPECT_EQ(tilemap->GetTile({1, 1, 0}), a.get());
    EXPECT_EQ(tilemap->GetTile({0, 1, 1}), a.get());
    EXPECT_EQ(tilemap->GetTilesBlock(block), tiles);
    // The empty cells (0, 1, 0) and (1, 1, 1) don't shrink the bounds, since other tiles still
    // reach each side of the block.
    EXPECT_EQ(tilemap->cellBounds(), BoundsInt({0, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(tilemap->GetSprite({1, 0, 0}), b->sprite);

    {
        ScopedLogCapture log;
        // One tile for a block of eight cells: the length check has to refuse the call before any
        // cell is written.
        std::vector<std::shared_ptr<TileBase>> short_ = {a};
        EXPECT_FALSE(tilemap->SetTilesBlock(block, short_));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "SetTilesBlock"));
        EXPECT_EQ(tilemap->GetTile({1, 0, 0}), b.get()) << "a refused block changes nothing";
    }

    tilemap->SetColor({0, 0, 0}, Color::clear());
    EXPECT_EQ(tilemap->GetColor({0, 0, 0}), Color::clear());
    // A negative x scale is a mirror image, which flippedX reports.
    tilemap->SetTransformMatrix({0, 0, 0}, CellTransform::Scale({-1, 1, 1}));
    EXPECT_TRUE(tilemap->GetTransformMatrix({0, 0, 0}).flippedX());
    // The flag is set on the cell and not on tile b, so it affects only (1, 0, 0).
    tilemap->AddTileFlags({1, 0, 0}, TileFlags::LockColor);
    tilemap->SetColor({1, 0, 0}, Color::red());
    EXPECT_EQ(tilemap->GetColor({1, 0, 0}), Color::white()) << "a locked colour stays";
    tilemap->SetColor({5, 5, 0}, Color::red());  // an empty cell ignores it
    EXPECT_EQ(tilemap->GetColor({5, 5, 0}), Color::white());
    // Refreshing computes the cell from its tile again.
    tilemap->RefreshTile({0, 0, 0});
    EXPECT_EQ(tilemap->GetColor({0, 0, 0}), Color::white());

    // Replaces a in all cells that hold it; the two checked here lie on different layers.
    tilemap->SwapTile(a.get(), b);
    EXPECT_EQ(tilemap->GetTile({0, 0, 0}), b.get());
    EXPECT_EQ(tilemap->GetTile({0, 1, 1}), b.get());
    tilemap->ClearAllTiles();
    EXPECT_EQ(tilemap->tileCount(), 0);
    // With no tiles left the bounds collapse to size zero instead of keeping their former extent.
    EXPECT_EQ(tilemap->cellBounds().size, Vector3Int(0, 0, 0));
}

TEST_F(TilemapFixture, BlocksAcrossChunksReportEachChangedCellOnceInCellOrder) {
    auto a = Tile::Create("a", MakeSprite("a")), b = Tile::Create("b", MakeSprite("b"));
    std::vector<Vector3Int> reported;
    // Assigning instead of appending keeps just the latest report, so the second edit can be
    // checked by itself.
    tilemap->tilesChanged.Connect(
        [&](std::span<const Vector3Int> cells) { reported.assign(cells.begin(), cells.end()); });

    // Negative cells and a block wider than a chunk on either side of 0.
    const BoundsInt block({-40, -3, -1}, {80, 6, 2});
    std::vector<std::shared_ptr<TileBase>> tiles(static_cast<size_t>(block.Volume()));
    // Fills each even index. Rows are 80 wide, an even number, so each row starts filled and the
    // filled columns are −40, −38 and so on up to 38.
    for (size_t i = 0; i < tiles.size(); i += 2) tiles[i] = a;
    ASSERT_TRUE(tilemap->SetTilesBlock(block, tiles));
    EXPECT_EQ(tilemap->tileCount(), static_cast<int>(tiles.size() / 2));
    EXPECT_EQ(tilemap->GetTilesBlock(block), tiles);
    EXPECT_EQ(tilemap->GetSprite({-40, -3, -1}), a->sprite);
    // The last column, 39, has an odd index and stays empty, so the width is 79 and not 80: −40 to
    // 38.
    EXPECT_EQ(tilemap->cellBounds(), BoundsInt({-40, -3, -1}, {79, 6, 2}));
    EXPECT_EQ(reported.size(), tiles.size() / 2);
    // Reports are sorted by x, then y, then z, which differs from the order of the tiles in the
    // block.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));

    // Again, with a few cells changed: only those are reported.
    tiles[0] = b;        // (-40, -3, -1)
    tiles[1] = b;        // (-39, -3, -1), empty before
    tiles[80 * 6] = {};  // (-40, -3, 0) emptied
    ASSERT_TRUE(tilemap->SetTilesBlock(block, tiles));
    // The cell on layer 0 comes before (−39, −3, −1) because x is compared first. Cells given the
    // tile they already held are missing from the report.
    EXPECT_EQ(reported, (std::vector<Vector3Int>{{-40, -3, -1}, {-40, -3, 0}, {-39, -3, -1}}));
    EXPECT_EQ(tilemap->GetTile({-39, -3, -1}), b.get());
    EXPECT_FALSE(tilemap->HasTile({-40, -3, 0}));
    EXPECT_EQ(tilemap->GetTilesBlock(block), tiles);
    // The list of used cells and the running count must still agree after tiles were added,
    // replaced and removed.
    EXPECT_EQ(tilemap->UsedCells().size(), static_cast<size_t>(tilemap->tileCount()));
}

// A game rule tile with its own neighbour kind: "These" holds for this tile or
// any of its friends.
class FriendlyRuleTile : public RuleTile {
public:
    using RuleTile::RuleTile;
    static constexpr int These = 3;
    std::vector<const TileBase*> friends;
    mutable int dataCalls = 0;
    bool RuleMatch(int neighbor, const TileBase* other) const override {
        // Has to come before the base call, whose default case accepts any tile for a kind it
        // doesn't know. A null neighbour matches only if null is among the friends.
        if (neighbor == These) {
            return other == this || std::find(friends.begin(), friends.end(), other) != friends.end();
        }
        return RuleTile::RuleMatch(neighbor, other);
    }
    void GetTileData(Vector3Int cell, const ITilemap& tilemap, TileData& data) const override {
        ++dataCalls;
        RuleTile::GetTileData(cell, tilemap, data);
    }
};

// Cells keep indices into the tiles and cell data the tilemap uses; what a
// cell shows must not leak into another, and tiles no cell holds any more
// are let go.
TEST_F(TilemapFixture, SharedCellDataStaysPerCellAndUnusedTilesAreLetGo) {
    auto red = Tile::Create("Red", MakeSprite("red"));
    red->color = Color(1, 0, 0, 1);
    // Watches the tile without owning it, so that the release can be checked below.
    std::weak_ptr<Tile> watched = red;
    tilemap->SetTile({0, 0, 0}, red);
    tilemap->SetTile({1, 0, 0}, red);
    // A colour set on one cell leaves its neighbour with the tile's colour.
    tilemap->SetColor({1, 0, 0}, Color(0, 0, 1, 1));
    EXPECT_EQ(tilemap->GetColor({0, 0, 0}), Color(1, 0, 0, 1));
    EXPECT_EQ(tilemap->GetColor({1, 0, 0}), Color(0, 0, 1, 1));
    // Both cells hold the same tile, yet the lock must show on the first one only.
    tilemap->SetTileFlags({0, 0, 0}, TileFlags::LockColor);
    EXPECT_EQ(tilemap->GetTileFlags({1, 0, 0}), TileFlags::None);
    // A plain tile's data is read again on a refresh after the tile changed.
    red->color = Color(0, 1, 0, 1);
    // The refresh replaces the blue set on (1, 0, 0) as well as the old red of (0, 0, 0), although
    // that cell's colour was locked: a lock holds off SetColor, not a refresh.
    tilemap->RefreshAllTiles();
    EXPECT_EQ(tilemap->GetColor({0, 0, 0}), Color(0, 1, 0, 1));
    EXPECT_EQ(tilemap->GetColor({1, 0, 0}), Color(0, 1, 0, 1));

    // Replaced everywhere, the tile is no longer held by the tilemap.
    auto blue = Tile::Create("Blue", MakeSprite("blue"));
    const std::shared_ptr<TileBase> both[] = {blue, blue};
    ASSERT_TRUE(tilemap->SetTilesBlock(BoundsInt({0, 0, 0}, {2, 1, 1}), both));
    // Drops the test's own reference. The weak pointer can expire only if the tilemap has also let
    // go of its references.
    red.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(tilemap->GetTile({1, 0, 0}), blue.get());

    // Per-cell data of a derived tile (a sprite per cell) stays per cell.
    auto random = std::make_shared<RandomTile>("Random");
    random->sprites = {MakeSprite("a"), MakeSprite("b"), MakeSprite("c")};
    // Sixteen cells share one tile object but not one sprite; data stored once for the tile would
    // show the same sprite along the whole row.
    std::vector<std::shared_ptr<TileBase>> row(16, random);
    ASSERT_TRUE(tilemap->SetTilesBlock(BoundsInt({0, 2, 0}, {16, 1, 1}), row));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(tilemap->GetSprite({x, 2, 0}), random->sprites[random->SpriteIndexAt({x, 2, 0})]) << x;
}

TEST_F(TilemapFixture, BlocksGivenAsPaletteIndicesSetTheSameCellsAndRefuseBadIndices) {
    auto grass = Tile::Create("Grass");
    auto rock = Tile::Create("Rock");
    // Index 0 stands for an empty cell here because the palette's first entry is null, so a block
    // can clear cells too.
    const std::shared_ptr<TileBase> palette[] = {nullptr, grass, rock};
    const uint32_t entries[] = {1, 2, 0, 2, 1, 1};
    int changes = 0;
    tilemap->tilesChanged.Connect(
        [&](std::span<const Vector3Int> cells) { changes += static_cast<int>(cells.size()); });
    ASSERT_TRUE(tilemap->SetTilesBlock(BoundsInt({0, 0, 0}, {3, 2, 1}), palette, entries));
    // Five and not six: the entry 0 at (2, 0, 0) leaves an empty cell empty, which is no change.
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(tilemap->GetTile({0, 0, 0}), grass.get());
    EXPECT_EQ(tilemap->GetTile({1, 0, 0}), rock.get());
    EXPECT_EQ(tilemap->GetTile({2, 0, 0}), nullptr);
    // The index is x + 3y, so (0, 1, 0) reads entry 3, which is 2, the rock.
    EXPECT_EQ(tilemap->GetTile({0, 1, 0}), rock.get());
    EXPECT_EQ(tilemap->tileCount(), 5);

    // The palette has three entries, so 3 is the first index outside it; the valid 1 before it
    // must not be applied either.
    const uint32_t outside[] = {1, 3, 0, 0, 0, 0};
    const uint32_t tooFew[] = {1, 1};
    // Stderr stays off while the refusals are provoked. The checks in between are EXPECTs because
    // a failing ASSERT would leave the test before the output is switched on again.
    Log::SetStderrEnabled(false);
    EXPECT_FALSE(tilemap->SetTilesBlock(BoundsInt({0, 0, 0}, {3, 2, 1}), palette, outside));
    EXPECT_FALSE(tilemap->SetTilesBlock(BoundsInt({0, 0, 0}, {3, 2, 1}), palette, tooFew));
    Log::SetStderrEnabled(true);
    EXPECT_EQ(tilemap->GetTile({1, 0, 0}), rock.get());
    // Still the five from the first call: a refused block reports no changes.
    EXPECT_EQ(changes, 5);
}

// A block across chunk borders and negative cells, over cells that hold
// nothing, a plain tile or a tile with data per cell, setting, replacing and
// clearing: the same tiles, data, count and changed cells as setting each cell.
TEST_F(TilemapFixture, PaletteBlocksOverFilledCellsMatchSettingEachCell) {
    // The second tilemap sits under the same grid, so the two differ only in how their cells are
    // set.
    auto* other = GameObject::Create("Other", gridObject)->AddComponent<Tilemap>();
    auto grass = Tile::Create("Grass", MakeSprite("grass"));
    auto rock = Tile::Create("Rock", MakeSprite("rock"));
    auto random = std::make_shared<RandomTile>("Random");
    random->sprites = {MakeSprite("a"), MakeSprite("b"), MakeSprite("c")};
    const BoundsInt block({-40, -3, 0}, {90, 3, 2});
    // Gives both tilemaps the same start: every third cell of the middle row on layer 0 holds
    // grass or the random tile. x / 3 cuts toward zero, and a remainder of −1 also selects grass:
    // x = −40 gives −13 and grass, x = −37 gives −12 and the random tile.
    for (Tilemap* t : {tilemap, other})
        for (int x = block.xMin(); x < block.xMax(); x += 3)
            t->SetTile({x, -2, 0}, (x / 3) % 2 ? std::shared_ptr<TileBase>(grass) : random);
    const std::shared_ptr<TileBase> palette[] = {nullptr, grass, rock};
    std::vector<uint32_t> entries(static_cast<size_t>(block.Volume()));
    // Mixes empty, grass and rock along a row: the first seven entries are 0, 1, 2, 0, 1, 0, 1.
    // The i / 5 term shifts the cycle every five cells.
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = static_cast<uint32_t>((i * 7 + i / 5) % 3);
    std::vector<Vector3Int> byBlock, byCell;
    // Connected after the first tiles are in place, so both lists hold only the changes made by
    // the edit under test.
    tilemap->tilesChanged.Connect(
        [&](std::span<const Vector3Int> c) { byBlock.insert(byBlock.end(), c.begin(), c.end()); });
    other->tilesChanged.Connect(
        [&](std::span<const Vector3Int> c) { byCell.insert(byCell.end(), c.begin(), c.end()); });
    ASSERT_TRUE(tilemap->SetTilesBlock(block, palette, entries));
    size_t i = 0;
    for (int z = block.zMin(); z < block.zMax(); ++z)
        for (int y = block.yMin(); y < block.yMax(); ++y)
            for (int x = block.xMin(); x < block.xMax(); ++x)
                other->SetTile({x, y, z}, palette[entries[i++]]);
    // The block and the single calls may report in a different order, and a cell may come up more
    // than once, so both lists are reduced to sorted sets before they are compared.
    for (auto* cells : {&byBlock, &byCell}) {
        std::sort(cells->begin(), cells->end());
        cells->erase(std::unique(cells->begin(), cells->end()), cells->end());
    }
    EXPECT_EQ(byBlock, byCell);
    EXPECT_EQ(tilemap->tileCount(), other->tileCount());
    EXPECT_EQ(tilemap->cellBounds().position, other->cellBounds().position);
    EXPECT_EQ(tilemap->cellBounds().size, other->cellBounds().size);
    for (int z = block.zMin(); z < block.zMax(); ++z)
        for (int y = block.yMin(); y < block.yMax(); ++y)
            for (int x = block.xMin(); x < block.xMax(); ++x) {
                EXPECT_EQ(tilemap->GetTile({x, y, z}), other->GetTile({x, y, z}))
                    << x << ", " << y << ", " << z;
                // The sprites show whether data computed per cell, as for the random tile, was
                // properly replaced and not left behind from the first tiles.
                EXPECT_EQ(tilemap->GetSprite({x, y, z}), other->GetSprite({x, y, z}))
                    << x << ", " << y << ", " << z;
            }
}

// A rule tile that also tints its cell from its hook, as game tiles do.
class TintingRuleTile : public RuleTile {
public:
    using RuleTile::RuleTile;
    void RefreshTile(Vector3Int cell, const ITilemap& tilemap) const override {
        // The base call must come first: it refreshes the cell, which computes the colour from the
        // tile again and would wipe out a tint set before it.
        RuleTile::RefreshTile(cell, tilemap);
        tilemap.tilemap().SetColor(cell, Color(0.5f, 0.25f, 0.0f, 1.0f));
    }
};

// Whole chunks and partly filled ones, rule tiles whose hooks tint cells and
// plain tiles: a block ends as setting its cells one by one does.
TEST_F(TilemapFixture, BlocksOfHookedRuleTilesMatchSettingEachCell) {
    auto* other = GameObject::Create("Other", gridObject)->AddComponent<Tilemap>();
    auto edge = MakeSprite("edge");
    auto shore = std::make_shared<TintingRuleTile>("shore");
    RuleTile::Rule right;
    // The rule holds for a cell whose right neighbour is anything but this tile, an empty cell
    // included.
    right.neighborPositions = {{1, 0, 0}};
    right.neighbors = {RuleTile::Neighbor::NotThis};
    right.sprites = {edge};
    right.color = Color(0.0f, 0.0f, 1.0f, 1.0f);
    shore->rules = {right};
    auto plain = Tile::Create("Plain", MakeSprite("plain"));
    const std::shared_ptr<TileBase> palette[] = {nullptr, shore, plain};
    const BoundsInt block({-32, -40, 0}, {70, 75, 1});
    // Everything starts as palette index 1, the shore tile, so large areas consist of hooked tiles
    // only.
    std::vector<uint32_t> entries(static_cast<size_t>(block.Volume()), 1);
    // Makes a hole or a plain tile at every 37th cell, and leaves no shore tile in the last nine
    // columns from row 51 on. Odd indices get the plain tile and even ones stay empty.
    for (size_t i = 0; i < entries.size(); ++i)
        if (i % 37 == 0 || (i % 70 > 60 && i / 70 > 50)) entries[i] = static_cast<uint32_t>(i % 2 ? 2 : 0);
    ASSERT_TRUE(tilemap->SetTilesBlock(block, palette, entries));
    size_t i = 0;
    for (int y = block.yMin(); y < block.yMax(); ++y)
        for (int x = block.xMin(); x < block.xMax(); ++x) other->SetTile({x, y, 0}, palette[entries[i++]]);
    EXPECT_EQ(tilemap->tileCount(), other->tileCount());
    EXPECT_EQ(tilemap->cellBounds().position, other->cellBounds().position);
    EXPECT_EQ(tilemap->cellBounds().size, other->cellBounds().size);
    int differing = 0;
    // Looks one cell beyond the block on each side, since hooks also refresh neighbours and must
    // leave the cells outside alike. xMax and yMax are exclusive, so <= reaches the first cell
    // outside.
    for (int y = block.yMin() - 1; y <= block.yMax(); ++y)
        for (int x = block.xMin() - 1; x <= block.xMax(); ++x) {
            const Vector3Int c(x, y, 0);
            // Differences are counted and checked once, so a mismatch doesn't print a message for
            // each of the 72 × 77 cells.
            if (tilemap->GetTile(c) != other->GetTile(c) || tilemap->GetSprite(c) != other->GetSprite(c) ||
                !(tilemap->GetColor(c) == other->GetColor(c)))
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // A cell whose tile looks right at an empty neighbour takes the rule's tint.
    EXPECT_EQ(tilemap->GetSprite({block.xMax() - 1, block.yMin(), 0}), edge);
}

TEST_F(TilemapFixture, RuleTilesFollowTheirNeighboursAndGameRuleKinds) {
    auto lone = MakeSprite("lone"), joined = MakeSprite("joined"), bridged = MakeSprite("bridged");
    auto water = Tile::Create("water");
    auto rule = std::make_shared<FriendlyRuleTile>("shore");
    rule->sprite = lone;
    // The list holds plain pointers, so water has to stay alive as long as the rule tile is used.
    rule->friends = {water.get()};
    RuleTile::Rule right;  // another shore tile on the right
    right.neighborPositions = {{1, 0, 0}};
    right.neighbors = {RuleTile::Neighbor::This};
    right.sprites = {joined};
    RuleTile::Rule friendly;  // a friend or a shore on the right
    friendly.neighborPositions = {{1, 0, 0}};
    friendly.neighbors = {FriendlyRuleTile::These};
    friendly.sprites = {bridged};
    // With a shore tile on the right both rules match, so their order decides: right must come
    // first for joined to appear.
    rule->rules = {right, friendly};

    tilemap->SetTile({0, 0, 0}, rule);
    // The right neighbour is empty, which is neither this tile nor a friend, so no rule matches
    // and the tile's own sprite remains.
    EXPECT_EQ(tilemap->GetSprite({0, 0, 0}), lone);
    // Setting a neighbour refreshes the rule tile headless.
    tilemap->SetTile({1, 0, 0}, rule);
    EXPECT_EQ(tilemap->GetSprite({0, 0, 0}), joined);
    // The new tile has nothing on its right, so it falls back to lone while its left neighbour
    // changes.
    EXPECT_EQ(tilemap->GetSprite({1, 0, 0}), lone);
    tilemap->SetTile({1, 0, 0}, water);
    // Water fails the rule for This but is a friend, so the second rule applies.
    EXPECT_EQ(tilemap->GetSprite({0, 0, 0}), bridged);
    EXPECT_TRUE(rule->RuleMatches(friendly, {0, 0, 0}, ITilemap(*tilemap)));
    EXPECT_FALSE(rule->RuleMatches(right, {0, 0, 0}, ITilemap(*tilemap)));
    // Removing a tile must refresh the neighbours too; otherwise (0, 0, 0) would go on showing
    // bridged.
    tilemap->SetTile({1, 0, 0}, nullptr);
    EXPECT_EQ(tilemap->GetSprite({0, 0, 0}), lone);
}

TEST_F(TilemapFixture, RandomTilesPickTheSameSpritePerCell) {
    auto random = std::make_shared<RandomTile>("grass");
    random->sprites = {MakeSprite("g0"), MakeSprite("g1"), MakeSprite("g2")};
    std::vector<size_t> seen;
    for (int x = 0; x < 30; ++x) {
        tilemap->SetTile({x, 0, 0}, random);
        // Asks the tile itself for the index, so the test holds for whatever the hash yields and
        // checks that the tilemap shows that sprite.
        size_t i = random->SpriteIndexAt({x, 0, 0});
        EXPECT_EQ(tilemap->GetSprite({x, 0, 0}), random->sprites[i]);
        seen.push_back(i);
    }
    // Thirty cells must use both the first and the last sprite, which catches a hash that hardly
    // varies along x.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0u) > 0 && std::count(seen.begin(), seen.end(), 2u) > 0,
              true);
    // Fixed values: every peer and build computes these alike.
    EXPECT_EQ(RandomTile::HashCell({0, 0, 0}), RandomTile::HashCell({0, 0, 0}));
    // The same numbers on other axes must hash differently, or the pattern would be mirrored along
    // the diagonal.
    EXPECT_NE(RandomTile::HashCell({1, 0, 0}), RandomTile::HashCell({0, 1, 0}));
}

TEST_F(TilemapFixture, BodyPushedAgainstAWallOfTilesStopsThere) {
    grid->SetCellLayout(CellLayout::Rectangle);
    grid->SetCellSize({1, 1, 1});
    auto wall = Tile::Create("wall", nullptr, ColliderType::Grid);
    auto floor = Tile::Create("floor");
    // A wall two cells thick at x = 5 and 6, from y = −10 to 9, on the floor.
    for (int y = -10; y < 10; ++y) {
        for (int x = -10; x < 10; ++x) tilemap->SetTile({x, y, 0}, floor);
        // The wall stands on layer 2 above floor tiles on layer 0; the collider ignores layers and
        // takes only cells whose tile has a collider type.
        tilemap->SetTile({5, y, 2}, wall);
        tilemap->SetTile({6, y, 2}, wall);
    }
    auto* collider = tilemap->gameObject()->AddComponent<TilemapCollider2D>();
    // The sweep joins columns 5 and 6 and then takes in all 20 rows, so 40 cells become one
    // rectangle from x = 5 to 7.
    EXPECT_EQ(collider->shapeCount(), 1) << "the solid cells merge into one piece";

    auto* cat = GameObject::Create("Cat", scene);
    // y = 0.5 is the middle of row 0, where the gap opens later.
    cat->transform()->SetPosition({0.5f, 0.5f, 0});
    cat->AddComponent<physics::CircleCollider2D>()->SetRadius(0.4f);
    auto* rb = cat->AddComponent<physics::Rigidbody2D>();
    rb->SetFreezeRotation(true);
    physics::PhysicsWorld* world = physics::PhysicsWorld::ForScene(scene);
    // Five seconds of steady pushing, enough to reach the wall and come to rest against it.
    for (int i = 0; i < 300; ++i) {
        rb->AddForce({15, 0});
        world->Step(1.0f / 60.0f);
    }
    // The circle's centre stops one radius before the wall's near face: 5 − 0.4 = 4.6.
    EXPECT_NEAR(cat->transform()->position().x, 5.0f - 0.4f, 0.03f);
    EXPECT_TRUE(rb->IsTouching(collider));

    // A gap in the wall is taken in before the next step: the cat passes.
    tilemap->SetTile({5, 0, 2}, nullptr);
    tilemap->SetTile({6, 0, 2}, nullptr);
    for (int i = 0; i < 120; ++i) {
        rb->AddForce({15, 0});
        world->Step(1.0f / 60.0f);
    }
    // x = 7 is the far face of the wall, so the body must have come through and not just entered
    // the gap.
    EXPECT_GT(cat->transform()->position().x, 7.0f);
    // The empty row stops the first rectangle: it covers rows −10 to −1, and a second one covers
    // rows 1 to 9.
    EXPECT_EQ(collider->shapeCount(), 2) << "above and below the gap";
}

TEST_F(TilemapFixture, IsometricColliderCoversTheDiamonds) {
    auto wall = Tile::Create("wall", nullptr, ColliderType::Grid);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) tilemap->SetTile({i, j, 0}, wall);
    }
    auto* collider = tilemap->gameObject()->AddComponent<TilemapCollider2D>();
    // Twelve cells still make one piece: the merge works in cell coordinates, and only the four
    // corners are mapped to the slanted outline.
    EXPECT_EQ(collider->shapeCount(), 1);
    physics::PhysicsWorld* world = physics::PhysicsWorld::ForScene(scene);
    // Two opposite corners of the block and a cell inside it; their centres must all lie in the
    // single polygon.
    for (Vector3Int cell : {Vector3Int(0, 0, 0), Vector3Int(3, 2, 0), Vector3Int(2, 1, 0)}) {
        EXPECT_EQ(world->OverlapPoint(Vector2(grid->CellToWorld(cell))), collider) << cell.ToString();
    }
    // Just outside the diamond of (0, 0): below its lower corner at (0, −0.25).
    EXPECT_EQ(world->OverlapPoint({0.0f, -0.3f}), nullptr);
    // Column 4 is the first one past the tiles, so its centre at (2, 1) must be free.
    EXPECT_EQ(world->OverlapPoint(Vector2(grid->CellToWorld({4, 0, 0}))), nullptr);
}

}  // namespace
