// Seeded resource placement: the order templates are placed in, the GUID
// drawn right after a cell is found and never after a failure, zones, random
// cells in an area, the footprint a resource registers, and the z rule.

#include <gtest/gtest.h>

#include "maps/resources/ResourcePlacer.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/ResourceTestKit.h"
#include "maps/tests/support/TerrainScenario.h"
#include "maps/zones/Zone.h"

namespace Quillmoor::Maps {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;
using loom::Vector3Int;

// A template that records where it was put.
class Recorder final : public IPlaceable {
public:
    // The default id serves tests that do not look at log messages; the others pass a name to find
    // in the log.
    explicit Recorder(Vector2Int size, std::string id = "fake") : size_(size), id_(std::move(id)) {}
    // One entry per placement call, in call order, so its size tells how often the template was
    // placed and an empty list means it was left out.
    std::vector<std::pair<Vector3Int, loom::Guid>> placed;
    const std::optional<PlacedObjectData>& GetPlacedObjectData() const override { return record_; }
    void SetPlacedObjectData(std::optional<PlacedObjectData> d) override { record_ = d; }
    int32_t GetWeight() const override { return 1; }
    Vector2Int GetSize() const override { return size_; }
    std::string GetAssetID() const override { return id_; }
    void PlaceAndInit(Vector3Int cell, const loom::Guid& guid) override { placed.push_back({cell, guid}); }
    // Both overloads write the same kind of entry, so a test need not know which one the placer
    // chose.
    void PlaceAndInit(const PlacedObjectData& d, const loom::Guid& guid) override {
        placed.push_back({d.WorldCoord, guid});
    }
    loom::Vector3 TransformPosition() const override { return {}; }
    void SetTransformPosition(loom::Vector3) override {}
    void SetActive(bool) override {}
    // There is no object behind this template, so placements of it do not show up among the grid's
    // children.
    loom::GameObject* PlaceableGameObject() const override { return nullptr; }

private:
    Vector2Int size_;
    std::string id_;
    std::optional<PlacedObjectData> record_;
};

struct Placement : Testing::MapFixture {
    Placement() {
        loom::Log::SetStderrEnabled(false);
        Testing::AddShippedLikeDefinitions(definitions);
        loom::AssetResolver::SetCurrent(&definitions);
    }
    ~Placement() override {
        loom::AssetResolver::SetCurrent(nullptr);
        // The placer functions take no map and work on the current one. The maps are locals of the
        // tests and are destroyed by now, so the pointer to them has to be cleared.
        Models::GameContext::SetCurrentMap(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
    Testing::Definitions definitions;
};

TEST_F(Placement, LargerFootprintsGoFirstAndEqualOnesKeepTheirOrder) {
    std::vector<std::unique_ptr<Recorder>> owned;
    std::vector<IPlaceable*> list;
    // The larger side decides, not the area: {1, 4} covers 4 cells and still goes before {3, 2}
    // with 6. Both {1, 4} and {4, 1} have a largest side of 4 and keep the order they are listed
    // in.
    for (Vector2Int size : {Vector2Int{3, 2}, {1, 4}, {2, 2}, {1, 1}, {4, 1}}) {
        owned.push_back(std::make_unique<Recorder>(size));
        list.push_back(owned.back().get());
    }
    ResourcePlacerUtilities::SortByLargestDimension(list);
    std::vector<Vector2Int> order;
    for (IPlaceable* p : list) order.push_back(p->GetSize());
    EXPECT_EQ(order, (std::vector<Vector2Int>{{1, 4}, {4, 1}, {3, 2}, {2, 2}, {1, 1}}));
}

TEST_F(Placement, TheGuidIsDrawnRightAfterTheCellAndNeverAfterAFailure) {
    auto map = Testing::GroundMap(grid, 20, 20);
    // A 30 × 30 footprint cannot fit the 20 × 20 map, so its search is certain to fail.
    Recorder fits({2, 2}), tooLarge({30, 30});
    RNG::Set("placement");
    ResourcePlacerUtilities::PlaceOne(fits, Map::DefaultValidTiles());
    const int32_t afterFirst = RNG::CheckCount();
    ResourcePlacerUtilities::PlaceOne(tooLarge, Map::DefaultValidTiles());
    const int32_t afterFailure = RNG::CheckCount();
    ASSERT_EQ(fits.placed.size(), 1u);
    EXPECT_TRUE(tooLarge.placed.empty());
    // The same searches without placing: one draw fewer, and the next draw
    // is the GUID the template got.
    auto replay = Testing::GroundMap(grid, 20, 20);
    // Setting the same seed starts the sequence and its counter again. The fresh map matters as
    // well: anything the first run left behind could change which cells are found valid.
    RNG::Set("placement");
    Vector3Int cell;
    // The search has to make the same draws as the one inside PlaceOne, or the GUID drawn next
    // would differ.
    ASSERT_TRUE(replay->TryFindValidArea(2, 2, 2, Map::DefaultValidTiles(), cell));
    EXPECT_EQ(cell, fits.placed[0].first);
    EXPECT_EQ(RNG::NextGuid(), fits.placed[0].second);
    EXPECT_EQ(RNG::CheckCount(), afterFirst);
    // The result is not needed; the call repeats the failed search for its draws.
    replay->TryFindValidArea(30, 30, 2, Map::DefaultValidTiles(), cell);
    EXPECT_EQ(RNG::CheckCount(), afterFailure) << "a failed search draws no GUID";
}

TEST_F(Placement, AMapResourceRegistersItsWholeFootprint) {
    auto map = Testing::GroundMap(grid, 20, 20);
    MapResource* crate = Testing::ResourceTemplate("crate", scene);
    crate->PlaceAndInit(Vector3Int{4, 4, 2}, RNG::NextGuid());
    const auto tiles = Map::DefaultValidTiles();
    // The footprint starts at (4, 4) and covers 4 and 5 on both axes, so (5, 5) is its last cell
    // and (6, 6) the first free one.
    EXPECT_FALSE(map->IsAreaValid(1, 1, {5, 5, 2}, tiles)) << "the far cell of the 2 × 2 crate is taken";
    EXPECT_TRUE(map->IsAreaValid(1, 1, {6, 6, 2}, tiles));
    // What was placed is looked up under the grid, apart from the template that was created in the
    // scene.
    auto* placed = gridObject->GetComponentInChildren<MapResource>();
    ASSERT_NE(placed, nullptr);
    ASSERT_TRUE(placed->GetPlacedObjectData().has_value());
    EXPECT_EQ(placed->GetPlacedObjectData()->Width, 2);
    EXPECT_NE(placed->gameObject()->name().find(placed->InstanceGuid().ToString()), std::string::npos);
    EXPECT_FLOAT_EQ(placed->ExtractionTime(), 4.0f) << "no player list: a multiplier of 1";
}

TEST_F(Placement, ZonesAreShuffledAndTemplatesBeyondThemAreNotPlaced) {
    auto map = Testing::GroundMap(grid, 30, 30);
    std::vector<std::shared_ptr<Zone>> zones;
    // The zones start at x = 0, 10 and 20 and end at 4, 14 and 24, so no two of them share a cell.
    for (int32_t k = 0; k < 3; ++k)
        zones.push_back(std::make_shared<Zone>(Vector2Int{k * 10, 0}, Vector2Int{k * 10 + 4, 4}));
    std::vector<std::unique_ptr<Recorder>> owned;
    std::vector<IPlaceable*> list;
    for (int k = 0; k < 5; ++k) {
        // Numbered ids let the log check below tell which template was the first without a zone.
        owned.push_back(std::make_unique<Recorder>(Vector2Int{1, 1}, "fake" + std::to_string(k)));
        list.push_back(owned.back().get());
    }
    loom::ScopedLogCapture log;
    RNG::Set("zones");
    Testing::RunToEnd(engine, ResourcePlacerUtilities::Local_PlaceResourceOnRandomMapZone(
                                  list, zones, Map::DefaultValidTiles()));
    for (int k = 0; k < 5; ++k) EXPECT_EQ(owned[static_cast<size_t>(k)]->placed.size(), k < 3 ? 1u : 0u) << k;
    // Two templates are left over but one error is logged: the routine stops at fake3 and says
    // nothing of fake4.
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains("ResourcePlacerUtilities: Cannot place resource fake3 with size 1, 1"));
    // The shuffle counts one more than its two swaps; then one GUID a zone.
    EXPECT_EQ(RNG::CheckCount(), 3 + 3);
    for (const auto& zone : zones) EXPECT_TRUE(zone->IsOccupied);
}

TEST_F(Placement, AnAreaChecksFifteenCellsAndDrawsSixteen) {
    // Draws are counted apart from the cells checked: sixteen cells at two draws each make 32
    // although fifteen are checked, while a range with no room to choose from draws nothing at
    // all.
    const struct {
        const char* what;
        Vector2Int bottomLeft, topRight;
        int32_t draws;
    } cases[] = {
        {"no room above the corner: the corner fifteen times, no draws", {3, 3}, {4, 4}, 0},
        {"a range in x and y: 16 cells of two draws", {0, 0}, {10, 10}, 32},
    };
    // Water everywhere: no cell is valid.
    auto map = Testing::GroundMap(grid, 20, 20, [](int32_t, int32_t) { return true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new template for each case, so that an entry from one cannot hide in the next.
        Recorder stone({1, 1}, "stone");
        loom::ScopedLogCapture log;
        RNG::Set("area");
        ResourcePlacerUtilities::PlaceResourceInArea(stone, c.bottomLeft, c.topRight,
                                                     Map::DefaultValidTiles());
        EXPECT_TRUE(stone.placed.empty());
        EXPECT_EQ(RNG::CheckCount(), c.draws);
        EXPECT_TRUE(
            log->Contains("Failed to place resource stone because no valid place can be found after checking "
                          "15 random spots"));
    }
}

TEST_F(Placement, ACellBelowTheFirstLayerIsNeverASuccessWithoutARecord) {
    auto map = Testing::GroundMap(grid, 20, 20);
    loom::ScopedLogCapture log;
    std::optional<PlacedObjectData> record;
    // Placing at z = 0 has to answer false and leave the record empty, since a caller told true
    // would go on to read the record.
    EXPECT_FALSE(
        ResourcePlacerUtilities::Local_TryPlaceResourceAtPosition(1, 1, {2, 2, 0}, record, nullptr, false));
    EXPECT_FALSE(record.has_value());
    EXPECT_TRUE(log->Contains(
        "Invalid z (0). Should be at least 2 for checking ground tile underneath. Returning false..."));
    // The plain validity question answers differently from placing: below z = 2 it logs and says
    // true, so a true from it there tells nothing about the ground.
    EXPECT_TRUE(ResourcePlacerUtilities::IsAreaValid({2, 2, 1}, {1, 1}, nullptr));
    EXPECT_TRUE(
        log->Contains("Invalid z (1). Should be at least 2 for checking ground tile underneath. Returning "
                      "true anyways..."));
    // Bounds: the last column and row stay free of footprints.
    EXPECT_FALSE(ResourcePlacerUtilities::IsAreaValid({19, 0, 2}, {1, 1}, nullptr));
    EXPECT_TRUE(ResourcePlacerUtilities::IsAreaValid({18, 0, 2}, {1, 1}, nullptr));
}

TEST_F(Placement, TheMapWideRoutineYieldsAfterEveryTwentiethResourceAndEveryOtherTemplate) {
    auto map = Testing::GroundMap(grid, 30, 30);
    // The same template pointer 41 times over. Placing makes a new object each time, which is why
    // 41 resources are found under the grid at the end.
    std::vector<IPlaceable*> list(41, Testing::ResourceTemplate("stone", scene));
    // Not a MapResource, so it takes the routine's other branch, which yields after every template
    // and not after every twentieth.
    Recorder preset({2, 2});
    list.push_back(&preset);
    RNG::Set("yields");
    auto routine = ResourcePlacerUtilities::Local_PlaceResources(list, Map::DefaultValidTiles());
    const int frames = Testing::RunToEnd(engine, std::move(routine));
    // The routine yields after the first item of each block of twenty: three times for 41
    // resources, and once more for the preset.
    EXPECT_EQ(frames, 4) << "after resources 0, 20 and 40, and after the preset";
    EXPECT_EQ(gridObject->GetComponentsInChildren<MapResource>().size(), 41u);
}

}  // namespace
}  // namespace Quillmoor::Maps
