// Presets: the sprinkler's size classes, draw order and falloff, the
// variater's picking (counts, anchors, dependent decorations) and the
// jigsaw's growth at matching connectors, with their draw counts.

#include <gtest/gtest.h>

#include <set>

#include "maps/resources/MapResource.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/resources/ResourcePresets.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/ResourceTestKit.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::Maps {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;
using loom::Vector3Int;

// Seeds the shared random generator, picks or places a preset and checks both what came out and
// how many numbers were drawn, because one draw more or less shifts everything placed after it.
// The fixture keeps a ground map and builds layout members whose positions follow the isometric
// grid; placed resources are collected from the grid object. Every count or repeat check has to
// set the seed first, which also starts the counter again. The jigsaw fixture adds a family of
// pieces that can attach to one another.
struct Presets : Testing::MapFixture {
    Presets() {
        loom::Log::SetStderrEnabled(false);
        RegisterMapResourceComponents();
        Testing::AddShippedLikeDefinitions(definitions);
        loom::AssetResolver::SetCurrent(&definitions);
        map = Testing::GroundMap(grid, 40, 40);
    }
    ~Presets() override {
        loom::AssetResolver::SetCurrent(nullptr);
        // The destructor body runs before the members are destroyed, so the current-map pointer is
        // cleared while map still exists.
        Models::GameContext::SetCurrentMap(nullptr);
        loom::Log::SetStderrEnabled(true);
    }
    // Finds whatever lies under the grid object, including resources from an earlier run on a map
    // that has since been replaced. Tests with several runs therefore note the count beforehand
    // and look at the difference.
    std::vector<MapResource*> Placed() const { return gridObject->GetComponentsInChildren<MapResource>(); }
    // A set of x and y: two resources on one cell would count once, and the z layer is left out.
    std::set<std::pair<int32_t, int32_t>> PlacedCells() const {
        std::set<std::pair<int32_t, int32_t>> cells;
        for (MapResource* r : Placed())
            cells.insert({r->GetPlacedObjectData()->WorldCoord.x, r->GetPlacedObjectData()->WorldCoord.y});
        return cells;
    }
    // A member child of `preset` at cell offset (i, j) of the preset's layout.
    MapResource* Member(loom::GameObject* preset, const std::string& key, Vector2Int cell) {
        auto* object =
            loom::GameObject::Create(key + std::to_string(cell.x) + "_" + std::to_string(cell.y), preset);
        // The isometric layout: cell (1, 0) lies at (0.5, 0.25), cell (0, 1) at (-0.5, 0.25) and
        // cell (3, 3) at (0, 1.5). The variater's GetCoordinateFromPosition has to turn this back
        // into the same cell.
        object->transform()->SetLocalPosition({(cell.x - cell.y) * 0.5f, (cell.x + cell.y) * 0.25f, 0});
        auto* resource = object->AddComponent<MapResource>();
        resource->resourceDataSO = loom::AssetRef<ResourceDataSO>(key);
        return resource;
    }
    Testing::Definitions definitions;
    std::unique_ptr<Map> map;
};

TEST_F(Presets, TheSprinklerSortsDrawsIntoSizeClasses) {
    auto* s = loom::GameObject::Create("Sprinkler", scene)->AddComponent<MapResourcePresetSprinkler>();
    // The ratios add up to upper bounds that still belong to their class: 0 to 50 is class 1, 51
    // to 80 class 2, and what remains up to 100 is class 3.
    s->MapResourceRatio = {0.5f, 0.3f};
    for (auto [r, sizeClass] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {50, 1}, {51, 2}, {80, 2}, {81, 3}, {100, 3}})
        EXPECT_EQ(s->SizeClassOf(r), sizeClass) << "r = " << r;
}

