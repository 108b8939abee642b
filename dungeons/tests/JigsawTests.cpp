// The jigsaw generator: where a matching piece goes, the piece limit (scaled,
// and never passed), the order of draws, and pieces holding their cells in
// the map's placement index.

#include <gtest/gtest.h>

#include "core/data/DataManager.h"
#include "core/util/RNG.h"
#include "dungeons/jigsaw/JigsawContent.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResource.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/ResourceTestKit.h"
#include "net/context/GameContext.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::DungeonGeneration {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;
using Color = ConnectorColor;

// Adds nothing of its own; it is there because a coroutine has to be started on a component.
struct Runner final : loom::Component {
    LOOM_COMPONENT(Runner)
};

struct Jigsaw : Maps::Testing::MapFixture {
    Jigsaw() {
        loom::Log::SetStderrEnabled(false);
        RegisterJigsawComponents();
        templates = loom::GameObject::Create("Templates", scene);
        // Pieces made by Piece() are templates under this inactive parent, apart from the placed
        // ones, which go under the grid object.
        templates->SetActive(false);
    }
    ~Jigsaw() override {
        Maps::Models::GameContext::SetCurrentMap(nullptr);
        // Stderr logging is a process-wide switch, so it is turned back on for the tests that
        // follow.
        loom::Log::SetStderrEnabled(true);
    }
    JigsawPiece* Piece(const char* name, Vector2Int size,
                       std::vector<std::tuple<ConnectorSide, Color, Vector2Int>> connectors,
                       int children = 0) {
        return MakeJigsawPiece(templates, name, size, connectors, children);
    }
    // The shipped set keeps its own limit only where a test does not set one.
    void ShippedLikeSet(JigsawGenerator& g) {
        // ShippedJigsawSet overwrites the limit, so it is saved and put back. A test therefore has
        // to set its limit before calling this, not after.
        const int32_t limit = g._maxPieceCount;
        ShippedJigsawSet(g, templates);
        g._maxPieceCount = limit;
    }
    void RunToEnd(loom::Routine routine) {
        // The host is made on first use and kept for later runs. After 1000 frames the loop gives
        // up without a failure, so the test's own expectations have to notice an unfinished
        // routine.
        if (!host) host = loom::GameObject::Create("Host", scene)->AddComponent<Runner>();
        loom::RoutineHandle handle = host->StartCoroutine(std::move(routine));
        for (int i = 0; i < 1000 && handle.IsRunning(); ++i) engine.RunFrame();
    }
    loom::GameObject* templates = nullptr;
    Runner* host = nullptr;
};

TEST_F(Jigsaw, AMatchingPieceSnapsBesideTheOpenConnectorOnItsSide) {
    JigsawGenerator g;
    // Room for the centre and one link. The link's own Right/Red could take another link, so it is
    // the limit that ends growth here.
    g._maxPieceCount = 2;
    g._centerPieces = {
        Piece("Centre", {4, 3},
              {{ConnectorSide::Right, Color::Red, {3, 1}}, {ConnectorSide::Left, Color::Blue, {0, 1}}})};
    // Only its Left/Red meets the open Right/Red; nothing meets Left/Blue.
    g._linkPieces = {
        Piece("Link", {2, 2},
              {{ConnectorSide::Left, Color::Red, {0, 1}}, {ConnectorSide::Right, Color::Red, {1, 1}}})};
    JigsawAlgorithm algorithm(&g);
    // Placement is accepted everywhere and each world position is zero, so the connectors alone
    // decide which tile a piece gets.
    auto anywhere = [](Vector2Int, Vector2Int) { return true; };
    auto origin = [](Vector2Int) { return loom::Vector3{}; };
    ASSERT_NE(algorithm.InitiationWithCenterPiece(gridObject->transform(), {10, 10}, anywhere, origin),
              nullptr);
    algorithm.Propogation(gridObject->transform(), anywhere, origin, {});
    ASSERT_EQ(algorithm.PlacedPieces().size(), 2u);
    // The centre stands at (10, 10) and its Right/Red at local (3, 1), which is tile (13, 11). The
    // link's Left/Red has to lie one tile to the right, at (14, 11); it is local (0, 1), so the
    // link's corner is (14, 10).
    EXPECT_EQ(algorithm.PlacedPieces()[1].Get()->BottomLeftTile(), Vector2Int(14, 10));
    // The matched pair is closed; the centre's Left/Blue and the link's Right/Red stay open.
    ASSERT_EQ(algorithm.ValidConnectors().size(), 2u);
    // The list keeps the order of placement: the centre's remaining connector comes before the
    // link's.
    EXPECT_EQ(algorithm.ValidConnectors()[0].color, Color::Blue);
    EXPECT_EQ(algorithm.ValidConnectors()[1].ownerJigsawPiece.Get(), algorithm.PlacedPieces()[1].Get());
}

