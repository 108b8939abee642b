// The map-wide resource placement after the cave step list on 256 × 256 × 3:
// 500 map resources (stones, flowers, crates) and 20 presets (sprinklers and
// variaters) from one seed, on one core. Printed beside the terrain's own
// rows (the same steps timed in the same run) and the baseline of one walk
// over every tile; the draw count of the placement is its golden figure.

#include <cstdio>

#include "GoldenLine.h"
#include "core/util/RNG.h"
#include "maps/resources/ResourcePlacer.h"
#include "maps/resources/ResourcePresets.h"
#include "maps/tests/ResourceTestKit.h"
#include "maps/tests/support/MapScenario.h"
#include "maps/tests/support/TerrainScenario.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

using namespace Quillmoor;
using namespace Quillmoor::Maps;
using Common::Services::RNG;
using Quillmoor::Maps::Bench::GoldenLine;
using Quillmoor::Maps::Bench::ThreadCpuMilliseconds;

// Builds a cave map, places a mixed list of resources and presets on it, and prints CPU time and
// random draws for each stage. All stages share one map and one random sequence, so their order is
// fixed: the terrain steps come first, then the placement index, then the placing that uses it.
// Draws per stage are differences between readings of one running counter. The golden line is only
// printed for comparison; the exit code is 0 whatever the figures are.
int main() {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("Bench");
    engine.scenes().SetActiveScene(scene);
    auto* gridObject = loom::GameObject::Create("Grid", scene);
    auto* grid = gridObject->AddComponent<loom::tilemap::Grid>();
    Testing::Definitions definitions;
    Testing::AddShippedLikeDefinitions(definitions);
    // The resolver refers to the local `definitions`, so it is reset before main returns.
    loom::AssetResolver::SetCurrent(&definitions);
    RegisterMapResourceComponents();

    Map map(256, 256, 3, grid);
    // PlaceOne gets no map as an argument; the current map has to be set before any placing.
    Models::GameContext::SetCurrentMap(&map);
    const double walkStart = ThreadCpuMilliseconds();
    int64_t ground = 0;
    // The sum is printed later, which keeps the compiler from dropping the timed loop as unused.
    for (ConstTileRef t : map.MainArea().TileData->tiles()) ground += t.TileType == TileType::Ground;
    const double walk = ThreadCpuMilliseconds() - walkStart;

    // Seeded just before the terrain steps, so the draws counted from here belong to the build.
    RNG::Set("quillmoor-cave-1");
    const double terrainStart = ThreadCpuMilliseconds();
    Testing::RunAlgorithms(engine, map, Testing::CaveStepList());
    // Read before the index is built, because the golden line is compared with the draws of the
    // steps alone.
    const int32_t stepDraws = RNG::CheckCount();
    map.InitRegionalPlaceObjectAlgorithm();
    const double terrain = ThreadCpuMilliseconds() - terrainStart;
    const int32_t terrainDraws = RNG::CheckCount();

    auto* sprinkler = loom::GameObject::Create("Meadow", scene)->AddComponent<MapResourcePresetSprinkler>();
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
    auto* member = loom::GameObject::Create("Stone", campObject);
    member->AddComponent<MapResource>()->resourceDataSO = loom::AssetRef<ResourceDataSO>("stone");
    camp->DefaultResources = {loom::Handle<loom::GameObject>(member)};
    // Keys and values are parallel lists: the stone is paired with position 1, 1 of the 3 by 3
    // camp.
    camp->ChildPositionKeys = {loom::Handle<loom::GameObject>(member)};
    camp->ChildPositionValues = {{1, 1}};
    std::vector<IPlaceable*> list;
    // The test for 10 wins over the one for 3: 30 gives a crate, 9 a flower, 11 a stone. Over 500
    // that makes 50 crates, 150 flowers and 300 stones.
    for (int k = 0; k < 500; ++k)
        list.push_back(Testing::ResourceTemplate(k % 10 == 0 ? "crate" : k % 3 ? "stone" : "flower", scene));
    // The same pointer ten times over; each entry is a separate placement of the one preset.
    for (int k = 0; k < 10; ++k) list.push_back(sprinkler);
    for (int k = 0; k < 10; ++k) list.push_back(camp);

    const double placeStart = ThreadCpuMilliseconds();
    // Sorting is part of the measured time, and it sets the order in which the random draws are
    // used up.
    ResourcePlacerUtilities::SortByLargestDimension(list);
    for (IPlaceable* p : list) ResourcePlacerUtilities::PlaceOne(*p, Map::DefaultValidTiles());
    const double place = ThreadCpuMilliseconds() - placeStart;
    // Counts the resources found under the grid, not list entries, so it need not equal 520.
    const size_t placed = gridObject->GetComponentsInChildren<MapResource>().size();

    std::printf("256 x 256 x 3 (seed quillmoor-cave-1)\n");
    std::printf("  baseline: one walk over every tile    %9.2f ms (%lld ground tiles before the build)\n",
                walk, static_cast<long long>(ground));
    std::printf(
        "  terrain steps and placement index     %9.2f ms, %d step draws (golden: %s), %d with the index\n",
        terrain, stepDraws, GoldenLine("cave-256:quillmoor-cave-1").c_str(), terrainDraws);
    std::printf("  placement of 500 resources, 20 presets %8.2f ms, %d draws, %zu resources placed\n", place,
                RNG::CheckCount() - terrainDraws, placed);
    // Both globals point to locals of main and are cleared while those still exist.
    loom::AssetResolver::SetCurrent(nullptr);
    Models::GameContext::SetCurrentMap(nullptr);
    return 0;
}