TEST_F(Presets, TheSprinklerPlacesTheSameMembersAndCountsTheSameDrawsEveryTime) {
    RegisterMapResourceComponents();
    auto* object = loom::GameObject::Create("Sprinkler", scene);
    auto* s = object->AddComponent<MapResourcePresetSprinkler>();
    s->Size = {1, 1};
    s->SprinkleArea = {7, 7};
    s->Density = 0.6f;
    s->Sigma = 2;
    s->MapResourceRatio = {0.5f, 0.3f};
    s->SmallMapResources = {Testing::ResourceTemplate("stone", scene)->gameObject(),
                            Testing::ResourceTemplate("flower", scene)->gameObject()};
    s->MediumMapResources = {Testing::ResourceTemplate("crate", scene)->gameObject()};
    s->LargeMapResources = {Testing::ResourceTemplate("crate", scene)->gameObject()};
    std::vector<std::string> first;
    int32_t draws = 0;
    for (int run = 0; run < 2; ++run) {
        // A clean map for each run; otherwise the footprints of the first would block cells in the
        // second and the results could not match.
        map = Testing::GroundMap(grid, 40, 40);
        const size_t before = Placed().size();
        RNG::Set("sprinkler");
        s->PlaceAndInit(Vector3Int{20, 20, 2}, loom::Guid{});
        std::vector<std::string> names;
        const auto all = Placed();
        // The GUIDs come from the generator, so equal lists mean equal draws in an equal order.
        // Starting at before skips the resources of the first run, which still hang under the
        // grid.
        for (size_t k = before; k < all.size(); ++k) names.push_back(all[k]->InstanceGuid().ToString());
        if (run == 0) {
            first = names;
            draws = RNG::CheckCount();
        } else {
            EXPECT_EQ(names, first);
            EXPECT_EQ(RNG::CheckCount(), draws);
        }
        // Each of the 7 × 7 offsets is put into one class. The sum is 49 after the second run too,
        // so the counters start from zero at every placement.
        EXPECT_EQ(s->smallCount + s->mediumCount + s->largeCount, 49);
    }
    // Two draws an offset, two more where the member fits the circle, a GUID
    // where both passed: the golden counts of this seed.
    EXPECT_EQ(draws, 130);
    EXPECT_EQ(first.size(), 8u);
    for (MapResource* r : Placed()) {
        const Vector3Int at = r->GetPlacedObjectData()->WorldCoord;
        // The circle has radius 3.5, half the area's side, and its centre is half a cell into the
        // preset's own cell. Cell (23, 20) gives 2.5² + 0.5² = 6.5 and lies inside; (24, 20) gives
        // 12.5, just over the 12.25 allowed.
        const float dx = 0.5f - static_cast<float>(at.x - 20), dy = 0.5f - static_cast<float>(at.y - 20);
        EXPECT_LE(dx * dx + dy * dy, 3.5f * 3.5f) << "inside the inscribed circle";
    }
}

TEST_F(Presets, AnEmptyClassListLogsForEveryOffsetThatDrawsIt) {
    auto* s = loom::GameObject::Create("Sprinkler", scene)->AddComponent<MapResourcePresetSprinkler>();
    s->SprinkleArea = {7, 7};
    // With a first ratio of 1 every draw falls into the small class, whose list is left empty
    // here.
    s->MapResourceRatio = {1.0f, 0.0f};
    loom::ScopedLogCapture log;
    RNG::Set("empty");
    s->PlaceAndInit(Vector3Int{20, 20, 2}, loom::Guid{});
    // The member index is drawn even for an empty list, so an empty list does not shift the draws
    // of the offsets that follow.
    EXPECT_EQ(RNG::CheckCount(), 49 * 2) << "the class and the member index, nothing after";
    EXPECT_EQ(log->Count(loom::LogLevel::Error), 49u);
    EXPECT_TRUE(log->Contains("Error getting map resource. ErrorLog:("));
    EXPECT_TRUE(Placed().empty());
}