TEST_F(Jigsaw, TheClusterStopsAtItsLimitWithinARound) {
    // A limit of 10 over an open plane: growth ends at exactly 10 pieces even
    // when the round that reaches it has templates left.
    for (const int32_t limit : {1, 2, 5, 10}) {
        JigsawGenerator g;
        g._maxPieceCount = limit;
        ShippedLikeSet(g);
        JigsawAlgorithm algorithm(&g);
        RNG::Set("limit");
        // The centre counts towards the limit, so with a limit of 1 the propagation after it must
        // add nothing.
        algorithm.InitiationWithCenterPiece(gridObject->transform());
        algorithm.Propogation(gridObject->transform());
        EXPECT_EQ(algorithm.PlacedPieces().size(), static_cast<size_t>(limit)) << limit;
    }
}

TEST_F(Jigsaw, TheLimitIsScaledByTheMapSizeOnlyWhileTheDataManagerExists) {
    Quillmoor::MapScalingSO scalingSO;
    scalingSO._mapScalingDataList.push_back({MapScalingDataKey::MapSizeScaling, 1.25f});
    auto* scaling = loom::GameObject::Create("Scaling", scene)->AddComponent<MapScaling>();
    scaling->_baseScaling = &scalingSO;
    JigsawGenerator g;
    // The scaling component already exists with a factor of 1.25, yet the result is the plain
    // default of 10, because there is no DataManager so far.
    EXPECT_EQ(g.ScaledMaxPieceCount(), 10);
    auto* data = loom::GameObject::Create("Data", scene)->AddComponent<DataManager>();
    // Halves round to even: 10 × 1.25 = 12.5 gives 12 and 10 × 1.35 = 13.5 gives 14. Truncation
    // would fail the second case and rounding half up the first.
    for (const auto& [factor, limit] :
         std::vector<std::pair<float, int32_t>>{{1.25f, 12}, {1.35f, 14}, {1.0f, 10}}) {
        // The component points at this local object, so a new factor counts from the next call,
        // with nothing to refresh.
        scalingSO._mapScalingDataList[0].Value = factor;
        EXPECT_EQ(g.ScaledMaxPieceCount(), limit) << factor;
    }
    // The scaling component holds the address of the local `scalingSO`, so both objects are
    // destroyed, and a frame run, before that goes out of scope.
    loom::Object::Destroy(data->gameObject());
    loom::Object::Destroy(scaling->gameObject());
    engine.RunFrame();
}

// Adds a 60 × 60 ground map and a shape that serves just as the list of centre positions, which
// each test fills in itself.
struct JigsawOnMap : Jigsaw {
    JigsawOnMap() {
        RNG::Set("jigsaw-map");
        map = Maps::Testing::GroundMap(grid, 60, 60);
        shape = std::make_shared<MapAlgorithm>();
    }
    std::shared_ptr<JigsawGenerator> Generator(int32_t limit) {
        auto g = std::make_shared<JigsawGenerator>();
        // Generators from one fixture share this shape, so a centre taken by one is no longer
        // there for the next.
        g->GenerateShape = shape;
        g->_maxPieceCount = limit;
        ShippedLikeSet(*g);
        return g;
    }
    std::unique_ptr<Maps::Map> map;
    std::shared_ptr<MapAlgorithm> shape;
};

TEST_F(JigsawOnMap, TheCentreDrawsItsCellTemplateAndChildGuidsInThatOrder) {
    shape->ScaledCenterPositions = {{5, 5, 2}, {30, 30, 2}, {45, 10, 2}};
    auto g = Generator(1);
    // Seeded after the generator and its templates are made, so the count below holds only the
    // draws of Initiation.
    RNG::Set("draws");
    g->Initiation(map.get());
    // Centre cell, centre template, one GUID for each of its two children.
    EXPECT_EQ(RNG::CheckCount(), 4);
    // The chosen centre is taken out of the shape's list, which leaves two of three.
    EXPECT_EQ(shape->ScaledCenterPositions.size(), 2u);
    ASSERT_EQ(g->Algorithm()->PlacedPieces().size(), 1u);
    EXPECT_EQ(g->Algorithm()->PlacedPieces()[0].Get()->transform()->parent(), gridObject->transform());
}

TEST_F(JigsawOnMap, PlacedPiecesHoldTheirCellsAgainstLaterPlacements) {
    // The two centres are one tile apart, so whichever the first generator draws, the other one
    // falls on its centre piece.
    shape->ScaledCenterPositions = {{28, 28, 2}, {29, 28, 2}};
    JigsawParallelGenerator parallel;
    parallel._jigsawGenerators = {Generator(6), Generator(6)};
    RunToEnd(parallel.ExecuteAsyn(map.get(), nullptr));
    const auto& first = *parallel._jigsawGenerators[0];
    const auto& second = *parallel._jigsawGenerators[1];
    EXPECT_EQ(first.Algorithm()->PlacedPieces().size(), 6u);
    // The second centre would overlap the first's: it is refused.
    EXPECT_TRUE(second.Algorithm()->PlacedPieces().empty());
    ASSERT_EQ(first.PlacedFootprints().size(), 6u);
    for (const auto& handle : first.Algorithm()->PlacedPieces()) {
        const JigsawPiece* piece = handle.Get();
        std::optional<Maps::PlacedObjectData> record;
        const Vector2Int b = piece->BottomLeftTile();
        // Tries a 1 × 1 object on the piece's own corner tile, on layer 2 like the centres; a
        // refusal shows that the piece is recorded there.
        EXPECT_FALSE(map->TryPlaceObjectAtPosition(1, 1, {b.x, b.y, 2}, nullptr, record, false))
            << piece->gameObject()->name();
    }
    // Freeing the footprints gives the cells back.
    for (Maps::PlacedObjectData footprint : first.PlacedFootprints())
        EXPECT_TRUE(map->TryRemoveObject(footprint));
    // The same probe now succeeds on the first piece's corner, which shows that the earlier
    // refusal came from the footprint and not from the ground.
    const Vector2Int b = first.Algorithm()->PlacedPieces()[0].Get()->BottomLeftTile();
    std::optional<Maps::PlacedObjectData> record;
    EXPECT_TRUE(map->TryPlaceObjectAtPosition(1, 1, {b.x, b.y, 2}, nullptr, record, false));
}

