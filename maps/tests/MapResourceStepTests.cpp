// The resource steps: the weighted draw of a generator (one number a round,
// each candidate in proportion to its weight, the repetition limit, the
// scaled amount), and the zone step's kinds of zone, shuffles and link zones.

#include <gtest/gtest.h>

#include <map>

#include "core/data/DataManager.h"
#include "maps/model/Map.h"
#include "maps/resources/MapResourceSteps.h"
#include "maps/tests/MapFixture.h"
#include "maps/tests/ResourceTestKit.h"
#include "maps/tests/support/TerrainScenario.h"
#include "platform/engine/Templates.h"

namespace Quillmoor::Maps {
namespace {

using Common::Services::RNG;
using loom::Vector2Int;
using loom::Vector3Int;

// A template that records where it was put.
class Spot final : public loom::Component, public IPlaceable {
public:
    LOOM_COMPONENT(Spot)
    int32_t weight = 1;
    // Both PlaceAndInit overloads append here, so its order is the order of placement and its size
    // the number of placements. Nothing in Spot empties it: a test that builds twice has to clear
    // it in between.
    std::vector<std::pair<Vector3Int, loom::Guid>> placed;
    const std::optional<PlacedObjectData>& GetPlacedObjectData() const override { return record_; }
    void SetPlacedObjectData(std::optional<PlacedObjectData> d) override { record_ = d; }
    int32_t GetWeight() const override { return weight; }
    Vector2Int GetSize() const override { return {1, 1}; }
    std::string GetAssetID() const override { return gameObject()->name(); }
    void PlaceAndInit(Vector3Int cell, const loom::Guid& guid) override { placed.push_back({cell, guid}); }
    // Keeps only the cell of the data, so a test reads the same record whichever overload the
    // placer calls.
    void PlaceAndInit(const PlacedObjectData& d, const loom::Guid& guid) override {
        placed.push_back({d.WorldCoord, guid});
    }
    loom::Vector3 TransformPosition() const override { return {}; }
    void SetTransformPosition(loom::Vector3) override {}
    void SetActive(bool) override {}
    loom::GameObject* PlaceableGameObject() const override { return gameObject(); }

private:
    std::optional<PlacedObjectData> record_;
};

// Shared ground of the tests: builds Spots, pools and generators, and keeps log output off stderr
// while a test runs.
struct ResourceSteps : Testing::MapFixture {
    ResourceSteps() { loom::Log::SetStderrEnabled(false); }
    // The current map and MapZoneData are static and outlive a test, so both are reset here. The
    // members of a derived fixture are already destroyed at this point, so the pointers may only
    // be overwritten, not followed.
    ~ResourceSteps() override {
        Models::GameContext::SetCurrentMap(nullptr);
        Map::MapZoneData = nullptr;
        loom::Log::SetStderrEnabled(true);
    }
    Spot* MakeSpot(const std::string& name, int32_t weight = 1) {
        auto* spot = loom::GameObject::Create(name, scene)->AddComponent<Spot>();
        spot->weight = weight;
        return spot;
    }
    // Keeps the order of `spots`, so entry i of the pool is candidate i of the test. The entries
    // refer to the game objects, not to the Spot components on them.
    TemplatePool Pool(const std::vector<Spot*>& spots) {
        TemplatePool pool;
        for (Spot* s : spots) pool.emplace_back(s->gameObject());
        return pool;
    }
    // The default of -1 sets no limit: the weights test uses it to draw the same few Spots 4000
    // times. A limit of 0 is a real limit and must not be used to mean none.
    std::shared_ptr<ResourceGenerator> Generator(const std::vector<Spot*>& spots, int32_t amount,
                                                 int32_t maxRepetition = -1) {
        auto g = std::make_shared<ResourceGenerator>();
        g->TotalGenerateAmount = amount;
        g->AdvancedOptions.MaxRepetition = maxRepetition;
        g->ResourcePool = Pool(spots);
        return g;
    }
};

TEST_F(ResourceSteps, EachCandidateIsChosenInProportionToItsWeightWithOneDrawARound) {
    // Weights 2 and 3 take 2/5 and 3/5 of the draws; a weight of 0 is never
    // chosen, not even as the first candidate.
    const struct {
        // Weights and shares go by candidate index, so both lists of a case need the same length.
        std::vector<int32_t> weights;
        std::vector<double> shares;
    } cases[] = {
        {{2, 3}, {0.4, 0.6}},
        {{0, 1}, {0.0, 1.0}},
        {{1, 0, 3}, {0.25, 0.0, 0.75}},
    };
    for (const auto& c : cases) {
        std::vector<Spot*> spots;
        for (int32_t w : c.weights) spots.push_back(MakeSpot("w" + std::to_string(w), w));
        auto g = Generator(spots, 4000);
        // Setting the seed also starts the draw count again, which is why each case can expect
        // exactly 4000 below.
        RNG::Set("weights");
        const std::vector<IPlaceable*> drawn = g->Generate();
        // An assertion that stops the test, because the shares below divide by a fixed 4000.
        ASSERT_EQ(drawn.size(), 4000u);
        EXPECT_EQ(RNG::CheckCount(), 4000);
        for (size_t i = 0; i < spots.size(); ++i) {
            const double share = static_cast<double>(std::count(drawn.begin(), drawn.end(),
                                                                static_cast<IPlaceable*>(spots[i]))) /
                                 4000.0;
            // For a share of 0.4 over 4000 draws the standard deviation is about 0.008, so 0.03
            // leaves nearly four deviations. With fewer draws the tolerance would have to grow.
            EXPECT_NEAR(share, c.shares[i], 0.03) << "weights " << c.weights.size() << " candidate " << i;
        }
    }
}

TEST_F(ResourceSteps, TheTargetIndexIsTheFirstRunningSumThatReachesTheTarget) {
    // The running sums of the weights 2 and 3. Targets 1 and 2 stop at the sum 2 and give index 0,
    // 3 to 5 stop at the sum 5 and give index 1, which makes the shares 2/5 and 3/5. A target
    // above the last sum, such as 6, falls back to index 0. A leading weight of 0 would have the
    // sum 0, which no target from 1 up stops at.
    const std::vector<int32_t> sums{2, 5};
    for (const auto& [target, index] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 0}})
        EXPECT_EQ(ResourceGenerator::GetTargetIndex(target, sums), index) << target;
}