TEST_F(Presets, TheVariaterDrawsCountsFirstKeepsOneMemberPerAnchorAndDrawsAGuidPerPickedKey) {
    RegisterMapResourceComponents();
    auto* object = loom::GameObject::Create("Camp", scene);
    auto* v = object->AddComponent<MapResourcePresetVariater>();
    v->Size = {4, 4};
    MapResource* a = Member(object, "stone", {0, 0});
    MapResource* twin = Member(object, "flower", {0, 0});  // same anchor as a
    MapResource* b = Member(object, "stone", {1, 0});
    MapResource* c = Member(object, "stone", {2, 0});
    MapResource* deco = Member(object, "flower", {3, 3});
    // The order matters: a and twin share the anchor (0, 0), and the one listed first is kept.
    v->DefaultResources = {a->gameObject(), twin->gameObject()};
    SelectiveResourceGroup none;
    // A range of zero to zero still draws its count. The group holds c, which shows that a listed
    // member is not picked by being listed.
    none.AmountRange = {0, 0};
    none.MapResourcesGroups.push_back({{loom::Handle<loom::Transform>(c->transform())}});
    // Picks exactly one of two groups, b or c, so b comes and goes with the seed.
    SelectiveResourceGroup oneOfTwo;
    oneOfTwo.AmountRange = {1, 1};
    oneOfTwo.MapResourcesGroups.push_back({{loom::Handle<loom::Transform>(b->transform())}});
    oneOfTwo.MapResourcesGroups.push_back({{loom::Handle<loom::Transform>(c->transform())}});
    v->SelectiveResources = {none, oneOfTwo};
    DecorativeResourceGroup decorations;
    // The decoration hangs on b, the one member whose presence varies, so both outcomes can be
    // checked.
    decorations.DependentResources = {loom::Handle<MapResource>(b)};
    decorations.AmountRange = {1, 1};
    decorations.MapResources = {loom::Handle<loom::GameObject>(deco->gameObject())};
    v->DecorativeResources = {decorations};
    for (MapResource* m : {a, twin, b, c, deco}) {
        // Keys and values are parallel lists: entry i of one belongs to entry i of the other, so
        // they are always filled together.
        v->ChildPositionKeys.push_back(loom::Handle<loom::GameObject>(m->gameObject()));
        v->ChildPositionValues.push_back(MapResourcePresetVariater::GetCoordinateFromPosition(
            {m->transform()->localPosition().x, m->transform()->localPosition().y}));
    }
    EXPECT_EQ(v->ChildPositionValues[4], (Vector2Int{3, 3})) << "the isometric cell of a layout position";
    int withB = 0;
    // Several seeds, so that both alternatives come up; the two checks after the loop make sure of
    // it, as the comparison of hasDeco with hasB would prove little if b were always or never
    // picked.
    for (const char* seed : {"v1", "v2", "v3", "v4", "v5", "v6"}) {
        SCOPED_TRACE(seed);
        RNG::Set(seed);
        const ObjectList picked = v->PickMapResources();
        const bool hasB = std::find(picked.begin(), picked.end(), b->gameObject()) != picked.end();
        const bool hasDeco = std::find(picked.begin(), picked.end(), deco->gameObject()) != picked.end();
        withB += hasB;
        EXPECT_EQ(picked.front(), a->gameObject()) << "the first of two on one anchor wins";
        EXPECT_EQ(std::count(picked.begin(), picked.end(), twin->gameObject()), 0);
        EXPECT_EQ(hasDeco, hasB) << "the decoration only with what it depends on";
        // (0, 0): its n only; (1, 1) of two: n, the group, its one alternative;
        // the decoration: its n when it is looked at.
        EXPECT_EQ(RNG::CheckCount(), 1 + 3 + (hasB ? 1 : 0));
    }
    EXPECT_GT(withB, 0);
    EXPECT_LT(withB, 6);
    {
        // A member laid out beyond the pick grid is dropped with an error.
        MapResource* stray = Member(object, "stone", {9, 9});
        v->DefaultResources.push_back(loom::Handle<loom::GameObject>(stray->gameObject()));
        loom::ScopedLogCapture log;
        RNG::Set("v1");
        const ObjectList picked = v->PickMapResources();
        EXPECT_EQ(std::count(picked.begin(), picked.end(), stray->gameObject()), 0);
        EXPECT_TRUE(log->Contains("lies outside the pick grid at 9, 9! Dropping it..."));
        // Takes the stray out again, so that the placements below work with the same defaults as
        // before.
        v->DefaultResources.pop_back();
    }
    // A picked member whose cell is taken is skipped, its GUID still drawn.
    std::optional<PlacedObjectData> blocker;
    // The preset is placed at (10, 10) and a has offset (0, 0), so this blocks exactly the cell
    // that a needs.
    ASSERT_TRUE(map->TryPlaceObjectAtPosition(1, 1, {10, 10, 2}, blocker, false));
    for (const char* seed : {"v1", "v2"}) {
        SCOPED_TRACE(seed);
        RNG::Set(seed);
        // A trial pick from the same seed tells how many draws the picking costs and how many
        // members to expect. The seed is then set again, so the real placement picks the same
        // members.
        const ObjectList picked = v->PickMapResources();
        const int32_t pickDraws = RNG::CheckCount();
        const size_t before = Placed().size();
        RNG::Set(seed);
        v->PlaceAndInit(Vector3Int{10, 10, 2}, loom::Guid{});
        EXPECT_EQ(RNG::CheckCount(), pickDraws + static_cast<int32_t>(picked.size()))
            << "a GUID per picked key";
        // One skipped member does not stop the others, and the draw for its GUID keeps the
        // sequence the same whether or not its cell was free.
        EXPECT_EQ(Placed().size() - before, picked.size() - 1) << "a's cell is taken";
        // The placed members have filled their cells, so the next seed gets a new map with the one
        // blocked cell put back.
        map = Testing::GroundMap(grid, 40, 40);
        ASSERT_TRUE(map->TryPlaceObjectAtPosition(1, 1, {10, 10, 2}, blocker, false));
    }
}