TEST_F(JigsawOnMap, TwoBuildsOfASeedGrowTheSameCluster) {
    auto build = [&] {
        RNG::Set("same");
        // A new map drops the placements of the first build, which would otherwise block the
        // second. It is made after seeding, so any draws it makes are part of the compared count.
        map = Maps::Testing::GroundMap(grid, 60, 60);
        // Filled again for each build, because a build takes its centre out of this list.
        shape->ScaledCenterPositions = {{20, 20, 2}, {40, 40, 2}};
        auto g = Generator(10);
        RunToEnd(g->ExecuteAsyn(map.get(), nullptr));
        // Names and tiles are compared, not pointers, since the two builds place different
        // objects.
        std::vector<std::pair<std::string, Vector2Int>> pieces;
        for (const auto& p : g->Algorithm()->PlacedPieces())
            pieces.push_back({p.Get()->gameObject()->name(), p.Get()->BottomLeftTile()});
        return std::pair{pieces, RNG::CheckCount()};
    };
    const auto a = build();
    const auto b = build();
    EXPECT_EQ(a, b);
    // Without this, two clusters that both failed to grow would compare as equal.
    EXPECT_EQ(a.first.size(), 10u);
}

// Authoring: the child list follows the children that are map resources, and
// each snaps to its isometric cell, halves rounding to even.
TEST_F(Jigsaw, SnappingChildrenListsTheResourcesAndPutsThemOnTheirCells) {
    JigsawPiece* piece = Piece("Authored", {4, 4}, {});
    // Moved off the origin on purpose: the snap puts the piece back at zero and the children move
    // along with it, so (6.2, 5.7) becomes (1.2, 0.7).
    piece->transform()->SetPosition({5, 5, 0});
    auto child = [&](const char* name, bool resource, loom::Vector3 world) {
        auto* object = loom::GameObject::Create(name, piece->gameObject());
        if (resource) object->AddComponent<Maps::MapResource>();
        object->transform()->SetPosition(world);
        return object;
    };
    auto* first = child("first", true, {5, 5, 0});
    auto* plain = child("plain", false, {5, 5, 0});
    // The lists start out of step: four keys, with a repeat, a child that is no resource and a
    // null, against one value. The snap has to rebuild both from the actual children.
    piece->ChildPositionKeys = {loom::Handle<loom::GameObject>(first), loom::Handle<loom::GameObject>(plain),
                                loom::Handle<loom::GameObject>(first), nullptr};
    piece->ChildPositionValues = {{9, 9}};
    // World positions once the piece stands at the origin: (1.2, 0.7) gives
    // cells (2.6, 0.2) → (3, 0); (0.5, 1) gives (2.5, 1.5) → (2, 2).
    first->transform()->SetPosition({6.2f, 5.7f, 3});
    // Created after the key list was filled, so it can get into the list only through the search
    // of the children.
    auto* second = child("second", true, {5.5f, 6.0f, 1});

    piece->SnapChildToCell();

    EXPECT_EQ(piece->transform()->position(), (loom::Vector3{0, 0, 0}));
    ASSERT_EQ(piece->ChildPositionKeys.size(), 2u);
    EXPECT_EQ(piece->ChildPositionKeys[0].Get(), first);
    EXPECT_EQ(piece->ChildPositionKeys[1].Get(), second);
    ASSERT_EQ(piece->ChildPositionValues.size(), 2u);
    EXPECT_EQ(piece->ChildPositionValues[0], (Vector2Int{3, 0}));
    EXPECT_EQ(piece->ChildPositionValues[1], (Vector2Int{2, 2}));
    // The way back from cell to world is x = (cx - cy) / 2 and y = (cx + cy) / 4, so (3, 0) gives
    // (1.5, 0.75) and (2, 2) gives (0, 1). Each child keeps its own z.
    EXPECT_EQ(first->transform()->position(), (loom::Vector3{1.5f, 0.75f, 3}));
    EXPECT_EQ(second->transform()->position(), (loom::Vector3{0, 1.0f, 1}));
    // The plain child loses its place in the list but stays attached to the piece.
    EXPECT_EQ(plain->transform()->parent(), piece->transform());
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
