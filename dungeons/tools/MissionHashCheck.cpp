// Prints one "mission:ID:Np:seed hash checkCount" line for every shipped
// mission of the map list, and one "map:NAME:Np:seed hash checkCount" line
// for every planet map of it, built from its documents for one and for four
// players from each golden seed (terrain, zones, resources); the hash covers
// the tiles and every placed resource's asset, GUID and cell. With
// --expect FILE it fails when they differ from FILE: other compilers and
// optimisation levels must build the same missions.

#include <unistd.h>
#include <functional>
#include <sstream>
#include <string>

#include "dungeons/tests/DungeonHash.h"
#include "dungeons/tests/MissionMapBuild.h"
#include "maps/tools/GoldenHashes.h"
#include "platform/engine/Log.h"
#include "platform/engine/ManualClockOptions.h"

int main(int argc, char** argv) {
    using namespace Quillmoor;
    loom::Log::SetStderrEnabled(false);
    loom::Engine engine(loom::ManualClockOptions());
    loom::Scene* scene = engine.scenes().CreateScene("MissionHash");
    engine.scenes().SetActiveScene(scene);
    const auto cache =
        std::filesystem::temp_directory_path() / ("quillmoor-mission-hash-" + std::to_string(getpid()));
    DungeonGeneration::Testing::MissionMapBuild build(engine, scene, cache);
    if (!build.ok()) {
        std::cerr << "the shipped content did not start\n";
        return 2;
    }
    std::ostringstream out;
    // One line per player count and golden seed of what `build` builds.
    auto lines = [&](const std::string& label, const std::function<bool(int, const char*)>& buildOne) {
        for (int players : {1, 4}) {
            for (const char* seed : DungeonGeneration::Testing::GoldenSeeds) {
                if (!buildOne(players, seed)) std::cerr << label << " did not build:\n" << build.Errors();
                std::ostringstream line;
                line << label << ':' << players << "p:" << seed << ' ' << std::hex;
                line.width(16);
                line.fill('0');
                line << build.Hash() << std::dec << ' ' << Common::Services::RNG::CheckCount() << '\n';
                out << line.str();
            }
        }
    };
    for (const std::string& id : build.Missions())
        lines("mission:" + id, [&](int players, const char* seed) { return build.Build(id, players, seed); });
    // The planets' own maps, by their definition's name.
    for (const std::string& key : build.PlanetMaps())
        lines("map:" + build.Document(key).value("name", key),
              [&](int players, const char* seed) { return build.BuildMap(key, players, seed); });
    return Maps::Tools::PrintAndCompareWithGolden(argc, argv, out.str(), "mission map");
}