struct Jigsaw : Presets {
    // A 1 × 1 piece with a White connector on each side of x and a stone.
    MapResourcePresetJigsaw* Piece(const std::string& name) {
        auto* object = loom::GameObject::Create(name, scene);
        auto* piece = object->AddComponent<MapResourcePresetJigsaw>();
        MapResource* stone = Member(object, "stone", {0, 0});
        piece->DefaultResources = {stone->gameObject()};
        piece->ChildPositionKeys = {loom::Handle<loom::GameObject>(stone->gameObject())};
        piece->ChildPositionValues = {{0, 0}};
        // The order of the two is relied on: CanConnect answers with an index, and Left is at
        // index 1.
        piece->Connectors = {{{}, ConnectorSide::Right, ConnectorColor::White, {0, 0}},
                             {{}, ConnectorSide::Left, ConnectorColor::White, {0, 0}}};
        piece->Container = &family;
        // The family and the piece refer to each other: the piece finds candidates through its
        // container, and a piece missing from this list could not be attached to another.
        family.mapResourcePresetJigsaws.push_back(loom::Handle<MapResourcePresetJigsaw>(piece));
        return piece;
    }
    JigsawPieceContainer family;
};

TEST_F(Jigsaw, APieceAttachedAgainDeeperLeavesTheOuterPlacementItsOwnConnectors) {
    // The family has a single member, so the piece attaches to itself. Its inner placement runs
    // while the outer one is still going through its connectors, and must not disturb them.
    MapResourcePresetJigsaw* piece = Piece("Hedge");
    family._maxPieceCount = 3;
    RNG::Set("jigsaw");
    piece->PlaceAndInit(Vector3Int{10, 10, 2}, loom::Guid{});
    // Depth 0 and 1 place their stones; depth 2 is the limit.
    EXPECT_EQ(PlacedCells(), (std::set<std::pair<int32_t, int32_t>>{{9, 10}, {10, 10}, {11, 10}}));
    // The shuffle of one piece draws nothing; one draw per fitting connector
    // and a GUID per placed stone.
    EXPECT_GT(RNG::CheckCount(), 3);
}

