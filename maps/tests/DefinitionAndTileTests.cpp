/*
 * Checks how map definitions are read and how their tiles reach the model and the screen. Room
 * documents and spreadsheet rows are parsed from literals, and bad input must leave an error or an
 * unchanged definition behind. Rule tiles must answer from the cell alone, which is shown by
 * comparing the shared random generator's draw count before and after. Paint requests travel from
 * the message hub into the tile manager's queue and from there, one a frame, into both the map's
 * tile grid and the tilemap. The paint test also sets the global current map and has to clear it
 * before its local map goes away.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/hub/MessageHubSingleton.h"
#include "maps/definitions/MapDataLinks.h"
#include "maps/paint/TilePainter.h"
#include "maps/tests/MapFixture.h"
#include "maps/tilechanges/TileManager.h"
#include "maps/tiles/ResourceDataSO.h"
#include "maps/tiles/RuleTiles.h"
#include "maps/tiles/TilemapTools.h"
#include "net/context/GameContext.h"
#include "platform/content/ContentError.h"
#include "platform/tilemap/Tile.h"

namespace Quillmoor::Maps::Testing {
namespace {

using loom::Vector3Int;
namespace TM = TileManager;

TEST(MapProfile, SizesScaleWithHalvesToEvenAndEnemyTilesDefault) {
    struct Case {
        int32_t width;
        float scaling;
        int32_t scaled;
    };
    // Halves go to the even neighbour: 50 × 1.25 = 62.5 gives 62, 54 × 1.25 = 67.5 gives 68, and
    // −2 × 1.25 = −2.5 gives −2. Rounding halves upwards would change the first of these.
    for (const Case c : {Case{50, 1.25f, 62}, Case{54, 1.25f, 68}, Case{100, 1.1f, 110}, Case{-2, 1.25f, -2},
                         Case{80, 1.0f, 80}})
        EXPECT_EQ(ScaleRoundHalfEven(c.width, c.scaling), c.scaled) << c.width << " × " << c.scaling;
    MapProfileSO profile;
    // With no tiles configured the getter supplies one entry of its own; as soon as the list has
    // content, that content is returned instead.
    const auto first = profile.GetValidTilesToSpawnEnemy();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].AreaType, AreaType::General);
    profile._validTilesToSpawnEnemy = {CoreTileInfo(TileType::Water, AreaType::ALL, TileAreaType::ALL)};
    EXPECT_EQ(profile.GetValidTilesToSpawnEnemy()[0].TileType, TileType::Water);
}

// Extra values may be positions, lists of positions, whole numbers, text or flags. Other objects
// and null are refused with a ContentException, as is a room whose size is out of bounds.
TEST(RoomData, DocumentsAreReadWithAClosedSetOfExtraValues) {
    RoomDataSO room;
    room.ReadDocument("Rooms/Test.json", R"({
        "name": "Test", "Width": 10, "Depth": 8, "Height": 2,
        "RoomTilesData": [{"Position": {"x": 1, "y": 2, "z": 0}, "TileType": 2}],
        "SharedPositionsData": [{"x": 1, "y": 1}],
        "PositionsInfo": {"RoomExit": {"x": 9, "y": 4, "z": 2}},
        "PositionListsInfo": {"PlayerSpawnPositions": [{"x": 1, "y": 1, "z": 2}, {"x": 2, "y": 1, "z": 2}]},
        "ExtraInfo": {"drills": [{"x": 1, "y": 2}, {"x": 3, "y": 4}], "count": 3, "label": "a", "on": true}})");
    EXPECT_EQ(room.RoomTilesData.at(0).Position, Vector3Int(1, 2, 0));
    std::shared_ptr<PositionListInfo> spawns;
    ASSERT_TRUE(room.TryGetPositionListInfo("PlayerSpawnPositions", spawns));
    EXPECT_EQ(spawns->Positions.size(), 2u);
    EXPECT_FALSE(spawns->ShiftedPositions);  // not stamped yet
    std::shared_ptr<PositionInfo> exit;
    ASSERT_TRUE(room.TryGetPositionInfo("RoomExit", exit));
    // The document's exit is at (9, 4, 2), but the shifted position stays zero until the room is
    // placed, so code that reads it earlier gets the origin and no error.
    EXPECT_EQ(exit->ShiftedPosition, loom::Vector3(0, 0, 0));
    // A name that is not in the document is an ordinary false, not an exception.
    EXPECT_FALSE(room.TryGetPositionInfo("CaveEntrance", exit));
    EXPECT_EQ(room.ExtraInfo.at("drills").Get<MapValueList>()->size(), 2u);
    // Whole numbers are held as int64_t, and Get must be asked for exactly the stored type; the
    // result is used through a pointer.
    EXPECT_EQ(*room.ExtraInfo.at("count").Get<int64_t>(), 3);

    const char* refused[] = {
        R"({"name": "Bad", "ExtraInfo": {"script": {"code": "x"}}})",
        R"({"name": "Bad", "ExtraInfo": {"nothing": null}})",
        R"({"name": "Bad", "Width": 5000, "Depth": 1, "Height": 1})",
    };
    // The message must carry the room's name, so the name has to be read before the faulty part is
    // reported. Each document gets a fresh room, so nothing left by one refusal can influence the
    // next.
    for (const char* doc : refused) {
        RoomDataSO bad;
        try {
            bad.ReadDocument("Rooms/Bad.json", doc);
            // Reached only when ReadDocument returns normally, which means that a bad document was
            // accepted.
            ADD_FAILURE() << doc;
        } catch (const loom::content::ContentException& e) {
            EXPECT_NE(std::string(e.what()).find("Room 'Bad'"), std::string::npos) << e.what();
        }
    }
}

// Row 0 holds the headings, row 1 is good, row 2 has the word one where the variant number
// belongs, and row 9 does not exist.
TEST(ResourceData, SpreadsheetRowsFillTheDefinitionOrChangeNothing) {
    const auto data = nlohmann::json::parse(R"({"values": [
        ["Name", "Asset", "Art", "Description", "Variant", "SizeX", "SizeY", "Drops", "Exp", "Weight", "Time"],
        ["Berry Bush", "R_Berry", "A_Berry", "Sweet", "1", "2", "1", "I_Berry x2", "5", "10", "1.5"],
        ["Broken", "R_X", "A_X", "", "one", "1", "1", "", "0", "0", "0"]]})");
    ResourceDataSO resource;
    // One empty drop is placed beforehand. The row's Drops text must neither add to the list nor
    // replace it, so the size is still 1 after a successful read.
    resource.ItemDrops.push_back({});
    ASSERT_TRUE(resource.SetResourceData(data, 1));
    EXPECT_EQ(resource.ResourceName, "Berry Bush");
    EXPECT_EQ(resource.Size(), loom::Vector2Int(2, 1));
    EXPECT_FLOAT_EQ(resource.ExtractionTime, 1.5f);
    EXPECT_EQ(resource.ItemDrops.size(), 1u);  // drops are edited by hand
    EXPECT_FALSE(resource.SetResourceData(data, 2));
    EXPECT_FALSE(resource.SetResourceData(data, 9));
    // Row 2 has a readable name in front of its bad variant. The old name survives, so a row has
    // to be parsed completely before the first field is written.
    EXPECT_EQ(resource.ResourceName, "Berry Bush");
    // Both sides must be positive; a single zero makes the size invalid.
    resource.SizeY = 0;
    EXPECT_FALSE(resource.IsSizeValid());
}

using TileTests = MapFixture;

TEST_F(TileTests, RuleTilesPickSpritesAndTintsFromTheCellAlone) {
    auto* tilemap = loom::GameObject::Create("Ground", gridObject)->AddComponent<loom::tilemap::Tilemap>();
    auto tile = std::make_shared<BetterRandomRuleTile>("Grass");
    loom::tilemap::RuleTile::Rule rule;
    // A Random rule with three sprites and two tints gives each cell a real choice, so an unstable
    // choice would have a chance to show up after the refreshes.
    rule.output = loom::tilemap::RuleTile::OutputSprite::Random;
    for (const char* name : {"a", "b", "c"})
        rule.sprites.push_back(loom::render::Sprite::Create(loom::render::Texture2D::Create(name, 4, 4),
                                                            loom::Rect(0, 0, 4, 4), {0.5f, 0.5f}, 4, name));
    tile->rules.push_back(rule);
    tile->SetColor({loom::Color(1, 0, 0, 1), loom::Color(0, 1, 0, 1)});
    EXPECT_EQ(BetterRandomRuleTile::CellHash({0, 0, 0}) != BetterRandomRuleTile::CellHash({1, 0, 0}), true);
    // Taken before the first SetTile, because the tile already picks its sprite while it is being
    // placed. A draw from the shared generator would tie later random results to how often tiles
    // happen to be refreshed.
    const int32_t draws = Common::Services::RNG::CheckCount();
    for (int x = 0; x < 8; ++x) tilemap->SetTile({x, 0, 0}, tile);
    const auto sprite = tilemap->GetSprite({3, 0, 0});
    const auto color = tilemap->GetColor({3, 0, 0});
    // Two separate ways of refreshing, the tilemap's own and the helper's, must both arrive at the
    // same sprite and tint again.
    tilemap->RefreshAllTiles();
    TilemapTools::Refresh(tilemap);
    EXPECT_EQ(tilemap->GetSprite({3, 0, 0}), sprite);
    EXPECT_EQ(tilemap->GetColor({3, 0, 0}), color);
    EXPECT_EQ(Common::Services::RNG::CheckCount(), draws);  // no shared draws, however often asked

    // A neighbour kind that accepts a list of tiles; an empty list accepts none.
    AdvancedRuleTile advanced("Edge");
    auto other = loom::tilemap::Tile::Create("Other");
    // With IncludeTiles empty, These refuses even a real tile. NotThis ignores that list: it
    // accepts another tile and refuses the rule tile itself.
    EXPECT_FALSE(advanced.RuleMatch(AdvancedRuleTile::Neighbor::These, other.get()));
    EXPECT_TRUE(advanced.RuleMatch(AdvancedRuleTile::Neighbor::NotThis, other.get()));
    EXPECT_FALSE(advanced.RuleMatch(AdvancedRuleTile::Neighbor::NotThis, &advanced));
    advanced.IncludeTiles.push_back(other);
    EXPECT_TRUE(advanced.RuleMatch(AdvancedRuleTile::Neighbor::These, other.get()));

    auto plain = loom::tilemap::Tile::Create("Plain");
    tilemap->ClearAllTiles();
    tilemap->SetTile({0, 0, 0}, plain);
    tilemap->SetTile({1, 0, 0}, plain);
    // The tiles at x = 0 and 1 land at x = 2 and 3, and the cells they came from are cleared.
    TilemapTools::Move(tilemap, {2, 0, 0});
    EXPECT_EQ(tilemap->GetTile({0, 0, 0}), nullptr);
    EXPECT_EQ(tilemap->GetTile({3, 0, 0}), plain.get());
}

// A random rule tile that shows alike everywhere is computed once per change;
// every other kind still per cell. Either way a painted block reads as the
// tile's own answer for each cell.
TEST_F(TileTests, RandomRuleTilesSayWhenEveryCellShowsAlike) {
    using Rule = loom::tilemap::RuleTile::Rule;
    using loom::tilemap::RuleTile;
    auto sprite = [](const char* name) {
        return loom::render::Sprite::Create(loom::render::Texture2D::Create(name, 4, 4),
                                            loom::Rect(0, 0, 4, 4), {0.5f, 0.5f}, 4, name);
    };
    const auto a = sprite("a"), b = sprite("b");
    const loom::Color red(1, 0, 0, 1), green(0, 1, 0, 1);
    Rule conditional;
    // Asks that the cell to the right holds something else. That is true only along the right edge
    // of a painted block, so the cells of one block differ.
    conditional.neighborPositions = {{1, 0, 0}};
    conditional.neighbors = {RuleTile::Neighbor::NotThis};
    conditional.sprites = {a};
    Rule dontCare = conditional;
    // The neighbour position is still listed, but DontCare accepts whatever is there, so this rule
    // counts as having no condition.
    dontCare.neighbors = {RuleTile::Neighbor::DontCare};
    Rule random;
    random.output = RuleTile::OutputSprite::Random;
    // Three entries but one distinct sprite: a random pick among them cannot be seen, so the tile
    // still shows alike everywhere.
    random.sprites = {a, a, a};
    Rule twoSprites = random;
    twoSprites.sprites = {a, b};
    struct Case {
        const char* what;
        std::vector<Rule> rules;
        std::vector<loom::Color> colours;
        // The expected answer of SameDataInEveryCell. Two tints only matter for a Random rule: the
        // condition-free rule, whose output is left at its default, stays alike with red and
        // green, while the random one does not.
        bool same;
    } cases[] = {
        {"no rules", {}, {}, true},
        {"a condition-free single rule", {dontCare}, {red, green}, true},
        {"one sprite, one tint", {random}, {red}, true},
        {"one sprite, two tints", {random}, {red, green}, false},
        {"two sprites", {twoSprites}, {red}, false},
        {"a first rule with a condition", {conditional, random}, {red}, false},
    };
    auto* tilemap = loom::GameObject::Create("Ground", gridObject)->AddComponent<loom::tilemap::Tilemap>();
    for (const Case& c : cases) {
        auto tile = std::make_shared<BetterRandomRuleTile>(c.what);
        tile->rules = c.rules;
        tile->SetColor(c.colours);
        EXPECT_EQ(tile->SameDataInEveryCell(), c.same) << c.what;
        // The tilemap is shared by the cases, and leftovers of the previous tile would count as
        // neighbours for rules with a condition.
        tilemap->ClearAllTiles();
        // 40 × 35 = 1400 cells starting at a negative corner, so the block covers cells on both
        // sides of zero on each axis.
        const loom::BoundsInt block({-3, -2, 0}, {40, 35, 1});
        const std::vector<std::shared_ptr<loom::tilemap::TileBase>> tiles(static_cast<size_t>(block.Volume()),
                                                                          tile);
        ASSERT_TRUE(tilemap->SetTilesBlock(block, tiles)) << c.what;
        // Differences are counted and checked once, so a broken case reports one line and not up
        // to 1400.
        int differing = 0;
        for (int y = block.yMin(); y < block.yMax(); ++y)
            for (int x = block.xMin(); x < block.xMax(); ++x) {
                loom::tilemap::TileData own;
                // Asked after the whole block is in place, so the neighbours the tile sees here
                // are the final ones.
                tile->GetTileData({x, y, 0}, loom::tilemap::ITilemap(*tilemap), own);
                if (tilemap->GetSprite({x, y, 0}) != own.sprite ||
                    !(tilemap->GetColor({x, y, 0}) == own.color))
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << c.what;
    }
}

TEST_F(TileTests, PaintRequestsApplyOneAFrameAndRefuseCellsOutsideTheMap) {
    loom::GameObject::Create("Hub", scene)->AddComponent<MessageHubSingleton>();
    auto* ground = loom::GameObject::Create("Ground", gridObject);
    auto* tilemap = ground->AddComponent<loom::tilemap::Tilemap>();
    auto set = std::make_shared<TileSetData>();
    TileSet water;
    // The map id has to equal the cell coordinates' tile set entry only in part here, since
    // IgnoreTileId below leaves the choice to the tile type.
    water.mapId = {-2, 0};
    water.tileType = TileType::Water;
    water.tileBase = loom::tilemap::Tile::Create("Water");
    set->IgnoreTileId = true;
    set->tileSets.push_back(water);
    ground->AddComponent<TileMapData>()->tileSetData = set;
    Map map(10, 10, 2, grid);
    // The context keeps a pointer to this local map, so it is reset at the end of the test, before
    // the map is destroyed.
    Models::GameContext::SetCurrentMap(&map);
    auto* manager = loom::GameObject::Create("Tiles", scene)->AddComponent<TM::TileManager>();
    engine.RunFrame();  // started: subscribed
    loom::ScopedLogCapture log;
    auto* hub = MessageHubSingleton::Instance();
    for (int x = 0; x < 3; ++x)
        hub->Publish(TM::RequestPaintTileEvent({x, 1, 0}, TileType::Water, AreaType::General,
                                               TileAreaType::Normal, MainMapAreaId, 0));
    // Column 40 lies outside the 10 columns of the map; the request after it names an area other
    // than the main one. Both must be refused.
    hub->Publish(TM::RequestPaintTileEvent({40, 1, 0}, TileType::Water, AreaType::General,
                                           TileAreaType::Normal, MainMapAreaId, 0));
    hub->Publish(
        TM::RequestPaintTileEvent({1, 1, 0}, TileType::Water, AreaType::General, TileAreaType::Normal, 9, 0));
    // All five are waiting, the two bad ones included: a request is judged when its turn comes,
    // not when it is published.
    EXPECT_EQ(manager->pendingLocalRequests(), 5u);
    // One frame handles one request, in the order they were published: x = 0 is painted while x =
    // 1 is still empty.
    engine.RunFrame();
    EXPECT_NE(tilemap->GetTile({0, 1, 0}), nullptr);
    EXPECT_EQ(tilemap->GetTile({1, 1, 0}), nullptr);
    // Four more frames for the remaining four requests; a refused request uses up its frame as
    // well.
    engine.RunFrames(4);
    EXPECT_NE(tilemap->GetTile({2, 1, 0}), nullptr);
    // The tile grid must change along with the tilemap, since game logic reads the grid.
    EXPECT_EQ((*map.MainArea().TileData)(2, 1, 0).TileType, TileType::Water);
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 2u);  // the two cells outside
    // A change no tile set shows keeps the model change and logs it.
    EXPECT_TRUE(TM::Utilities::PaintTile(map, {5, 5, 0}, MainMapAreaId, TileType::Prop, AreaType::General,
                                         TileAreaType::Normal, 0));
    EXPECT_TRUE(log->Contains("TileManager.Utilities.PaintTile(): Failed to paint tile at (5, 5, 0)"));
    Models::GameContext::SetCurrentMap(nullptr);
}

TEST_F(TileTests, NetTilesAndSurroundingTiles) {
    struct Case {
        float value;
        int32_t stored;
    };
    // The stored value is the input times 1000, so 7.0 gives 7000. Infinity fits no int32_t and
    // comes out as INT32_MIN.
    for (const Case c : {Case{1.2345f, 1235}, Case{-0.0005f, -1}, Case{7.0f, 7000}, Case{0.0015f, 1},
                         Case{std::numeric_limits<float>::infinity(), INT32_MIN}})
        EXPECT_EQ(TM::Utilities::ToThousandths(c.value), c.stored) << c.value;
    Map map(10, 10, 2, grid);
    TileGrid& tiles = *map.MainArea().TileData;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) tiles(x, y, 0).TileType = TileType::Ground;
    map.InitRegionalPlaceObjectAlgorithm();
    // Distance 2 spans 5 × 5 = 25 cells, less the centre itself: 24. Around the corner (0, 0) only
    // 3 × 3 of them are on the map, which leaves 8.
    auto around = TM::Utilities::FindSurroundingUnoccupiedTiles(map.MainArea(), {5, 5, 2}, 2);
    EXPECT_EQ(around.size(), 24u);
    EXPECT_EQ(TM::Utilities::FindSurroundingUnoccupiedTiles(map.MainArea(), {0, 0, 2}, 2).size(), 8u);
    auto net = TM::Utilities::ConvertTileInfoToNetTileInfo(around);
    EXPECT_EQ(net[0].IsOccupied, 0);
    // Changes the converted entries in place; the list of tiles they were made from keeps its own
    // state.
    TM::Utilities::SetNetTileInfoOccupiedStatus(true, net);
    EXPECT_EQ(net[0].IsOccupied, 1);
    const int32_t draws = Common::Services::RNG::CheckCount();
    // Asking for as many tiles as there are needs no choice, so the shared generator is left
    // alone.
    EXPECT_EQ(TM::Utilities::RandomSelectNumberOfTiles(around, 24).size(), 24u);
    EXPECT_EQ(Common::Services::RNG::CheckCount(), draws);
    // Picking 3 still walks the whole list: 24 entries take 23 swaps. The cost in draws depends on
    // the length of the list, not on the number asked for, and later random results depend on that
    // count.
    EXPECT_EQ(TM::Utilities::RandomSelectNumberOfTiles(around, 3).size(), 3u);
    EXPECT_EQ(Common::Services::RNG::CheckCount(), draws + 23);  // its own walk: one draw per swap
}

}  // namespace
}  // namespace Quillmoor::Maps::Testing
