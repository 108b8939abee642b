// Prints one "seed hash checkCount" line per golden seed for the whole map
// build (terrain, zones, both resource steps, painting), the hash covering the
// tiles and every placed resource's asset, GUID and cell; with --expect FILE
// it fails when they differ from FILE. Other compilers and optimisation
// levels must place the same resources with the same GUIDs.

#include <sstream>
#include <string>

#include "dungeons/tests/DungeonHash.h"
#include "dungeons/tests/FullMapBuild.h"
#include "maps/tools/GoldenHashes.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"

int main(int argc, char** argv) {
    using namespace Quillmoor;
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("FullMapHash");
    engine.scenes().SetActiveScene(scene);
    DungeonGeneration::Testing::FullMapBuild build(scene);
    std::ostringstream out;
    for (const char* seed : DungeonGeneration::Testing::GoldenSeeds) {
        build.Build(engine, 256, seed);
        uint64_t h = DungeonGeneration::Testing::DungeonTileHash(build.map());
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (Maps::MapResource* r : build.Resources()) {
            for (char c : r->AssetID() + r->InstanceGuid().ToString()) mix(static_cast<unsigned char>(c));
            if (const auto& placed = r->GetPlacedObjectData())
                for (int32_t v : {placed->WorldCoord.x, placed->WorldCoord.y, placed->WorldCoord.z})
                    mix(static_cast<uint32_t>(v));
        }
        std::ostringstream line;
        line << "full:" << seed << ' ' << std::hex;
        line.width(16);
        line.fill('0');
        line << h << std::dec << ' ' << Common::Services::RNG::CheckCount() << '\n';
        out << line.str();
    }
    return Maps::Tools::PrintAndCompareWithGolden(argc, argv, out.str(), "full map");
}
