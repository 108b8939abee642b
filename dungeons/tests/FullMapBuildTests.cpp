// The whole map build from one seed, through every step's ExecuteStep: two
// builds agree on every tile, every resource's GUID and cell, and the draws.

#include <gtest/gtest.h>

#include "dungeons/tests/DungeonHash.h"
#include "dungeons/tests/FullMapBuild.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"
#include "platform/engine/Transform.h"

namespace Quillmoor::DungeonGeneration {
namespace {

struct Outcome {
    uint64_t tiles = 0;
    int32_t draws = 0;
    std::vector<std::tuple<std::string, std::string, loom::Vector3>> resources;  // asset, GUID, position
    bool operator==(const Outcome&) const = default;
};

TEST(FullMapBuild, TwoBuildsOfASeedGiveTheSameTilesResourcesAndGuids) {
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("FullBuild");
    engine.scenes().SetActiveScene(scene);
    Testing::FullMapBuild build(scene);
    auto once = [&] {
        loom::ScopedLogCapture log;
        EXPECT_TRUE(build.Build(engine, 256, "full-map-build"));
        for (const char* step : {"GenerateTerrianStep.", "GenerateMapResourceSteps.",
                                 "GenerateMapZoneResourceStep.", "PaintMapTileStep."})
            EXPECT_TRUE(log->Contains(std::string("Build Step completed: ") + step)) << step;
        Outcome o;
        o.tiles = Testing::DungeonTileHash(build.map());
        o.draws = Common::Services::RNG::CheckCount();
        for (Maps::MapResource* r : build.Resources())
            o.resources.emplace_back(r->AssetID(), r->InstanceGuid().ToString(), r->transform()->position());
        return o;
    };
    const Outcome first = once();
    const Outcome second = once();
    EXPECT_EQ(first, second);
    // Both groups (3 and 4 each: a second draw of a limited candidate is refused) and the zones.
    EXPECT_GE(first.resources.size(), 14u);
    loom::Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace Quillmoor::DungeonGeneration