TEST_F(Jigsaw, ALimitOfOnePlacesNothingButStillDrawsTheVariant) {
    MapResourcePresetJigsaw* piece = Piece("Hedge");
    // A limit of three let depths 0 and 1 place; a limit of one stops depth 0 already, before its
    // own stone.
    family._maxPieceCount = 1;
    SelectiveResourceGroup none;
    none.AmountRange = {0, 0};
    piece->SelectiveResources = {none};
    RNG::Set("limit");
    piece->PlaceAndInit(Vector3Int{10, 10, 2}, loom::Guid{});
    EXPECT_TRUE(Placed().empty());
    // The one draw is the count of the empty-range group. It shows that the variant is picked
    // before the limit is checked, so the limit does not change that part of the sequence.
    EXPECT_EQ(RNG::CheckCount(), 1);
}

TEST_F(Jigsaw, OnlyAMatchingConnectorCostsADraw) {
    MapResourcePresetJigsaw* piece = Piece("Hedge");
    // The first case fits by side but not by colour, the second fits the piece's Left by both, and
    // the third asks for a side that meets neither Right nor Left.
    const struct {
        const char* what;
        Connector other;
        int32_t index, draws;
    } cases[] = {
        {"another colour", {{}, ConnectorSide::Left, ConnectorColor::Red, {0, 0}}, -1, 0},
        {"the same side", {{}, ConnectorSide::Right, ConnectorColor::White, {0, 0}}, 1, 1},
        {"up meets nothing", {{}, ConnectorSide::Up, ConnectorColor::White, {0, 0}}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RNG::Set("connect");
        // Right on the other side takes this piece's Left (index 1).
        EXPECT_EQ(piece->CanConnect(c.other), c.index == 1 ? 1 : -1);
        // A connector that does not match costs nothing, so the draw count depends on the fitting
        // ones alone.
        EXPECT_EQ(RNG::CheckCount(), c.draws);
    }
}

}  // namespace
}  // namespace Quillmoor::Maps

namespace Quillmoor::Maps {
namespace {

// A map-wide placement of resources and presets from one seed: the draw
// count and a hash of every GUID and cell. A change in the number or order
// of draws anywhere in the placement changes these lines.
TEST_F(Presets, ThePickerByCountDrawsTheCountFirstThenWithoutReplacement) {
    // Four names; the cases ask for fewer than that, for none, and for at least as many.
    MapResourcePickByCount picker;
    picker.ResourcePicker.MapResources = {"Stone", "Crate", "Flower", "Log"};
    struct Case {
        int32_t min, max;
        size_t picked;
        int32_t draws;
    } cases[] = {
        {2, 2, 2, 3},  // the count, then one draw per pick
        {0, 0, 0, 1},  // nothing picked: the count alone
        {4, 9, 4, 1},  // the count reaches the list: the list itself, no more draws
    };
    for (const Case& c : cases) {
        picker.ResourcePicker.MinCount = c.min;
        picker.ResourcePicker.MaxCount = c.max;
        // Seeded again for each case, so the counter shows the draws of one pick alone.
        RNG::Set("picker");
        const std::vector<std::string> picked = picker.PickMapResources();
        EXPECT_EQ(picked.size(), c.picked) << c.min << ".." << c.max;
        // The count is drawn even where minimum and maximum are equal, so narrowing a range to one
        // value does not shift later draws.
        EXPECT_EQ(RNG::CheckCount(), c.draws) << c.min << ".." << c.max;
        EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), picked.size())
            << "no entry twice";
    }
    picker.ResourcePicker.MapResources.clear();
    picker.ResourcePicker.MinCount = picker.ResourcePicker.MaxCount = 3;
    RNG::Set("picker");
    EXPECT_TRUE(picker.PickMapResources().empty());
    EXPECT_EQ(RNG::CheckCount(), 1) << "the count is drawn for an empty list too";
    // A plain picker with nothing set gives an empty list rather than failing.
    EXPECT_TRUE(MapResourcePicker().PickMapResources().empty());
}