TEST_F(ResourceSteps, APoolWithoutWeightOrCandidatesDrawsNothing) {
    // Both candidates are valid but their weights add up to 0, so there is no range to draw from.
    auto zero = Generator({MakeSpot("a", 0), MakeSpot("b", 0)}, 5);
    auto empty = Generator({}, 5);
    empty->ResourcePool.emplace_back();  // an empty entry is left out
    // An object without a placeable component is no candidate either, so this pool ends up as
    // empty as one without entries.
    empty->ResourcePool.emplace_back(loom::GameObject::Create("plain", scene));
    RNG::Set("none");
    EXPECT_TRUE(zero->Generate().empty());
    EXPECT_TRUE(empty->Generate().empty());
    // Neither generator may use up a number: a draw here would shift the results of whatever runs
    // next on the same seed.
    EXPECT_EQ(RNG::CheckCount(), 0);
}

TEST_F(ResourceSteps, ARepetitionLimitRemovesACandidateAndTheRoundsStayBounded) {
    // Three candidates of limit 1 and an amount of 5: at most three are drawn,
    // each once, within 5 + 20 rounds; the totals then cover what is left.
    std::vector<Spot*> spots{MakeSpot("a", 1), MakeSpot("b", 2), MakeSpot("c", 3)};
    auto g = Generator(spots, 5, 1);
    RNG::Set("limit");
    const std::vector<IPlaceable*> drawn = g->Generate();
    EXPECT_EQ(drawn.size(), 3u);
    for (Spot* s : spots) EXPECT_EQ(std::count(drawn.begin(), drawn.end(), static_cast<IPlaceable*>(s)), 1);
    // One draw a round, so the bound of 5 + 20 rounds is also a bound on the draws.
    EXPECT_LE(RNG::CheckCount(), 25);
    // The running sums cover the candidates still in play; with all three removed none remain.
    EXPECT_TRUE(g->AccumulatedWeights().empty());
    // The removed candidates are back for the next run.
    RNG::Set("limit");
    EXPECT_EQ(g->Generate().size(), 3u);

    // A limit of 0 removes every candidate it meets, drawing nothing.
    auto none = Generator(spots, 5, 0);
    RNG::Set("limit");
    EXPECT_TRUE(none->Generate().empty());
    // Each round spends its draw on one candidate and removes it. After three rounds nobody is
    // left, and the run ends well before its bound of 25.
    EXPECT_EQ(RNG::CheckCount(), 3);
}

TEST_F(ResourceSteps, TheAmountIsScaledInSinglePrecisionWithHalvesToEven) {
    MapScalingSO scalingSO;
    scalingSO._mapScalingDataList.push_back({MapScalingDataKey::MapRescourceScaling, 1.5f});
    auto* scaling = loom::GameObject::Create("Scaling", scene)->AddComponent<MapScaling>();
    // A plain pointer to a local: changing the list entry in the loop is enough for the component
    // to see the new factor. The generators are never handed the scaling themselves.
    scaling->_baseScaling = &scalingSO;
    // The products all end in a half: 4.5 gives 4, 7.5 gives 8, 2.5 gives 2 and 3.5 gives 4.
    // Rounding halves up would give 5 and 3 for the first and third.
    for (const auto& [amount, factor, scaled] : std::vector<std::tuple<int32_t, float, int32_t>>{
             {3, 1.5f, 4}, {5, 1.5f, 8}, {5, 0.5f, 2}, {7, 0.5f, 4}}) {
        scalingSO._mapScalingDataList[0].Value = factor;
        ResourceGenerator g;
        g.TotalGenerateAmount = amount;
        EXPECT_EQ(g.ScaledTotalGenerateAmount(), scaled) << amount << " x " << factor;
    }
    // The component points at the local scalingSO, so it is destroyed, and a frame run, before
    // that local goes out of scope.
    loom::Object::Destroy(scaling->gameObject());
    engine.RunFrame();
}

// Zones: a centre, a start and an end, three dead ends and a spare zone, each
// 6 × 6 on a ground map, with two paths of link zones (one shared).
struct ZoneResources : ResourceSteps {
    // Zone k begins at x = 8k and is 6 wide, which leaves a gap of two cells between neighbours.
    // The last one, k = 8, ends at 70 and so fits the map's width of 80.
    ZoneResources() {
        map = Testing::GroundMap(grid, 80, 20);
        data = std::make_shared<MapZoneData>();
        auto zone = [&](int32_t k) {
            return std::make_shared<Zone>(Vector2Int{k * 8, 0}, Vector2Int{k * 8 + 6, 6});
        };
        data->CenterZone = zone(0);
        data->StartZone = zone(1);
        data->EndZone = zone(2);
        for (int32_t k = 3; k < 6; ++k) data->DeadEndZones.push_back(zone(k));
        data->SpareZones.push_back(zone(6));
        linkA = zone(7);
        linkB = zone(8);
        // Each path runs from its outer zone to the centre, and only the zones in between count as
        // links. That gives 7 and 8 from the first path and 8 again from the second.
        data->ZonePathData = {{data->StartZone, linkA, linkB, data->CenterZone},
                              {data->EndZone, linkB, data->CenterZone}};
        Map::MapZoneData = data;
        step.ValidTiles = Map::DefaultValidTiles();
    }
    // The zone each placement of `spot` landed in, by its index k.
    static std::vector<int32_t> ZonesOf(const Spot* spot) {
        std::vector<int32_t> zones;
        for (const auto& [cell, guid] : spot->placed) zones.push_back(cell.x / 8);
        return zones;
    }
    std::unique_ptr<Map> map;
    std::shared_ptr<MapZoneData> data;
    ZoneRef linkA, linkB;
    GenerateMapZoneResourceStep step;
};

// Shuffling n entries costs n - 1 draws whatever the count, and the count only cuts the result
// afterwards. Five entries and a count of 0 thus use four draws and keep none, while two entries
// and a count of 3 use one and keep both. Skipping the shuffle for a count of 0 would change every
// later draw of a seed.
TEST_F(ZoneResources, TheShuffleDrawsFromTheEndEvenForACountOfZero) {
    std::vector<Spot*> spots;
    for (int k = 0; k < 5; ++k) spots.push_back(MakeSpot("p" + std::to_string(k)));
    const TemplatePool pool = Pool(spots);
    for (const auto& [size, count, draws, kept] : std::vector<std::tuple<size_t, int32_t, int32_t, size_t>>{
             {5, 3, 4, 3}, {5, 0, 4, 0}, {2, 3, 1, 2}, {1, 4, 0, 1}, {0, 2, 0, 0}}) {
        RNG::Set("shuffle");
        const TemplatePool picked = GenerateMapZoneResourceStep::PickResourcesFromPool(
            TemplatePool(pool.begin(), pool.begin() + size), count);
        EXPECT_EQ(RNG::CheckCount(), draws) << size << " " << count;
        EXPECT_EQ(picked.size(), kept) << size << " " << count;
    }
}