TEST_F(Presets, TheCellHelperSnapsMembersToCellAnchorsAndFlipsAResource) {
    // Anchors follow the isometric layout: (0.6, 0.2) goes to cell (1, 0) at (0.5, 0.25), and
    // (-0.4, 0.3) to cell (0, 1) at (-0.5, 0.25). The z value passes through unchanged.
    struct Case {
        loom::Vector3 position, anchor;
    } cases[] = {
        {{0.1f, 0.05f, 3}, {0, 0, 3}},
        {{0.6f, 0.2f, 0}, {0.5f, 0.25f, 0}},
        {{-0.4f, 0.3f, 1}, {-0.5f, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        const loom::Vector3 cell = ResourceCellHelper::PosToCell(c.position);
        EXPECT_FLOAT_EQ(cell.x, c.anchor.x) << c.position.x << ", " << c.position.y;
        EXPECT_FLOAT_EQ(cell.y, c.anchor.y) << c.position.x << ", " << c.position.y;
        EXPECT_FLOAT_EQ(cell.z, c.anchor.z);
    }
    auto* preset = loom::GameObject::Create("Preset");
    auto* helper = preset->AddComponent<ResourceCellHelper>();
    auto* group = loom::GameObject::Create("Group", preset);
    auto* member = loom::GameObject::Create("Member", group);
    // The parent is positioned before the child, because moving it afterwards would carry the
    // child along.
    group->transform()->SetPosition({0.1f, 0.05f, 0});
    member->transform()->SetPosition({0.6f, 0.2f, 0});
    helper->SetPresetPosition();
    EXPECT_FLOAT_EQ(group->transform()->position().x, 0.1f) << "not a preset: nothing moves";
    helper->isPreset = true;
    helper->SetPresetPosition();
    EXPECT_FLOAT_EQ(group->transform()->position().x, 0.0f);
    // The group snaps from (0.1, 0.05) to the origin and takes the member 0.05 down with it, from
    // 0.2 to 0.15, which is no cell anchor.
    EXPECT_NEAR(member->transform()->position().y, 0.15f, 1e-6f)
        << "a member's members move with it, onto a cell only in a cluster";
    helper->isCluster = true;
    // The group is on its anchor by now, so this call moves the member alone, from 0.15 to 0.25.
    helper->SetPresetPosition();
    EXPECT_FLOAT_EQ(member->transform()->position().y, 0.25f);

    auto* resource = loom::GameObject::Create("Rock");
    auto* mapResource = resource->AddComponent<MapResource>();
    auto* flipper = resource->AddComponent<ResourceCellHelper>();
    flipper->_size = {2, 1};
    flipper->FlipMapResource();
    EXPECT_TRUE(mapResource->xFlip);
    EXPECT_FLOAT_EQ(resource->transform()->localScale().x, -1.0f);
    // Mirroring x in the isometric layout is the same as swapping the two cell axes, since x
    // depends on their difference. A footprint of 2 × 1 therefore has to become 1 × 2 along with
    // the negative scale.
    EXPECT_FLOAT_EQ(flipper->_size.x, 1.0f);
    EXPECT_FLOAT_EQ(flipper->_size.y, 2.0f);
}

TEST_F(Presets, AMapWidePlacementGivesTheGoldenDrawCountAndHash) {
    RegisterMapResourceComponents();
    RNG::Set("quillmoor-resources-1");
    // Water on one cell in eleven along each row, for instance at (0, 0) but not at (1, 0). The
    // scattered gaps make larger footprints fail often enough for searches to need repeated draws.
    map = Testing::GroundMap(grid, 64, 64, [](int32_t x, int32_t y) { return (x * 7 + y * 13) % 11 == 0; });
    auto* sprinkler = loom::GameObject::Create("Meadow", scene)->AddComponent<MapResourcePresetSprinkler>();
    sprinkler->Size = {1, 1};
    sprinkler->SprinkleArea = {7, 7};
    sprinkler->Density = 0.6f;
    sprinkler->Sigma = 2;
    sprinkler->MapResourceRatio = {0.5f, 0.3f};
    sprinkler->SmallMapResources = {Testing::ResourceTemplate("flower", scene)->gameObject()};
    sprinkler->MediumMapResources = {Testing::ResourceTemplate("stone", scene)->gameObject()};
    sprinkler->LargeMapResources = {Testing::ResourceTemplate("crate", scene)->gameObject()};
    auto* campObject = loom::GameObject::Create("Camp", scene);
    auto* camp = campObject->AddComponent<MapResourcePresetVariater>();
    camp->Size = {3, 3};
    MapResource* left = Member(campObject, "stone", {0, 0});
    MapResource* right = Member(campObject, "crate", {1, 1});
    camp->DefaultResources = {left->gameObject()};
    // Zero or one crate, so the draws of the two camps can differ from each other.
    SelectiveResourceGroup maybe;
    maybe.AmountRange = {0, 1};
    maybe.MapResourcesGroups.push_back({{loom::Handle<loom::Transform>(right->transform())}});
    camp->SelectiveResources = {maybe};
    camp->ChildPositionKeys = {loom::Handle<loom::GameObject>(left->gameObject()),
                               loom::Handle<loom::GameObject>(right->gameObject())};
    camp->ChildPositionValues = {{0, 0}, {1, 1}};
    std::vector<IPlaceable*> list;
    // Every third one is a flower, which makes 34 flowers and 66 stones. With ten crates and four
    // presets the list holds 114 entries, pointing to few distinct templates for the presets.
    for (int k = 0; k < 100; ++k)
        list.push_back(Testing::ResourceTemplate(k % 3 ? "stone" : "flower", scene));
    for (int k = 0; k < 10; ++k) list.push_back(Testing::ResourceTemplate("crate", scene));
    for (int k = 0; k < 2; ++k) list.push_back(sprinkler);
    for (int k = 0; k < 2; ++k) list.push_back(camp);
    // The order of the list decides the order of the draws, so the sort belongs to what the golden
    // line covers. Entries of equal size keep the order in which they were added above.
    ResourcePlacerUtilities::SortByLargestDimension(list);
    for (IPlaceable* p : list) ResourcePlacerUtilities::PlaceOne(*p, Map::DefaultValidTiles());
    uint64_t hash = 14695981039346656037ull;
    // Folds a value in byte by byte, lowest byte first. Each step depends on the one before, so
    // the hash changes with the order of the resources and not just with their contents.
    auto mix = [&hash](uint64_t v) {
        for (int b = 0; b < 8; ++b) {
            hash ^= (v >> (8 * b)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    const auto placed = Placed();
    for (MapResource* r : placed) {
        // Each GUID byte is widened to 64 bits, so it goes in followed by seven zero bytes.
        // Packing the bytes together would be as good a hash but would change the expected line.
        for (uint8_t byte : r->InstanceGuid().bytes) mix(byte);
        // Packs x into the upper half and y into the lower. The cast of y to 32 unsigned bits
        // keeps a negative y from spreading its sign over x.
        mix(static_cast<uint64_t>(r->GetPlacedObjectData()->WorldCoord.x) << 32 |
            static_cast<uint32_t>(r->GetPlacedObjectData()->WorldCoord.y));
    }
    char line[64];
    std::snprintf(line, sizeof line, "%zu %016llx %d", placed.size(), static_cast<unsigned long long>(hash),
                  RNG::CheckCount());
    // The number of placed resources, the hash and the number of draws, compared as one string so
    // that a failure prints all three and shows which of them moved.
    EXPECT_STREQ(line, "121 8f9af1c156475ae2 25416");
}

}  // namespace
}  // namespace Quillmoor::Maps