TEST_F(ZoneResources, EveryKindOfZoneGetsItsPoolAndListsTakeThePickedEntriesInTurn) {
    Spot* center = MakeSpot("center");
    Spot* start = MakeSpot("start");
    Spot* end = MakeSpot("end");
    Spot* deadA = MakeSpot("deadA");
    Spot* deadB = MakeSpot("deadB");
    Spot* spare = MakeSpot("spare");
    Spot* link = MakeSpot("link");
    step.CenterZoneResourcePool = Pool({center});
    step.StartZoneResourcePool = Pool({start});
    step.EndZoneResourcePool = Pool({end});
    step.DeadendZoneResourcePool = Pool({deadA, deadB});
    step.SpareZoneResourcePool = Pool({spare});
    step.LinkZoneResourcePool = Pool({link});
    RNG::Set("zones");
    Testing::RunToEnd(engine, step.ExecuteStep(nullptr, {}));
    EXPECT_EQ(ZonesOf(center), std::vector<int32_t>{0});
    EXPECT_EQ(ZonesOf(start), std::vector<int32_t>{1});
    EXPECT_EQ(ZonesOf(end), std::vector<int32_t>{2});
    // Three dead ends and two picked entries: 1, 2, 1 of the shuffled pool.
    const size_t a = deadA->placed.size(), b = deadB->placed.size();
    EXPECT_EQ(a + b, 3u);
    // The one draw of the shuffle decides which entry comes first, so either is accepted. The
    // first entry serves zones 3 and 5 and the other zone 4, its single placement following from
    // the total of 3.
    EXPECT_TRUE((a == 2 && ZonesOf(deadA) == std::vector<int32_t>{3, 5}) ||
                (b == 2 && ZonesOf(deadB) == std::vector<int32_t>{3, 5}));
    EXPECT_EQ(ZonesOf(spare), std::vector<int32_t>{6});
    // The link zones of both paths, the shared one once per path.
    EXPECT_EQ(ZonesOf(link), (std::vector<int32_t>{7, 8, 8}));
}

TEST_F(ZoneResources, AZoneTreatedAsALinkIsServedByTheLinkPoolAfterThePaths) {
    Spot* start = MakeSpot("start");
    Spot* link = MakeSpot("link");
    step.TreatStartZoneAsLinkZone = true;
    step.StartZoneResourcePool = Pool({start});
    step.LinkZoneResourcePool = Pool({link});
    // Three link zones come from the paths, and the start zone is appended as the fourth.
    const std::vector<ZoneRef> links = step.GetLinkZones(*data);
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links.back(), data->StartZone);
    RNG::Set("treat");
    Testing::RunToEnd(engine, step.ExecuteStep(nullptr, {}));
    // The start pool is filled on purpose: once the zone counts as a link, its own pool must stay
    // unused.
    EXPECT_TRUE(start->placed.empty());
    EXPECT_EQ(ZonesOf(link), (std::vector<int32_t>{7, 8, 8, 1}));
}

TEST_F(ZoneResources, MissingZonesAndEmptyPoolsPlaceNothingAndDrawNothing) {
    // The zone step found no centre and no dead ends: those are skipped
    // without a draw; empty pools cost nothing either.
    Spot* center = MakeSpot("center");
    Spot* dead = MakeSpot("dead");
    data->CenterZone = nullptr;
    data->DeadEndZones.clear();
    // Without paths there are no link zones. The start and end zones still exist, but their pools
    // are empty.
    data->ZonePathData.clear();
    step.CenterZoneResourcePool = Pool({center});
    step.DeadendZoneResourcePool = Pool({dead});
    loom::ScopedLogCapture log;
    RNG::Set("missing");
    Testing::RunToEnd(engine, step.ExecuteStep(nullptr, {}));
    EXPECT_TRUE(center->placed.empty());
    EXPECT_TRUE(dead->placed.empty());
    EXPECT_EQ(RNG::CheckCount(), 0);
    EXPECT_TRUE(log->Contains("Build Step completed: GenerateMapZoneResourceStep."));

    // An empty link list still shuffles a link pool of two (one draw).
    step.LinkZoneResourcePool = Pool({MakeSpot("l1"), MakeSpot("l2")});
    RNG::Set("missing");
    Testing::RunToEnd(engine, step.ExecuteStep(nullptr, {}));
    // The centre and dead end pools still hold one entry each and add no draw, so the single draw
    // is the link pool's.
    EXPECT_EQ(RNG::CheckCount(), 1);
}

TEST_F(ResourceSteps, GroupsRunInOrderAndTwoBuildsOfASeedPlaceTheSameResources) {
    Spot* a = MakeSpot("a", 2);
    Spot* b = MakeSpot("b", 3);
    Spot* c = MakeSpot("c", 1);
    ResourcePlacer placer;
    placer.ValidTiles = Map::DefaultValidTiles();
    struct PlacerResolver final : loom::AssetResolver {
        ResourcePlacer* placer;
        // Goes by the key alone and returns a plain pointer, so "placer" may only be asked for as
        // a ResourcePlacer.
        void* Resolve(std::type_index, std::string_view key) override {
            return key == "placer" ? placer : nullptr;
        }
    } resolver;
    resolver.placer = &placer;
    loom::AssetResolver::SetCurrent(&resolver);
    GenerateMapResourcesStep step;
    for (const char* title : {"first", "second"}) {
        PreGenResourceGroup group;
        group.title = title;
        group.ResourcePlacerSO = loom::AssetRef<ResourcePlacer>("placer");
        group.PreGenResources.push_back(Generator({a, b}, 3));
        // A limit of 1 on a single candidate turns the amount of 5 into one placement. The limit
        // counts per generator, so `c` is placed once in each group.
        group.PreGenResources.push_back(Generator({c}, 5, 1));
        step.PreGenResourceGroups.push_back(std::move(group));
    }
    std::vector<std::vector<std::pair<Vector3Int, loom::Guid>>> builds;
    for (int build = 0; build < 2; ++build) {
        // The records grow with each placement; without clearing, the second build would also
        // contain the first.
        for (Spot* s : {a, b, c}) s->placed.clear();
        loom::ScopedLogCapture log;
        RNG::Set("groups");
        // A new map for each build, so the second does not start with cells taken by the first.
        auto map = Testing::GroundMap(grid, 40, 40);
        Testing::RunToEnd(engine, step.ExecuteStep(nullptr, {}));
        EXPECT_TRUE(log->Contains("====== PreGenResourceGroup second Complete."));
        EXPECT_TRUE(log->Contains("Build Step completed: GenerateMapResourceSteps."));
        std::vector<std::pair<Vector3Int, loom::Guid>> all;
        for (Spot* s : {a, b, c}) all.insert(all.end(), s->placed.begin(), s->placed.end());
        // Two groups of 3 and 1 (the second generator's one candidate may be drawn once).
        EXPECT_EQ(all.size(), 8u);
        builds.push_back(all);
    }
    // Compares cells and guids, Spot by Spot in order of placement, so the guids too have to
    // repeat with the seed.
    EXPECT_EQ(builds[0], builds[1]);
    // The resolver and the placer are locals; the global pointer must not outlast them.
    loom::AssetResolver::SetCurrent(nullptr);
}

TEST_F(ResourceSteps, TemplatesNamedInContentAreBuiltOnceAsleepAndDrawnAfterThePool) {
    constexpr const char* kSpot = "ResourceStepsTest.Spot";
    auto& registry = loom::TemplateRegistry::Instance();
    // The registry is shared by the whole process, so a repeated run of this test finds the name
    // already registered.
    if (!registry.Has(kSpot))
        registry.Register(kSpot, [](loom::GameObject& root) { root.AddComponent<Spot>()->weight = 1; });
    // With its weight of 0 the whole range of the draw belongs to the named template, which makes
    // every result predictable.
    Spot* own = MakeSpot("own", 0);  // in the pool, never drawn
    auto generator = Generator({own}, 4);
    generator->title = "named";
    // The second name is not registered: it is logged and left out, and the first is still drawn.
    generator->ResourceTemplates = {loom::TemplateRef{kSpot}, loom::TemplateRef{"ResourceStepsTest.Missing"}};
    loom::ScopedLogCapture log;
    RNG::Set("named");
    const std::vector<IPlaceable*> first = generator->Generate();
    ASSERT_EQ(first.size(), 4u);
    auto* built = dynamic_cast<Spot*>(first[0]);
    ASSERT_NE(built, nullptr);
    for (IPlaceable* drawn : first) EXPECT_EQ(drawn, built) << "the one named template with a weight";
    EXPECT_FALSE(built->gameObject()->activeInHierarchy()) << "the template object sleeps under its holder";
    EXPECT_TRUE(log->Contains("cannot build the template 'ResourceStepsTest.Missing'"));
    const std::vector<IPlaceable*> again = generator->Generate();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0], built) << "built once, drawn again";
    // A copy (each device has its own asset copies) builds objects of its own.
    ResourceGenerator copy = *generator;
    EXPECT_EQ(copy.ResourceTemplates, generator->ResourceTemplates);
    const std::vector<IPlaceable*> copied = copy.Generate();
    ASSERT_FALSE(copied.empty());
    EXPECT_NE(copied[0], built);
}

}  // namespace
}  // namespace Quillmoor::Maps
